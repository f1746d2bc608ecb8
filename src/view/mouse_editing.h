// Designing a draft with the mouse.
#pragma once

#include "model/weaving_data.h"

extern COLORREF customColours[16];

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
