// The zoom of draft windows and the zoom last chosen.
#include "drafts/draft_zoom.h"

#include <algorithm>
#include <cstdio>

#include "base/globals.h"
#include "base/settings.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

int16_t lastZoom = SMALLEST_ZOOM;

// Clamps before narrowing to 16 bits: 65537 becomes 6, where narrowing first would give 1.
int16_t HeldZoom(int zoom)
{
    return static_cast<int16_t>(std::clamp<int>(zoom, SMALLEST_ZOOM, LARGEST_ZOOM));
}

}  // namespace

int16_t DraftZoom(HWND window)
{
    return IsWindow(window) ? HeldZoom(GetWindowScale(window)) : SMALLEST_ZOOM;
}

void ZoomDraft(HWND window, int16_t zoom)
{
    if (!IsWindow(window)) return;
    zoom = HeldZoom(zoom);
    SetWindowScale(window, zoom);
    // The scale is set before this test, since a window can differ from lastZoom even when the
    // zoom asked for equals it; the settings are written just on a change.
    if (zoom == lastZoom) return;
    lastZoom = zoom;
    char text[8];
    std::snprintf(text, sizeof text, "%d", zoom);
    WritePrivateProfileString("View", "Zoom", text, SETTINGS_FILE);
}

int16_t ZoomForNewDraft()
{
    // CreateDraftWindow asks before it sends WM_MDICREATE, while the previous draft is still the
    // active one.
    const HWND active(static_cast<uint16_t>(SendMessage(clientWindow, WM_MDIGETACTIVE, 0, 0)));
    return IsWindow(active) ? DraftZoom(active) : lastZoom;
}

void ReadZoomSetting()
{
    // A stored 9 is taken as 6, a missing entry as 1.
    lastZoom = HeldZoom(GetPrivateProfileInt("View", "Zoom", SMALLEST_ZOOM, SETTINGS_FILE));
}
