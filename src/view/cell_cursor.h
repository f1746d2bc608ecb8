// The keyboard's cell cursor: a focus rectangle on one editable cell (threading, tie-up,
// pedalling or a colour box) of the draft that had the last arrow key. There is one for
// the program; it shows from an arrow key until a mouse click.
#pragma once

#include "platform/types.h"

// An arrow, Home or End: shows the cursor (the first time in a draft on the first
// threading cell), or moves it when it shows: the arrows to the nearest editable cell
// in that direction, across the parts, Home and End to the first and last cell of its
// row of the part. False for any other key.
bool MoveCellCursor(HWND window, WPARAM key);
bool CellCursorShown(HWND window);
// The centre of the cursor's cell, where a click on it would be.
POINT CellCursorPoint();
// The rectangle of the cursor's cell.
RECT CellCursorCell();
// A mouse click: the cursor hides where it stands until the next arrow key.
void HideCellCursor();
// The window is going: the cursor no longer stands in it.
void ForgetCellCursor(HWND window);
// Drawn at the end of a paint, clipped to what the paint repaints.
void PaintCellCursor(HWND window, HDC dc);
