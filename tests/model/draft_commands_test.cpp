/*
 * Runs the draft commands straight on a window and its data, with no menu in between, and checks
 * the data, the flag for unsaved changes, the area to be repainted and the balance of locks. The
 * usual path is to reset the draft, fill it, calculate the pattern, clear the changed flag and
 * validate the window, and only then call the command, so that what is seen afterwards is its own
 * doing. Tables of cases hold the expected results, and the threading and pedalling commands share
 * one table because their rules mirror each other. The last part builds looms of several sizes and
 * checks what a change of size keeps and clears.
 */
#include "model/draft_commands.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "draft_window_fixture.h"
#include "model/drawdown.h"

namespace {

using model_test::ModelDraftWindowTest;

// The value that marks an empty heddle in shaft and an empty row in pedal.
constexpr int NONE = -1;

// Adds a ready-made draft and a check for an empty pattern to the window fixture, which owns the
// window and the data the commands work on.
class DraftCommandsTest : public ModelDraftWindowTest {
protected:
    // A draft whose pattern is not empty: a straight threading over heddles 0 to 7, a
    // straight pedalling over rows 19 to 12 and a diagonal tie-up, pattern calculated.
    void StraightDraft()
    {
        for (int h = 0; h < 8; ++h) {
            // Thread, pedal and tie share one index, so heddle h is raised by pedal h alone and
            // the pattern is a diagonal that isn't empty. Heddles 8 and up stay free, which leaves
            // the duplicate commands something to fill.
            data->shaft[h] = static_cast<int16_t>(h);
            data->threadColour[h] = 1;
        }
        for (int r = 12; r < ROWS; ++r) {
            // Row 19, the bottom one, gets pedal 0 and row 12 gets pedal 7; rows 0 to 11 stay
            // empty.
            data->pedal[r] = static_cast<int16_t>(19 - r);
            data->rowColour[r] = 2;
        }
        for (int p = 0; p < PEDALS; ++p) data->connected[p][p] = 1;
        CalculatePattern(window, data);
        // Comes after the filling and calculating, so a test that uses this draft starts unmarked
        // and with nothing to repaint.
        data->changed = 0;
        Validate();
    }

    // Looks at the stored cells, not at the screen, so it also tells whether a pattern is merely
    // out of date.
    bool PatternIsEmpty() const
    {
        for (const auto& column : data->pattern) {
            for (int16_t cell : column) {
                if (cell != COLOUR_EMPTY) return false;
            }
        }
        return true;
    }
};

// Heddles (or rows, counted from the bottom) given as shafts (or pedals), NONE for
// empty; position k has colour (k + 3) mod 10, so copied colours are visible.
struct DuplicateCase {
    std::string name;
    std::vector<int> given;  // positions 0, 1, ... ; the rest empty
    // False when the command must leave the draft as it is. The source is then null and must not
    // be called.
    bool acts;
    std::function<int(int)> source;  // which given position each position ends up with
};

// The same rules for the 36 heddles and, mirrored, for the 20 rows.
std::vector<DuplicateCase> DuplicateCases(int count)
{
    // With 36 heddles the second case fills 34 and expects heddles 34 and 35 to copy 0 and 1. In
    // the gap case position 4 copies position 0; the next source would be the empty position 1, so
    // copying starts again at 0, and every later position gets shaft 4. In the case after it the
    // empty position comes first and is copied like the others: position 3 is empty, 4 gets 6, 5
    // gets 7.
    return {
        {"four repeat to the edge", {0, 1, 2, 3}, true, [](int d) { return d % 4; }},
        {"two empty at the end take the first two", std::vector<int>(count - 2, 2), true,
         [count](int d) { return d % (count - 2); }},
        {"only one empty: nothing happens", std::vector<int>(count - 1, 3), false, nullptr},
        {"all given: nothing happens", std::vector<int>(count, 4), false, nullptr},
        {"a gap sends the source back to the start",
         {4, NONE, 5, 6},
         true,
         [](int d) { return d < 4 ? d : 0; }},
        {"an empty first position repeats as an empty one", {NONE, 6, 7}, true, [](int d) { return d % 3; }},
        {"a single one fills everything", {5}, true, [](int) { return 0; }},
        {"nothing given: all take the first position's colour", {}, true, [](int) { return 0; }},
    };
}

int16_t GivenAt(const DuplicateCase& c, int position)
{
    // Positions past the end of the list count as empty, so a case lists only its beginning. The
    // size is cast to int to keep the comparison signed.
    return static_cast<int16_t>(position < static_cast<int>(c.given.size()) ? c.given[position] : NONE);
}

int16_t ColourAt(int position)
{
    // Position 0 has colour 3, position 6 has 9 and position 7 wraps to 0. Neighbours differ, so a
    // copy that is off by one shows up even where all the shafts are the same.
    return static_cast<int16_t>((position + 3) % 10);
}

// The expected state is worked out from the case alone: each heddle is compared with the given
// heddle it should have copied, both shaft and colour.
TEST_F(DraftCommandsTest, DuplicateThreadingRightRepeatsTheRunBeforeTheFirstGap)
{
    for (const DuplicateCase& c : DuplicateCases(HEDDLES)) {
        ResetDraft(window, data, 0);
        for (int h = 0; h < HEDDLES; ++h) {
            data->shaft[h] = GivenAt(c, h);
            data->threadColour[h] = ColourAt(h);
        }
        // One pedalled row tied to all shafts makes every threaded heddle show in the pattern, so
        // new threads change it and the pattern area has to be repainted.
        data->pedal[19] = 0;
        for (int s = 0; s < SHAFTS; ++s) data->connected[0][s] = 1;
        CalculatePattern(window, data);
        data->changed = 0;
        Validate();

        DuplicateThreadingRight(window);

        for (int h = 0; h < HEDDLES; ++h) {
            // When the command must not act, each heddle is its own source, so the same loop
            // checks that nothing moved.
            const int from = c.acts ? c.source(h) : h;
            ASSERT_EQ(data->shaft[h], GivenAt(c, from)) << c.name << ", heddle " << h;
            ASSERT_EQ(data->threadColour[h], ColourAt(from)) << c.name << ", heddle " << h;
        }
        EXPECT_EQ(data->changed, c.acts ? 1 : 0) << c.name;
        // Three outcomes: nothing done and nothing repainted; only colours copied, as no heddle
        // has a shaft; or threads copied, which changes the pattern too.
        if (!c.acts) {
            ExpectNothingInvalid();
        } else if (c.given.empty()) {
            ExpectUpdateRegion({smallLoomLayout.threadingArea});  // the pattern stays empty
        } else {
            ExpectUpdateRegion({smallLoomLayout.threadingArea, smallLoomLayout.patternArea});
        }
        ExpectLocksBalanced();
    }
}

// The same table read from the bottom: position k is row ROWS - 1 - k, so position 0 is row 19 and
// position 19 is row 0.
TEST_F(DraftCommandsTest, DuplicatePedallingUpRepeatsTheBottomRowsUpwards)
{
    for (const DuplicateCase& c : DuplicateCases(ROWS)) {
        ResetDraft(window, data, 0);
        for (int k = 0; k < ROWS; ++k) {
            const int r = ROWS - 1 - k;
            data->pedal[r] = GivenAt(c, k);
            data->rowColour[r] = ColourAt(k);
        }
        // One thread on shaft 0, which all pedals lift, is enough for every pedalled row to show
        // in the pattern.
        data->shaft[0] = 0;
        for (int p = 0; p < PEDALS; ++p) data->connected[p][0] = 1;
        CalculatePattern(window, data);
        data->changed = 0;
        Validate();

        DuplicatePedallingUp(window);

        for (int k = 0; k < ROWS; ++k) {
            const int r = ROWS - 1 - k;
            // The source is looked up by position and not by row, since the table counts from the
            // bottom.
            const int from = c.acts ? c.source(k) : k;
            ASSERT_EQ(data->pedal[r], GivenAt(c, from)) << c.name << ", row " << r;
            ASSERT_EQ(data->rowColour[r], ColourAt(from)) << c.name << ", row " << r;
        }
        EXPECT_EQ(data->changed, c.acts ? 1 : 0) << c.name;
        if (!c.acts) {
            ExpectNothingInvalid();
        } else if (c.given.empty()) {
            ExpectUpdateRegion({smallLoomLayout.pedallingArea});
        } else {
            ExpectUpdateRegion({smallLoomLayout.pedallingArea, smallLoomLayout.patternArea});
        }
        ExpectLocksBalanced();
    }
}

TEST_F(DraftCommandsTest, DuplicateStopsWhenFewerThanTwoPositionsAreEmpty)
{
    // Only the far end threaded or pedalled, or all but the start: the far end is taken.
    for (int filledFrom : {1, 35}) {
        ResetDraft(window, data, 0);
        // Starting from 1 leaves just heddle 0 empty; starting from 35 leaves 35 heddles empty.
        // Neither may act: what counts is the empty run at the right edge, not how many heddles
        // are free.
        for (int h = filledFrom; h < HEDDLES; ++h) data->shaft[h] = 1;
        Validate();
        DuplicateThreadingRight(window);
        EXPECT_EQ(data->shaft[0], NONE) << "threaded from heddle " << filledFrom;
        EXPECT_EQ(data->changed, 0);
        ExpectNothingInvalid();
        ExpectLocksBalanced();
    }
    for (int filledTo : {18, 0}) {
        ResetDraft(window, data, 0);
        // Mirrored for the rows: up to 18 leaves only the bottom row empty, up to 0 fills only the
        // top row.
        for (int r = 0; r <= filledTo; ++r) data->pedal[r] = 1;
        Validate();
        DuplicatePedallingUp(window);
        EXPECT_EQ(data->pedal[19], NONE) << "pedalled up to row " << filledTo;
        EXPECT_EQ(data->changed, 0);
        ExpectNothingInvalid();
        ExpectLocksBalanced();
    }
    // Rows 17 to 19 pedalled c, b, a from the top: a, b, c repeat upwards from row 16.
    ResetDraft(window, data, 0);
    data->pedal[17] = 2;
    data->pedal[18] = 1;
    data->pedal[19] = 0;
    DuplicatePedallingUp(window);
    // Row 17 gives 2 % 3 = 2, its own pedal. Row 16 gives 3 % 3 = 0, the start of the first copy,
    // and row 0 ends in the middle of a run with 19 % 3 = 1.
    for (int r = 0; r < ROWS; ++r) EXPECT_EQ(data->pedal[r], (19 - r) % 3) << "row " << r;
}

// Each command runs on the same straight draft, with automatic redraw on and off where that
// matters. Off means that the pattern is neither calculated nor repainted, except for the reverse
// side, which repaints it either way.
TEST_F(DraftCommandsTest, EachCommandRepaintsWhatItChangedAndMarksTheDraft)
{
    struct Case {
        const char* name;
        void (*command)(HWND);
        bool autoRedraw;
        // Pointers to the layout's own rectangles, because the check below recognises the pattern
        // area by its address. A copy of the rectangle would not be recognised.
        std::vector<const RECT*> repainted;
        int16_t changed;
        bool patternEmptied;
    };
    const Case cases[] = {
        {"reverse side", ToggleReverseSide, true, {&smallLoomLayout.patternArea}, 1, false},
        {"reverse side without automatic redraw",
         ToggleReverseSide,
         false,
         {&smallLoomLayout.patternArea},
         1,
         false},
        {"clear threading",
         ClearThreading,
         true,
         {&smallLoomLayout.threadingArea, &smallLoomLayout.patternArea},
         1,
         true},
        {"clear threading without automatic redraw",
         ClearThreading,
         false,
         {&smallLoomLayout.threadingArea},
         1,
         false},
        {"clear tie-up",
         ClearTieUp,
         true,
         {&smallLoomLayout.tieUpArea, &smallLoomLayout.patternArea},
         1,
         false},
        {"clear tie-up without automatic redraw", ClearTieUp, false, {&smallLoomLayout.tieUpArea}, 1, false},
        {"clear pedalling",
         ClearPedalling,
         true,
         {&smallLoomLayout.pedallingArea, &smallLoomLayout.patternArea},
         1,
         true},
        {"clear pedalling without automatic redraw",
         ClearPedalling,
         false,
         {&smallLoomLayout.pedallingArea},
         1,
         false},
        {"duplicate threading",
         DuplicateThreadingRight,
         true,
         {&smallLoomLayout.threadingArea, &smallLoomLayout.patternArea},
         1,
         false},
        {"duplicate threading without automatic redraw",
         DuplicateThreadingRight,
         false,
         {&smallLoomLayout.threadingArea},
         1,
         false},
        {"duplicate pedalling",
         DuplicatePedallingUp,
         true,
         {&smallLoomLayout.pedallingArea, &smallLoomLayout.patternArea},
         1,
         false},
        {"duplicate pedalling without automatic redraw",
         DuplicatePedallingUp,
         false,
         {&smallLoomLayout.pedallingArea},
         1,
         false},
        {"redraw now with nothing to redraw", RedrawNow, true, {}, 0, false},
        {"automatic redraw switched off", ToggleAutomaticRedraw, true, {}, 0, false},
        {"automatic redraw switched on with nothing to redraw", ToggleAutomaticRedraw, false, {}, 0, false},
    };
    for (const Case& c : cases) {
        ResetDraft(window, data, 0);
        StraightDraft();
        // Set after the draft is built, so that both variants begin with the same calculated
        // pattern.
        data->autoRedraw = c.autoRedraw ? 1 : 0;
        int16_t patternBefore[HEDDLES][ROWS];
        // The local array has the shape of the stored pattern, so its size serves for the copy and
        // for the comparison below.
        std::memcpy(patternBefore, data->pattern, sizeof patternBefore);

        c.command(window);

        std::vector<RECT> expected;
        for (const RECT* area : c.repainted) expected.push_back(*area);
        const std::vector<RECT> region = testing_hooks::UpdateRegion(window);
        // Compares the area covered and not the list of rectangles, as a region may be split up
        // differently and still be the same.
        EXPECT_TRUE(test_support::SameCoverage(region, expected)) << c.name;
        // The background must not be erased before painting, or the areas would flicker.
        EXPECT_FALSE(testing_hooks::UpdateRegionErases(window)) << c.name;
        EXPECT_EQ(data->changed, c.changed) << c.name;
        if (c.patternEmptied) {
            EXPECT_TRUE(PatternIsEmpty()) << c.name;
        }
        bool patternRepainted = false;
        for (const RECT* area : c.repainted) patternRepainted |= area == &smallLoomLayout.patternArea;
        if (!patternRepainted) {
            // Where the pattern area isn't repainted, the stored pattern must not have moved
            // either; otherwise screen and data would disagree.
            EXPECT_EQ(std::memcmp(patternBefore, data->pattern, sizeof patternBefore), 0) << c.name;
        }
        ExpectLocksBalanced();
    }
}

TEST_F(DraftCommandsTest, TogglesFlipTheirFlags)
{
    ToggleReverseSide(window);
    EXPECT_EQ(data->inverse, 1);
    ToggleReverseSide(window);
    EXPECT_EQ(data->inverse, 0);
    // Not zero, but its low 16 bits are. The toggle has to test the whole value: cut down to 16
    // bits it would look like 0 and turn into 1.
    data->inverse = 0x10000;  // as a file may bring it
    ToggleReverseSide(window);
    EXPECT_EQ(data->inverse, 0);

    // Automatic redraw is on in a fresh draft, so the first toggle switches it off.
    ToggleAutomaticRedraw(window);
    EXPECT_EQ(data->autoRedraw, 0);
    ToggleAutomaticRedraw(window);
    EXPECT_EQ(data->autoRedraw, 1);
}

TEST_F(DraftCommandsTest, WithoutAutomaticRedrawThePatternWaitsForRedrawNowOrSwitchingItOn)
{
    // Switching automatic redraw off does not catch up with an edit not yet calculated.
    StraightDraft();
    // Edits the data directly, past the commands, so the stored pattern is now out of date.
    data->shaft[0] = -1;
    ToggleAutomaticRedraw(window);
    // Heddle 0 no longer has a thread, yet its bottom cell is still filled: switching off must not
    // calculate.
    EXPECT_NE(data->pattern[0][19], COLOUR_EMPTY);
    ExpectNothingInvalid();

    // Both ways of catching up have to give the same result. For the toggle this is the switch
    // from off to on.
    for (void (*catchUp)(HWND) : {RedrawNow, ToggleAutomaticRedraw}) {
        ResetDraft(window, data, 0);
        StraightDraft();
        // Has to be off before the two edits, or the pattern would follow at once and there would
        // be nothing left to catch up with.
        data->autoRedraw = 0;
        ClearThreading(window);
        // Adds pedalling for the empty rows. With the threading gone the right pattern is empty,
        // so the filled one still stored is plainly the old one.
        DuplicatePedallingUp(window);
        EXPECT_FALSE(PatternIsEmpty());
        Validate();
        // Cleared so that the mark found below comes from catching up and not from the two edits.
        data->changed = 0;

        catchUp(window);

        EXPECT_TRUE(PatternIsEmpty());
        ExpectUpdateRegion({smallLoomLayout.patternArea});
        EXPECT_EQ(data->changed, 1);
        ExpectLocksBalanced();
    }
}

// All heddles are threaded and a pedal is tied, but no row is pedalled, so the pattern is empty on
// either side and there is nothing to repaint.
TEST_F(DraftCommandsTest, ReverseSideWithoutPedallingMarksTheDraftButRepaintsNothing)
{
    for (int h = 0; h < HEDDLES; ++h) data->shaft[h] = 0;
    data->connected[0][0] = 1;
    ToggleReverseSide(window);
    EXPECT_EQ(data->changed, 1);
    EXPECT_TRUE(PatternIsEmpty());
    ExpectNothingInvalid();
}

TEST_F(DraftCommandsTest, ClearCommandsMarkTheDraftEvenWhenNothingIsThere)
{
    // Colour choice and palette aren't part of what the three commands clear; these values must
    // come through unchanged.
    data->currentColour = 7;
    data->palette[3][0] = 17;
    for (void (*clear)(HWND) : {ClearThreading, ClearTieUp, ClearPedalling}) {
        // Reset before each command, so that each has to set the mark by itself.
        data->changed = 0;
        clear(window);
        EXPECT_EQ(data->changed, 1);
    }
    EXPECT_EQ(data->currentColour, 7);
    EXPECT_EQ(data->palette[3][0], 17);
    // Nothing validates the window between the three commands, so their areas add up. The pattern
    // area is missing because the pattern was empty before and after.
    ExpectUpdateRegion(
        {smallLoomLayout.threadingArea, smallLoomLayout.tieUpArea, smallLoomLayout.pedallingArea});
}

}  // namespace

namespace {

// A draft of the given size with a thread on every shaft (heddle h on shaft h mod S), a
// pedalling row for every pedal from the bottom up and pedal p tied to shaft p mod S;
// `unused` shafts and pedals (numbers as the weaver sees them) are left free of all three.
void FillLoom(WeavingData* data, int shafts, int pedals, std::vector<int> unusedShafts = {},
              std::vector<int> unusedPedals = {})
{
    auto unused = [](const std::vector<int>& list, int number) {
        for (int n : list)
            if (n == number) return true;
        return false;
    };
    // The draft should come in freshly reset: unused shafts and pedals are skipped below and not
    // cleared.
    data->shafts = static_cast<int16_t>(shafts);
    data->pedals = static_cast<int16_t>(pedals);
    for (int h = 0; h < HEDDLES; ++h) {
        const int s = h % shafts;
        // Index s holds the shaft with number shafts - s, so on a loom of 12 index 0 is shaft 12
        // and index 3 is shaft 9.
        if (unused(unusedShafts, shafts - s)) continue;
        data->shaft[h] = static_cast<int16_t>(s);
        data->threadColour[h] = static_cast<int16_t>(h % SWATCHES);
    }
    // Pedal 0 gets the bottom row, and the loop ends when either the pedals or the rows run out.
    // With more pedals than rows, the last pedals would have ties only.
    for (int r = ROWS - 1, p = 0; r >= 0 && p < pedals; --r, ++p) {
        if (unused(unusedPedals, p + 1)) continue;
        data->pedal[r] = static_cast<int16_t>(p);
        data->rowColour[r] = static_cast<int16_t>(r % SWATCHES);
    }
    for (int p = 0; p < pedals; ++p) {
        const int s = p % shafts;
        // A tie uses both its shaft and its pedal, so it is left out when either one is to stay
        // free.
        if (unused(unusedPedals, p + 1) || unused(unusedShafts, shafts - s)) continue;
        data->connected[p][s] = 1;
    }
}

}  // namespace

// Shafts keep their number counted from the bottom and pedals theirs from the left; what
// was on a shaft or pedal that goes is cleared, and the question names exactly those in use.
TEST_F(DraftCommandsTest, LoomSizeKeepsEveryShaftsNumberAndAsksAboutWhatGoesInUse)
{
    struct Case {
        const char* name;
        int shafts, pedals;  // before
        std::vector<int> unusedShafts, unusedPedals;
        int newShafts, newPedals;
        // The exact text expected; an empty one means that no question is needed.
        const char* question;
    };
    // Only what goes and is in use is named. From 16 shafts to 8, shafts 9 to 16 go; with 9 and 12
    // free, the runs 10 to 11 and 13 to 16 remain. From 8 pedals to 6, pedals 7 and 8 go, but 8 is
    // free, so just pedal 7 is named. Growing or keeping the size asks nothing.
    const Case cases[] = {
        {"more shafts", 8, 8, {}, {}, 12, 8, ""},
        {"more pedals", 8, 8, {}, {}, 8, 32, ""},
        {"both to the largest", 8, 8, {}, {}, 32, 32, ""},
        {"fewer shafts, all in use",
         12,
         8,
         {},
         {},
         8,
         8,
         "Shafts 9 to 12 are in use. Their threads and ties will be cleared."},
        {"one shaft in use",
         12,
         8,
         {10, 11, 12},
         {},
         8,
         8,
         "Shaft 9 is in use. Its threads and ties will be cleared."},
        {"shafts apart",
         12,
         8,
         {10, 12},
         {},
         8,
         8,
         "Shafts 9 and 11 are in use. Their threads and ties will be cleared."},
        {"runs of shafts",
         16,
         4,
         {9, 12},
         {},
         8,
         4,
         "Shafts 10 to 11 and 13 to 16 are in use. Their threads and ties will be cleared."},
        {"fewer shafts, none in use", 12, 8, {9, 10, 11, 12}, {}, 8, 8, ""},
        {"one pedal in use", 8, 8, {}, {8}, 8, 6, "Pedal 7 is in use. Its rows and ties will be cleared."},
        {"pedals in use",
         8,
         10,
         {},
         {},
         8,
         7,
         "Pedals 8 to 10 are in use. Their rows and ties will be cleared."},
        {"shafts and a pedal",
         12,
         8,
         {},
         {8},
         8,
         6,
         "Shafts 9 to 12 and pedal 7 are in use. Their threads, rows and ties will be cleared."},
        {"to the smallest",
         8,
         8,
         {},
         {},
         2,
         2,
         "Shafts 3 to 8 and pedals 3 to 8 are in use. Their threads, rows and ties will be cleared."},
        {"unchanged", 5, 7, {}, {}, 5, 7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDraft(window, data, 0);
        FillLoom(data, c.shafts, c.pedals, c.unusedShafts, c.unusedPedals);
        CalculatePattern(window, data);
        data->changed = 0;
        // A full copy from before the change; all the expected values below are worked out from
        // it.
        const WeavingData before = *data;

        char question[LOOM_QUESTION_SIZE];
        // Has to be asked while the draft still has its old size. The result says whether there is
        // a question, and the buffer is expected to hold an empty string when there is none.
        EXPECT_EQ(LoomSizeQuestion(data, static_cast<int16_t>(c.newShafts), static_cast<int16_t>(c.newPedals),
                                   question),
                  c.question[0] != 0);
        EXPECT_STREQ(question, c.question);

        Validate();
        // No answer is scripted: asking and changing are separate calls, and this one clears what
        // goes in any case.
        ChangeLoomSize(window, static_cast<int16_t>(c.newShafts), static_cast<int16_t>(c.newPedals));
        ExpectLocksBalanced();
        EXPECT_EQ(data->shafts, c.newShafts);
        EXPECT_EQ(data->pedals, c.newPedals);
        // Choosing the size the draft already has must not mark it as changed or repaint anything.
        const bool same = c.newShafts == c.shafts && c.newPedals == c.pedals;
        EXPECT_EQ(data->changed, same ? 0 : 1);
        if (same) ExpectNothingInvalid();

        // By number: shaft n (from the bottom) is stored at S - n.
        for (int h = 0; h < HEDDLES; ++h) {
            // From 12 shafts to 8, index 3 is shaft 9 and goes, while index 4 is shaft 8 and moves
            // to index 0. An empty heddle gets number 0, which no shaft has, so it counts as not
            // kept and stays empty.
            const int number = before.shaft[h] < 0 ? 0 : c.shafts - before.shaft[h];
            const bool kept = number >= 1 && number <= c.newShafts;
            EXPECT_EQ(data->shaft[h], kept ? c.newShafts - number : -1) << "heddle " << h;
            EXPECT_EQ(data->threadColour[h], kept ? before.threadColour[h] : 0) << "heddle " << h;
        }
        for (int r = 0; r < ROWS; ++r) {
            // Pedals keep their index, as they are counted from the left. An empty row holds -1,
            // passes as kept and is expected to stay -1.
            const bool kept = before.pedal[r] < c.newPedals;
            EXPECT_EQ(data->pedal[r], kept ? before.pedal[r] : -1) << "row " << r;
            EXPECT_EQ(data->rowColour[r], kept ? before.rowColour[r] : 0) << "row " << r;
        }
        // Covers the whole table and not just the new size, so ties left behind outside the loom
        // are found too.
        for (int p = 0; p < MAX_PEDALS; ++p) {
            for (int s = 0; s < MAX_SHAFTS; ++s) {
                const int number = c.newShafts - s;  // the new shaft's number
                // From 12 shafts to 8, new index 0 is shaft 8 and was index 4. From 8 to 12, new
                // index 0 is shaft 12 and gives -4: it did not exist before and has no ties.
                const int oldS = c.shafts - number;
                // The range checks come first, so the old table is read only with indexes that lie
                // within the old loom.
                const bool had = p < c.pedals && p < c.newPedals && s < c.newShafts && oldS >= 0 &&
                                 oldS < c.shafts && before.connected[p][oldS];
                EXPECT_EQ(data->connected[p][s], had ? 1 : 0) << "pedal " << p << " shaft " << s;
            }
        }
        // The pattern follows at once, by the same threads: a thread on a kept shaft
        // weaves as before on the rows whose pedal stayed.
        WeavingData recalculated = *data;
        CalculatePattern(HWND(), &recalculated);
        EXPECT_EQ(std::memcmp(recalculated.pattern, data->pattern, sizeof data->pattern), 0);
    }
}
