#include "model/draft_commands.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "draft_window_fixture.h"
#include "model/drawdown.h"

namespace {

using model_test::ModelDraftWindowTest;

constexpr int NONE = -1;

class DraftCommandsTest : public ModelDraftWindowTest {
protected:
    // A draft whose pattern is not empty: a straight threading over heddles 0 to 7, a
    // straight pedalling over rows 19 to 12 and a diagonal tie-up, pattern calculated.
    void StraightDraft()
    {
        for (int h = 0; h < 8; ++h) {
            data->shaft[h] = static_cast<int16_t>(h);
            data->threadColour[h] = 1;
        }
        for (int r = 12; r < ROWS; ++r) {
            data->pedal[r] = static_cast<int16_t>(19 - r);
            data->rowColour[r] = 2;
        }
        for (int p = 0; p < PEDALS; ++p) data->connected[p][p] = 1;
        CalculatePattern(window, data);
        data->changed = 0;
        Validate();
    }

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
    bool acts;
    std::function<int(int)> source;  // which given position each position ends up with
};

// The same rules for the 36 heddles and, mirrored, for the 20 rows.
std::vector<DuplicateCase> DuplicateCases(int count)
{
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
    return static_cast<int16_t>(position < static_cast<int>(c.given.size()) ? c.given[position] : NONE);
}

int16_t ColourAt(int position)
{
    return static_cast<int16_t>((position + 3) % 10);
}

TEST_F(DraftCommandsTest, DuplicateThreadingRightRepeatsTheRunBeforeTheFirstGap)
{
    for (const DuplicateCase& c : DuplicateCases(HEDDLES)) {
        ResetDraft(window, data, 0);
        for (int h = 0; h < HEDDLES; ++h) {
            data->shaft[h] = GivenAt(c, h);
            data->threadColour[h] = ColourAt(h);
        }
        data->pedal[19] = 0;
        for (int s = 0; s < SHAFTS; ++s) data->connected[0][s] = 1;
        CalculatePattern(window, data);
        data->changed = 0;
        Validate();

        DuplicateThreadingRight(window);

        for (int h = 0; h < HEDDLES; ++h) {
            const int from = c.acts ? c.source(h) : h;
            ASSERT_EQ(data->shaft[h], GivenAt(c, from)) << c.name << ", heddle " << h;
            ASSERT_EQ(data->threadColour[h], ColourAt(from)) << c.name << ", heddle " << h;
        }
        EXPECT_EQ(data->changed, c.acts ? 1 : 0) << c.name;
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

TEST_F(DraftCommandsTest, DuplicatePedallingUpRepeatsTheBottomRowsUpwards)
{
    for (const DuplicateCase& c : DuplicateCases(ROWS)) {
        ResetDraft(window, data, 0);
        for (int k = 0; k < ROWS; ++k) {
            const int r = ROWS - 1 - k;
            data->pedal[r] = GivenAt(c, k);
            data->rowColour[r] = ColourAt(k);
        }
        data->shaft[0] = 0;
        for (int p = 0; p < PEDALS; ++p) data->connected[p][0] = 1;
        CalculatePattern(window, data);
        data->changed = 0;
        Validate();

        DuplicatePedallingUp(window);

        for (int k = 0; k < ROWS; ++k) {
            const int r = ROWS - 1 - k;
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
    for (int r = 0; r < ROWS; ++r) EXPECT_EQ(data->pedal[r], (19 - r) % 3) << "row " << r;
}

TEST_F(DraftCommandsTest, EachCommandRepaintsWhatItChangedAndMarksTheDraft)
{
    struct Case {
        const char* name;
        void (*command)(HWND);
        bool autoRedraw;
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
        data->autoRedraw = c.autoRedraw ? 1 : 0;
        int16_t patternBefore[HEDDLES][ROWS];
        std::memcpy(patternBefore, data->pattern, sizeof patternBefore);

        c.command(window);

        std::vector<RECT> expected;
        for (const RECT* area : c.repainted) expected.push_back(*area);
        const std::vector<RECT> region = testing_hooks::UpdateRegion(window);
        EXPECT_TRUE(test_support::SameCoverage(region, expected)) << c.name;
        EXPECT_FALSE(testing_hooks::UpdateRegionErases(window)) << c.name;
        EXPECT_EQ(data->changed, c.changed) << c.name;
        if (c.patternEmptied) {
            EXPECT_TRUE(PatternIsEmpty()) << c.name;
        }
        bool patternRepainted = false;
        for (const RECT* area : c.repainted) patternRepainted |= area == &smallLoomLayout.patternArea;
        if (!patternRepainted) {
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
    data->inverse = 0x10000;  // as a file may bring it
    ToggleReverseSide(window);
    EXPECT_EQ(data->inverse, 0);

    ToggleAutomaticRedraw(window);
    EXPECT_EQ(data->autoRedraw, 0);
    ToggleAutomaticRedraw(window);
    EXPECT_EQ(data->autoRedraw, 1);
}

TEST_F(DraftCommandsTest, WithoutAutomaticRedrawThePatternWaitsForRedrawNowOrSwitchingItOn)
{
    // Switching automatic redraw off does not catch up with an edit not yet calculated.
    StraightDraft();
    data->shaft[0] = -1;
    ToggleAutomaticRedraw(window);
    EXPECT_NE(data->pattern[0][19], COLOUR_EMPTY);
    ExpectNothingInvalid();

    for (void (*catchUp)(HWND) : {RedrawNow, ToggleAutomaticRedraw}) {
        ResetDraft(window, data, 0);
        StraightDraft();
        data->autoRedraw = 0;
        ClearThreading(window);
        DuplicatePedallingUp(window);
        EXPECT_FALSE(PatternIsEmpty());
        Validate();
        data->changed = 0;

        catchUp(window);

        EXPECT_TRUE(PatternIsEmpty());
        ExpectUpdateRegion({smallLoomLayout.patternArea});
        EXPECT_EQ(data->changed, 1);
        ExpectLocksBalanced();
    }
}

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
    data->currentColour = 7;
    data->palette[3][0] = 17;
    for (void (*clear)(HWND) : {ClearThreading, ClearTieUp, ClearPedalling}) {
        data->changed = 0;
        clear(window);
        EXPECT_EQ(data->changed, 1);
    }
    EXPECT_EQ(data->currentColour, 7);
    EXPECT_EQ(data->palette[3][0], 17);
    ExpectUpdateRegion(
        {smallLoomLayout.threadingArea, smallLoomLayout.tieUpArea, smallLoomLayout.pedallingArea});
}

}  // namespace
