// Mouse editing of a draft window through real clicks.
#include <cstring>
#include <utility>
#include <vector>

#include "model/drawdown.h"
#include "model/undo_history.h"
#include "platform/commdlg.h"
#include "shell/shell_fixture.h"
#include "support/expected_layout.h"
#include "view/draft_window_fixture.h"

using namespace view_test;
using testing_hooks::DialogKind;
using testing_hooks::DialogsShown;
using testing_hooks::Pixels;
using testing_hooks::WindowPixels;

namespace {

// Compared in full with the text of the box, line break included, so any change of the program's
// wording has to be made here too.
const char GAP_WARNING[] =
    "You cannot leave a gap in the pedalling sequence\n"
    "Enter pedalling from the BOTTOM of the loom, and work your way upwards, leaving no gaps";

// The middle of a cell avoids the shared edges, which have a test of their own.
POINT Centre(const RECT& rect)
{
    return POINT{static_cast<int16_t>((rect.left + rect.right) / 2),
                 static_cast<int16_t>((rect.top + rect.bottom) / 2)};
}

class MouseEditingTest : public ViewDraftWindowTest {
protected:
    // A new empty draft, then the case's own set-up, painted so that nothing is invalid.
    template <class F>
    void StartFrom(F setUp)
    {
        // Set-up writes straight into the record after the reset, so a case overrides only the
        // fields it names and the rest are those of a new draft.
        WithDraft([&](WeavingData* data) {
            ResetDraft(window, data, 0);
            setUp(data);
        });
        // Tests run many cases in one window and count the dialogs of each, so the records must
        // start from none.
        testing_hooks::ClearDialogRecords();
        testing_hooks::PumpUntilIdle();
        // The checks on the update region read what the press invalidated. Anything left over from
        // the set-up would be taken for the work of the click.
        ASSERT_TRUE(testing_hooks::UpdateRegion(window).empty());
    }
    // Does not paint, so the update region is still there to be read. The caller pumps the
    // messages afterwards to see the pixels.
    void Press(const RECT& cell, uint16_t keys = 0)
    {
        POINT point = Centre(cell);
        PressWithoutPainting(point.x, point.y, keys);
    }
};

// A pattern cell left stale on purpose: any recalculation turns it back to empty and
// invalidates the pattern area.
void MakePatternStale(WeavingData* data)
{
    // Heddle 30 is threaded in none of the cases that use this, so its calculated value is empty.
    // If the 5 survives and the pattern area stays valid, no recalculation took place.
    data->pattern[30][0] = 5;
}

TEST_F(MouseEditingTest, HitTestResolvesSharedEdgesToTheLowerIndex)
{
    StartFrom([](WeavingData*) {});
    // x = 27 lies on the edge that heddles 0 and 1 share. The thread must go to heddle 0 and leave
    // heddle 1 at -1.
    testing_hooks::Click(window, 27, 25);
    testing_hooks::PumpUntilIdle();
    WeavingData data = Draft();
    EXPECT_EQ(data.shaft[0], 0);
    EXPECT_EQ(data.shaft[1], -1);

    // Points outside every cell and box change nothing and repaint nothing.
    for (POINT point : {POINT{5, 5}, POINT{14, 60}, POINT{600, 300}, POINT{500, 120}, POINT{560, 50}}) {
        PressWithoutPainting(point.x, point.y);
        EXPECT_TRUE(RegionIs(window, {})) << point.x << "," << point.y;
        WeavingData now = Draft();
        // Compares the entire record, so a miss may not even set the changed flag or show the
        // marker.
        EXPECT_EQ(std::memcmp(&now, &data, sizeof now), 0) << point.x << "," << point.y;
    }
}

TEST_F(MouseEditingTest, ThreadingClicks)
{
    constexpr int H = 2;
    // The cases keep apart what a click invalidates. Moving from shaft 3 to 5 repaints both cells,
    // but Ctrl on shaft 7 repaints only shaft 3, where the thread was. Clearing keeps the thread
    // colour at 6, while setting takes the current colour 4.
    struct Case {
        const char* name;
        // -1 stands for a heddle without a thread, before and after the click.
        int16_t shaftBefore;
        int clickShaft;
        uint16_t keys;
        bool pedalled;  // row 19 on pedal 0, tied to shaft 3
        bool stale;     // the pattern is stale before the click
        bool autoRedraw;
        int16_t shaftAfter;
        int16_t colourAfter;
        // Shafts of the clicked heddle whose cells must be repainted. It is empty when Ctrl meets
        // a heddle that has no thread.
        std::vector<int> invalidShafts;
        bool patternRepainted;
    } cases[] = {
        {"empty heddle, plain click", -1, 3, 0, false, false, true, 3, 4, {3}, false},
        {"another shaft repaints both", 3, 5, 0, false, false, true, 5, 4, {3, 5}, false},
        {"the same shaft again", 3, 3, 0, false, false, true, 3, 4, {3}, false},
        {"Ctrl on any cell clears", 3, 7, MK_CONTROL, false, false, true, -1, 6, {3}, false},
        {"Ctrl on an empty heddle recalculates", -1, 1, MK_CONTROL, false, true, true, -1, 6, {}, true},
        {"a change of the pattern", -1, 3, 0, true, false, true, 3, 4, {3}, true},
        {"automatic redraw off", -1, 3, 0, true, true, false, 3, 4, {3}, false},
        {"Shift plays no part", -1, 2, MK_SHIFT, false, false, true, 2, 4, {2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFrom([&](WeavingData* data) {
            data->shaft[H] = c.shaftBefore;
            // The old thread colour 6 and the current colour 4 differ, so even a click on the
            // shaft already threaded is a visible change.
            data->threadColour[H] = 6;
            data->currentColour = 4;
            if (c.pedalled) {
                data->pedal[19] = 0;
                // The weft gets colour 1, unlike the thread's 4, so the pattern cell tells which
                // of the two is on top.
                data->rowColour[19] = 1;
                data->connected[0][3] = 1;
            }
            data->autoRedraw = c.autoRedraw;
            if (c.stale) MakePatternStale(data);
        });
        // Cells are stored heddle by heddle: heddle 2, shaft 3 is cell 2 * 8 + 3 = 19.
        Press(smallLoomLayout.threadingCells[H * 8 + c.clickShaft], c.keys);
        std::vector<RECT> expected;
        // One pixel less on each side: the click invalidates the inside of the cell and leaves its
        // outline alone.
        for (int s : c.invalidShafts) expected.push_back(Shrunk(smallLoomLayout.threadingCells[H * 8 + s]));
        if (c.patternRepainted) expected.push_back(smallLoomLayout.patternArea);
        EXPECT_TRUE(RegionIs(window, expected));
        // The cells are to be painted over without erasing the background first.
        EXPECT_FALSE(testing_hooks::UpdateRegionErases(window));
        WeavingData data = Draft();
        EXPECT_EQ(data.shaft[H], c.shaftAfter);
        EXPECT_EQ(data.threadColour[H], c.colourAfter);
        // Any change of the heddle is kept, whether or not the pattern shows it.
        const bool edited = c.shaftAfter != c.shaftBefore || c.colourAfter != 6;
        // A recalculation that alters the pattern counts too. Ctrl on the empty heddle edits
        // nothing, yet the stale cell is put right and the draft is marked as changed.
        EXPECT_EQ(data.changed, edited || c.patternRepainted ? 1 : 0);
        if (c.pedalled && c.autoRedraw) {
            // Row 19 uses pedal 0, which is tied to shaft 3, and the click put the heddle on shaft
            // 3. The warp is therefore on top, in the new colour 4.
            EXPECT_EQ(data.pattern[H][19], 4) << "heddle on the tied shaft shows the warp";
        }

        testing_hooks::PumpUntilIdle();
        Pixels pixels = WindowPixels(window);
        // Looks at all shafts, not just the clicked one, so a thread left painted on the old shaft
        // is caught. After a clear, shaftAfter is -1 and matches none, so each cell must be empty.
        for (int s = 0; s < SHAFTS; s++) {
            const RECT& cell = smallLoomLayout.threadingCells[H * 8 + s];
            uint32_t want = s == c.shaftAfter ? PaletteColour(data, c.colourAfter) : EMPTY;
            EXPECT_EQ(CountOtherThan(
                          pixels, Rect(cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2), want),
                      0)
                << "shaft " << s;
            // A point on the left edge, halfway down: the repaint must not have run over the grid
            // line.
            EXPECT_EQ(pixels.at(cell.left, cell.top + 6), GRID) << "outline of shaft " << s;
        }
    }
}

TEST_F(MouseEditingTest, PedallingRunsFromTheBottomWithoutGaps)
{
    // Two rules are tried from both sides. A plain click needs the row below to be set, except in
    // the bottom row 19; Ctrl needs the row above to be empty, except in the top row 0. A refused
    // click leaves pedal and colour as they were, and the stale cases show that it does not
    // recalculate the pattern either.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> rowsSet;  // row, pedal; each with weft colour 5
        int clickPedal;
        int clickRow;
        uint16_t keys;
        bool warning;
        int16_t pedalAfter;
        int16_t colourAfter;
        // Pedals whose cells in the clicked row are repainted: the old and the new one for a
        // change, none when the click is refused.
        std::vector<int> invalidPedals;
        bool stale;
    } cases[] = {
        {"the bottom row can always be set", {}, 2, 19, 0, false, 2, 2, {2}, false},
        {"a row above an empty row warns", {}, 1, 17, 0, true, -1, 0, {}, false},
        {"a row above a set row", {{19, 0}}, 1, 18, 0, false, 1, 2, {1}, false},
        {"a set row above an empty row warns too", {{5, 0}}, 1, 5, 0, true, 0, 5, {}, true},
        {"another pedal repaints both", {{19, 0}}, 3, 19, 0, false, 3, 2, {0, 3}, false},
        {"the row's own pedal in a new colour", {{19, 0}}, 0, 19, 0, false, 0, 2, {0}, false},
        {"the top row can always be cleared",
         {{0, 0},  {1, 0},  {2, 0},  {3, 0},  {4, 0},  {5, 0},  {6, 0},  {7, 0},  {8, 0},  {9, 0},
          {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0}, {18, 0}, {19, 0}},
         4,
         0,
         MK_CONTROL,
         false,
         -1,
         5,
         {0},
         false},
        {"Ctrl under a set row warns", {{18, 1}, {19, 0}}, 0, 19, MK_CONTROL, true, 0, 5, {}, false},
        {"Ctrl under an empty row clears", {{18, 1}, {19, 0}}, 5, 18, MK_CONTROL, false, -1, 5, {1}, false},
        {"Ctrl on an empty row does nothing", {}, 0, 19, MK_CONTROL, false, -1, 0, {}, true},
        {"Ctrl on an empty row under a set row warns", {{4, 0}}, 0, 5, MK_CONTROL, true, -1, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFrom([&](WeavingData* data) {
            for (auto [row, pedal] : c.rowsSet) {
                data->pedal[row] = static_cast<int16_t>(pedal);
                data->rowColour[row] = 5;
            }
            // Rows already set have colour 5, so colourAfter shows whether the click wrote the
            // current colour 2 or kept the old one. Clearing a row keeps 5.
            data->currentColour = 2;
            if (c.stale) MakePatternStale(data);
        });
        // Queued only where a warning is expected. The check on pending answers then proves that
        // it was used.
        if (c.warning) testing_hooks::AnswerMessageBox(IDOK);
        Press(smallLoomLayout.pedallingCells[c.clickPedal * 20 + c.clickRow], c.keys);

        EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
        // Stops the test on a wrong count, since the record is indexed next.
        ASSERT_EQ(DialogsShown().size(), c.warning ? 1u : 0u);
        if (c.warning) {
            const testing_hooks::DialogRecord& box = DialogsShown()[0];
            EXPECT_EQ(box.kind, DialogKind::MessageBox);
            EXPECT_EQ(box.text, GAP_WARNING);
            EXPECT_EQ(box.caption, "Loomwright");
            EXPECT_EQ(box.style, uint32_t(MB_ICONWARNING | MB_OK));
            // The warning belongs to the frame window, not to the draft window that was clicked.
            EXPECT_EQ(box.owner, standInFrame);
        }
        // The pattern area is never expected here: with no thread a recalculation gives the same
        // empty pattern, and where the pattern is stale no recalculation may happen.
        std::vector<RECT> expected;
        for (int p : c.invalidPedals)
            expected.push_back(Shrunk(smallLoomLayout.pedallingCells[p * 20 + c.clickRow]));
        EXPECT_TRUE(RegionIs(window, expected));
        WeavingData data = Draft();
        EXPECT_EQ(data.pedal[c.clickRow], c.pedalAfter);
        EXPECT_EQ(data.rowColour[c.clickRow], c.colourAfter);
        // No threading, so the pattern stays empty; the row's own change is what counts.
        int16_t pedalBefore = -1, colourBefore = 0;
        // Finds what the clicked row held before, -1 and 0 if the case did not set it. Setting
        // pedal 0 again with colour 2 in place of 5 still counts as a change.
        for (auto [row, pedal] : c.rowsSet)
            if (row == c.clickRow) {
                pedalBefore = static_cast<int16_t>(pedal);
                colourBefore = 5;
            }
        EXPECT_EQ(data.changed, c.pedalAfter != pedalBefore || c.colourAfter != colourBefore ? 1 : 0);
        // Paints what the case invalidated before the next one sets up its draft.
        testing_hooks::PumpUntilIdle();
    }
}

TEST_F(MouseEditingTest, PedallingThatChangesThePatternRepaintsIt)
{
    StartFrom([](WeavingData* data) {
        // One thread is enough to make the pattern depend on the pedalling, which the cases above
        // avoid.
        data->shaft[0] = 0;
        data->currentColour = 7;
    });
    Press(smallLoomLayout.pedallingCells[6 * 20 + 19]);
    EXPECT_TRUE(
        RegionIs(window, {Shrunk(smallLoomLayout.pedallingCells[6 * 20 + 19]), smallLoomLayout.patternArea}));
    WeavingData data = Draft();
    // Pedal 6 has no ties, so the shaft of heddle 0 is not tied to it and the weft shows, in the
    // current colour 7.
    EXPECT_EQ(data.pattern[0][19], 7);
    EXPECT_EQ(data.changed, 1);
    testing_hooks::PumpUntilIdle();
    // The inside of the pattern cell of heddle 0 in row 19, in fixed window coordinates, so a
    // layout that moved it would fail here.
    EXPECT_EQ(CountOtherThan(WindowPixels(window), Rect(15, 353, 27, 365), PaletteColour(data, 7)), 0);
}

TEST_F(MouseEditingTest, TieUpClicksToggleAndADoubleClickLeavesItAsItWas)
{
    StartFrom([](WeavingData* data) { data->connected[4][6] = 7; });  // from a file: counts as tied
    const RECT& cell = smallLoomLayout.tieUpCells[2 * 8 + 5];
    RECT fill = Rect(cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2);
    // The first press ties and the second, with Ctrl held, unties, so both directions and the
    // indifference to Ctrl are seen on one cell.
    for (int16_t want : {1, 0}) {
        Press(cell, want ? 0 : MK_CONTROL);  // Control makes no difference
        // Nothing is threaded or pedalled, so the tie cannot show in the pattern and only its own
        // cell is repainted.
        EXPECT_TRUE(RegionIs(window, {Shrunk(cell)}));
        EXPECT_EQ(Draft().connected[2][5], want);
        testing_hooks::PumpUntilIdle();
        EXPECT_EQ(CountOtherThan(WindowPixels(window), fill, want ? BLACK : EMPTY), 0);
    }
    // A double click arrives as two clicks.
    POINT point = Centre(cell);
    testing_hooks::Click(window, point.x, point.y);
    testing_hooks::Click(window, point.x, point.y);
    testing_hooks::PumpUntilIdle();
    // Two toggles, 0 to 1 and back to 0. Were the second click lost, the cell would stay tied.
    EXPECT_EQ(Draft().connected[2][5], 0);
    EXPECT_EQ(CountOtherThan(WindowPixels(window), fill, EMPTY), 0);

    Press(smallLoomLayout.tieUpCells[4 * 8 + 6]);
    // The 7 from the set-up goes to 0 and not to 1: a toggle tests for any value other than zero.
    EXPECT_EQ(Draft().connected[4][6], 0);
    EXPECT_EQ(Draft().changed, 1) << "a tie is a change, though no pattern shows it";
}

TEST_F(MouseEditingTest, ColourBoxPlainClickMakesTheSwatchCurrent)
{
    // Swatch 0 is already current after a reset and swatch 4 is not. Both must repaint the window
    // and mark the draft as changed.
    for (int swatch : {0, 4}) {
        SCOPED_TRACE(swatch);
        StartFrom([](WeavingData*) {});
        Press(smallLoomLayout.colourBoxes[swatch]);
        // The whole client area is invalid, not just the current-colour box, and again without
        // erasing.
        EXPECT_TRUE(RegionIs(window, {Rect(0, 0, CLIENT_WIDTH, CLIENT_HEIGHT)}));
        EXPECT_FALSE(testing_hooks::UpdateRegionErases(window));
        WeavingData data = Draft();
        EXPECT_EQ(data.currentColour, swatch);
        EXPECT_EQ(data.changed, 1) << "also when the swatch was already current";
        EXPECT_TRUE(DialogsShown().empty());
        testing_hooks::PumpUntilIdle();
        // The inside of the current-colour box, which must now show the chosen swatch.
        EXPECT_EQ(CountOtherThan(WindowPixels(window), Rect(563, 22, 595, 115), PaletteColour(data, swatch)),
                  0);
    }
}

TEST_F(MouseEditingTest, ColourBoxControlClickChangesTheSwatch)
{
    // Components beyond a byte (possible from a file) are offered by their low 8 bits.
    auto oddPalette = [](WeavingData* data) {
        // The low bytes of 0x1FF, 0x100 and 0x2AB are 0xFF, 0x00 and 0xAB, which is the colour the
        // dialog must open with.
        data->palette[3][0] = 0x1FF;
        data->palette[3][1] = 0x100;
        data->palette[3][2] = 0x2AB;
    };
    StartFrom(oddPalette);
    testing_hooks::AnswerColour(RGB(10, 20, 30));
    Press(smallLoomLayout.colourBoxes[3], MK_CONTROL);
    ASSERT_EQ(DialogsShown().size(), 1u);
    const testing_hooks::DialogRecord& dialog = DialogsShown()[0];
    EXPECT_EQ(dialog.kind, DialogKind::ChooseColour);
    // This dialog is owned by the draft window, unlike the gap warning, which is owned by the
    // frame.
    EXPECT_EQ(dialog.owner, window);
    EXPECT_EQ(dialog.colour, RGB(0xFF, 0x00, 0xAB));
    // CC_RGBINIT makes the dialog start from the colour handed to it; without the flag, that
    // colour would be ignored.
    EXPECT_EQ(dialog.style, uint32_t(CC_RGBINIT | CC_FULLOPEN));
    EXPECT_TRUE(RegionIs(window, {Rect(0, 0, CLIENT_WIDTH, CLIENT_HEIGHT)}));
    WeavingData data = Draft();
    EXPECT_EQ(data.palette[3][0], 10);
    EXPECT_EQ(data.palette[3][1], 20);
    EXPECT_EQ(data.palette[3][2], 30);
    // Changing a swatch also makes it the current one, although the click began with swatch 0
    // current.
    EXPECT_EQ(data.currentColour, 3);
    EXPECT_EQ(data.changed, 1);
    testing_hooks::PumpUntilIdle();
    Pixels pixels = WindowPixels(window);
    // Pixels hold red in the high byte, while RGB() puts it in the low one: 10, 20, 30 reads
    // 0x0A141E here.
    EXPECT_EQ(CountOtherThan(pixels, Rect(563, 22, 595, 115), 0x0A141E), 0);
    const RECT& box = smallLoomLayout.colourBoxes[3];
    EXPECT_EQ(
        CountOtherThan(pixels, Rect(box.left + 2, box.top + 2, box.right - 2, box.bottom - 2), 0x0A141E), 0);

    // Cancelled: nothing changes and nothing is repainted.
    StartFrom(oddPalette);
    testing_hooks::CancelColour();
    Press(smallLoomLayout.colourBoxes[3], MK_CONTROL);
    EXPECT_EQ(DialogsShown().size(), 1u);
    EXPECT_TRUE(RegionIs(window, {}));
    data = Draft();
    // After a cancel the values beyond a byte are still whole. Cutting them to 8 bits for the
    // dialog must not be written back to the palette.
    EXPECT_EQ(data.palette[3][0], 0x1FF);
    EXPECT_EQ(data.palette[3][2], 0x2AB);
    EXPECT_EQ(data.currentColour, 0);
    EXPECT_EQ(data.changed, 0);
}

TEST_F(MouseEditingTest, ColourMarkerShowsWhileTheButtonIsDown)
{
    // Two neighbouring pattern cells get different colours, so the marker tells which of them a
    // point on their overlap was given to.
    StartFrom([](WeavingData* data) {
        data->pattern[0][0] = 2;
        data->pattern[1][0] = 7;
        data->currentColour = 0;
    });
    // Both the press on an empty cell and each release are held against this picture, pixel by
    // pixel.
    Pixels before = WindowPixels(window);
    struct Case {
        const char* name;
        POINT point;
        int swatch;  // -1: no marker
    } cases[] = {
        {"the overlap of heddles 0 and 1 belongs to heddle 0", {26, 130}, 2},
        {"heddle 1 alone", {33, 130}, 7},
        {"the current-colour box", {579, 60}, 0},
        {"an empty pattern cell", {200, 300}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the press is sent, and only button messages are dispatched, so the marker can be
        // seen before any paint.
        testing_hooks::MouseDown(window, c.point.x, c.point.y);
        DispatchButtonMessages();
        // Drawn at once on the window's own device context, without a paint.
        EXPECT_TRUE(RegionIs(window, {}));
        Pixels down = WindowPixels(window);
        WeavingData data = Draft();
        // Showing the marker is not an edit.
        EXPECT_EQ(data.changed, 0);
        if (c.swatch < 0) {
            EXPECT_EQ(data.markerShown, 0);
            EXPECT_EQ(down.rgb, before.rgb);
        } else {
            const RECT& box = smallLoomLayout.colourBoxes[c.swatch];
            // The black bar is 8 x 3 pixels, to the right of the swatch's box.
            RECT bar = Rect(box.right + 6, box.top + 13, box.right + 14, box.top + 16);
            EXPECT_EQ(data.markerShown, 1);
            // The recorded place is the bar with one pixel of white all round, 10 x 5. The release
            // has to invalidate all of it.
            RECT place = Rect(box.right + 5, box.top + 12, box.right + 15, box.top + 17);
            EXPECT_TRUE(EqualRect(&data.markerRect, &place));
            EXPECT_EQ(CountOtherThan(down, bar, BLACK), 0);
            RECT around = Rect(bar.left - 1, bar.top - 1, bar.right + 1, bar.bottom + 1);
            // Of the 50 pixels of the 10 x 5 place 24 are black, which leaves 26: two rows of 10
            // and two sides of 3.
            EXPECT_EQ(CountOf(down, around, WHITE), 2 * 10 + 2 * 3);
            if (c.swatch == 0) {
                // The same bar in fixed coordinates, so that an error shared by the layout and the
                // formula above does not pass unseen.
                EXPECT_EQ(CountOtherThan(down, Rect(598, 138, 606, 141), BLACK), 0);
            }
        }
        testing_hooks::MouseUp(window, c.point.x, c.point.y);
        DispatchButtonMessages();
        if (c.swatch >= 0) {
            // The release takes the marker off but keeps its rectangle in the record, which is why
            // it can still be read here.
            EXPECT_TRUE(RegionIs(window, {Draft().markerRect}));
            // Unlike edits of cells, this repaint needs the background erased, because the marker
            // lies beside the box and not on it.
            EXPECT_TRUE(testing_hooks::UpdateRegionErases(window));
        } else {
            EXPECT_TRUE(RegionIs(window, {}));
        }
        EXPECT_EQ(Draft().markerShown, 0);
        testing_hooks::PumpUntilIdle();
        EXPECT_EQ(WindowPixels(window).rgb, before.rgb) << "the marker is erased to white";
    }
}

}  // namespace

namespace {

using test_support::Box;

// Every pixel of the window at a few loom sizes lands where the layout's formulas put the
// cells, the lower index on shared edges. The expected map is painted from the formulas,
// each part's cells from the last to the first, so the lowest index is left on top.
TEST(DraftSpotTest, EveryPixelOfTheWindowIsOnTheCellTheFormulasGive)
{
    ComputeLayout();
    // 5 x 13 has unequal numbers, so a mix-up of shafts and pedals that the square looms would
    // hide shows up.
    const struct {
        int shafts, pedals;
    } sizes[] = {{2, 2}, {8, 8}, {32, 32}, {5, 13}};
    for (const auto& size : sizes) {
        const int S = size.shafts, P = size.pedals;
        const int width = test_support::WindowWidth(S, P), height = test_support::WindowHeight(S, P);
        // One entry for each pixel, row after row, at y * width + x. Pixels that no box covers
        // stay None.
        std::vector<DraftSpot> expected(static_cast<size_t>(width * height), DraftSpot{DraftPart::None, 0});
        // Fills the boxes of one part from the highest index down, so a shared edge ends up with
        // the lower index. Right and bottom edges are outside a box.
        auto paint = [&](DraftPart part, int count, auto boxOf) {
            for (int i = count - 1; i >= 0; --i) {
                const Box box = boxOf(i);
                for (int y = box.top; y < box.bottom; ++y)
                    for (int x = box.left; x < box.right; ++x)
                        expected[static_cast<size_t>(y * width + x)] = {part, i};
            }
        };
        // i / S is the heddle and i % S the shaft: at 8 shafts, i = 19 is heddle 2 on shaft 3.
        paint(DraftPart::Threading, HEDDLES * S,
              [&](int i) { return test_support::ThreadingCell(i / S, i % S); });
        paint(DraftPart::TieUp, P * S, [&](int i) { return test_support::TieUpCell(i / S, i % S); });
        // Pedalling cells are divided by ROWS, since their rows are the inner index. The shaft
        // count goes in as well, as their position depends on it.
        paint(DraftPart::Pedalling, P * ROWS,
              [&](int i) { return test_support::PedallingCell(i / ROWS, i % ROWS, S); });
        paint(DraftPart::Pattern, HEDDLES * ROWS,
              [&](int i) { return test_support::PatternCell(i / ROWS, i % ROWS, S); });
        paint(DraftPart::ColourBox, SWATCHES, [&](int i) { return test_support::ColourBoxAt(i, S, P); });
        paint(DraftPart::CurrentColour, 1, [&](int) { return test_support::CurrentColourBox(S, P); });

        const DraftLayout& layout = LoomLayout(S, P);
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const DraftSpot want = expected[static_cast<size_t>(y * width + x)];
                const DraftSpot got =
                    DraftSpotAt(layout, POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)});
                // Off the cells the index means nothing, so two results of None agree whatever
                // index they carry.
                if (got.part == want.part && (got.part == DraftPart::None || got.index == want.index))
                    continue;
                // Prints the first five differences and only counts the others; a shifted layout
                // would otherwise report thousands of pixels.
                if (++wrong <= 5)
                    ADD_FAILURE() << S << "x" << P << " at " << x << "," << y << ": part "
                                  << static_cast<int>(got.part) << " cell " << got.index << ", want part "
                                  << static_cast<int>(want.part) << " cell " << want.index;
            }
        }
        EXPECT_EQ(wrong, 0) << S << "x" << P;
    }
}

}  // namespace

namespace {

// Clicks and drags in the program's own draft window at other loom sizes. The button
// messages go to the window itself: the offscreen screen (800 x 600) shows only part of a
// 32 x 32 draft's window.
class MouseEditingAtSizesTest : public shell_test::ShellTest {
protected:
    HWND draft{};

    // SendMessage returns once the window has handled the message, so press and release are done
    // in order before the pump lets any painting run.
    void Click(int x, int y)
    {
        SendMessage(draft, WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
        SendMessage(draft, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Pump();
    }

    // Gives the draft a new size and refills threading and pedalling to suit it, since the old
    // shafts and pedals may not exist on the new loom. The sizes are written first, because
    // fitting the window and calculating the pattern both work from the record.
    void UseLoom(int shafts, int pedals)
    {
        draft = ActiveDraft();
        WithDraft(draft, [&](WeavingData* data) {
            data->shafts = static_cast<int16_t>(shafts);
            data->pedals = static_cast<int16_t>(pedals);
            // Shafts repeat along the heddles: at 16 shafts heddle 15 is on shaft 15, heddle 16 on
            // shaft 0 again and heddle 20 on shaft 4.
            for (int h = 0; h < HEDDLES; h++) data->shaft[h] = static_cast<int16_t>(h % shafts);
            for (int r = 0; r < ROWS; r++) data->pedal[r] = static_cast<int16_t>(r % pedals);
            FitDraftWindow(draft, data);
            CalculatePattern(draft, data);
        });
        Pump();
    }
};

TEST_F(MouseEditingAtSizesTest, ABottomRightTieUpClickAtThirtyTwoTiesPedal31ToShaft31)
{
    UseLoom(MAX_SHAFTS, MAX_PEDALS);
    const WeavingData before = Draft(draft);
    // The last pedal and the last shaft together give the far corner of the tie-up, where an index
    // worked out for a smaller loom would go wrong.
    const RECT& cell = TieUpCellOf(LoomLayout(MAX_SHAFTS, MAX_PEDALS), MAX_PEDALS - 1, MAX_SHAFTS - 1);
    // The cell's last pixels: right and bottom edges are outside it.
    Click(cell.right - 1, cell.bottom - 1);
    WeavingData after = Draft(draft);
    EXPECT_EQ(after.connected[MAX_PEDALS - 1][MAX_SHAFTS - 1], 1);
    // Put back to 0 in the copy only, so that one comparison of the whole table covers all the
    // other ties.
    after.connected[MAX_PEDALS - 1][MAX_SHAFTS - 1] = 0;
    EXPECT_EQ(std::memcmp(after.connected, before.connected, sizeof after.connected), 0)
        << "another tie changed";
    // Heddle 31 (shaft 31) in row 19 (pedal 31) now shows the warp.
    EXPECT_EQ(after.pattern[31][19], after.threadColour[31]);
    EXPECT_EQ(UndoStepKind(draft), STEP_TIEUP);

    // The first pixel past the loom's last pedal is on nothing.
    const WeavingData tied = Draft(draft);
    // One pixel further right than the click above. The tie must stay as it is, neither undone nor
    // joined by another.
    Click(cell.right, cell.bottom - 1);
    const WeavingData now = Draft(draft);
    EXPECT_EQ(std::memcmp(now.connected, tied.connected, sizeof now.connected), 0);
}

TEST_F(MouseEditingAtSizesTest, ADragAcrossTheThreadingAtSixteenShaftsSetsEachHeddleInOneStep)
{
    constexpr int S = 16;
    UseLoom(S, 4);
    const DraftLayout& layout = LoomLayout(S, 4);
    // The drag runs along shaft 15, the last one, which a loom of 8 shafts does not have.
    const POINT from = Centre(ThreadingCellOf(layout, 3, S - 1));
    const POINT to = Centre(ThreadingCellOf(layout, 20, S - 1));
    testing_hooks::MouseDown(draft, from.x, from.y);
    Pump();
    // A single move from heddle 3 to heddle 20. The 16 heddles between get no message of their
    // own, so the drag has to fill them in.
    testing_hooks::MouseMove(draft, to.x, to.y, MK_LBUTTON);
    Pump();
    testing_hooks::MouseUp(draft, to.x, to.y);
    Pump();
    const WeavingData data = Draft(draft);
    // Heddles 3 to 20 must all be on shaft 15 and the others where UseLoom put them, for example
    // heddle 2 on shaft 2 and heddle 21 on shaft 5.
    for (int h = 0; h < HEDDLES; h++)
        EXPECT_EQ(data.shaft[h], h >= 3 && h <= 20 ? S - 1 : h % S) << "heddle " << h;
    EXPECT_EQ(UndoStepKind(draft), STEP_THREADING);
    // A single undo has to bring back all the heddles of the stroke; a step for each heddle would
    // leave most of them on shaft 15.
    ASSERT_TRUE(UndoDraftStep(draft));
    Pump();
    const WeavingData undone = Draft(draft);
    for (int h = 0; h < HEDDLES; h++) EXPECT_EQ(undone.shaft[h], h % S) << "heddle " << h << " after undo";
}

}  // namespace
