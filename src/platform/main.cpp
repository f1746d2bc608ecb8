// The layer's main(): the application object with the start-up policies, the program's
// resources, then the program's WinMain, as a Windows loader would.
#include "platform/internal.h"
#include "platform/resources.h"
#include "platform/user.h"

int main(int argc, char** argv)
{
    platform::StartApplication(argc, argv);
    UseResourceTable(&programResources);
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(HINSTANCE(1), HINSTANCE(), commandLine.c_str(), SW_SHOWNORMAL);
}
