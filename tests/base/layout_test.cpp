/*
 * Checks the rectangles computed for a weaving draft's parts: threading, tie-up, pedalling,
 * pattern and colours. The fixture computes the small loom's layout before each test, and the
 * first tests compare it with literal coordinates, with formulas from the test support code, and
 * with the bounds of its own cells. Further tests check which pixels neighbouring cells share and
 * that the parts stay apart. The last test repeats the formula, index and overlap checks for a
 * range of loom sizes, fetching each layout by its shaft and pedal counts, and ends by confirming
 * that the small loom's entry is the very object the other tests read.
 */
#include "base/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user.h"
#include "support/expected_layout.h"
#include "support/regions.h"

namespace {

using test_support::Box;
using test_support::ColourBoxAt;
using test_support::ColoursArea;
using test_support::CurrentColourBox;
using test_support::PatternArea;
using test_support::PatternCell;
using test_support::PedallingArea;
using test_support::PedallingCell;
using test_support::ThreadingArea;
using test_support::ThreadingCell;
using test_support::TieUpArea;
using test_support::TieUpCell;

// Compares edges exactly. Right and bottom are exclusive, so a cell given as 15 to 28 covers pixel
// columns 15 to 27.
bool Same(const RECT& a, int left, int top, int right, int bottom)
{
    return a.left == left && a.top == top && a.right == right && a.bottom == bottom;
}
// Lets a computed rectangle be compared directly with the Box that the expected-layout formulas
// return.
bool Same(const RECT& a, const Box& b)
{
    return Same(a, b.left, b.top, b.right, b.bottom);
}

std::string Text(const RECT& r)
{
    return test_support::DescribeRect(r);
}

class LayoutTest : public ::testing::Test {
protected:
    // The tests read the global smallLoomLayout without filling it themselves, so the layout has
    // to be computed before each of them runs.
    void SetUp() override { ComputeLayout(); }
};

// Literal coordinates, independent of the support formulas, so a mistake shared by the layout and
// those formulas would still show up here.
TEST_F(LayoutTest, NamedRectanglesSitWhereThePictureNeedsThem)
{
    struct Case {
        const char* name;
        const RECT* rect;
        int left, top, right, bottom;
    };
    // The indices are column * rows + row. Threading cell 287 is heddle 35, shaft 7 (35 * 8 + 7),
    // and pattern cell 719 is heddle 35, row 19 (35 * 20 + 19). Cells step by 12 pixels, so heddle
    // 35 of the threading starts at 15 + 35 * 12 = 435.
    const Case cases[] = {
        {"threading heddle 0 shaft 0", &smallLoomLayout.threadingCells[0], 15, 20, 28, 33},
        {"threading heddle 0 shaft 7", &smallLoomLayout.threadingCells[7], 15, 104, 28, 117},
        {"threading heddle 1 shaft 0", &smallLoomLayout.threadingCells[8], 27, 20, 40, 33},
        {"threading heddle 35 shaft 7", &smallLoomLayout.threadingCells[287], 435, 104, 448, 117},
        {"threading area", &smallLoomLayout.threadingArea, 15, 20, 448, 117},
        {"tie-up pedal 0 shaft 0", &smallLoomLayout.tieUpCells[0], 456, 20, 469, 33},
        {"tie-up pedal 7 shaft 7", &smallLoomLayout.tieUpCells[63], 540, 104, 553, 117},
        {"tie-up area", &smallLoomLayout.tieUpArea, 456, 20, 553, 117},
        {"pedalling pedal 0 row 0", &smallLoomLayout.pedallingCells[0], 456, 125, 469, 138},
        {"pedalling pedal 0 row 19", &smallLoomLayout.pedallingCells[19], 456, 353, 469, 366},
        {"pedalling pedal 1 row 0", &smallLoomLayout.pedallingCells[20], 468, 125, 481, 138},
        {"pedalling pedal 7 row 19", &smallLoomLayout.pedallingCells[159], 540, 353, 553, 366},
        {"pedalling area", &smallLoomLayout.pedallingArea, 456, 125, 553, 366},
        {"pattern heddle 0 row 0", &smallLoomLayout.patternCells[0], 14, 124, 28, 138},
        {"pattern heddle 0 row 19", &smallLoomLayout.patternCells[19], 14, 352, 28, 366},
        {"pattern heddle 1 row 0", &smallLoomLayout.patternCells[20], 26, 124, 40, 138},
        {"pattern heddle 35 row 19", &smallLoomLayout.patternCells[719], 434, 352, 448, 366},
        {"pattern area", &smallLoomLayout.patternArea, 13, 123, 449, 367},
        {"current colour box", &smallLoomLayout.currentColourBox, 561, 20, 597, 117},
        {"colour box 0", &smallLoomLayout.colourBoxes[0], 567, 125, 592, 150},
        {"colour box 9", &smallLoomLayout.colourBoxes[9], 567, 341, 592, 366},
        {"colours area", &smallLoomLayout.coloursArea, 567, 125, 592, 366},
    };
    for (const Case& c : cases) {
        // A non-fatal check, so one run lists all the rectangles that moved, each with its name
        // and actual edges.
        EXPECT_TRUE(Same(*c.rect, c.left, c.top, c.right, c.bottom)) << c.name << " is " << Text(*c.rect);
    }
}

// Covers the cells between the corners that the literal table samples. The sizes are those of the
// small loom: 36 heddles, 8 shafts, 8 pedals, 20 rows and 10 colours.
TEST_F(LayoutTest, EveryCellFollowsItsTableFormula)
{
    for (int h = 0; h < 36; ++h) {
        for (int s = 0; s < 8; ++s) {
            EXPECT_TRUE(Same(smallLoomLayout.threadingCells[h * 8 + s], ThreadingCell(h, s)))
                << "threading " << h << "," << s;
        }
        for (int r = 0; r < 20; ++r) {
            // No shaft count is passed here, unlike in the all-sizes test. The pattern hangs below
            // the threading, so its top depends on the number of shafts, while a threading cell's
            // place does not.
            EXPECT_TRUE(Same(smallLoomLayout.patternCells[h * 20 + r], PatternCell(h, r)))
                << "pattern " << h << "," << r;
        }
    }
    for (int p = 0; p < 8; ++p) {
        for (int s = 0; s < 8; ++s) {
            EXPECT_TRUE(Same(smallLoomLayout.tieUpCells[p * 8 + s], TieUpCell(p, s)))
                << "tie-up " << p << "," << s;
        }
        for (int r = 0; r < 20; ++r) {
            EXPECT_TRUE(Same(smallLoomLayout.pedallingCells[p * 20 + r], PedallingCell(p, r)))
                << "pedalling " << p << "," << r;
        }
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(Same(smallLoomLayout.colourBoxes[i], ColourBoxAt(i))) << "colour box " << i;
    }
}

// Checks each area in two ways: against its first and last cell, and against the union of all its
// cells. The second way catches a cell in the middle that sticks out while both end cells are
// right.
TEST_F(LayoutTest, EachAreaEndsAtItsLastCellAndHoldsAllItsCells)
{
    struct Table {
        const char* name;
        const RECT* cells;
        // Must equal the number of cells the small loom uses, because the last cell is found as
        // cells[count - 1]. Threading has 36 * 8 = 288 and the pattern 36 * 20 = 720.
        int count;
        const RECT* area;
        int outline;  // how far the area's outline lies outside the cells
    };
    const Table tables[] = {
        {"threading", smallLoomLayout.threadingCells, 288, &smallLoomLayout.threadingArea, 0},
        {"tie-up", smallLoomLayout.tieUpCells, 64, &smallLoomLayout.tieUpArea, 0},
        {"pedalling", smallLoomLayout.pedallingCells, 160, &smallLoomLayout.pedallingArea, 0},
        {"pattern", smallLoomLayout.patternCells, 720, &smallLoomLayout.patternArea, 1},
        {"colours", smallLoomLayout.colourBoxes, 10, &smallLoomLayout.coloursArea, 0},
    };
    for (const Table& t : tables) {
        // The first cell gives the top left corner and the last the bottom right, which relies on
        // the table running by column and then by row.
        const RECT& first = t.cells[0];
        const RECT& last = t.cells[t.count - 1];
        EXPECT_TRUE(Same(*t.area, first.left - t.outline, first.top - t.outline, last.right + t.outline,
                         last.bottom + t.outline))
            << t.name;
        // Starts from the first cell rather than an empty rectangle and grows with each further
        // one. For the pattern the union is 14,124 to 448,366, and widening it by the outline of 1
        // gives the area 13,123 to 449,367.
        RECT bounds = t.cells[0];
        for (int i = 1; i < t.count; ++i) UnionRect(&bounds, &bounds, &t.cells[i]);
        InflateRect(&bounds, static_cast<int16_t>(t.outline), static_cast<int16_t>(t.outline));
        EXPECT_TRUE(EqualRect(&bounds, t.area)) << t.name << " cells span " << Text(bounds);
    }
}

// Cells within a part overlap on purpose so that adjoining frames share a line, whereas whole
// parts must have no pixel in common, or a point could belong to two of them.
TEST_F(LayoutTest, NeighboursShareEdgeLinesButPartsNeverOverlap)
{
    // The threading's shared edge line, and the pattern cells' two-pixel overlap.
    const POINT edge = {27, 25};
    // Heddle 0 covers columns 15 to 27 and heddle 1 starts at 27, so column 27 lies in both.
    EXPECT_TRUE(PtInRect(&smallLoomLayout.threadingCells[0], edge));
    EXPECT_TRUE(PtInRect(&smallLoomLayout.threadingCells[8], edge));
    // Pattern cells are 14 pixels wide but step by 12: heddle 0 covers columns 14 to 27 and heddle
    // 1 covers 26 to 39, which leaves 26 and 27 in common.
    for (int16_t x : {26, 27}) {
        EXPECT_TRUE(PtInRect(&smallLoomLayout.patternCells[0], POINT{x, 130})) << x;
        EXPECT_TRUE(PtInRect(&smallLoomLayout.patternCells[20], POINT{x, 130})) << x;
    }
    // The nearest columns outside the overlap: 28 is heddle 0's exclusive right edge, and 25 is
    // the last column before heddle 1.
    EXPECT_FALSE(PtInRect(&smallLoomLayout.patternCells[0], POINT{28, 130}));
    EXPECT_FALSE(PtInRect(&smallLoomLayout.patternCells[20], POINT{25, 130}));
    // Colour boxes share one pixel row.
    EXPECT_EQ(smallLoomLayout.colourBoxes[1].top, smallLoomLayout.colourBoxes[0].bottom - 1);

    const RECT* areas[] = {&smallLoomLayout.threadingArea,    &smallLoomLayout.tieUpArea,
                           &smallLoomLayout.pedallingArea,    &smallLoomLayout.patternArea,
                           &smallLoomLayout.currentColourBox, &smallLoomLayout.coloursArea};
    for (size_t a = 0; a < std::size(areas); ++a) {
        // Starting at a + 1 compares each pair once and never an area with itself, which would
        // always overlap.
        for (size_t b = a + 1; b < std::size(areas); ++b) {
            RECT overlap;
            // IntersectRect returns false when the common part is empty, so parts that merely
            // touch at an exclusive edge would still pass.
            EXPECT_FALSE(IntersectRect(&overlap, areas[a], areas[b]))
                << Text(*areas[a]) << " " << Text(*areas[b]);
        }
    }

    // The colour marker's column lies right of the colour boxes, outside every area.
    const RECT marker = {597, 125, 607, 366};
    // The current colour box reaches furthest right, to an exclusive 597, which is exactly where
    // the marker's column begins.
    for (const RECT* area : areas) {
        RECT overlap;
        EXPECT_FALSE(IntersectRect(&overlap, area, &marker)) << Text(*area);
    }
}

// One loom to lay out. The heddle, row and colour counts are the same for all sizes, so these two
// numbers alone select a layout.
struct LoomSize {
    int shafts, pedals;
};
// The corners of the range, the small loom, and sizes between them.
const LoomSize LOOM_SIZES[] = {{2, 2},   {2, 32},  {32, 2}, {32, 32}, {8, 8},   {4, 6},
                               {12, 10}, {16, 16}, {24, 3}, {5, 13},  {31, 17}, {3, 9}};

// Each table's cells against the formulas; a table that goes wrong reports its first
// wrong cell only.
TEST_F(LayoutTest, EveryLoomSizeHasItsCellsAndAreasWhereTheFormulasPutThem)
{
    for (const LoomSize size : LOOM_SIZES) {
        const int S = size.shafts, P = size.pedals;
        // Held by reference, not copied, so the address comparisons below look into the layout's
        // own tables.
        const DraftLayout& layout = LoomLayout(S, P);
        const std::string name = std::to_string(S) + " shafts, " + std::to_string(P) + " pedals: ";
        EXPECT_EQ(layout.shafts, S) << name;
        EXPECT_EQ(layout.pedals, P) << name;
        // Walks one table column by column and returns at its first mismatch. The failure is
        // non-fatal and the return leaves just this lambda, so the remaining tables of the same
        // size are still checked.
        auto firstWrong = [&](const char* table, int columns, int rows, auto cellOf, auto expected) {
            for (int c = 0; c < columns; ++c) {
                for (int r = 0; r < rows; ++r) {
                    const RECT& cell = cellOf(c, r);
                    if (!Same(cell, expected(c, r))) {
                        ADD_FAILURE() << name << table << " " << c << "," << r << " is " << Text(cell);
                        return;
                    }
                }
            }
        };
        firstWrong(
            "threading", HEDDLES, S,
            [&](int h, int s) -> const RECT& { return ThreadingCellOf(layout, h, s); }, ThreadingCell);
        firstWrong(
            "tie-up", P, S, [&](int p, int s) -> const RECT& { return TieUpCellOf(layout, p, s); },
            TieUpCell);
        // Needs a wrapper to pass S: the pedalling starts below the threading, so its rows move
        // down by 12 pixels for each added shaft.
        firstWrong(
            "pedalling", P, ROWS, [&](int p, int r) -> const RECT& { return PedallingCellOf(layout, p, r); },
            [&](int p, int r) { return PedallingCell(p, r, S); });
        // Indexes the table directly with a stride of ROWS, so this also fixes the order of the
        // pattern cells.
        firstWrong(
            "pattern", HEDDLES, ROWS,
            [&](int h, int r) -> const RECT& { return layout.patternCells[h * ROWS + r]; },
            [&](int h, int r) { return PatternCell(h, r, S); });
        // The colour boxes form a single list, treated here as SWATCHES columns of one row, so the
        // row argument is ignored.
        firstWrong(
            "colour box", SWATCHES, 1, [&](int i, int) -> const RECT& { return layout.colourBoxes[i]; },
            [&](int i, int) { return ColourBoxAt(i, S, P); });

        // The tables are dense: the accessors index them as [column * rows + row].
        EXPECT_EQ(&ThreadingCellOf(layout, HEDDLES - 1, S - 1), &layout.threadingCells[HEDDLES * S - 1])
            << name;
        // With 12 shafts and 10 pedals the last tie-up cell must be number 119. A stride fixed at
        // some largest size would fail here.
        EXPECT_EQ(&TieUpCellOf(layout, P - 1, S - 1), &layout.tieUpCells[P * S - 1]) << name;
        EXPECT_EQ(&PedallingCellOf(layout, P - 1, ROWS - 1), &layout.pedallingCells[P * ROWS - 1]) << name;

        const struct {
            const char* what;
            const RECT& rect;
            Box expected;
        } areas[] = {
            {"threading area", layout.threadingArea, ThreadingArea(S)},
            {"tie-up area", layout.tieUpArea, TieUpArea(S, P)},
            {"pedalling area", layout.pedallingArea, PedallingArea(S, P)},
            {"pattern area", layout.patternArea, PatternArea(S)},
            {"current colour box", layout.currentColourBox, CurrentColourBox(S, P)},
            {"colours area", layout.coloursArea, ColoursArea(S, P)},
        };
        for (const auto& area : areas)
            EXPECT_TRUE(Same(area.rect, area.expected)) << name << area.what << " is " << Text(area.rect);
        // The edges everything hangs from, as plain sums once more.
        EXPECT_EQ(layout.threadingArea.bottom, 20 + 12 * (S - 1) + 13) << name;
        // Eight pixels separate the two parts: on the small loom the threading ends at 117 and the
        // pedalling starts at 125.
        EXPECT_EQ(layout.pedallingCells[0].top, layout.threadingArea.bottom + 8) << name;
        // Pedal P - 1 starts 12 * (P - 1) right of 456 and is 13 wide, so 8 pedals end at 456 + 84
        // + 13 = 553.
        EXPECT_EQ(layout.tieUpArea.right, 456 + 12 * (P - 1) + 13) << name;
        // The window is sized from the colours area, the small loom's giving 592 + 25 = 617 wide
        // and 366 + 70 = 436 high. The two checks after these compare the same sizes with the
        // support formulas.
        EXPECT_EQ(DraftWindowWidth(layout), layout.coloursArea.right + 25) << name;
        EXPECT_EQ(DraftWindowHeight(layout), layout.coloursArea.bottom + 70) << name;
        EXPECT_EQ(DraftWindowWidth(layout), test_support::WindowWidth(S, P)) << name;
        EXPECT_EQ(DraftWindowHeight(layout), test_support::WindowHeight(S, P)) << name;

        // No two parts overlap at any size.
        const RECT* parts[] = {&layout.threadingArea, &layout.tieUpArea,        &layout.pedallingArea,
                               &layout.patternArea,   &layout.currentColourBox, &layout.coloursArea};
        for (size_t a = 0; a < std::size(parts); ++a) {
            for (size_t b = a + 1; b < std::size(parts); ++b) {
                RECT overlap;
                EXPECT_FALSE(IntersectRect(&overlap, parts[a], parts[b]))
                    << name << Text(*parts[a]) << " " << Text(*parts[b]);
            }
        }
    }
    // The small loom's is the one start-up computed.
    EXPECT_EQ(&LoomLayout(SHAFTS, PEDALS), &smallLoomLayout);
}

}  // namespace
