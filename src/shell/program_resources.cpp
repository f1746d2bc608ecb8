// The program's resources: the frame's menu, the accelerator table, the printing, Print
// Setup and Loom Size dialogs and the program icon.
#include "drafts/loom_size_dialog.h"
#include "platform/resources.h"
#include "platform/user.h"
#include "print/print_setup.h"
#include "print/printing.h"
#include "shell/command_ids.h"

namespace {

constexpr MENUITEMTEMPLATE SEPARATOR = {MF_SEPARATOR, 0, nullptr};

// Each popup's last item carries MF_END, and so does the last popup of the bar.
const MENUITEMTEMPLATE frameMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, IDM_NEW, "&New\tCtrl+N"},
    {0, IDM_OPEN, "&Open...\tCtrl+O"},
    {0, IDM_CLOSE, "&Close\tCtrl+W"},
    SEPARATOR,
    {0, IDM_SAVE, "&Save\tCtrl+S"},
    {0, IDM_SAVE_AS, "Save &as..."},
    {0, IDM_EXPORT, "&Export...\tCtrl+E"},
    {0, IDM_REVERT, "Re&vert to Saved"},
    SEPARATOR,
    {0, IDM_PRINT, "&Print...\tCtrl+P"},
    {0, IDM_PRINT_SETUP, "Print Se&tup..."},
    SEPARATOR,
    // The recent files and their separator are put before Exit when there are any.
    {MF_END, IDM_EXIT, "E&xit\tCtrl+Q"},

    {MF_POPUP, 0, "&Edit"},
    {0, IDM_UNDO, "&Undo\tCtrl+Z"},
    {0, IDM_REDO, "&Redo\tCtrl+Y"},
    {0, IDM_CUT, "&Cut\tCtrl+X"},
    {0, IDM_COPY, "&Copy\tCtrl+C"},
    {MF_END, IDM_PASTE, "&Paste\tCtrl+V"},

    {MF_POPUP, 0, "&Options"},
    {0, IDM_REVERSE_SIDE, "&Show reverse side\tCtrl+I"},
    SEPARATOR,
    {0, IDM_DUPLICATE_THREADING, "Duplicate threading &right\tCtrl+R"},
    {0, IDM_DUPLICATE_PEDALLING, "Duplicate pedalling &up\tCtrl+U"},
    SEPARATOR,
    {0, IDM_CLEAR_THREADING, "Clear &threading"},
    {0, IDM_CLEAR_TIEUP, "Clear t&ie-up"},
    {0, IDM_CLEAR_PEDALLING, "Clear &pedalling"},
    SEPARATOR,
    {0, IDM_LOOM_SIZE, "Loom si&ze..."},
    SEPARATOR,
    {0, IDM_AUTO_REDRAW, "&Automatic redraw\tCtrl+D"},
    {0, IDM_REDRAW_NOW, "Redraw &now\tCtrl+="},
    {0, IDM_LABEL_PARTS, "&Label Parts\tCtrl+L"},
    SEPARATOR,
    {MF_END, IDM_DITHER, "&Dither colours"},

    {MF_POPUP, 0, "&View"},
    {0, IDM_ZOOM_IN, "Zoom &in\tCtrl++"},
    {0, IDM_ZOOM_OUT, "Zoom &out\tCtrl+-"},
    {MF_END, IDM_ACTUAL_SIZE, "&Actual size\tCtrl+0"},

    // Popup 4: the MDI client adds the list of open drafts after its items.
    {MF_POPUP, 0, "&Window"},
    {0, IDM_TILE, "&Tile"},
    {0, IDM_CASCADE, "&Cascade"},
    {0, IDM_ARRANGE_ICONS, "Arrange &icons"},
    SEPARATOR,
    {MF_END, IDM_CLOSE_ALL, "Close a&ll"},

    {MF_POPUP | MF_END, 0, "&Help"},
    {0, IDM_HELP_GENERAL, "&General hints"},
    {0, IDM_HELP_THREADING, "Entering th&reading"},
    {0, IDM_HELP_TIEUP, "Entering &tie-up"},
    {0, IDM_HELP_PEDALLING, "Entering p&edalling"},
    {0, IDM_HELP_COLOURS, "Changing &colours"},
    {MF_POPUP, 0, "&Problem Solving"},
    {0, IDM_HELP_BLANK, "Calculated pattern is &blank"},
    {0, IDM_HELP_SAME_COLOUR, "Calculated pattern is all same &colour"},
    {MF_END, IDM_HELP_PEDAL_ERROR, "Error message when entering &pedalling"},
    SEPARATOR,
    {0, IDM_ABOUT, "&About Loomwright"},
    {MF_END, IDM_HELP_KEYBOARD, "&Keyboard and zoom"},
};

// Character entries match the control characters that Ctrl with a letter gives (Tab
// gives 9 as well); then Ctrl with the = / + key, and Ctrl+Shift+Z, which is taken as a
// key before it could become the character of Ctrl+Z; then the zoom's keys: Ctrl+Shift
// with the = / + key (Ctrl alone with it is Redraw now) or Ctrl with the keypad's +,
// Ctrl with either -, Ctrl with either 0.
const ACCEL frameAccelerators[] = {
    {FNOINVERT, 3, IDM_COPY},
    {FNOINVERT, 4, IDM_AUTO_REDRAW},
    {FNOINVERT, 5, IDM_EXPORT},
    {FNOINVERT, 9, IDM_REVERSE_SIDE},
    {FNOINVERT, 12, IDM_LABEL_PARTS},
    {FNOINVERT, 14, IDM_NEW},
    {FNOINVERT, 15, IDM_OPEN},
    {FNOINVERT, 16, IDM_PRINT},
    {FNOINVERT, 17, IDM_EXIT},
    {FNOINVERT, 18, IDM_DUPLICATE_THREADING},
    {FNOINVERT, 19, IDM_SAVE},
    {FNOINVERT, 21, IDM_DUPLICATE_PEDALLING},
    {FNOINVERT, 22, IDM_PASTE},
    {FNOINVERT, 23, IDM_CLOSE},
    {FNOINVERT, 25, IDM_REDO},
    {FNOINVERT, 26, IDM_UNDO},
    {FVIRTKEY | FCONTROL | FNOINVERT, 187, IDM_REDRAW_NOW},
    {FVIRTKEY | FCONTROL | FSHIFT | FNOINVERT, 'Z', IDM_REDO},
    {FVIRTKEY | FCONTROL | FSHIFT | FNOINVERT, VK_OEM_PLUS, IDM_ZOOM_IN},
    {FVIRTKEY | FCONTROL | FNOINVERT, VK_ADD, IDM_ZOOM_IN},
    {FVIRTKEY | FCONTROL | FNOINVERT, VK_OEM_MINUS, IDM_ZOOM_OUT},
    {FVIRTKEY | FCONTROL | FNOINVERT, VK_SUBTRACT, IDM_ZOOM_OUT},
    {FVIRTKEY | FCONTROL | FNOINVERT, '0', IDM_ACTUAL_SIZE},
    {FVIRTKEY | FCONTROL | FNOINVERT, VK_NUMPAD0, IDM_ACTUAL_SIZE},
};

const DLGITEMTEMPLATE printingDialogItems[] = {
    {"BUTTON", "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 61, 41, 50, 14},
    {"STATIC", "Now printing...", -1, SS_LEFT | WS_CHILD | WS_VISIBLE | WS_GROUP, 15, 15, 151, 8},
};

const DLGTEMPLATE printingDialog = {
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    0,
    0,
    185,
    60,
    "Printing in progress",
    8,
    "MS Sans Serif",
    printingDialogItems,
    static_cast<int16_t>(sizeof printingDialogItems / sizeof printingDialogItems[0]),
};

// Print Setup: the queues, the chosen queue's papers, the orientation, and a line for
// what the print system did not answer.
const DLGITEMTEMPLATE printSetupDialogItems[] = {
    {"STATIC", "Printer:", -1, SS_LEFT | WS_CHILD | WS_VISIBLE, 7, 7, 160, 9},
    {"LISTBOX", "", IDC_PRINTER_LIST, LBS_NOTIFY | WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 7, 18, 190,
     58},
    {"STATIC", "Paper size:", -1, SS_LEFT | WS_CHILD | WS_VISIBLE, 7, 82, 160, 9},
    {"COMBOBOX", "", IDC_PAPER_LIST, CBS_DROPDOWNLIST | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 7, 93, 190, 14},
    {"BUTTON", "Orientation", -1, BS_GROUPBOX | WS_CHILD | WS_VISIBLE, 7, 112, 190, 38},
    {"BUTTON", "P&ortrait", IDC_PORTRAIT, BS_AUTORADIOBUTTON | WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP,
     16, 124, 80, 10},
    {"BUTTON", "&Landscape", IDC_LANDSCAPE, BS_AUTORADIOBUTTON | WS_CHILD | WS_VISIBLE, 16, 136, 80, 10},
    {"STATIC", "", IDC_PRINTER_NOTE, SS_LEFT | WS_CHILD | WS_VISIBLE, 7, 156, 190, 18},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 204, 18, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 204, 36, 50, 14},
};

const DLGTEMPLATE printSetupDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    20,
    20,
    262,
    180,
    "Print Setup",
    8,
    "MS Sans Serif",
    printSetupDialogItems,
    static_cast<int16_t>(sizeof printSetupDialogItems / sizeof printSetupDialogItems[0]),
};

// Loom Size: the shafts and pedals, each labelled, its mnemonic giving the edit the focus.
constexpr DWORD COUNT_EDIT_STYLE = ES_LEFT | ES_AUTOHSCROLL | WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP;
const DLGITEMTEMPLATE loomSizeDialogItems[] = {
    {"STATIC", "&Shafts:", -1, SS_LEFT | WS_CHILD | WS_VISIBLE, 7, 9, 36, 9},
    {"EDIT", "", IDC_SHAFTS, COUNT_EDIT_STYLE, 46, 7, 32, 12},
    {"STATIC", "&Pedals:", -1, SS_LEFT | WS_CHILD | WS_VISIBLE, 7, 27, 36, 9},
    {"EDIT", "", IDC_PEDALS, COUNT_EDIT_STYLE, 46, 25, 32, 12},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 90, 6, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 90, 24, 50, 14},
};

const DLGTEMPLATE loomSizeDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    20,
    20,
    148,
    45,
    "Loom Size",
    8,
    "MS Sans Serif",
    loomSizeDialogItems,
    static_cast<int16_t>(sizeof loomSizeDialogItems / sizeof loomSizeDialogItems[0]),
};

// A piece of 2/2 twill: blue warp and gold weft floats, each float lit along one edge,
// inside a navy and grey border.
const ICONTEMPLATE programIcon = {
    {
        RGB(0, 0, 0),        // 0 black
        RGB(0, 0, 128),      // 1 navy: outer border
        RGB(0, 64, 192),     // 2 warp blue
        RGB(192, 144, 0),    // 3 weft gold
        RGB(255, 208, 64),   // 4 lit weft
        RGB(96, 160, 255),   // 5 lit warp
        RGB(255, 255, 255),  // 6 white
        RGB(128, 128, 128),  // 7 grey: inner border
        RGB(128, 0, 0),
        RGB(0, 128, 0),
        RGB(128, 128, 0),
        RGB(128, 0, 128),
        RGB(0, 128, 128),
        RGB(192, 192, 192),
        RGB(255, 0, 0),
        RGB(0, 255, 0),
    },
    {
        "11111111111111111111111111111111", "17777777777777777777777777777771",
        "17525244445252444452524444525271", "17525233335252333352523333525271",
        "17524444525244445252444452524471", "17523333525233335252333352523371",
        "17444452524444525244445252444471", "17333352523333525233335252333371",
        "17445252444452524444525244445271", "17335252333352523333525233335271",
        "17525244445252444452524444525271", "17525233335252333352523333525271",
        "17524444525244445252444452524471", "17523333525233335252333352523371",
        "17444452524444525244445252444471", "17333352523333525233335252333371",
        "17445252444452524444525244445271", "17335252333352523333525233335271",
        "17525244445252444452524444525271", "17525233335252333352523333525271",
        "17524444525244445252444452524471", "17523333525233335252333352523371",
        "17444452524444525244445252444471", "17333352523333525233335252333371",
        "17445252444452524444525244445271", "17335252333352523333525233335271",
        "17525244445252444452524444525271", "17525233335252333352523333525271",
        "17524444525244445252444452524471", "17523333525233335252333352523371",
        "17777777777777777777777777777771", "11111111111111111111111111111111",
    },
};

const MenuResource menus[] = {
    {MENU_RESOURCE, frameMenu, static_cast<int16_t>(sizeof frameMenu / sizeof frameMenu[0])}};
const AcceleratorResource accelerators[] = {
    {ACCELERATOR_RESOURCE, frameAccelerators,
     static_cast<int16_t>(sizeof frameAccelerators / sizeof frameAccelerators[0])}};
const DialogResource dialogs[] = {{PRINTING_DIALOG, &printingDialog},
                                  {PRINT_SETUP_DIALOG, &printSetupDialog},
                                  {LOOM_SIZE_DIALOG, &loomSizeDialog}};
const IconResource icons[] = {{PROGRAM_ICON, &programIcon}};

}  // namespace

const ResourceTable programResources = {menus, 1, accelerators, 1, dialogs, 3, icons, 1};
