// Making and removing draft windows through the MDI client.
#pragma once

#include "platform/types.h"

// Class name of the draft windows, "LmwChildFrame".
extern char draftClassName[64];

// A new draft window with a zero-filled record, or none.
HWND CreateDraftWindow();
void NewDraftWindow();
void DestroyDraftWindow(HWND window);
void CloseAllDrafts();
