// Where the screen layout puts each cell of a draft window, from the layout's own
// formulas written out plainly: the expectations that the layout test and the soak
// hold the program to. Client coordinates; right and bottom are outside the cell.
// Each takes the loom's size, the small loom's when left out.
#pragma once

#include "base/loom_sizes.h"

namespace test_support {

struct Box {
    int left, top, right, bottom;
    bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The threading's bottom edge: its last shaft row's cells end there.
inline int ThreadingBottom(int shafts = SHAFTS)
{
    return 20 + 12 * (shafts - 1) + 13;
}
// The top of the pedalling's and the pattern's first row, and of the colour boxes.
inline int PedallingTop(int shafts = SHAFTS)
{
    return ThreadingBottom(shafts) + 8;
}
// The right edge of the tie-up's and the pedalling's last column.
inline int TieUpRight(int pedals = PEDALS)
{
    return 456 + 12 * (pedals - 1) + 13;
}

inline Box ThreadingCell(int heddle, int shaft)
{
    return {15 + 12 * heddle, 20 + 12 * shaft, 28 + 12 * heddle, 33 + 12 * shaft};
}
inline Box TieUpCell(int pedal, int shaft)
{
    return {456 + 12 * pedal, 20 + 12 * shaft, 469 + 12 * pedal, 33 + 12 * shaft};
}
inline Box PedallingCell(int pedal, int row, int shafts = SHAFTS)
{
    const int top = PedallingTop(shafts);
    return {456 + 12 * pedal, top + 12 * row, 469 + 12 * pedal, top + 13 + 12 * row};
}
// Pattern cells are one pixel larger all round than a grid cell.
inline Box PatternCell(int heddle, int row, int shafts = SHAFTS)
{
    const int top = PedallingTop(shafts) - 1;
    return {14 + 12 * heddle, top + 12 * row, 28 + 12 * heddle, top + 14 + 12 * row};
}
// The big box beside the tie-up, its height; the small boxes under it, from the
// pedalling's top, standing in by 6 pixels from its left edge and sharing a pixel row.
inline Box CurrentColourBox(int shafts = SHAFTS, int pedals = PEDALS)
{
    const int left = TieUpRight(pedals) + 8;
    return {left, 20, left + 36, ThreadingBottom(shafts)};
}
inline Box ColourBoxAt(int swatch, int shafts = SHAFTS, int pedals = PEDALS)
{
    const int left = TieUpRight(pedals) + 8 + 6;
    const int top = PedallingTop(shafts) + 24 * swatch;
    return {left, top, left + 25, top + 25};
}

inline Box ThreadingArea(int shafts = SHAFTS)
{
    return {15, 20, 28 + 12 * (HEDDLES - 1), ThreadingBottom(shafts)};
}
inline Box TieUpArea(int shafts = SHAFTS, int pedals = PEDALS)
{
    return {456, 20, TieUpRight(pedals), ThreadingBottom(shafts)};
}
inline Box PedallingArea(int shafts = SHAFTS, int pedals = PEDALS)
{
    return {456, PedallingTop(shafts), TieUpRight(pedals), PedallingCell(0, ROWS - 1, shafts).bottom};
}
// The pattern's outline lies one pixel outside its cells.
inline Box PatternArea(int shafts = SHAFTS)
{
    const Box last = PatternCell(HEDDLES - 1, ROWS - 1, shafts);
    return {13, PedallingTop(shafts) - 2, last.right + 1, last.bottom + 1};
}
inline Box ColoursArea(int shafts = SHAFTS, int pedals = PEDALS)
{
    const Box first = ColourBoxAt(0, shafts, pedals);
    return {first.left, first.top, first.right, ColourBoxAt(SWATCHES - 1, shafts, pedals).bottom};
}

// A draft window's outer size at scale 1.
inline int WindowWidth(int shafts = SHAFTS, int pedals = PEDALS)
{
    return ColoursArea(shafts, pedals).right + 25;
}
inline int WindowHeight(int shafts = SHAFTS, int pedals = PEDALS)
{
    return ColoursArea(shafts, pedals).bottom + 70;
}

}  // namespace test_support
