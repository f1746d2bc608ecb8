// A draft window of the program's own class, DraftWndProc with the draft's extra bytes,
// standing alone outside the MDI client: for code that needs a real draft window but not
// the program around it (the model, file and view tests, the benchmarks, the fuzzer).
// Its WM_CREATE allocates the record and the undo history, its WM_NCDESTROY frees them.
#pragma once

#include "base/globals.h"
#include "base/layout.h"
#include "platform/resources.h"
#include "platform/user.h"
#include "shell/shell.h"

namespace test_support {

// The client area of a draft window as the MDI client first shows one.
constexpr int DRAFT_CLIENT_WIDTH = 617;
constexpr int DRAFT_CLIENT_HEIGHT = 436;

// Shown unless asked otherwise: a hidden window's client area is not laid out yet, so
// invalidations would be cut to a small default size. The record is all zero until the
// caller resets it; the layout is computed before the first window is made.
inline HWND CreateLoneDraftWindow(bool show = true)
{
    static const bool registered = [] {
        UseResourceTable(&programResources);  // as the layer's main() does
        ComputeLayout();
        return RegisterDraftClass("LoneDraftWindow");
    }();
    if (!registered) return HWND();
    const HWND window = CreateWindow("LoneDraftWindow", "Untitled", WS_POPUP, 0, 0, DRAFT_CLIENT_WIDTH,
                                     DRAFT_CLIENT_HEIGHT, HWND(), HMENU(), appInstance, nullptr);
    if (window && show) ShowWindow(window, SW_SHOWNORMAL);
    return window;
}

// One shown lone draft window for the whole run: what the benchmarks draw and invalidate in.
inline HWND SharedLoneDraftWindow()
{
    static const HWND window = CreateLoneDraftWindow();
    return window;
}

}  // namespace test_support
