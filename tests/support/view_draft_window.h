// A draft window of the usual client size whose procedure routes painting and the mouse
// as the program's draft window procedure does, for the view tests and benchmarks.
#pragma once

#include "base/layout.h"
#include "model/weaving_data.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "view/mouse_editing.h"
#include "view/painting.h"

namespace test_support {

constexpr int DRAFT_CLIENT_WIDTH = 617;
constexpr int DRAFT_CLIENT_HEIGHT = 436;

inline LRESULT RoutedDraftProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return AllocateDraft(window) ? 0 : -1;
    case WM_PAINT: {
        WeavingData* data = LockDraft(window);
        PaintDraftWindow(window, data);
        UnlockDraft(window);
        return 0;
    }
    case WM_LBUTTONDOWN:
        DraftButtonDown(window, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)),
                        wParam);
        return 0;
    case WM_LBUTTONUP:
        DraftButtonUp(window);
        return 0;
    case WM_NCDESTROY:
        FreeDraft(window);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Shown, with its record allocated but not yet reset; the layout is computed first.
inline HWND CreateRoutedDraftWindow(HINSTANCE instance = HINSTANCE())
{
    static bool registered = false;
    if (!registered) {
        ComputeLayout();
        WNDCLASS draftClass{};
        draftClass.style = CS_HREDRAW | CS_VREDRAW;
        draftClass.lpfnWndProc = RoutedDraftProc;
        draftClass.cbWndExtra = 2;
        draftClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        draftClass.hbrBackground = GetStockObject(WHITE_BRUSH);
        draftClass.lpszClassName = "RoutedDraftWindow";
        registered = RegisterClass(&draftClass) != 0;
    }
    const HWND window = CreateWindow("RoutedDraftWindow", "Untitled", WS_POPUP, 0, 0, DRAFT_CLIENT_WIDTH,
                                     DRAFT_CLIENT_HEIGHT, HWND(), HMENU(), instance, nullptr);
    if (window) ShowWindow(window, SW_SHOWNORMAL);
    return window;
}

}  // namespace test_support
