// The fixed rectangles of a draft window's picture. Each step starts from a corner of
// what an earlier step built, so moving one part moves everything that hangs from it.
#include "base/layout.h"

#include "platform/user.h"

RECT threadingCells[HEDDLES * SHAFTS];
RECT tieUpCells[PEDALS * SHAFTS];
RECT pedallingCells[PEDALS * ROWS];
RECT patternCells[HEDDLES * ROWS];
RECT colourBoxes[SWATCHES];
RECT currentColourBox;
RECT threadingArea;
RECT tieUpArea;
RECT pedallingArea;
RECT patternArea;
RECT coloursArea;

namespace {

constexpr int PITCH = 12;      // distance between neighbouring cells
constexpr int CELL_SIZE = 13;  // grid cells share their edge lines
constexpr int GAP = 8;         // space between neighbouring parts of the picture
constexpr int BOX_PITCH = 24;  // colour boxes share one pixel row
constexpr int BOX_SIZE = 25;
constexpr int CURRENT_BOX_WIDTH = 36;
constexpr int FIRST_LEFT = 15;
constexpr int FIRST_TOP = 20;  // room for the labels above the upper row

int16_t I16(int value)
{
    return static_cast<int16_t>(value);
}

// A table of square cells one PITCH apart from (left, top), column by column: the cell in
// column c and row r is cells[c * rows + r].
void LayCells(RECT* cells, int columns, int rows, int left, int top, int size)
{
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const int x = left + PITCH * c;
            const int y = top + PITCH * r;
            SetRect(&cells[c * rows + r], I16(x), I16(y), I16(x + size), I16(y + size));
        }
    }
}

// The bounding rectangle of a table: the first cell's top-left, the last one's far corner.
void SpanCells(RECT* area, const RECT& first, const RECT& last)
{
    SetRect(area, first.left, first.top, last.right, last.bottom);
}

}  // namespace

void ComputeLayout()
{
    LayCells(threadingCells, HEDDLES, SHAFTS, FIRST_LEFT, FIRST_TOP, CELL_SIZE);
    SpanCells(&threadingArea, threadingCells[0], threadingCells[HEDDLES * SHAFTS - 1]);

    // The pedalling hangs from the threading's far corner.
    const int x0 = threadingArea.right + GAP;
    const int y0 = threadingArea.bottom + GAP;
    LayCells(pedallingCells, PEDALS, ROWS, x0, y0, CELL_SIZE);
    SpanCells(&pedallingArea, pedallingCells[0], pedallingCells[PEDALS * ROWS - 1]);

    // The tie-up takes the pedalling's columns and the threading's rows.
    LayCells(tieUpCells, PEDALS, SHAFTS, x0, threadingArea.top, CELL_SIZE);
    SpanCells(&tieUpArea, tieUpCells[0], tieUpCells[PEDALS * SHAFTS - 1]);

    // The pattern takes the threading's columns and the pedalling's rows; its cells are
    // one pixel larger all round, so neighbours overlap by two pixels.
    LayCells(patternCells, HEDDLES, ROWS, threadingArea.left, y0, PITCH);
    for (RECT& cell : patternCells) InflateRect(&cell, 1, 1);
    SpanCells(&patternArea, patternCells[0], patternCells[HEDDLES * ROWS - 1]);
    InflateRect(&patternArea, 1, 1);

    currentColourBox = tieUpArea;
    OffsetRect(&currentColourBox, I16(tieUpArea.right - tieUpArea.left + GAP), 0);
    currentColourBox.right = I16(currentColourBox.left + CURRENT_BOX_WIDTH);

    // The small boxes stand in from the big box's left edge by half of what the big box
    // is wider than one box pitch.
    const int inset = (currentColourBox.right - currentColourBox.left - BOX_PITCH) >> 1;
    const int boxLeft = pedallingCells[PEDALS * ROWS - 1].right + GAP + inset;
    for (int i = 0; i < SWATCHES; ++i) {
        const int top = y0 + BOX_PITCH * i;
        SetRect(&colourBoxes[i], I16(boxLeft), I16(top), I16(boxLeft + BOX_SIZE), I16(top + BOX_SIZE));
    }
    SpanCells(&coloursArea, colourBoxes[0], colourBoxes[SWATCHES - 1]);
}
