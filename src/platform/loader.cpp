// What the layer's main() does as a Windows loader would: it hands WinMain the program's
// arguments as one command line, and opens the display only when the program first needs
// it, so a program that only prints and returns runs without one.
#include <QCoreApplication>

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
