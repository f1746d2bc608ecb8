// What the layer's main() does as a Windows loader would: it hands WinMain the program's
// arguments as one command line, and opens the display only when the program first needs
// it, so a program that only prints and returns runs without one.
#include <QCoreApplication>
#include <cstdio>
#include <cstring>

#include "platform/internal.h"
#include "platform/state.h"

namespace platform {

// Qt gets only the program's name: every argument is the program's, through WinMain.
void KeepProgramName(char* name)
{
    LoaderState& loader = state().loader;
    loader.arguments[0] = name;
    loader.argumentCount = name ? 1 : 0;
}

void EnsureApplication()
{
    LoaderState& loader = state().loader;
    if (!QCoreApplication::instance()) StartApplication(loader.argumentCount, loader.arguments);
}

bool RunsWithoutDisplay()
{
    return state().loader.withoutDisplay;
}

void WriteBoxToStandardError(const std::string& text)
{
    const char* name = state().loader.arguments[0];
    const char* slash = name ? std::strrchr(name, '/') : nullptr;
    std::string line = slash ? slash + 1 : name ? name : "loomwright";
    line += ": ";
    for (char c : text) {
        if (c == '\n')
            line += ": ";
        else
            line += c;
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

std::string CommandLineFromArguments(int count, char** arguments)
{
    // Each argument quoted whole, its double quotes doubled: WinMain's rule gives it back
    // byte for byte, spaces, quotes and backslashes included.
    std::string commandLine;
    for (int i = 0; i < count; ++i) {
        if (i > 0) commandLine += ' ';
        commandLine += '"';
        for (const char* c = arguments[i]; *c; ++c) {
            if (*c == '"') commandLine += '"';
            commandLine += *c;
        }
        commandLine += '"';
    }
    return commandLine;
}

}  // namespace platform

namespace {

QtMessageHandler qtMessages = nullptr;

// A conversion prints nothing but its own words: Qt's notes and warnings (a missing
// runtime folder, say) are kept back; its errors still go out.
void KeepBackNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) qtMessages(type, context, message);
}

}  // namespace

void RunWithoutDisplay()
{
    platform::state().loader.withoutDisplay = true;
    // Qt reads the platform's name when the application is made; one made already (the
    // tests') keeps its own.
    if (QCoreApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qtMessages = qInstallMessageHandler(KeepBackNotes);
    platform::EnsureApplication();
}
