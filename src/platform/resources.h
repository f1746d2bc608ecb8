// How the program hands the layer its resources: menus, accelerator tables, dialog
// templates and icons, each named by number as "#1000" names resource 1000.
#pragma once

#include "platform/types.h"

// A menu as a flat list: an MF_POPUP item opens a popup whose items follow it; the
// last item of each popup carries MF_END. Separators have MF_SEPARATOR and no text.
constexpr UINT MF_END = 0x0080;
struct MENUITEMTEMPLATE {
    UINT flags;
    UINT id;
    const char* text;
};

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
// Without FVIRTKEY, key is a character code matched on WM_CHAR; with it, a virtual key
// matched on WM_KEYDOWN with the given modifiers.
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

constexpr DWORD DS_MODALFRAME = 0x00000080;
constexpr DWORD DS_SETFONT = 0x00000040;
constexpr DWORD SS_LEFT = 0x00000000;
constexpr DWORD BS_PUSHBUTTON = 0x00000000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x00000001;
constexpr DWORD BS_GROUPBOX = 0x00000007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x00000009;
constexpr DWORD LBS_NOTIFY = 0x00000001;
constexpr DWORD CBS_DROPDOWNLIST = 0x00000003;
// An edit is always one line that scrolls its text sideways, as ES_AUTOHSCROLL asks;
// WS_BORDER gives it its frame.
constexpr DWORD ES_LEFT = 0x00000000;
constexpr DWORD ES_AUTOHSCROLL = 0x00000080;

// Positions and sizes are in dialog units: x / 4 and y / 8 of the dialog font's
// average character.
struct DLGITEMTEMPLATE {
    const char* className;  // "BUTTON", "STATIC", "EDIT", "LISTBOX" or "COMBOBOX"
    const char* text;
    int16_t id;
    DWORD style;
    int16_t x, y, cx, cy;
};

struct DLGTEMPLATE {
    DWORD style;
    int16_t x, y, cx, cy;
    const char* caption;
    int16_t pointSize;
    const char* fontName;
    const DLGITEMTEMPLATE* items;
    int16_t itemCount;
};

// A 32 x 32 icon of 16 colours: each row a string of 32 hex digits naming palette entries.
struct ICONTEMPLATE {
    COLORREF palette[16];
    const char* rows[32];
};

struct MenuResource {
    int16_t id;
    const MENUITEMTEMPLATE* items;
    int16_t itemCount;
};
struct AcceleratorResource {
    int16_t id;
    const ACCEL* entries;
    int16_t entryCount;
};
struct DialogResource {
    int16_t id;
    const DLGTEMPLATE* dialog;
};
struct IconResource {
    int16_t id;
    const ICONTEMPLATE* icon;
};

struct ResourceTable {
    const MenuResource* menus;
    int16_t menuCount;
    const AcceleratorResource* accelerators;
    int16_t acceleratorCount;
    const DialogResource* dialogs;
    int16_t dialogCount;
    const IconResource* icons;
    int16_t iconCount;
};

// Defined by the program, as its resources are linked into a Windows executable.
extern const ResourceTable programResources;

// The layer's main() hands the program's table over before WinMain runs; LoadMenu,
// LoadAccelerators, LoadIcon and CreateDialog look names up in it.
void UseResourceTable(const ResourceTable* table);
