// The open draft windows: making, holding and removing them through the MDI client.
#include "drafts/draft_window_list.h"

#include "base/globals.h"
#include "base/layout.h"
#include "drafts/draft_zoom.h"
#include "model/weaving_data.h"
#include "platform/kernel.h"
#include "platform/user.h"

char draftClassName[64] = "LmwChildFrame";

HWND CreateDraftWindow()
{
    const int16_t zoom = ZoomForNewDraft();
    MDICREATESTRUCT create = {};
    create.szClass = draftClassName;
    create.szTitle = "Untitled";
    create.hOwner = appInstance;
    create.x = CW_USEDEFAULT;
    create.y = CW_USEDEFAULT;
    create.cx = DraftWindowWidth(smallLoomLayout);
    create.cy = DraftWindowHeight(smallLoomLayout);
    create.style = 0;
    create.lParam = 0;
    LRESULT result = SendMessage(clientWindow, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create));
    HWND window(static_cast<uint16_t>(result));
    if (!window)
        MessageBox(frameWindow, "Could not open a new draft window", appTitle, MB_ICONEXCLAMATION | MB_OK);
    else if (zoom != SMALLEST_ZOOM)
        SetWindowScale(window, zoom);
    return window;
}

HWND NewDraftWindow()
{
    HWND window = CreateDraftWindow();
    if (!window) return window;
    WeavingData* data = LockDraft(window);
    ResetDraft(window, data, 0);
    UnlockDraft(window);
    return window;
}

namespace {
DraftHold* draftHolds;
bool closeFramePending = false;

bool IsDestroyAsked(HWND window)
{
    for (DraftHold* hold = draftHolds; hold; hold = hold->outer)
        if (hold->window == window && hold->destroyAsked) return true;
    return false;
}
}  // namespace

void DestroyDraftWindow(HWND window)
{
    // A held draft keeps its record until the hold ends; every hold of the window is
    // marked, so the outermost one carries the destroy out.
    bool held = false;
    for (DraftHold* hold = draftHolds; hold; hold = hold->outer)
        if (hold->window == window) hold->destroyAsked = held = true;
    if (held) return;
    SendMessage(GetParent(window), WM_MDIDESTROY, static_cast<WPARAM>(window), 0);
}

void HoldDraftWindow(DraftHold* hold, HWND window, DraftHoldKind kind)
{
    hold->window = window;
    hold->kind = kind;
    // A destroy already asked by an outer hold stays asked.
    hold->destroyAsked = IsDestroyAsked(window);
    hold->outer = draftHolds;
    draftHolds = hold;
}

void ReleaseDraftWindow(DraftHold* hold)
{
    for (DraftHold** link = &draftHolds; *link; link = &(*link)->outer)
        if (*link == hold) {
            *link = hold->outer;
            break;
        }
    if (!hold->destroyAsked || IsDraftWindowHeld(hold->window) || !IsWindow(hold->window)) return;
    DestroyDraftWindow(hold->window);
    // An Exit that found only held drafts ends the program once they have gone; a draft
    // made since then keeps it running.
    if (!closeFramePending) return;
    if (!GetWindow(clientWindow, GW_CHILD)) {
        closeFramePending = false;
        PostMessage(frameWindow, WM_CLOSE, 0, 0);
    } else if (!OnlyHeldDraftsRemain()) {
        closeFramePending = false;
    }
}

bool IsDraftWindowHeld(HWND window)
{
    for (DraftHold* hold = draftHolds; hold; hold = hold->outer)
        if (hold->window == window) return true;
    return false;
}

bool IsDraftWindowAsking(HWND window)
{
    for (DraftHold* hold = draftHolds; hold; hold = hold->outer)
        if (hold->window == window && hold->kind == HOLD_FOR_DIALOG) return true;
    return false;
}

bool IsDraftWindowGoing(HWND window)
{
    return IsDestroyAsked(window);
}

namespace {
BOOL FindDraftStaying(HWND window, LPARAM found)
{
    if (GetWindow(window, GW_OWNER)) return 1;  // a minimised draft's title window
    if (IsDestroyAsked(window)) return 1;
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}
}  // namespace

bool OnlyHeldDraftsRemain()
{
    if (!GetWindow(clientWindow, GW_CHILD)) return false;
    bool staying = false;
    EnumChildWindows(clientWindow, reinterpret_cast<WNDENUMPROC>(FindDraftStaying),
                     reinterpret_cast<LPARAM>(&staying));
    return !staying;
}

void CloseFrameWhenDraftsHaveGone()
{
    closeFramePending = true;
}

namespace {

BOOL CloseDraftIfAllowed(HWND window, LPARAM /*data*/)
{
    // Windows with an owner are the title windows of minimised drafts.
    if (GetWindow(window, GW_OWNER)) return 1;
    // A draft that is going already has had its question.
    if (IsDestroyAsked(window)) return 1;
    SendMessage(clientWindow, WM_MDIRESTORE, static_cast<WPARAM>(window), 0);
    if (static_cast<int32_t>(SendMessage(window, WM_QUERYENDSESSION, 0, 0)) != 0) DestroyDraftWindow(window);
    // Go on in every case: a Cancel keeps only this draft open.
    return 1;
}

}  // namespace

void CloseAllDrafts()
{
    FARPROC procedure = MakeProcInstance(reinterpret_cast<FARPROC>(CloseDraftIfAllowed), appInstance);
    EnumChildWindows(clientWindow, reinterpret_cast<WNDENUMPROC>(procedure), 0);
    FreeProcInstance(procedure);
}
