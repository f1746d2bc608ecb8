// The layer's main(): the program's resources, then the program's WinMain with its
// arguments as one command line, as a Windows loader would. The application object with
// the start-up policies is made when WinMain first asks for an icon, a window or a box.
// SIGTERM, SIGHUP and SIGINT end it through WM_ENDSESSION, as the end of a session would.
#include "platform/internal.h"
#include "platform/resources.h"
#include "platform/user.h"

int main(int argc, char** argv)
{
    platform::KeepProgramName(argc > 0 ? argv[0] : nullptr);
    UseResourceTable(&programResources);
    platform::WatchEndSignals();
    const std::string commandLine = platform::CommandLineFromArguments(argc - 1, argv + 1);
    return WinMain(HINSTANCE(1), HINSTANCE(), commandLine.c_str(), SW_SHOWNORMAL);
}
