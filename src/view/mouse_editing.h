// Designing a draft with the mouse.
#pragma once

#include "model/weaving_data.h"

extern COLORREF customColours[16];

// What a point of a draft window's picture is on: a cell of a part (index into the part's
// table in the layout), a colour box, the current-colour box, or nothing.
enum class DraftPart { None, Threading, Pedalling, TieUp, ColourBox, Pattern, CurrentColour };
struct DraftSpot {
    DraftPart part;
    int index;
};
// First hit wins, so a point on a shared edge belongs to the lower index.
DraftSpot DraftSpotAt(const DraftLayout& layout, POINT point);

// A click; on a threading, tie-up or pedalling cell it starts a drag, which
// DraftMouseMove continues over the further cells of that part and DraftButtonUp (or
// the next click, or EndCellDrag) ends.
void DraftButtonDown(HWND window, int16_t x, int16_t y, WPARAM keyFlags);
void DraftButtonUp(HWND window);
// After the click's undo step was recorded: the drag's later cells join that step (a new
// step named as the click's part when the click changed nothing). markBefore is the
// history's mark from before the click.
void NoteCellDragStep(HWND window, int32_t markBefore);
void DraftMouseMove(HWND window, int16_t x, int16_t y, WPARAM keyFlags);
bool CellDragActive(HWND window);
void EndCellDrag(HWND window);
void ShowColourMarker(HWND window, WeavingData* data, int16_t colour);
