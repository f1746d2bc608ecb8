// Making and removing draft windows through the MDI client.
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

// A long operation on a draft (a print job, whose abort procedure dispatches commands)
// holds the window: while held it is not destroyed, and a destroy asked meanwhile takes
// place when the last hold is released. Holds live on the holder's stack and may nest.
struct DraftHold {
    HWND window;
    bool destroyAsked;
    DraftHold* outer;
};
void HoldDraftWindow(DraftHold* hold, HWND window);
void ReleaseDraftWindow(DraftHold* hold);
bool IsDraftWindowHeld(HWND window);
