// Making and removing draft windows through the MDI client.
#pragma once

#include "platform/types.h"

// A new draft window with a zero-filled record, or none.
HWND CreateDraftWindow();
void NewDraftWindow();
void DestroyDraftWindow(HWND window);
void CloseAllDrafts();
