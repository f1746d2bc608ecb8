// Handles, rectangles, messages and the integer widths of the Windows-style API.
#pragma once

#include <cstddef>
#include <cstdint>

// A handle is a 16-bit number naming an object the layer owns. Each kind is its own
// type, so a menu cannot be passed where a window is expected; every kind converts to
// its number (to travel in a WPARAM or LRESULT) and back only explicitly.
template <class Tag>
struct Handle {
    uint16_t value = 0;
    constexpr Handle() = default;
    constexpr Handle(std::nullptr_t) {}
    constexpr explicit Handle(uint16_t v) : value(v) {}
    constexpr explicit Handle(int v) : value(static_cast<uint16_t>(v)) {}
    constexpr explicit Handle(long v) : value(static_cast<uint16_t>(v)) {}
    constexpr explicit Handle(long long v) : value(static_cast<uint16_t>(v)) {}
    constexpr explicit Handle(unsigned v) : value(static_cast<uint16_t>(v)) {}
    constexpr operator uint16_t() const { return value; }
};

using HWND = Handle<struct WindowTag>;
using HDC = Handle<struct DeviceContextTag>;
using HGDIOBJ = Handle<struct GdiObjectTag>;
using HBRUSH = HGDIOBJ;  // brushes are GDI objects; SelectObject returns either
using HFONT = HGDIOBJ;
using HMENU = Handle<struct MenuTag>;
using HACCEL = Handle<struct AcceleratorTag>;
using HLOCAL = Handle<struct LocalMemoryTag>;
using HGLOBAL = Handle<struct GlobalMemoryTag>;
using HINSTANCE = Handle<struct InstanceTag>;
using HCURSOR = Handle<struct CursorTag>;
using HICON = Handle<struct IconTag>;

using BOOL = int16_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint16_t;
using LONG = int32_t;
using COLORREF = uint32_t;

// WPARAM is 16 bits as on the original platform. LPARAM and LRESULT are as wide as a
// pointer, because messages such as WM_MDICREATE carry a pointer in lParam.
using WPARAM = uint16_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

struct RECT {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};

struct POINT {
    int16_t x;
    int16_t y;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
using ABORTPROC = BOOL (*)(HDC, int16_t);
// A procedure instance: on this platform simply the procedure's address.
using FARPROC = void (*)();

constexpr LPARAM MAKELPARAM(int low, int high)
{
    return static_cast<LPARAM>(static_cast<int32_t>(
        (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16) | static_cast<uint16_t>(low)));
}
constexpr uint16_t LOWORD(LPARAM value)
{
    return static_cast<uint16_t>(value & 0xFFFF);
}
constexpr uint16_t HIWORD(LPARAM value)
{
    return static_cast<uint16_t>((value >> 16) & 0xFFFF);
}

constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// Palette-relative colour: the nearest colour of the display's palette.
constexpr COLORREF PALETTERGB(int r, int g, int b)
{
    return 0x02000000u | RGB(r, g, b);
}
constexpr BYTE GetRValue(COLORREF c)
{
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c)
{
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c)
{
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// A resource named by number, as "#1000" names resource 1000.
inline const char* MAKEINTRESOURCE(int id)
{
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(static_cast<uint16_t>(id)));
}
inline bool IS_INTRESOURCE(const char* name)
{
    return reinterpret_cast<uintptr_t>(name) <= 0xFFFF;
}
