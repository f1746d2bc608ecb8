// A plain top-level window with the draft class's extra window bytes, for code that
// needs a window to hold a draft record but not the program around it: tests,
// benchmarks and the fuzzer.
#pragma once

#include "base/layout.h"
#include "file/file_stamp.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace test_support {

inline LRESULT PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

// Shown unless asked otherwise: a hidden window's client area is not laid out yet, so
// invalidations would be cut to a small default size.
inline HWND CreatePlainDraftWindow(bool show = true)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = PlainWindowProc;
        windowClass.cbWndExtra = DRAFT_WINDOW_EXTRA;
        windowClass.hbrBackground = GetStockObject(WHITE_BRUSH);
        windowClass.lpszClassName = "PlainDraftWindow";
        registered = RegisterClass(&windowClass) != 0;
    }
    const HWND window = CreateWindow("PlainDraftWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, HWND(),
                                     HMENU(), HINSTANCE(), nullptr);
    if (window && show) ShowWindow(window, SW_SHOW);
    return window;
}

// One shown plain window for the whole run, with the layout computed: what the
// benchmarks draw and invalidate in.
inline HWND SharedPlainDraftWindow()
{
    static HWND window;
    if (!window) {
        window = CreatePlainDraftWindow();
        ComputeLayout();
    }
    return window;
}

}  // namespace test_support
