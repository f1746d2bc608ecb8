// The program's entry point: start-up, then the message loop until WM_QUIT.
#include <cstring>
#include <vector>

#include "base/draft_window_words.h"
#include "base/globals.h"
#include "base/layout.h"
#include "drafts/draft_window_list.h"
#include "drafts/draft_zoom.h"
#include "file/pattern_file.h"
#include "file/recovery_copies.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "shell/command_ids.h"
#include "shell/command_line.h"
#include "shell/conversions.h"
#include "shell/shell.h"
#include "view/painting.h"

// Loaded by StartProgram and read by RunMessageLoop for each message that the MDI client does not
// take as a key of its own.
HACCEL accelTable;

namespace {

char frameClassName[APP_TITLE_SIZE];

// Must run before the classes are registered and the frame is made, because both read the names
// copied here.
void SetStartValues()
{
    std::strcpy(appTitle, "Loomwright");
    std::strcpy(frameClassName, "LmwrightFrame");
    std::strcpy(draftClassName, "LmwChildFrame");
    frameWindow = nullptr;
    clientWindow = nullptr;
    accelTable = nullptr;

    // State owned by painting and the pattern files: no brush cached, no file open.
    cachedBrush = nullptr;
    savedBrush = nullptr;
    cachedColour = -1;
    ditherColours = 0;
    patternFile = nullptr;
}

// What the program's two classes share: repainted whole when resized, the program's
// icon, the arrow and a white background.
WNDCLASS ProgramClass(WNDPROC procedure, const char* className)
{
    // Zeroed first, so the menu name and the extra window bytes stay empty until a caller sets
    // them on the returned copy.
    WNDCLASS windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = appInstance;
    windowClass.hIcon = LoadIcon(appInstance, MAKEINTRESOURCE(PROGRAM_ICON));
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetStockObject(WHITE_BRUSH);
    windowClass.lpszClassName = className;
    return windowClass;
}

bool RegisterWindowClasses()
{
    WNDCLASS frameClass = ProgramClass(FrameWndProc, frameClassName);
    // A "#" before digits names a resource by number, here 1000; LoadAccelerators in StartProgram
    // uses the same form.
    frameClass.lpszMenuName = "#1000";
    return RegisterClass(&frameClass) && RegisterDraftClass(draftClassName);
}

}  // namespace

bool RegisterDraftClass(const char* className)
{
    WNDCLASS draftClass = ProgramClass(DraftWndProc, className);
    // The extra bytes of a window are fixed by its class, so this must be set before
    // RegisterClass.
    draftClass.cbWndExtra = DRAFT_WINDOW_EXTRA;  // base/draft_window_words.h
    return RegisterClass(&draftClass) != 0;
}

bool StartProgram(HINSTANCE instance, HINSTANCE previousInstance, int16_t showCommand, const char* arguments,
                  int argumentCount)
{
    // Set first, since ProgramClass and the calls below read it.
    appInstance = instance;
    SetStartValues();
    // A previous instance has already registered the classes, so they are registered only when
    // there is none.
    if (!previousInstance && !RegisterWindowClasses()) return false;
    accelTable = LoadAccelerators(appInstance, "#1000");
    ComputeLayout();
    ReadZoomSetting();

    frameWindow =
        CreateWindow(frameClassName, appTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, appInstance, nullptr);
    if (!frameWindow) return false;
    // FrameWndProc made the client on WM_CREATE, inside CreateWindow. Had that failed, its -1
    // would have left frameWindow null, and the test above would have returned.
    clientWindow = GetWindow(frameWindow, GW_CHILD);
    ShowWindow(frameWindow, showCommand);
    UpdateWindow(frameWindow);

    // Drafts that a program ended before they were saved come first, the files named after.
    const int16_t recovered = OfferRecoveredDrafts();
    OpenStartFiles(arguments, argumentCount, recovered > 0);
    return true;
}

int16_t RunMessageLoop()
{
    MSG message = {};
    // GetMessage gives 0 on WM_QUIT, which FrameWndProc posts on WM_DESTROY; message then still
    // holds the exit code.
    while (GetMessage(&message, nullptr, 0, 0)) {
        if (TranslateMDISysAccel(clientWindow, &message)) continue;
        // Ctrl+S passes through here twice: its key press matches no entry, TranslateMessage turns
        // it into character 19, and that message matches IDM_SAVE on the next turn. A message
        // taken here must not be dispatched as well.
        if (TranslateAccelerator(frameWindow, accelTable, &message)) continue;
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return static_cast<int16_t>(message.wParam);
}

int16_t WinMain(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine, int16_t showCommand)
{
    // Split once; an option only prints, before anything is asked of the display.
    if (!commandLine) commandLine = "";
    // One byte more than the line, so even an empty one has room for its terminator. The buffer
    // lives until WinMain returns.
    std::vector<char> arguments(std::strlen(commandLine) + 1);
    const int count = SplitCommandLine(commandLine, arguments.data());
    const char* option = nullptr;
    const int16_t request = ReadStartRequest(arguments.data(), count, &option);
    // Conversions return before StartProgram, so appInstance is not set yet and the instance is
    // passed along.
    if (request == EXPORT_DRAFT || request == MAKE_THUMBNAIL)
        return ConvertDraftFile(instance, request, NextArgument(option));
    if (request != OPEN_WINDOWS) return PrintStartText(request, option);

    if (!StartProgram(instance, previousInstance, showCommand, arguments.data(), count)) return 1;
    const int16_t exitCode = RunMessageLoop();
    // Reached only after the message loop has ended; a failed start returns 1 above without it.
    EndRecoveryCopies();
    return exitCode;
}
