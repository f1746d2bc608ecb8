// Where the screen layout puts each cell of a draft window, from the layout's own
// formulas written out plainly: the expectations that the layout test and the soak
// hold the program to. Client coordinates; right and bottom are outside the cell.
#pragma once

namespace test_support {

struct Box {
    int left, top, right, bottom;
    bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

inline Box ThreadingCell(int heddle, int shaft)
{
    return {15 + 12 * heddle, 20 + 12 * shaft, 28 + 12 * heddle, 33 + 12 * shaft};
}
inline Box TieUpCell(int pedal, int shaft)
{
    return {456 + 12 * pedal, 20 + 12 * shaft, 469 + 12 * pedal, 33 + 12 * shaft};
}
inline Box PedallingCell(int pedal, int row)
{
    return {456 + 12 * pedal, 125 + 12 * row, 469 + 12 * pedal, 138 + 12 * row};
}
inline Box PatternCell(int heddle, int row)
{
    return {14 + 12 * heddle, 124 + 12 * row, 28 + 12 * heddle, 138 + 12 * row};
}
inline Box ColourBoxAt(int swatch)
{
    return {567, 125 + 24 * swatch, 592, 150 + 24 * swatch};
}

}  // namespace test_support
