// The zoom of a draft window: its picture shown enlarged 1 to 6 times by whole pixels,
// carried by the window's scale (SetWindowScale), so that painting and mouse editing
// keep working in the picture's own pixels. The zoom last chosen is kept in the
// settings ([View] Zoom=) and given to new drafts when no draft is active.
#pragma once

#include "platform/types.h"

constexpr int16_t SMALLEST_ZOOM = 1;
constexpr int16_t LARGEST_ZOOM = 6;

// The draft's zoom; 1 for no draft.
int16_t DraftZoom(HWND window);
// Shows the draft at the zoom (held to 1..6) and keeps it as the zoom last chosen.
void ZoomDraft(HWND window, int16_t zoom);
// The zoom a new draft takes: the active draft's, else the one chosen last.
int16_t ZoomForNewDraft();
// Reads the zoom last chosen from the settings (at start-up).
void ReadZoomSetting();
