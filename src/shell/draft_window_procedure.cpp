// The draft window: each message goes to the subsystem that handles it.
#include "file/file_commands.h"
#include "file/recovery_copies.h"
#include "model/undo_history.h"
#include "model/weaving_data.h"
#include "platform/user.h"
#include "shell/shell.h"
#include "view/cell_cursor.h"
#include "view/mouse_editing.h"
#include "view/painting.h"

namespace {

// A click changes one part at most, which names its step; a drag that follows joins it.
void ClickDraftCell(HWND window, int16_t x, int16_t y, WPARAM keyFlags)
{
    const int32_t markBefore = DraftHistoryMark(window);
    BeginDraftAction(window);
    DraftButtonDown(window, x, y, keyFlags);
    if (!IsWindow(window)) return;
    EndDraftAction(window, STEP_BY_PART);
    NoteCellDragStep(window, markBefore);
}

bool IsArrowKey(WPARAM key)
{
    return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
}

// The keyboard as the mouse: Space or Enter clicks the cursor's cell (Ctrl+Space
// Ctrl-clicks it), Shift and an arrow after it go on as a drag to the next cell; the
// arrows, Home and End move the cursor. Any other key ends such a drag; the modifiers
// alone do not.
void DraftKeyDown(HWND window, WPARAM key)
{
    const bool shift = GetKeyState(static_cast<int16_t>(VK_SHIFT)) < 0;
    const WPARAM keys = GetKeyState(static_cast<int16_t>(VK_CONTROL)) < 0 ? MK_CONTROL : 0;
    if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) return;
    if (key == VK_SPACE || key == VK_RETURN) {
        if (!CellCursorShown(window)) return;
        const POINT at = CellCursorPoint();
        ClickDraftCell(window, at.x, at.y, keys);
        return;
    }
    if (shift && IsArrowKey(key) && CellDragActive(window)) {
        MoveCellCursor(window, key);
        const POINT at = CellCursorPoint();
        DraftMouseMove(window, at.x, at.y, keys);
        NoteDraftAction(window);
        return;
    }
    EndCellDrag(window);
    MoveCellCursor(window, key);
}

// A press hides the cell cursor and clicks the cell under it; the moves of the drag
// that may follow come here wherever the mouse goes.
void PressOnDraft(HWND window, WPARAM keyFlags, LPARAM point)
{
    HideCellCursor();
    SetCapture(window);
    ClickDraftCell(window, static_cast<int16_t>(LOWORD(point)), static_cast<int16_t>(HIWORD(point)),
                   keyFlags);
}

void DragOverDraft(HWND window, WPARAM keyFlags, LPARAM point)
{
    DraftMouseMove(window, static_cast<int16_t>(LOWORD(point)), static_cast<int16_t>(HIWORD(point)),
                   keyFlags);
    NoteDraftAction(window);  // a drag's cells are unsaved work too
}

// The window's last message: what it held goes.
void ForgetDraftWindow(HWND window)
{
    EndCellDrag(window);
    ForgetCellCursor(window);
    FreeDraftHistory(window);
    FreeDraft(window);
}

}  // namespace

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
            ForgetDraftWindow(window);
            return 0;

        case WM_COMMAND:
            RouteDraftCommand(window, wParam, lParam);
            return 0;

        case WM_LBUTTONDOWN:
            PressOnDraft(window, wParam, lParam);
            return 0;

        case WM_MOUSEMOVE:
            if (wParam & MK_LBUTTON) DragOverDraft(window, wParam, lParam);
            return 0;

        case WM_LBUTTONUP:
            if (GetCapture() == window) ReleaseCapture();
            DraftButtonUp(window);
            return 0;

        case WM_KEYDOWN:
            DraftKeyDown(window, wParam);
            return 0;

        case WM_MOUSEWHEEL:
            if (!(wParam & MK_CONTROL)) return DefMDIChildProc(window, message, wParam, lParam);
            ZoomDraftByWheel(window, static_cast<int16_t>(LOWORD(lParam)));
            return 0;

        default:
            return DefMDIChildProc(window, message, wParam, lParam);
    }
}
