// Windows, messages, the MDI client, menus, accelerators, message boxes, painting,
// rectangles, timers, cursors and the tick count.
#pragma once

#include "platform/types.h"

// ---- Messages ----------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
// The mouse wheel over a window: wParam the MK_ keys held, LOWORD(lParam) the turn as a
// signed number, WHEEL_DELTA per notch, positive away from the user. DefWindowProc
// scrolls a scaled window's view with it (Shift: sideways).
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr int16_t WHEEL_DELTA = 120;
constexpr UINT WM_MDICREATE = 0x0220;
constexpr UINT WM_MDIDESTROY = 0x0221;
constexpr UINT WM_MDIACTIVATE = 0x0222;
constexpr UINT WM_MDIRESTORE = 0x0223;
constexpr UINT WM_MDINEXT = 0x0224;
constexpr UINT WM_MDIMAXIMIZE = 0x0225;
constexpr UINT WM_MDITILE = 0x0226;
constexpr UINT WM_MDICASCADE = 0x0227;
constexpr UINT WM_MDIICONARRANGE = 0x0228;
constexpr UINT WM_MDIGETACTIVE = 0x0229;
constexpr UINT WM_RENDERFORMAT = 0x0305;
constexpr UINT WM_RENDERALLFORMATS = 0x0306;
constexpr UINT WM_DESTROYCLIPBOARD = 0x0307;
constexpr UINT WM_USER = 0x0400;

// Key-state flags of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;

// Virtual keys used by the program and the layer.
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_SHIFT = 0x10;
constexpr WPARAM VK_CONTROL = 0x11;
constexpr WPARAM VK_MENU = 0x12;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_END = 0x23;
constexpr WPARAM VK_HOME = 0x24;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WPARAM VK_DOWN = 0x28;
constexpr WPARAM VK_F4 = 0x73;
constexpr WPARAM VK_F6 = 0x75;
constexpr WPARAM VK_NUMPAD0 = 0x60;
constexpr WPARAM VK_ADD = 0x6B;        // the keypad's +
constexpr WPARAM VK_SUBTRACT = 0x6D;   // the keypad's -
constexpr WPARAM VK_OEM_PLUS = 0xBB;   // the key that carries = and +
constexpr WPARAM VK_OEM_MINUS = 0xBD;  // the key that carries - and _

// ---- Window classes and windows ------------------------------------------------
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr int16_t CW_USEDEFAULT = static_cast<int16_t>(0x8000);

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int16_t cbClsExtra;
    int16_t cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
};

// lParam of WM_CREATE points to this.
struct CREATESTRUCT {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int16_t cy;
    int16_t cx;
    int16_t y;
    int16_t x;
    DWORD style;
    const char* lpszName;
    const char* lpszClass;
};

// Creation data of an "MDICLIENT" window.
struct CLIENTCREATESTRUCT {
    HMENU hWindowMenu;
    UINT idFirstChild;
};

// lParam of WM_MDICREATE points to this; cx and cy are the child's outer size.
struct MDICREATESTRUCT {
    const char* szClass;
    const char* szTitle;
    HINSTANCE hOwner;
    int16_t x;
    int16_t y;
    int16_t cx;
    int16_t cy;
    DWORD style;
    LPARAM lParam;
};

BOOL RegisterClass(const WNDCLASS* windowClass);
HWND CreateWindow(const char* className, const char* windowName, DWORD style, int16_t x, int16_t y,
                  int16_t width, int16_t height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL ShowWindow(HWND window, int16_t showCommand);
void UpdateWindow(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL IsWindowVisible(HWND window);
HWND GetParent(HWND window);

constexpr int16_t SW_HIDE = 0;
constexpr int16_t SW_SHOWNORMAL = 1;
constexpr int16_t SW_SHOWMINIMIZED = 2;
constexpr int16_t SW_SHOWMAXIMIZED = 3;
constexpr int16_t SW_SHOW = 5;
constexpr int16_t SW_MINIMIZE = 6;
constexpr int16_t SW_RESTORE = 9;

constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
HWND GetWindow(HWND window, UINT relation);

// Visits every child present at the start once, in front-to-back order, even when
// children are destroyed during the visit; stops early when the procedure returns 0.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC procedure, LPARAM data);

WORD GetWindowWord(HWND window, int16_t offset);
WORD SetWindowWord(HWND window, int16_t offset, WORD value);
void SetWindowText(HWND window, const char* text);
int16_t GetWindowText(HWND window, char* buffer, int16_t maxCount);
void GetClientRect(HWND window, RECT* rect);
// Only the size of an MDI child can be set (SWP_NOMOVE | SWP_NOZORDER; the other
// arguments are ignored): cx by cy is its outer size at scale 1, its client area the one
// that size leaves, as WM_MDICREATE makes it. A scaled child then takes the size that
// shows its new client area enlarged; a maximised or minimised one keeps its size and
// shows the new area when restored. FALSE for other windows.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
BOOL SetWindowPos(HWND window, HWND insertAfter, int16_t x, int16_t y, int16_t cx, int16_t cy, UINT flags);

// ---- Window scale (an extension) ------------------------------------------------
// An MDI child can show its client area enlarged, each pixel as a scale x scale block of
// the same colour (nearest, never smoothed). The window procedure keeps working in its own
// pixels: the client area, painting, invalidation and mouse positions are at scale 1.
// Where the enlarged picture does not fit, the window shows scroll bars of its own and
// scrolls it; the wheel scrolls it too (DefWindowProc's WM_MOUSEWHEEL). Setting a scale
// sizes a restored window to the scaled client area it was made with, as far as its MDI
// client allows (a maximised or minimised one keeps its size). At scale 1 the window is
// as it was without one. FALSE for other windows and scales outside 1..MAX_WINDOW_SCALE.
constexpr int16_t MAX_WINDOW_SCALE = 8;
BOOL SetWindowScale(HWND window, int16_t scale);
// 1 for a window shown at its own size, 0 for no window.
int16_t GetWindowScale(HWND window);
// Scrolls a scaled window's view as little as needed to show the rectangle (client
// coordinates), or its top left part when it is larger than the view. FALSE for no window.
BOOL ScrollRectIntoView(HWND window, const RECT* rect);

// ---- Messages and the loop -----------------------------------------------------
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns 0 for WM_QUIT, else nonzero. Waits (without spinning) for a message.
BOOL GetMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int16_t exitCode);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefFrameProc(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL TranslateMDISysAccel(HWND client, MSG* msg);

// ---- The mouse and the keyboard --------------------------------------------------
// While a window has the capture, every mouse message goes to it, in its own client
// coordinates, wherever the mouse is. A destroyed window loses it.
HWND SetCapture(HWND window);  // returns the window that had it
void ReleaseCapture();
HWND GetCapture();
// The state of a key (VK_SHIFT, VK_CONTROL, VK_MENU) when the message now being handled
// was sent: negative while it was held down.
int16_t GetKeyState(int16_t virtualKey);

// ---- Menus and accelerators ----------------------------------------------------
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_NEXTWINDOW = 0xF040;

HMENU LoadMenu(HINSTANCE instance, const char* name);
HMENU GetMenu(HWND window);
HMENU GetSubMenu(HMENU menu, int16_t position);
// Both return the item's previous state (MF_GRAYED or MF_CHECKED bits), -1 when no item.
int16_t EnableMenuItem(HMENU menu, UINT item, UINT flags);
int16_t CheckMenuItem(HMENU menu, UINT item, UINT flags);
int16_t GetMenuState(HMENU menu, UINT item, UINT flags);
// Gives an item (by command or position) a new command and text, and the grey and check
// state in flags; FALSE when there is no such item or it is a popup or separator.
BOOL ModifyMenu(HMENU menu, UINT item, UINT flags, UINT newId, const char* newText);
// The number of items of a menu or popup (-1 for no menu), and the command of the item
// at a position: 0 for a separator, 0xFFFF for a popup or no item.
int16_t GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int16_t position);
// Puts a new item (MF_SEPARATOR: a separator) before the item given by command or
// position (a position past the end appends it); FALSE when there is no such item.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT newId, const char* newText);
// Removes the item given by command or position (a popup with its items).
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
HMENU GetSystemMenu(HWND window, BOOL revert);

HACCEL LoadAccelerators(HINSTANCE instance, const char* name);
int16_t TranslateAccelerator(HWND window, HACCEL table, MSG* msg);

// ---- The clipboard ---------------------------------------------------------------
// The system's clipboard. Data goes in and out as global memory blocks: a block handed to
// SetClipboardData belongs to the clipboard from then on; a block from GetClipboardData
// belongs to it too and is valid until CloseClipboard. CF_TEXT is text ending in a zero
// byte (UTF-8); a registered format carries its bytes as they are, under its name as
// the MIME type. SetClipboardData with no block offers the form without its data: the
// first program to ask for it makes the window that emptied the clipboard get
// WM_RENDERFORMAT (wParam the format), whose handler calls SetClipboardData with the data
// without opening the clipboard; the data is kept until the clipboard changes, when that
// window gets WM_DESTROYCLIPBOARD. Before that window is destroyed it gets
// WM_RENDERALLFORMATS, and answers it the same way for every form not made yet. Another program that does not
// answer within 1 s counts as holding nothing, and is not asked again until the clipboard changes.
constexpr UINT CF_TEXT = 1;

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HGLOBAL SetClipboardData(UINT format, HGLOBAL data);
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// 0xC000 and up; the same name gives the same number.
UINT RegisterClipboardFormat(const char* name);

// ---- Message boxes ---------------------------------------------------------------
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON2 = 0x0100;  // Yes/No: No is the default button

constexpr int16_t IDOK = 1;
constexpr int16_t IDCANCEL = 2;
constexpr int16_t IDABORT = 3;
constexpr int16_t IDRETRY = 4;
constexpr int16_t IDIGNORE = 5;
constexpr int16_t IDYES = 6;
constexpr int16_t IDNO = 7;

// With an owner the box is modal for the whole program; with none the caller waits
// while the rest of the program stays usable. 0 when the box cannot be shown.
int16_t MessageBox(HWND owner, const char* text, const char* caption, UINT style);

// Loomwright's own extension, for a run that only converts files: called before anything
// asks for the application, it makes the application on Qt's offscreen platform, so no
// display is needed. A message box then shows nobody: its text goes to standard error, after the
// program's name, as one line with ": " where the box breaks lines, and it answers OK
// (Cancel or No where it offers them).
void RunWithoutDisplay();

// ---- Dialogs -------------------------------------------------------------------
HWND CreateDialog(HINSTANCE instance, const char* templateName, HWND parent, DLGPROC procedure);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
// Runs the dialog modally over the parent's window until its procedure calls EndDialog;
// returns EndDialog's result (IDCANCEL when it was closed otherwise), -1 when it could
// not be made.
int16_t DialogBox(HINSTANCE instance, const char* templateName, HWND parent, DLGPROC procedure);
BOOL EndDialog(HWND dialog, int16_t result);

// A control's notification comes as WM_COMMAND: wParam its id, the code in the high word
// of lParam. Only the weaver's changes notify, not the procedure's own.
constexpr int BN_CLICKED = 0;
constexpr int LBN_SELCHANGE = 1;
constexpr int CBN_SELCHANGE = 1;
constexpr int EN_CHANGE = 0x0300;
constexpr UINT BM_GETCHECK = WM_USER + 0;
constexpr UINT BM_SETCHECK = WM_USER + 1;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
constexpr UINT LB_ADDSTRING = WM_USER + 1;
constexpr UINT LB_RESETCONTENT = WM_USER + 5;
constexpr UINT LB_SETCURSEL = WM_USER + 7;
constexpr UINT LB_GETCURSEL = WM_USER + 9;
constexpr UINT LB_GETTEXT = WM_USER + 10;
constexpr UINT LB_GETCOUNT = WM_USER + 12;
constexpr UINT CB_ADDSTRING = WM_USER + 3;
constexpr UINT CB_GETCOUNT = WM_USER + 6;
constexpr UINT CB_GETCURSEL = WM_USER + 7;
constexpr UINT CB_GETLBTEXT = WM_USER + 8;
constexpr UINT CB_RESETCONTENT = WM_USER + 11;
constexpr UINT CB_SETCURSEL = WM_USER + 14;
// EM_SETSEL: lParam MAKELPARAM(first, last) selects from first up to last, -1 as last
// meaning the end (MAKELPARAM(0, -1) selects all); EM_LIMITTEXT: wParam is the most
// characters the weaver can type, 0 for no limit.
constexpr UINT EM_SETSEL = WM_USER + 1;
constexpr UINT EM_LIMITTEXT = WM_USER + 21;
constexpr LRESULT LB_ERR = -1;
constexpr LRESULT CB_ERR = -1;
// LB_GETTEXT and CB_GETLBTEXT write the item's text and its ending zero to the buffer
// that lParam points at, which must hold it.
LRESULT SendDlgItemMessage(HWND dialog, int16_t id, UINT message, WPARAM wParam, LPARAM lParam);
// SetDlgItemText does not notify the procedure (no EN_CHANGE). GetDlgItemText writes at
// most size - 1 bytes of the control's text and an ending zero; returns the bytes written.
void SetDlgItemText(HWND dialog, int16_t id, const char* text);
int16_t GetDlgItemText(HWND dialog, int16_t id, char* buffer, int16_t size);
// The control's text as a whole decimal number: spaces before it, a '-' when isSigned,
// then digits only; *translated is FALSE (and 0 returned) for any other text or a number
// beyond UINT's range (int16_t's when isSigned, returned as its bits).
UINT GetDlgItemInt(HWND dialog, int16_t id, BOOL* translated, BOOL isSigned);
// Loomwright's own: the layer's controls have no window handles (GetDlgItem), so the
// focus moves to a control by its id, an edit's text selected, as WM_NEXTDLGCTL does.
BOOL SetDlgItemFocus(HWND dialog, int16_t id);
BOOL CheckRadioButton(HWND dialog, int16_t firstId, int16_t lastId, int16_t checkId);
UINT IsDlgButtonChecked(HWND dialog, int16_t id);

// ---- Painting and invalidation -----------------------------------------------------
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};

// A null rect means the whole client area.
void InvalidateRect(HWND window, const RECT* rect, BOOL erase);
void ValidateRect(HWND window, const RECT* rect);
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
void EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC GetDC(HWND window);
int16_t ReleaseDC(HWND window, HDC dc);

// ---- Rectangles ------------------------------------------------------------------
void SetRect(RECT* rect, int16_t left, int16_t top, int16_t right, int16_t bottom);
void SetRectEmpty(RECT* rect);
void InflateRect(RECT* rect, int16_t dx, int16_t dy);
void OffsetRect(RECT* rect, int16_t dx, int16_t dy);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL IsRectEmpty(const RECT* rect);
BOOL IntersectRect(RECT* result, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* result, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);

// ---- Timers -----------------------------------------------------------------------
// Every elapse milliseconds the window gets WM_TIMER with wParam id, until KillTimer: at
// most one waits in the queue per timer, and setting a timer that exists starts its time
// again. The procedure must be null (WM_TIMER goes to the window). Returns id, or 0 when
// there is no such window or id is 0. A window's timers go with it.
UINT SetTimer(HWND window, UINT id, UINT elapse, FARPROC procedure);
// Stops the timer and takes its waiting WM_TIMER out of the queue; FALSE when none was set.
BOOL KillTimer(HWND window, UINT id);

// ---- Cursors, icons, time -------------------------------------------------------
inline const char* const IDC_ARROW = MAKEINTRESOURCE(32512);
inline const char* const IDC_WAIT = MAKEINTRESOURCE(32514);
inline const char* const IDI_APPLICATION = MAKEINTRESOURCE(32512);
HCURSOR LoadCursor(HINSTANCE instance, const char* name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
HICON LoadIcon(HINSTANCE instance, const char* name);
DWORD GetTickCount();

// ---- The program's entry point ----------------------------------------------------
// Defined by the program; the layer's main() calls it as a Windows loader would and
// exits with its result.
int16_t WinMain(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine, int16_t showCommand);
