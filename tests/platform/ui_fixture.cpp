/*
 * Builds the small MDI program the ui tests drive and records what its windows are sent. SetUp
 * installs the resource table before it makes the frame, whose class takes its menu from there;
 * FrameProc makes the MDI client while the frame is being created. Both window procedures append
 * to the shared Log before they act, and tests read it back through Messages. TearDown destroys
 * the frame before it puts the program's own resources back.
 */
#include "ui_fixture.h"

namespace ui_test {

bool childrenCloseThemselves = false;

namespace {

// The menu tree laid flat: MF_POPUP opens a submenu with the items after it, and MF_END marks the
// last item of its level. So Check me and Grey me lie under More, Redraw ends File, and Window is
// last on the bar.
const MENUITEMTEMPLATE menuItems[] = {
    {MF_POPUP, 0, "&File"},
    {0, CMD_NEW, "&New"},
    {MF_SEPARATOR, 0, nullptr},
    {0, CMD_SAVE, "&Save\tCtrl+S"},
    {MF_POPUP, 0, "&More"},
    {0, CMD_CHECK, "&Check me"},
    {MF_END, CMD_GREY, "&Grey me\tCtrl+D"},
    {MF_END, CMD_REDRAW, "&Redraw\tCtrl+="},
    {MF_POPUP | MF_END, 0, "&Window"},
    {MF_END, CMD_TILE, "&Tile"},
};
// Without FVIRTKEY the number is a character code: S is the 19th letter, so Ctrl+S types 19, and
// Ctrl+D types 4. Ctrl+= is matched by its key instead.
const ACCEL accelEntries[] = {
    {FNOINVERT, 19, CMD_SAVE},
    {FNOINVERT, 4, CMD_GREY},
    {FVIRTKEY | FCONTROL | FNOINVERT, VK_OEM_PLUS, CMD_REDRAW},
};
const DLGITEMTEMPLATE dialogItems[] = {
    {"BUTTON", "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 61, 41, 50, 14},
    {"STATIC", "Now working...", -1, WS_CHILD | WS_VISIBLE | WS_GROUP, 15, 15, 151, 8},
};
// The closing 2 counts dialogItems and must change with it.
const DLGTEMPLATE dialogForm = {WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                0,
                                0,
                                185,
                                60,
                                "Working",
                                8,
                                "MS Sans Serif",
                                dialogItems,
                                2};

constexpr DWORD EDIT_STYLE = ES_LEFT | ES_AUTOHSCROLL | WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP;
// Each label comes right before its edit, since in Win32 a label's mnemonic takes the focus to the
// next control.
const DLGITEMTEMPLATE editDialogItems[] = {
    {"STATIC", "&Shafts:", -1, SS_LEFT | WS_CHILD | WS_VISIBLE, 7, 9, 36, 8},
    {"EDIT", "", IDC_FIRST_EDIT, EDIT_STYLE, 46, 7, 30, 12},
    {"STATIC", "&Pedals:", -1, SS_LEFT | WS_CHILD | WS_VISIBLE, 7, 25, 36, 8},
    {"EDIT", "", IDC_SECOND_EDIT, EDIT_STYLE, 46, 23, 30, 12},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 86, 6, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 86, 23, 40, 14},
};
const DLGTEMPLATE editDialogForm = {
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    20,
    20,
    134,
    44,
    "Edits",
    8,
    "MS Sans Serif",
    editDialogItems,
    static_cast<int16_t>(std::size(editDialogItems))};

const MenuResource menus[] = {{TEST_MENU, menuItems, static_cast<int16_t>(std::size(menuItems))}};
const AcceleratorResource accelerators[] = {
    {TEST_MENU, accelEntries, static_cast<int16_t>(std::size(accelEntries))}};
const DialogResource dialogs[] = {{TEST_DIALOG, &dialogForm}, {TEST_EDIT_DIALOG, &editDialogForm}};
const ResourceTable table = {menus, 1, accelerators, 1, dialogs, 2, nullptr, 0};

HWND clientOfFrame;

LRESULT FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log().push_back({window, message, wParam, lParam});
    if (message == WM_CREATE) {
        // Position 1 is the Window menu, counted from 0. Child ids start at 200, clear of the
        // command ids 1 to 6.
        CLIENTCREATESTRUCT settings{GetSubMenu(GetMenu(window), 1), FIRST_CHILD};
        clientOfFrame = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0,
                                     0, window, HMENU(1), HINSTANCE(1), &settings);
        // -1 from WM_CREATE makes CreateWindow fail, so SetUp stops at its check of frame.
        return clientOfFrame ? 0 : -1;
    }
    // Commands end here: tests find them in the log and nothing acts on them.
    if (message == WM_COMMAND || message == WM_INITMENU) return 0;
    return DefFrameProc(window, clientOfFrame, message, wParam, lParam);
}

LRESULT ChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log().push_back({window, message, wParam, lParam});
    if (message == WM_CLOSE) {
        // Without the flag the close is swallowed and the child stays open, as DefMDIChildProc
        // never sees it.
        if (childrenCloseThemselves) SendMessage(GetParent(window), WM_MDIDESTROY, window.value, 0);
        return 0;
    }
    return DefMDIChildProc(window, message, wParam, lParam);
}

void RegisterClasses()
{
    // SetUp runs for every test, but the classes need registering only once in a process.
    static bool registered = false;
    if (registered) return;
    registered = true;
    WNDCLASS frameClass{};
    frameClass.style = CS_HREDRAW | CS_VREDRAW;
    frameClass.lpfnWndProc = FrameProc;
    frameClass.lpszMenuName = "#500";
    frameClass.lpszClassName = "UiTestFrame";
    RegisterClass(&frameClass);
    WNDCLASS childClass{};
    childClass.style = CS_HREDRAW | CS_VREDRAW;
    childClass.lpfnWndProc = ChildProc;
    childClass.lpszClassName = "UiTestChild";
    RegisterClass(&childClass);
}

}  // namespace

std::vector<Seen>& Log()
{
    static std::vector<Seen> log;
    return log;
}

void UiTest::SetUp()
{
    UseResourceTable(&table);
    RegisterClasses();
    testing_hooks::ClearAnswers();
    testing_hooks::ClearDialogRecords();
    childrenCloseThemselves = false;
    frame = CreateWindow("UiTestFrame", "Ui test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                         CW_USEDEFAULT, 900, 700, HWND(), HMENU(), HINSTANCE(1), nullptr);
    ASSERT_TRUE(frame);
    client = GetWindow(frame, GW_CHILD);
    ASSERT_TRUE(client);
    ShowWindow(frame, SW_SHOWNORMAL);
    accelerators = LoadAccelerators(HINSTANCE(1), "#500");
    Pump();
    // Drops the messages of the frame's creation, so a test starts with an empty log.
    Log().clear();
}

void UiTest::TearDown()
{
    DestroyWindow(frame);
    Pump();
    testing_hooks::ClearAnswers();
    UseResourceTable(&programResources);
}

HWND UiTest::NewChild(const char* title)
{
    // May live on the stack because SendMessage returns only once the message is handled.
    MDICREATESTRUCT create{"UiTestChild", title, HINSTANCE(1), CW_USEDEFAULT, CW_USEDEFAULT, 300, 200, 0, 0};
    return HWND(
        static_cast<uint16_t>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create))));
}

std::vector<Seen> UiTest::Messages(UINT message) const
{
    // Copies, so the result outlives a later clearing of the log.
    std::vector<Seen> found;
    for (const Seen& seen : Log())
        if (seen.message == message) found.push_back(seen);
    return found;
}

HWND UiTest::ActiveChild() const
{
    return HWND(static_cast<uint16_t>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)));
}

void UiTest::Pump()
{
    testing_hooks::PumpProgramLoopUntilIdle(client, frame, accelerators);
}

}  // namespace ui_test
