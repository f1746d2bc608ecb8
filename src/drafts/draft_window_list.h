// The open draft windows: making them through the MDI client, holding them while a
// command runs a nested loop on one, and removing them.
#pragma once

#include "platform/types.h"

// Class name of the draft windows, "LmwChildFrame".
extern char draftClassName[64];

// A new draft window with a zero-filled record, or none.
HWND CreateDraftWindow();
// A new untitled empty draft; none when no window could be made.
HWND NewDraftWindow();
void DestroyDraftWindow(HWND window);
void CloseAllDrafts();

// A command that runs a nested loop on a draft holds its window for that time: a print
// job, whose abort procedure dispatches the program's messages, and every question,
// file dialog, error box or colour dialog shown on a locked record. While held the
// window is not destroyed; a destroy asked meanwhile takes place when the last hold is
// released. Holds live on the holder's stack and may nest.
enum DraftHoldKind : uint8_t {
    HOLD_FOR_JOB,     // a close asked meanwhile asks its own question and waits
    HOLD_FOR_DIALOG,  // the dialog already open is the one answer: a close is refused
};
struct DraftHold {
    HWND window;
    DraftHoldKind kind;
    bool destroyAsked;
    DraftHold* outer;
};
void HoldDraftWindow(DraftHold* hold, HWND window, DraftHoldKind kind);
void ReleaseDraftWindow(DraftHold* hold);
bool IsDraftWindowHeld(HWND window);
// True while a question or dialog on the draft is open.
bool IsDraftWindowAsking(HWND window);
// True once the draft may go and only waits for its hold to end.
bool IsDraftWindowGoing(HWND window);
// True when draft windows remain whose destroy waits for their hold to end, and none else.
bool OnlyHeldDraftsRemain();
// The frame's close found only held drafts: it is asked again once they have gone.
void CloseFrameWhenDraftsHaveGone();
