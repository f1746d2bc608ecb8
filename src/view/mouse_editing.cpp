// Designing a draft with the mouse: threading, pedalling, tie-up, colours and the
// colour marker.
#include "view/mouse_editing.h"

#include <algorithm>
#include <cstdlib>

#include "base/globals.h"
#include "base/layout.h"
#include "drafts/draft_window_list.h"
#include "model/drawdown.h"
#include "model/undo_history.h"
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

// The parts a drag draws in; a drag that starts elsewhere draws nothing.
constexpr int16_t DRAG_NONE = 0;
constexpr int16_t DRAG_THREADING = 1;
constexpr int16_t DRAG_TIEUP = 2;
constexpr int16_t DRAG_PEDALLING = 3;

// The one drag there can be: the button held after a click on a threading, tie-up or
// pedalling cell, or Space followed by Shift and the arrows.
struct CellDrag {
    HWND window;
    int16_t part;
    int16_t cell;        // the cell last acted on, in its part's table
    int16_t tieUpState;  // what the first tie-up cell became
    POINT last;          // where the drag was last seen
    int32_t stepMark;    // the mark of the drag's undo step, or NO_STEP
};
constexpr int32_t NO_STEP = -1;
CellDrag cellDrag;

// Sets or clears a thread; true when the draft changed. The caller recalculates.
bool ChangeThreading(HWND window, WeavingData* data, int h, int r, bool control)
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
    const bool edited = data->shaft[h] != old || data->threadColour[h] != oldColour;
    if (edited) data->changed = 1;
    if (old != -1) InvalidateCell(window, &ThreadingCellOf(LayoutOf(data), h, old));
    if (data->shaft[h] != -1) InvalidateCell(window, &ThreadingCellOf(LayoutOf(data), h, data->shaft[h]));
    return edited;
}

void ClickThreading(HWND window, WeavingData* data, int h, int r, bool control)
{
    ChangeThreading(window, data, h, r, control);
    if (data->autoRedraw) CalculatePattern(window, data);
}

// Pedalling runs from the bottom row upwards without gaps: a row may be set only on
// top of a set row, and cleared only from under an empty one. A drag passes over a row
// that would leave a gap without the warning. True when the draft changed; the caller
// recalculates.
bool ChangePedalling(HWND window, WeavingData* data, int p, int r, bool control, bool quiet)
{
    int16_t oldPedal = data->pedal[r];
    int16_t oldColour = data->rowColour[r];
    if (control) {
        if (r == 0 || data->pedal[r - 1] == -1)
            data->pedal[r] = -1;
        else if (!quiet)
            MessageBox(frameWindow, GAP_WARNING, appTitle, MB_ICONWARNING | MB_OK);
    } else {
        if (r < ROWS - 1 && data->pedal[r + 1] == -1) {
            if (!quiet) MessageBox(frameWindow, GAP_WARNING, appTitle, MB_ICONWARNING | MB_OK);
        } else {
            data->pedal[r] = static_cast<int16_t>(p);
            data->rowColour[r] = data->currentColour;
        }
    }
    if (data->pedal[r] == oldPedal && data->rowColour[r] == oldColour) return false;
    data->changed = 1;
    if (oldPedal != -1) InvalidateCell(window, &PedallingCellOf(LayoutOf(data), oldPedal, r));
    if (data->pedal[r] != -1) InvalidateCell(window, &PedallingCellOf(LayoutOf(data), data->pedal[r], r));
    return true;
}

void ClickPedalling(HWND window, WeavingData* data, int p, int r, bool control)
{
    if (ChangePedalling(window, data, p, r, control, false) && data->autoRedraw)
        CalculatePattern(window, data);
}

// A click toggles the connection; a drag gives each cell the state its first took.
bool ChangeTieUp(HWND window, WeavingData* data, int p, int s, int16_t state)
{
    if (data->connected[p][s] == state) return false;
    data->connected[p][s] = state;
    data->changed = 1;
    InvalidateCell(window, &TieUpCellOf(LayoutOf(data), p, s));
    return true;
}

void ClickTieUp(HWND window, WeavingData* data, int p, int s)
{
    ChangeTieUp(window, data, p, s, data->connected[p][s] ? 0 : 1);
    if (data->autoRedraw) CalculatePattern(window, data);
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
    const RECT& box = LayoutOf(data).colourBoxes[colour];
    SetRect(&data->markerRect, box.right + 5, box.top + 12, box.right + 15, box.top + 17);
    SelectColour(data, dc, COLOUR_BLACK);
    FillCell(dc, &data->markerRect);
    data->markerShown = 1;
    ReleaseDC(window, dc);
}

namespace {

void StartCellDrag(HWND window, int16_t part, int cell, POINT point)
{
    cellDrag.window = window;
    cellDrag.part = part;
    cellDrag.cell = static_cast<int16_t>(cell);
    cellDrag.tieUpState = 0;
    cellDrag.last = point;
    cellDrag.stepMark = NO_STEP;
}

// The first cell of a table laid out column by column that holds the point, or -1. A
// column's cells share their left and right edges, so a column beside the point is
// passed over whole.
int FirstCellAt(const RECT* cells, int columns, int rows, POINT point)
{
    for (int c = 0; c < columns; c++) {
        const RECT& top = cells[c * rows];
        if (point.x < top.left || point.x >= top.right) continue;
        for (int i = c * rows; i < (c + 1) * rows; i++)
            if (PtInRect(&cells[i], point)) return i;
    }
    return -1;
}

// The cell of the drag's part under the point, or -1.
int DragCellAt(const DraftLayout& layout, POINT point)
{
    const RECT* cells = cellDrag.part == DRAG_THREADING ? layout.threadingCells
                        : cellDrag.part == DRAG_TIEUP   ? layout.tieUpCells
                                                        : layout.pedallingCells;
    const int columns = cellDrag.part == DRAG_THREADING ? HEDDLES : layout.pedals;
    const int rows = cellDrag.part == DRAG_PEDALLING ? ROWS : layout.shafts;
    // The cell last acted on is the likeliest; otherwise first hit wins, as for a click.
    if (cellDrag.cell >= 0 && PtInRect(&cells[cellDrag.cell], point)) {
        for (int i = 0; i < cellDrag.cell; i++)
            if (PtInRect(&cells[i], point)) return i;
        return cellDrag.cell;
    }
    return FirstCellAt(cells, columns, rows, point);
}

// Acts on a cell the drag has come to as a click with these keys would; true when the
// draft changed.
bool DragOverCell(HWND window, WeavingData* data, int cell, bool control)
{
    const int shafts = data->shafts;
    switch (cellDrag.part) {
        case DRAG_THREADING:
            return ChangeThreading(window, data, cell / shafts, cell % shafts, control);
        case DRAG_TIEUP:
            return ChangeTieUp(window, data, cell / shafts, cell % shafts, cellDrag.tieUpState);
        case DRAG_PEDALLING:
            return ChangePedalling(window, data, cell / ROWS, cell % ROWS, control, true);
        default:
            return false;
    }
}

void ButtonDownOnLockedDraft(HWND window, WeavingData* data, int16_t x, int16_t y, WPARAM keyFlags)
{
    const POINT point = {x, y};
    const bool control = (keyFlags & MK_CONTROL) != 0;
    const DraftLayout& layout = LayoutOf(data);
    const int shafts = layout.shafts;
    const DraftSpot spot = DraftSpotAt(layout, point);
    const int i = spot.index;
    switch (spot.part) {
        case DraftPart::Threading:
            StartCellDrag(window, DRAG_THREADING, i, point);
            ClickThreading(window, data, i / shafts, i % shafts, control);
            break;
        case DraftPart::Pedalling:
            StartCellDrag(window, DRAG_PEDALLING, i, point);
            ClickPedalling(window, data, i / ROWS, i % ROWS, control);
            break;
        case DraftPart::TieUp:
            StartCellDrag(window, DRAG_TIEUP, i, point);
            ClickTieUp(window, data, i / shafts, i % shafts);
            cellDrag.tieUpState = data->connected[i / shafts][i % shafts];
            break;
        case DraftPart::ColourBox:
            ClickColourBox(window, data, i, control);
            break;
        case DraftPart::Pattern:
            ShowColourMarker(window, data, data->pattern[i / ROWS][i % ROWS]);
            break;
        case DraftPart::CurrentColour:
            ShowColourMarker(window, data, data->currentColour);
            break;
        case DraftPart::None:
            break;
    }
}

}  // namespace

// Each part's cells lie inside its area, so a point outside the area skips the part's table.
// The colour boxes are one column of ten.
DraftSpot DraftSpotAt(const DraftLayout& layout, POINT point)
{
    const int shafts = layout.shafts;
    const struct {
        DraftPart part;
        const RECT* area;
        const RECT* cells;
        int columns, rows;
    } parts[] = {
        {DraftPart::Threading, &layout.threadingArea, layout.threadingCells, HEDDLES, shafts},
        {DraftPart::Pedalling, &layout.pedallingArea, layout.pedallingCells, layout.pedals, ROWS},
        {DraftPart::TieUp, &layout.tieUpArea, layout.tieUpCells, layout.pedals, shafts},
        {DraftPart::ColourBox, &layout.coloursArea, layout.colourBoxes, 1, SWATCHES},
        {DraftPart::Pattern, &layout.patternArea, layout.patternCells, HEDDLES, ROWS},
        {DraftPart::CurrentColour, &layout.currentColourBox, &layout.currentColourBox, 1, 1},
    };
    for (const auto& p : parts) {
        if (!PtInRect(p.area, point)) continue;
        const int index = FirstCellAt(p.cells, p.columns, p.rows, point);
        if (index >= 0) return {p.part, index};
    }
    return {DraftPart::None, 0};
}

// The record stays locked while the gap warning or the colour dialog is open; the draft
// is held for that time, and released once the record is unlocked.
void DraftButtonDown(HWND window, int16_t x, int16_t y, WPARAM keyFlags)
{
    EndCellDrag(window);
    DraftHold hold;
    HoldDraftWindow(&hold, window, HOLD_FOR_DIALOG);
    WeavingData* data = LockDraft(window);
    ButtonDownOnLockedDraft(window, data, x, y, keyFlags);
    UnlockDraft(window);
    ReleaseDraftWindow(&hold);
}

void NoteCellDragStep(HWND window, int32_t markBefore)
{
    if (cellDrag.window != window || cellDrag.part == DRAG_NONE) return;
    const int32_t mark = DraftHistoryMark(window);
    cellDrag.stepMark = mark != markBefore ? mark : NO_STEP;
}

bool CellDragActive(HWND window)
{
    return cellDrag.part != DRAG_NONE && cellDrag.window == window;
}

void EndCellDrag(HWND window)
{
    if (cellDrag.window == window) cellDrag.part = DRAG_NONE;
}

// Every cell on the straight way from the last point to this one is passed, so that a
// quick stroke between two moves misses none. Pixel by pixel: a cell is 12 pixels on.
void DraftMouseMove(HWND window, int16_t x, int16_t y, WPARAM keyFlags)
{
    if (!CellDragActive(window)) return;
    const bool control = (keyFlags & MK_CONTROL) != 0;
    const POINT from = cellDrag.last;
    const POINT to = {x, y};
    cellDrag.last = to;
    const int dx = to.x - from.x, dy = to.y - from.y;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    WeavingData* data = LockDraft(window);
    bool edited = false;
    for (int i = 1; i <= steps; i++) {
        const POINT point = {static_cast<int16_t>(from.x + dx * i / steps),
                             static_cast<int16_t>(from.y + dy * i / steps)};
        const int cell = DragCellAt(LayoutOf(data), point);
        if (cell < 0 || cell == cellDrag.cell) continue;
        cellDrag.cell = static_cast<int16_t>(cell);
        if (DragOverCell(window, data, cell, control)) edited = true;
    }
    // One recalculation for the cells of a move: the same pattern as a click per cell.
    if (edited && data->autoRedraw) CalculatePattern(window, data);
    const int16_t kind = cellDrag.part == DRAG_THREADING ? STEP_THREADING
                         : cellDrag.part == DRAG_TIEUP   ? STEP_TIEUP
                                                         : STEP_PEDALLING;
    UnlockDraft(window);
    if (edited) JoinDraftAction(window, kind, &cellDrag.stepMark);
}

void DraftButtonUp(HWND window)
{
    EndCellDrag(window);
    WeavingData* data = LockDraft(window);
    if (data->markerShown) {
        InvalidateRect(window, &data->markerRect, TRUE);
        data->markerShown = 0;
    }
    UnlockDraft(window);
}
