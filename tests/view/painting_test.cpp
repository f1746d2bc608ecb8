// Painting of a draft window, seen in the pixels of its backing image.
#include <algorithm>
#include <string>
#include <utility>

#include "model/drawdown.h"
#include "shell/shell_fixture.h"
#include "view/draft_window_fixture.h"

using namespace view_test;
using testing_hooks::Pixels;
using testing_hooks::WindowPixels;

namespace {

class PaintingTest : public ViewDraftWindowTest {
protected:
    // Threading, tie-up, pedalling in several colours and a calculated pattern.
    void DesignDraft()
    {
        WithDraft([&](WeavingData* data) {
            for (int h = 0; h < HEDDLES; h++) {
                data->shaft[h] = static_cast<int16_t>(h % 5 == 4 ? -1 : h % 4);
                data->threadColour[h] = static_cast<int16_t>(h % 3);
            }
            for (int p = 0; p < 4; p++) data->connected[p][p] = 1;
            data->connected[5][6] = 7;  // any nonzero value is tied
            for (int r = 4; r < ROWS; r++) {
                data->pedal[r] = static_cast<int16_t>(r % 4);
                data->rowColour[r] = static_cast<int16_t>(3 + r % 7);
            }
            data->currentColour = 8;
            CalculatePattern(window, data);
        });
    }
};

// Every pixel of a cell's 9 x 9 fill has the colour, and its one-pixel ring is white.
void ExpectGridCell(const Pixels& pixels, const RECT& cell, uint32_t colour, const char* what, int index)
{
    RECT fill = Rect(cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2);
    EXPECT_EQ(CountOtherThan(pixels, fill, colour), 0)
        << what << " " << index << " fill, want " << Hex(colour);
    RECT ring = Shrunk(cell);
    int ringPixels = 2 * (ring.right - ring.left) + 2 * (ring.bottom - ring.top) - 4;
    EXPECT_EQ(CountOf(pixels, ring, WHITE) - CountOf(pixels, fill, WHITE), ringPixels)
        << what << " " << index;
    // The outline: a grid-coloured line along the cell's inside edges.
    EXPECT_EQ(CountOtherThan(pixels, Rect(cell.left, cell.top, cell.right, cell.top + 1), GRID), 0)
        << what << " " << index;
    EXPECT_EQ(CountOtherThan(pixels, Rect(cell.left, cell.top, cell.left + 1, cell.bottom), GRID), 0)
        << what << " " << index;
}

TEST_F(PaintingTest, FullPaintDrawsEveryAreaFromTheRecord)
{
    DesignDraft();
    RepaintAll();
    Pixels pixels = WindowPixels(window);
    ASSERT_GE(pixels.width, CLIENT_WIDTH);
    ASSERT_GE(pixels.height, CLIENT_HEIGHT);
    WeavingData data = Draft();

    // Threading: heddle 0 on shaft 0 is filled at x 17..25, y 22..30.
    EXPECT_EQ(CountOtherThan(pixels, Rect(17, 22, 26, 31), PaletteColour(data, data.threadColour[0])), 0);
    for (int h = 0; h < HEDDLES; h++)
        for (int s = 0; s < SHAFTS; s++)
            ExpectGridCell(pixels, smallLoomLayout.threadingCells[h * 8 + s],
                           data.shaft[h] == s ? PaletteColour(data, data.threadColour[h]) : EMPTY,
                           "threading", h * 8 + s);
    for (int p = 0; p < PEDALS; p++)
        for (int s = 0; s < SHAFTS; s++)
            ExpectGridCell(pixels, smallLoomLayout.tieUpCells[p * 8 + s],
                           data.connected[p][s] ? BLACK : EMPTY, "tie-up", p * 8 + s);
    for (int p = 0; p < PEDALS; p++)
        for (int r = 0; r < ROWS; r++)
            ExpectGridCell(pixels, smallLoomLayout.pedallingCells[p * 20 + r],
                           data.pedal[r] == p ? PaletteColour(data, data.rowColour[r]) : EMPTY, "pedalling",
                           p * 20 + r);
    // The far edge lines of the last cells: x 447 and y 116 for the threading.
    EXPECT_EQ(CountOtherThan(pixels, Rect(447, 20, 448, 117), GRID), 0);
    EXPECT_EQ(CountOtherThan(pixels, Rect(15, 116, 448, 117), GRID), 0);

    // Pattern: one outline (13..448, 123..366), a white gap ring inside it, and the
    // 12 x 12 squares (x 15+12h..26+12h, y 125+12r..136+12r) touching each other.
    EXPECT_EQ(CountOtherThan(pixels, Rect(13, 123, 449, 124), GRID), 0);
    EXPECT_EQ(CountOtherThan(pixels, Rect(13, 366, 449, 367), GRID), 0);
    EXPECT_EQ(CountOtherThan(pixels, Rect(13, 123, 14, 367), GRID), 0);
    EXPECT_EQ(CountOtherThan(pixels, Rect(448, 123, 449, 367), GRID), 0);
    EXPECT_EQ(CountOtherThan(pixels, Rect(14, 124, 448, 125), WHITE), 0);
    EXPECT_EQ(CountOtherThan(pixels, Rect(14, 365, 448, 366), WHITE), 0);
    EXPECT_EQ(CountOtherThan(pixels, Rect(14, 124, 15, 366), WHITE), 0);
    EXPECT_EQ(CountOtherThan(pixels, Rect(447, 124, 448, 366), WHITE), 0);
    bool sawWarpAndWeft = false;
    for (int h = 0; h < HEDDLES; h++) {
        for (int r = 0; r < ROWS; r++) {
            int16_t value = data.pattern[h][r];
            uint32_t want = value == COLOUR_EMPTY ? EMPTY : PaletteColour(data, value);
            RECT square = Rect(15 + 12 * h, 125 + 12 * r, 27 + 12 * h, 137 + 12 * r);
            EXPECT_EQ(CountOtherThan(pixels, square, want), 0) << "pattern heddle " << h << " row " << r;
            if (value != COLOUR_EMPTY && value != data.rowColour[r]) sawWarpAndWeft = true;
        }
    }
    EXPECT_TRUE(sawWarpAndWeft) << "the design should raise some warp threads";

    // The current-colour box: outline 561..596 / 20..116, fill x 563..594, y 22..114.
    EXPECT_EQ(CountOtherThan(pixels, Rect(563, 22, 595, 115), PaletteColour(data, 8)), 0);
    EXPECT_EQ(CountOtherThan(pixels, Rect(561, 20, 597, 21), GRID), 0);
    EXPECT_EQ(CountOtherThan(pixels, Rect(562, 21, 596, 22), WHITE), 0);
    // Swatches: 21 x 21 squares inside their outlines; neighbours share an outline row.
    for (int i = 0; i < SWATCHES; i++) {
        const RECT& box = smallLoomLayout.colourBoxes[i];
        EXPECT_EQ(CountOtherThan(pixels, Rect(box.left + 2, box.top + 2, box.right - 2, box.bottom - 2),
                                 PaletteColour(data, i)),
                  0)
            << "swatch " << i;
        EXPECT_EQ(box.right - 2 - (box.left + 2), 21);
        EXPECT_EQ(pixels.at(box.left + 1, box.top + 5), WHITE) << "swatch " << i;
        EXPECT_EQ(pixels.at(box.left, box.top + 5), GRID) << "swatch " << i;
        EXPECT_EQ(pixels.at(box.left + 5, box.bottom - 1), GRID) << "swatch " << i;
    }
    // Labels are off in a new draft: the label bands stay white.
    EXPECT_EQ(CountOtherThan(pixels, Rect(0, 0, CLIENT_WIDTH, 18), WHITE), 0);
    EXPECT_EQ(CountOtherThan(pixels, Rect(0, 368, CLIENT_WIDTH, CLIENT_HEIGHT), WHITE), 0);
}

// The five label bands, as the labels are placed under and over their areas.
const RECT LABEL_BANDS[] = {Rect(15, 0, 448, 18), Rect(456, 0, 553, 18), Rect(456, 368, 553, 386),
                            Rect(13, 369, 449, 436), Rect(517, 368, 592, 386)};

int DarkPixels(const Pixels& pixels, const RECT& rect)
{
    int count = 0;
    for (int y = rect.top; y < rect.bottom; y++)
        for (int x = rect.left; x < rect.right; x++)
            if ((pixels.at(x, y) & 0xFF) < 0x80) count++;
    return count;
}

TEST_F(PaintingTest, LabelsAreDrawnAndErasedWithoutRedrawingAnyGrid)
{
    DesignDraft();
    RepaintAll();
    Pixels before = WindowPixels(window);
    // A repaint of any grid would now show heddle 0 empty and swatch 2 in white.
    WithDraft([](WeavingData* data) {
        data->shaft[0] = -1;
        data->palette[2][0] = data->palette[2][1] = data->palette[2][2] = 255;
        for (int h = 0; h < HEDDLES; h++)
            for (int r = 0; r < ROWS; r++) data->pattern[h][r] = COLOUR_EMPTY;
    });
    auto expectGridsUntouched = [&](const Pixels& now) {
        for (const RECT* area : {&smallLoomLayout.threadingArea, &smallLoomLayout.tieUpArea,
                                 &smallLoomLayout.pedallingArea, &smallLoomLayout.patternArea,
                                 &smallLoomLayout.currentColourBox, &smallLoomLayout.coloursArea}) {
            int differing = 0;
            for (int y = area->top; y < area->bottom; y++)
                for (int x = area->left; x < area->right; x++)
                    if (now.at(x, y) != before.at(x, y)) differing++;
            EXPECT_EQ(differing, 0) << "area at " << area->left << "," << area->top << " was redrawn";
        }
    };

    ToggleLabelParts(window);
    EXPECT_EQ(Draft().labelParts, 1);
    EXPECT_TRUE(testing_hooks::UpdateRegionErases(window));
    testing_hooks::PumpUntilIdle();
    Pixels on = WindowPixels(window);
    expectGridsUntouched(on);
    for (const RECT& band : LABEL_BANDS)
        EXPECT_GT(DarkPixels(on, band), 10) << "no text in the band at " << band.left << "," << band.top;
    // "Threading" and "Tie-up" sit on the bottom of their bands; "Colours" ends at the
    // right edge of its band (left-aligned, the short word would end near x 570).
    EXPECT_EQ(DarkPixels(on, Rect(15, 0, 448, 3)), 0);
    EXPECT_GT(DarkPixels(on, Rect(582, 368, 592, 386)), 0);
    // Nothing is written outside the bands.
    EXPECT_EQ(DarkPixels(on, Rect(0, 0, 15, 18)), 0);
    EXPECT_EQ(DarkPixels(on, Rect(597, 0, CLIENT_WIDTH, CLIENT_HEIGHT)), 0);

    ToggleLabelParts(window);
    EXPECT_EQ(Draft().labelParts, 0);
    testing_hooks::PumpUntilIdle();
    Pixels off = WindowPixels(window);
    expectGridsUntouched(off);
    for (const RECT& band : LABEL_BANDS)
        EXPECT_EQ(CountOtherThan(off, band, WHITE), 0) << "text left in the band at " << band.left;
}

TEST_F(PaintingTest, PaintOfLabelSpaceOnlyDrawsNoGrid)
{
    RepaintAll();
    Pixels before = WindowPixels(window);
    WithDraft([](WeavingData* data) { data->connected[0][0] = 1; });  // would show if the tie-up were drawn
    HBRUSH brushBefore = cachedBrush;
    RECT labelSpace = Rect(0, 0, CLIENT_WIDTH, 19);
    InvalidateRect(window, &labelSpace, FALSE);
    testing_hooks::PumpUntilIdle();
    Pixels after = WindowPixels(window);
    EXPECT_EQ(after.rgb, before.rgb);
    // Areas outside the update region are skipped whole: not a single brush was asked for.
    EXPECT_EQ(cachedBrush, brushBefore);
    EXPECT_EQ(cachedColour, COLOUR_GRID);
}

TEST_F(PaintingTest, OnlyTheChangedCellIsDrawnWhenOnlyItIsInvalid)
{
    RepaintAll();
    // An invalid rectangle inside the tie-up area paints the tie-up, clipped to it.
    WithDraft([](WeavingData* data) {
        data->connected[0][0] = 1;
        data->connected[1][0] = 1;
    });
    RECT inside = Shrunk(smallLoomLayout.tieUpCells[0]);
    InvalidateRect(window, &inside, FALSE);
    testing_hooks::PumpUntilIdle();
    Pixels pixels = WindowPixels(window);
    EXPECT_EQ(CountOtherThan(pixels, Rect(458, 22, 467, 31), BLACK), 0);
    EXPECT_EQ(CountOtherThan(pixels, Rect(470, 22, 479, 31), EMPTY), 0) << "a cell outside the update region";
}

TEST_F(PaintingTest, BrushCacheKeepsOneBrushKeyedByColourIndex)
{
    DesignDraft();
    RepaintAll();
    // Every area ends on the grid colour, so the paint leaves that brush cached.
    EXPECT_EQ(cachedColour, COLOUR_GRID);
    int live = testing_hooks::LiveGdiObjects();
    RepaintAll();
    EXPECT_EQ(testing_hooks::LiveGdiObjects(), live) << "a paint must leave exactly the cached brush alive";

    // After the dither switch the cached grid brush stays until another index is asked.
    HBRUSH gridBrush = cachedBrush;
    ToggleDitherColours(window);
    EXPECT_EQ(ditherColours, 1);
    EXPECT_TRUE(testing_hooks::UpdateRegionErases(window));
    HDC dc = GetDC(window);
    WeavingData data = Draft();
    SelectColour(&data, dc, COLOUR_GRID);
    EXPECT_EQ(cachedBrush, gridBrush);
    SelectColour(&data, dc, COLOUR_BLACK);
    EXPECT_NE(cachedBrush, gridBrush);
    EXPECT_EQ(cachedColour, COLOUR_BLACK);
    EXPECT_EQ(testing_hooks::LiveGdiObjects(), live);
    // Indices outside the palette paint as empty cells and read nothing outside it.
    for (int16_t outside : {int16_t(14), int16_t(-1), int16_t(32767)}) {
        SelectColour(&data, dc, outside);
        EXPECT_EQ(cachedColour, COLOUR_EMPTY);
        RECT probe = Rect(600, 400, 610, 410);
        FillCell(dc, &probe);
    }
    ReleaseDC(window, dc);
    EXPECT_EQ(WindowPixels(window).at(605, 405), EMPTY);
    EXPECT_EQ(testing_hooks::LiveGdiObjects(), live);

    testing_hooks::PumpUntilIdle();
    EXPECT_EQ(
        CountOtherThan(WindowPixels(window), Rect(17, 22, 26, 31), PaletteColour(data, data.threadColour[0])),
        0)
        << "a dithered paint shows the same picture on a true-colour display";
    EXPECT_EQ(testing_hooks::LiveGdiObjects(), live);
    ToggleDitherColours(window);
    EXPECT_EQ(ditherColours, 0);
    testing_hooks::PumpUntilIdle();
}

TEST_F(PaintingTest, HourglassOnlyAfterFortyFiveCoarseTicks)
{
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    ASSERT_NE(arrow, wait);
    // The clock is read in ticks of 16 ms, counted from the clock's own tick edges: a
    // paint begun at the last millisecond of a tick shows the hourglass 15 ms sooner.
    struct Case {
        uint32_t start;  // the clock when the paint begins, in milliseconds
        uint32_t elapsedMilliseconds;
        bool hourglass;
    } cases[] = {
        {50000, 0, false},     {50000, 45 * 16, false}, {50000, 46 * 16 - 1, false}, {50000, 46 * 16, true},
        {50000, 100000, true}, {50015, 45 * 16, false}, {50015, 45 * 16 + 1, true},
    };
    WeavingData draft = Draft();
    HDC paintDc = GetDC(window);
    for (const Case& c : cases) {
        testing_hooks::SetTickCount(c.start);
        PaintDraft(&draft, paintDc);
        EXPECT_EQ(busyCursorShown, 0) << "the clock stood still while the paint ran";
        SetCursor(arrow);
        testing_hooks::SetTickCount(c.start + c.elapsedMilliseconds);
        UpdateBusyCursor();
        EXPECT_EQ(testing_hooks::CurrentCursor() == wait, c.hourglass)
            << c.elapsedMilliseconds << " ms after " << c.start;
        EXPECT_EQ(busyCursorShown != 0, c.hourglass) << c.elapsedMilliseconds << " ms after " << c.start;
    }
    ReleaseDC(window, paintDc);
    // Set at most once per paint: it is not set again once shown.
    SetCursor(arrow);
    UpdateBusyCursor();
    EXPECT_EQ(testing_hooks::CurrentCursor(), arrow);

    // The grid painters look at the clock as they go.
    WeavingData data = Draft();
    HDC dc = GetDC(window);
    for (auto painter : {PaintThreading, PaintTieUp, PaintPedalling, PaintPattern}) {
        paintStartTicks = 0;
        busyCursorShown = 0;
        SetCursor(arrow);
        painter(&data, dc);
        EXPECT_EQ(testing_hooks::CurrentCursor(), wait);
    }
    ReleaseDC(window, dc);
    testing_hooks::UseRealTickCount();
}

TEST_F(PaintingTest, EveryPaintEndsWithTheArrow)
{
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    // A paint that starts long past an earlier one: the start is taken afresh.
    testing_hooks::SetTickCount(1000);
    paintStartTicks = 0;
    busyCursorShown = 1;
    SetCursor(wait);
    RepaintAll();
    EXPECT_EQ(testing_hooks::CurrentCursor(), arrow);
    EXPECT_EQ(busyCursorShown, 0) << "the clock did not move, so no hourglass";
    // Counted from this paint: 45 ticks later still no hourglass, one more and it shows.
    testing_hooks::SetTickCount(1000 + 45 * 16);
    UpdateBusyCursor();
    EXPECT_EQ(testing_hooks::CurrentCursor(), arrow);
    testing_hooks::SetTickCount(1000 + 46 * 16);
    UpdateBusyCursor();
    EXPECT_EQ(testing_hooks::CurrentCursor(), wait);
    busyCursorShown = 0;
    // Also a paint of label space alone.
    SetCursor(wait);
    RECT labelSpace = Rect(0, 0, CLIENT_WIDTH, 19);
    InvalidateRect(window, &labelSpace, FALSE);
    testing_hooks::PumpUntilIdle();
    EXPECT_EQ(testing_hooks::CurrentCursor(), arrow);
    testing_hooks::UseRealTickCount();
}

}  // namespace

namespace {

// A design on a loom of another size in the program's own draft window, fitted to it (a
// lone window is a top-level one, held to the offscreen screen's 800 x 600): every shaft
// and pedal used, ties spread over the whole tie-up, some heddles and rows left empty.
class PaintingAtSizesTest : public shell_test::ShellTest {
protected:
    HWND draft{};

    void DesignDraftFor(int shafts, int pedals)
    {
        draft = ActiveDraft();
        WithDraft(draft, [&](WeavingData* data) {
            data->shafts = static_cast<int16_t>(shafts);
            data->pedals = static_cast<int16_t>(pedals);
            for (int h = 0; h < HEDDLES; h++) {
                data->shaft[h] = static_cast<int16_t>(h % 7 == 6 ? -1 : (h * 5) % shafts);
                data->threadColour[h] = static_cast<int16_t>(h % 3);
            }
            for (int p = 0; p < MAX_PEDALS; p++)
                for (int s = 0; s < MAX_SHAFTS; s++)
                    data->connected[p][s] = p < pedals && s < shafts && (p + 2 * s) % 3 == 0;
            for (int r = 0; r < ROWS; r++) {
                data->pedal[r] = static_cast<int16_t>(r < 3 ? -1 : (r * 3) % pedals);
                data->rowColour[r] = static_cast<int16_t>(3 + r % 7);
            }
            data->currentColour = 8;
            FitDraftWindow(draft, data);
            CalculatePattern(draft, data);
        });
        Pump();
        PaintWhole(false);
    }

    // The whole picture, white and then painted through the window's DC: a paint message
    // would paint only what the offscreen screen shows of a 32 x 32 draft's window.
    void PaintWhole(bool labels)
    {
        WithDraft(draft, [&](WeavingData* data) {
            data->labelParts = labels;
            HDC dc = GetDC(draft);
            RECT all;
            GetClientRect(draft, &all);
            FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
            PaintDraft(data, dc);
            ReleaseDC(draft, dc);
        });
    }
};

bool Holds(const RECT& rect, int x, int y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

TEST_F(PaintingAtSizesTest, EveryCellIsPaintedWhereTheLayoutPutsItAndNothingBeyondTheParts)
{
    // On a loom of few pedals "Pedalling" is wider than its part and would meet "Colours",
    // which goes a line lower; the tie-up's label may reach over the current colour's top.
    const struct {
        int S, P;
        bool coloursLower;
    } looms[] = {{4, 6, true}, {32, 32, false}};
    for (const auto& [S, P, coloursLower] : looms) {
        DesignDraftFor(S, P);
        const DraftLayout& layout = LoomLayout(S, P);
        const Pixels pixels = WindowPixels(draft);
        // The client area: the window's outer size less the frame's edges and title.
        ASSERT_GE(pixels.width, layout.coloursArea.right + 15) << S << "x" << P;
        ASSERT_GE(pixels.height, layout.coloursArea.bottom + 40) << S << "x" << P;
        const WeavingData data = Draft(draft);
        const std::string size = std::to_string(S) + "x" + std::to_string(P) + " ";

        for (int h = 0; h < HEDDLES; h++)
            for (int s = 0; s < S; s++)
                ExpectGridCell(pixels, ThreadingCellOf(layout, h, s),
                               data.shaft[h] == s ? PaletteColour(data, data.threadColour[h]) : EMPTY,
                               (size + "threading").c_str(), h * S + s);
        for (int p = 0; p < P; p++)
            for (int s = 0; s < S; s++)
                ExpectGridCell(pixels, TieUpCellOf(layout, p, s), data.connected[p][s] ? BLACK : EMPTY,
                               (size + "tie-up").c_str(), p * S + s);
        for (int p = 0; p < P; p++)
            for (int r = 0; r < ROWS; r++)
                ExpectGridCell(pixels, PedallingCellOf(layout, p, r),
                               data.pedal[r] == p ? PaletteColour(data, data.rowColour[r]) : EMPTY,
                               (size + "pedalling").c_str(), p * ROWS + r);
        bool sawWarp = false;
        for (int h = 0; h < HEDDLES; h++) {
            for (int r = 0; r < ROWS; r++) {
                const int16_t value = data.pattern[h][r];
                const uint32_t want = value == COLOUR_EMPTY ? EMPTY : PaletteColour(data, value);
                EXPECT_EQ(CountOtherThan(pixels, Shrunk(layout.patternCells[h * ROWS + r]), want), 0)
                    << size << "pattern heddle " << h << " row " << r;
                if (value != COLOUR_EMPTY && value != data.rowColour[r]) sawWarp = true;
            }
        }
        EXPECT_TRUE(sawWarp) << size << "the design should raise some warp threads";
        EXPECT_EQ(CountOtherThan(pixels,
                                 Rect(layout.patternArea.left, layout.patternArea.top,
                                      layout.patternArea.right, layout.patternArea.top + 1),
                                 GRID),
                  0)
            << size << "pattern outline";
        const RECT& current = layout.currentColourBox;
        EXPECT_EQ(CountOtherThan(
                      pixels, Rect(current.left + 2, current.top + 2, current.right - 2, current.bottom - 2),
                      PaletteColour(data, 8)),
                  0)
            << size << "current colour";
        for (int i = 0; i < SWATCHES; i++) {
            const RECT& box = layout.colourBoxes[i];
            EXPECT_EQ(CountOtherThan(pixels, Rect(box.left + 2, box.top + 2, box.right - 2, box.bottom - 2),
                                     PaletteColour(data, i)),
                      0)
                << size << "swatch " << i;
        }

        // Labels are off: outside the parts' areas the window is white throughout.
        const RECT* areas[] = {&layout.threadingArea, &layout.tieUpArea,        &layout.pedallingArea,
                               &layout.patternArea,   &layout.currentColourBox, &layout.coloursArea};
        int painted = 0;
        for (int y = 0; y < pixels.height; y++) {
            for (int x = 0; x < pixels.width; x++) {
                bool inPart = false;
                for (const RECT* area : areas) inPart = inPart || Holds(*area, x, y);
                if (!inPart && pixels.at(x, y) != WHITE) painted++;
            }
        }
        EXPECT_EQ(painted, 0) << size << "pixels painted outside the parts";
    }
}

TEST_F(PaintingAtSizesTest, LabelsStandBesideTheDraftsOwnAreas)
{
    // On a loom of few pedals "Pedalling" is wider than its part and would meet "Colours",
    // which goes a line lower; the tie-up's label may reach over the current colour's top.
    const struct {
        int S, P;
        bool coloursLower;
    } looms[] = {{4, 6, true}, {32, 32, false}};
    for (const auto& [S, P, coloursLower] : looms) {
        DesignDraftFor(S, P);
        const DraftLayout& layout = LoomLayout(S, P);
        PaintWhole(true);
        const Pixels pixels = WindowPixels(draft);
        const std::string size = std::to_string(S) + "x" + std::to_string(P) + " ";
        const RECT& threading = layout.threadingArea;
        const RECT& tieUp = layout.tieUpArea;
        const RECT& pedalling = layout.pedallingArea;
        const RECT& pattern = layout.patternArea;
        const RECT& colours = layout.coloursArea;
        const int coloursTop = colours.bottom + (coloursLower ? 20 : 2);
        const RECT bands[] = {
            Rect(threading.left, 0, threading.right, threading.top - 2),
            Rect(tieUp.left, 0, std::max<int>(tieUp.right, layout.currentColourBox.right), tieUp.top - 2),
            Rect(pedalling.left, pedalling.bottom + 2, std::max<int>(pedalling.right, pedalling.left + 70),
                 pedalling.bottom + 20),
            Rect(pattern.left, pattern.bottom + 2, pattern.right, pixels.height),
            Rect(colours.left - 50, coloursTop, colours.right, coloursTop + 18),
        };
        for (const RECT& band : bands)
            EXPECT_GT(DarkPixels(pixels, band), 10)
                << size << "no text in the band at " << band.left << "," << band.top;
        // "Pedalling" starts at its area's left edge, clear of the "Colours" band.
        EXPECT_GT(DarkPixels(pixels, Rect(pedalling.left, pedalling.bottom + 2, pedalling.left + 30,
                                          pedalling.bottom + 20)),
                  10)
            << size;
        // "Colours" ends at the colour boxes' right edge.
        EXPECT_GT(DarkPixels(pixels, Rect(colours.right - 10, coloursTop, colours.right, coloursTop + 18)), 0)
            << size;
        // The whole of "Pedalling" shows: its last letter lies beyond a narrow part.
        EXPECT_GT(DarkPixels(pixels, Rect(pedalling.left + 50, pedalling.bottom + 2, pedalling.left + 70,
                                          pedalling.bottom + 20)),
                  0)
            << size;

        // Nothing dark outside the parts (the tie-up's ties are black) and the bands.
        const RECT* areas[] = {&layout.threadingArea, &layout.tieUpArea,        &layout.pedallingArea,
                               &layout.patternArea,   &layout.currentColourBox, &layout.coloursArea};
        int stray = 0;
        for (int y = 0; y < pixels.height; y++) {
            for (int x = 0; x < pixels.width; x++) {
                bool allowed = false;
                for (const RECT* area : areas) allowed = allowed || Holds(*area, x, y);
                for (const RECT& band : bands) allowed = allowed || Holds(band, x, y);
                if (!allowed && (pixels.at(x, y) & 0xFF) < 0x80 && stray++ == 0)
                    ADD_FAILURE() << size << "first stray dark pixel at " << x << "," << y;
            }
        }
        EXPECT_EQ(stray, 0) << size << "dark pixels outside the parts and the label bands";
    }
}

}  // namespace
