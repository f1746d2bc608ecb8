// The rectangles of a draft window's picture. Each step starts from a corner of what an
// earlier step built, so moving one part moves everything that hangs from it, and a loom
// with more shafts or pedals pushes the parts below and beside it along.
#include "base/layout.h"

#include <memory>

#include "platform/user.h"

DraftLayout smallLoomLayout;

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

// Layouts of other sizes than the small loom's, made when first asked for.
std::unique_ptr<DraftLayout> otherLayouts[MAX_SHAFTS + 1][MAX_PEDALS + 1];

int HeldTo(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

}  // namespace

void ComputeLayout()
{
    ComputeDraftLayout(&smallLoomLayout, SHAFTS, PEDALS);
}

const DraftLayout& LoomLayout(int shafts, int pedals)
{
    shafts = HeldTo(shafts, MIN_LOOM_SIZE, MAX_SHAFTS);
    pedals = HeldTo(pedals, MIN_LOOM_SIZE, MAX_PEDALS);
    if (shafts == SHAFTS && pedals == PEDALS) return smallLoomLayout;
    std::unique_ptr<DraftLayout>& layout = otherLayouts[shafts][pedals];
    if (!layout) {
        layout = std::make_unique<DraftLayout>();
        ComputeDraftLayout(layout.get(), shafts, pedals);
    }
    return *layout;
}

void ComputeDraftLayout(DraftLayout* layout, int shafts, int pedals)
{
    DraftLayout& l = *layout;
    l.shafts = shafts;
    l.pedals = pedals;
    LayCells(l.threadingCells, HEDDLES, shafts, FIRST_LEFT, FIRST_TOP, CELL_SIZE);
    SpanCells(&l.threadingArea, l.threadingCells[0], l.threadingCells[HEDDLES * shafts - 1]);

    // The pedalling hangs from the threading's far corner.
    const int x0 = l.threadingArea.right + GAP;
    const int y0 = l.threadingArea.bottom + GAP;
    LayCells(l.pedallingCells, pedals, ROWS, x0, y0, CELL_SIZE);
    SpanCells(&l.pedallingArea, l.pedallingCells[0], l.pedallingCells[pedals * ROWS - 1]);

    // The tie-up takes the pedalling's columns and the threading's rows.
    LayCells(l.tieUpCells, pedals, shafts, x0, l.threadingArea.top, CELL_SIZE);
    SpanCells(&l.tieUpArea, l.tieUpCells[0], l.tieUpCells[pedals * shafts - 1]);

    // The pattern takes the threading's columns and the pedalling's rows; its cells are
    // one pixel larger all round, so neighbours overlap by two pixels.
    LayCells(l.patternCells, HEDDLES, ROWS, l.threadingArea.left, y0, PITCH);
    for (RECT& cell : l.patternCells) InflateRect(&cell, 1, 1);
    SpanCells(&l.patternArea, l.patternCells[0], l.patternCells[HEDDLES * ROWS - 1]);
    InflateRect(&l.patternArea, 1, 1);

    l.currentColourBox = l.tieUpArea;
    OffsetRect(&l.currentColourBox, I16(l.tieUpArea.right - l.tieUpArea.left + GAP), 0);
    l.currentColourBox.right = I16(l.currentColourBox.left + CURRENT_BOX_WIDTH);

    // The small boxes stand in from the big box's left edge by half of what the big box
    // is wider than one box pitch.
    const int inset = (l.currentColourBox.right - l.currentColourBox.left - BOX_PITCH) >> 1;
    const int boxLeft = l.pedallingCells[pedals * ROWS - 1].right + GAP + inset;
    for (int i = 0; i < SWATCHES; ++i) {
        const int top = y0 + BOX_PITCH * i;
        SetRect(&l.colourBoxes[i], I16(boxLeft), I16(top), I16(boxLeft + BOX_SIZE), I16(top + BOX_SIZE));
    }
    SpanCells(&l.coloursArea, l.colourBoxes[0], l.colourBoxes[SWATCHES - 1]);
}
