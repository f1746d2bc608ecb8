// Designing a draft with the mouse: threading, pedalling, tie-up, colours and the
// colour marker.
#include "view/mouse_editing.h"

#include "base/globals.h"
#include "base/layout.h"
#include "drafts/draft_window_list.h"
#include "model/drawdown.h"
#include "platform/commdlg.h"
#include "platform/user.h"
#include "view/painting.h"

COLORREF customColours[16];

namespace {

// Filled in before every use; kept for the life of the program.
CHOOSECOLOR colourDialog;

const char GAP_WARNING[] =
    "You cannot leave a gap in the pedalling sequence\n"
    "Enter pedalling from the BOTTOM of the loom, and work your way upwards, leaving no gaps";

// Repaints a cell's inside only, so that its outline is not redrawn.
void InvalidateCell(HWND window, const RECT* cell)
{
    RECT inner = *cell;
    InflateRect(&inner, -1, -1);
    InvalidateRect(window, &inner, FALSE);
}

void ClickThreading(HWND window, WeavingData* data, int h, int r, bool control)
{
    int16_t old = data->shaft[h];
    int16_t oldColour = data->threadColour[h];
    if (control) {
        data->shaft[h] = -1;
    } else {
        data->shaft[h] = static_cast<int16_t>(r);
        data->threadColour[h] = data->currentColour;
    }
    // An edit is a change to keep, whether or not the pattern shows it.
    if (data->shaft[h] != old || data->threadColour[h] != oldColour) data->changed = 1;
    if (data->autoRedraw) CalculatePattern(window, data);
    if (old != -1) InvalidateCell(window, &threadingCells[h * SHAFTS + old]);
    if (data->shaft[h] != -1) InvalidateCell(window, &threadingCells[h * SHAFTS + data->shaft[h]]);
}

// Pedalling runs from the bottom row upwards without gaps: a row may be set only on
// top of a set row, and cleared only from under an empty one.
void ClickPedalling(HWND window, WeavingData* data, int p, int r, bool control)
{
    int16_t oldPedal = data->pedal[r];
    int16_t oldColour = data->rowColour[r];
    if (control) {
        if (r == 0 || data->pedal[r - 1] == -1)
            data->pedal[r] = -1;
        else
            MessageBox(frameWindow, GAP_WARNING, appTitle, MB_ICONWARNING | MB_OK);
    } else {
        if (r < ROWS - 1 && data->pedal[r + 1] == -1) {
            MessageBox(frameWindow, GAP_WARNING, appTitle, MB_ICONWARNING | MB_OK);
        } else {
            data->pedal[r] = static_cast<int16_t>(p);
            data->rowColour[r] = data->currentColour;
        }
    }
    if (data->pedal[r] == oldPedal && data->rowColour[r] == oldColour) return;
    data->changed = 1;
    if (data->autoRedraw) CalculatePattern(window, data);
    if (oldPedal != -1) InvalidateCell(window, &pedallingCells[oldPedal * ROWS + r]);
    if (data->pedal[r] != -1) InvalidateCell(window, &pedallingCells[data->pedal[r] * ROWS + r]);
}

void ClickTieUp(HWND window, WeavingData* data, int p, int s)
{
    data->connected[p][s] = data->connected[p][s] ? 0 : 1;
    data->changed = 1;
    if (data->autoRedraw) CalculatePattern(window, data);
    InvalidateCell(window, &tieUpCells[p * SHAFTS + s]);
}

void ClickColourBox(HWND window, WeavingData* data, int i, bool control)
{
    if (control) {
        colourDialog.lStructSize = 32;
        colourDialog.hwndOwner = window;
        colourDialog.hInstance = nullptr;
        colourDialog.rgbResult = RGB(data->palette[i][0], data->palette[i][1], data->palette[i][2]);
        colourDialog.lpCustColors = customColours;
        colourDialog.Flags = CC_RGBINIT | CC_FULLOPEN;
        colourDialog.lCustData = 0;
        colourDialog.lpfnHook = nullptr;
        colourDialog.lpTemplateName = nullptr;
        if (!ChooseColor(&colourDialog)) return;
        data->palette[i][0] = GetRValue(colourDialog.rgbResult);
        data->palette[i][1] = GetGValue(colourDialog.rgbResult);
        data->palette[i][2] = GetBValue(colourDialog.rgbResult);
    }
    data->currentColour = static_cast<int16_t>(i);
    InvalidateRect(window, nullptr, FALSE);
    data->changed = 1;
}

}  // namespace

void ShowColourMarker(HWND window, WeavingData* data, int16_t colour)
{
    if (colour < 0 || colour >= SWATCHES) return;
    HDC dc = GetDC(window);
    const RECT& box = colourBoxes[colour];
    SetRect(&data->markerRect, box.right + 5, box.top + 12, box.right + 15, box.top + 17);
    SelectColour(data, dc, COLOUR_BLACK);
    FillCell(dc, &data->markerRect);
    data->markerShown = 1;
    ReleaseDC(window, dc);
}

namespace {

void ButtonDownOnLockedDraft(HWND window, WeavingData* data, int16_t x, int16_t y, WPARAM keyFlags)
{
    POINT point = {x, y};
    bool control = (keyFlags & MK_CONTROL) != 0;

    // First hit wins, so a point on a shared edge belongs to the lower index.
    for (int i = 0; i < HEDDLES * SHAFTS; i++) {
        if (PtInRect(&threadingCells[i], point)) {
            ClickThreading(window, data, i / SHAFTS, i % SHAFTS, control);
            return;
        }
    }
    for (int i = 0; i < PEDALS * ROWS; i++) {
        if (PtInRect(&pedallingCells[i], point)) {
            ClickPedalling(window, data, i / ROWS, i % ROWS, control);
            return;
        }
    }
    for (int i = 0; i < PEDALS * SHAFTS; i++) {
        if (PtInRect(&tieUpCells[i], point)) {
            ClickTieUp(window, data, i / SHAFTS, i % SHAFTS);
            return;
        }
    }
    for (int i = 0; i < SWATCHES; i++) {
        if (PtInRect(&colourBoxes[i], point)) {
            ClickColourBox(window, data, i, control);
            return;
        }
    }
    for (int i = 0; i < HEDDLES * ROWS; i++) {
        if (PtInRect(&patternCells[i], point)) {
            ShowColourMarker(window, data, data->pattern[i / ROWS][i % ROWS]);
            return;
        }
    }
    if (PtInRect(&currentColourBox, point)) ShowColourMarker(window, data, data->currentColour);
}

}  // namespace

// The record stays locked while the gap warning or the colour dialog is open; the draft
// is held for that time, and released once the record is unlocked.
void DraftButtonDown(HWND window, int16_t x, int16_t y, WPARAM keyFlags)
{
    DraftHold hold;
    HoldDraftWindow(&hold, window, HOLD_FOR_DIALOG);
    WeavingData* data = LockDraft(window);
    ButtonDownOnLockedDraft(window, data, x, y, keyFlags);
    UnlockDraft(window);
    ReleaseDraftWindow(&hold);
}

void DraftButtonUp(HWND window)
{
    WeavingData* data = LockDraft(window);
    if (data->markerShown) {
        InvalidateRect(window, &data->markerRect, TRUE);
        data->markerShown = 0;
    }
    UnlockDraft(window);
}
