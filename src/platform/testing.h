// Hooks for tests only: what a weaver's hands and eyes would do and see. They live in
// the library loom_testing (src/platform/testing/), which only the tests, benchmarks and
// fuzzers link; the program reaches none of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/test_seam.h"
#include "platform/types.h"

namespace testing_hooks {

// ---- Running ------------------------------------------------------------------
// The test program's start: the offscreen platform, a temporary XDG_CONFIG_HOME and
// XDG_STATE_HOME, the application object with the program's start-up policies. Tests
// that need the program's resources hand them over with UseResourceTable(&programResources).
void StartTestApplication(int& argc, char** argv);
// Dispatches posted messages and paints and processes Qt events until nothing is left.
void PumpUntilIdle();
// Runs TranslateMDISysAccel, TranslateAccelerator(frame, table), TranslateMessage and
// DispatchMessage over the queue until it is idle, as the program's loop does.
void PumpProgramLoopUntilIdle(HWND client, HWND frame, HACCEL table);
// Sets the exit code of the last WM_QUIT seen and clears it; -1 when none came.
int TakeQuitCode();
// Runs the handler of the desktop session's end, as the session manager's request to
// save would; true when the session may end.
bool EndSession();
// SIGTERM, SIGHUP and SIGINT watched as in the program, but the program's end replaced
// by ending (which the test checks); StopWatchingEndSignals restores their usual action.
void WatchEndSignals(void (*ending)(int signal));
void StopWatchingEndSignals();
// How often freed memory was handed back to the system (after the last child of an MDI
// client went and the deferred deletes of its widgets ran).
int MemoryTrims();

// ---- Seeing --------------------------------------------------------------------
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};
// The window's backing image (its client area) as plain pixels.
Pixels WindowPixels(HWND window);
// What a window shows of its picture, as Qt paints it: at a scale above 1 the enlarged
// and scrolled picture, without the scroll bars. Painted into a pixmap (grabbed), read
// from the top-level window's backing store (the screen's image), or painted into an
// image of Format_ARGB32_Premultiplied (as X's backing store is) or of Format_ARGB32 (a
// format the canvas does not write to itself).
enum class PaintedInto { Pixmap, Screen, PremultipliedImage, OtherFormat };
Pixels ShownPixels(HWND window, PaintedInto into = PaintedInto::Pixmap);
// A window's view (SetWindowScale): its scale, which scroll bars show, how far it is
// scrolled and the size of the part that shows the picture (the canvas's pixels).
struct ViewState {
    int scale = 0;
    bool across = false;  // the horizontal bar
    bool down = false;    // the vertical bar
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int maximumX = 0;  // the bars' ranges
    int maximumY = 0;
};
ViewState WindowView(HWND window);
// True while the window has the timer set (SetTimer, not yet KillTimer).
bool HasTimer(HWND window, UINT id);
// The update region as rectangles (empty when nothing is invalid), and its erase flag.
std::vector<RECT> UpdateRegion(HWND window);
bool UpdateRegionErases(HWND window);
std::string WindowTitle(HWND window);
// Outer size of a window (frame included), as the windowing system sees it.
void WindowOuterSize(HWND window, int* width, int* height);
// The cursor last set with SetCursor.
HCURSOR CurrentCursor();
// Number of brushes, fonts and bitmaps alive (created and not deleted).
int LiveGdiObjects();

// ---- Hands ----------------------------------------------------------------------
// Through Qt's real event path on the window's QWindow, so modality applies.
// keys: MK_CONTROL and/or MK_SHIFT.
void MouseDown(HWND window, int x, int y, uint16_t keys = 0);
void MouseUp(HWND window, int x, int y, uint16_t keys = 0);
void Click(HWND window, int x, int y, uint16_t keys = 0);
// Moves the mouse to the point with the buttons as the last MouseDown or MouseUp left
// them, as a weaver's drag would.
void MouseMove(HWND window, int x, int y, uint16_t keys = 0);
// The wheel turned over the window at x, y by delta (120 a notch), as Qt delivers it.
void Wheel(HWND window, int x, int y, int delta, uint16_t keys = 0);
// Moves a scaled window's scroll bars to x, y, as a drag of their sliders would.
void ScrollView(HWND window, int x, int y);
// A Qt key (Qt::Key value) with Qt keyboard modifiers, into the window that has focus
// in the given window's top-level window.
void KeyClick(HWND window, int qtKey, int qtModifiers = 0);
// Triggers the menu item with this command id in the window's menu bar, after the
// popup's aboutToShow, as a weaver's click would.
bool ChooseMenuItem(HWND frame, uint16_t id);
// Text, grey and check state of a menu item by command, as the menu bar shows it.
struct MenuItemView {
    bool found = false;
    std::string text;
    bool enabled = false;
    bool checked = false;
};
MenuItemView MenuItem(HWND frame, uint16_t id);
// The same after the popups on the way to it are opened (their aboutToShow), as the
// weaver sees it in the menu.
MenuItemView MenuItemWhenShown(HWND frame, uint16_t id);
// The texts of one popup of the menu bar, "-" for a separator, "> text" for a nested
// popup, as shown.
std::vector<std::string> MenuPopupTexts(HWND frame, int position);

// ---- Dialogs and message boxes ---------------------------------------------------------
// The kinds and answers are the seam's own (platform/test_seam.h).
using DialogKind = platform::DialogKind;
using DialogAnswer = platform::DialogAnswer;
// Answers are taken first in, first out by the next boxes and dialogs; a box whose kind
// does not match the next answer fails the test loudly.
void ScriptAnswer(const DialogAnswer& answer);
void AnswerMessageBox(int16_t result);
void AnswerOpenFile(const std::string& path, bool readOnly = false);
void AnswerSaveFile(const std::string& path, uint32_t filterIndex = 0);
void CancelFileDialog(DialogKind kind);
void AnswerColour(uint32_t colour);
void CancelColour();
// The MDI client's "Select Window" list: choose the line (from 1), or 0 to cancel.
void AnswerSelectWindow(int16_t line);
size_t PendingAnswers();
void ClearAnswers();

struct DialogRecord {
    DialogKind kind;
    HWND owner;
    std::string text;     // message box text; file dialog initial file name; window list lines
    std::string caption;  // caption or dialog title
    uint32_t style = 0;   // message box style; file dialog flags; colour dialog flags
    uint32_t colour = 0;  // ChooseColor: the initial colour
};
const std::vector<DialogRecord>& DialogsShown();
void ClearDialogRecords();
// A dialog left open longer than this is named on stderr and closed (0 switches off).
void SetDialogWatchdog(int milliseconds);

// ---- Settings and faults ---------------------------------------------------------------
void SetTickCount(uint32_t ticks);  // GetTickCount returns this until UseRealTickCount
void UseRealTickCount();
void FailNextLocalAlloc();
void SetProfileString(const std::string& section, const std::string& key, const std::string& value);
void ClearProfileStrings();
// Printable width in device pixels of printer DCs made from now on (0: the real one).
void SetPrinterWidth(int pixels);
// The print system's library is loaded anew from this name on its next use ("" the
// real one), to see what a missing library does; whether it is loaded now.
void UseCupsLibrary(const std::string& name);
bool CupsLibraryLoaded();
// Every print system call waits at most this long from now on, in milliseconds (0: each
// its own limit), so that a test of a server that never answers ends soon.
void SetPrintSystemTimeLimit(int milliseconds);
// Calls to the print system whose caller is waiting for them now.
int PrintSystemCallsWaiting();

}  // namespace testing_hooks
