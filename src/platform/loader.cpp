// What the layer's main() does as a Windows loader would: it hands WinMain the program's
// arguments as one command line, and opens the display only when the program first needs
// it, so a program that only prints and returns runs without one.
#include <QCoreApplication>

#include "platform/internal.h"

namespace platform {

namespace {

// Qt gets only the program's name: every argument is the program's, through WinMain.
int applicationArgumentCount = 0;
char* applicationArguments[2] = {};

}  // namespace

void KeepProgramName(char* name)
{
    applicationArguments[0] = name;
    applicationArgumentCount = name ? 1 : 0;
}

void EnsureApplication()
{
    if (!QCoreApplication::instance()) StartApplication(applicationArgumentCount, applicationArguments);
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
