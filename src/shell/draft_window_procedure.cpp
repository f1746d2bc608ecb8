// The draft window: each message goes to the subsystem that handles it.
#include "file/file_commands.h"
#include "file/recovery_copies.h"
#include "model/undo_history.h"
#include "model/weaving_data.h"
#include "platform/user.h"
#include "shell/shell.h"
#include "view/mouse_editing.h"
#include "view/painting.h"

LRESULT DraftWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_CREATE:
            if (!AllocateDraft(window)) return -1;
            AllocateDraftHistory(window);  // without one the draft simply has no undo
            NumberDraftWindow(window);
            return 0;

        case WM_PAINT: {
            WeavingData* data = LockDraft(window);
            PaintDraftWindow(window, data);
            UnlockDraft(window);
            return 0;
        }

        case WM_CLOSE:
            // Never passed on: a draft is destroyed only through DestroyDraftWindow.
            CloseDraftWindow(window);
            // A draft saved on the way that stays (held by a print job) is now as saved.
            if (IsWindow(window)) EndDraftAction(window, STEP_BY_PART);
            return 0;

        case WM_QUERYENDSESSION: {
            const uint16_t mayEnd = static_cast<uint16_t>(QueryCloseDraft(window));
            EndDraftAction(window, STEP_BY_PART);
            return mayEnd;
        }

        case WM_TIMER:
            // Never inside a click, a key or a paint: the copy is written from the loop.
            if (wParam == RECOVERY_TIMER) WriteRecoveryCopy(window);
            return 0;

        case WM_DESTROY:
            // Saved or discarded on purpose: the copy has nothing left to keep.
            DiscardRecoveryCopy(window);
            return DefMDIChildProc(window, message, wParam, lParam);

        case WM_NCDESTROY:
            FreeDraftHistory(window);
            FreeDraft(window);
            return 0;

        case WM_COMMAND:
            RouteDraftCommand(window, wParam, lParam);
            return 0;

        case WM_LBUTTONDOWN:
            // A click changes one part at most, which names its step.
            BeginDraftAction(window);
            DraftButtonDown(window, static_cast<int16_t>(LOWORD(lParam)),
                            static_cast<int16_t>(HIWORD(lParam)), wParam);
            if (IsWindow(window)) EndDraftAction(window, STEP_BY_PART);
            return 0;

        case WM_LBUTTONUP:
            DraftButtonUp(window);
            return 0;

        default:
            return DefMDIChildProc(window, message, wParam, lParam);
    }
}
