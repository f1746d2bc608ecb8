// The draft window: each message goes to the subsystem that handles it.
#include "file/file_commands.h"
#include "model/weaving_data.h"
#include "platform/user.h"
#include "shell/shell.h"
#include "view/mouse_editing.h"
#include "view/painting.h"

// Routes a draft window's messages and ties the draft's record to the window's life. WM_CREATE
// allocates the record, WM_PAINT holds it locked only while drawing, and WM_NCDESTROY, the last
// message a window gets, frees it. Messages without a case must reach DefMDIChildProc, which does
// the MDI child's activation, sizing and moving.
LRESULT DraftWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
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

        case WM_CLOSE:
            // Never passed on: a draft is destroyed only through DestroyDraftWindow.
            CloseDraftWindow(window);
            return 0;

        case WM_QUERYENDSESSION:
            return static_cast<uint16_t>(QueryCloseDraft(window));

        case WM_NCDESTROY:
            FreeDraft(window);
            return 0;

        case WM_COMMAND:
            RouteDraftCommand(window, wParam, lParam);
            return 0;

        case WM_LBUTTONDOWN:
            // The signed casts keep positions left of or above the client area negative: 0xFFFF
            // becomes -1, not 65535.
            DraftButtonDown(window, static_cast<int16_t>(LOWORD(lParam)),
                            static_cast<int16_t>(HIWORD(lParam)), wParam);
            return 0;

        case WM_LBUTTONUP:
            DraftButtonUp(window);
            return 0;

        default:
            return DefMDIChildProc(window, message, wParam, lParam);
    }
}
