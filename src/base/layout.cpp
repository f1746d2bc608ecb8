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

// The bounding rectangle of a table: the first cell's top-left, the last one's far corner.
void SpanCells(RECT* area, const RECT& first, const RECT& last)
{
    SetRect(area, first.left, first.top, last.right, last.bottom);
}

}  // namespace

void ComputeLayout()
{
    for (int h = 0; h < HEDDLES; ++h) {
        for (int r = 0; r < SHAFTS; ++r) {
            const int left = FIRST_LEFT + PITCH * h;
            const int top = FIRST_TOP + PITCH * r;
            SetRect(&threadingCells[h * SHAFTS + r], I16(left), I16(top), I16(left + CELL_SIZE),
                    I16(top + CELL_SIZE));
        }
    }
    SpanCells(&threadingArea, threadingCells[0], threadingCells[HEDDLES * SHAFTS - 1]);

    // The pedalling hangs from the threading's far corner.
    const int x0 = threadingArea.right + GAP;
    const int y0 = threadingArea.bottom + GAP;
    for (int r = 0; r < ROWS; ++r) {
        for (int p = 0; p < PEDALS; ++p) {
            const int left = x0 + PITCH * p;
            const int top = y0 + PITCH * r;
            SetRect(&pedallingCells[p * ROWS + r], I16(left), I16(top), I16(left + CELL_SIZE),
                    I16(top + CELL_SIZE));
        }
    }
    SpanCells(&pedallingArea, pedallingCells[0], pedallingCells[PEDALS * ROWS - 1]);

    // The tie-up takes the pedalling's columns and the threading's rows.
    for (int p = 0; p < PEDALS; ++p) {
        for (int s = 0; s < SHAFTS; ++s) {
            const int left = x0 + PITCH * p;
            const int top = threadingArea.top + PITCH * s;
            SetRect(&tieUpCells[p * SHAFTS + s], I16(left), I16(top), I16(left + CELL_SIZE),
                    I16(top + CELL_SIZE));
        }
    }
    SpanCells(&tieUpArea, tieUpCells[0], tieUpCells[PEDALS * SHAFTS - 1]);

    // The pattern takes the threading's columns and the pedalling's rows; its cells are
    // one pixel larger all round, so neighbours overlap by two pixels.
    for (int h = 0; h < HEDDLES; ++h) {
        for (int r = 0; r < ROWS; ++r) {
            RECT* cell = &patternCells[h * ROWS + r];
            const int left = threadingArea.left + PITCH * h;
            const int top = y0 + PITCH * r;
            SetRect(cell, I16(left), I16(top), I16(left + PITCH), I16(top + PITCH));
            InflateRect(cell, 1, 1);
        }
    }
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
