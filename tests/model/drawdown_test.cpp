#include "model/drawdown.h"

#include <cstdint>
#include <random>

#include "draft_window_fixture.h"
#include "support/reference_drawdown.h"

namespace {

using model_test::ModelDraftWindowTest;
using test_support::ReferenceCell;

class DrawdownTest : public ModelDraftWindowTest {
protected:
    // Heddle 0 on shaft 0 (colour 1), heddle 1 on shaft 1 (colour 2), heddle 2 empty
    // (colour 3); row 19 on pedal 0 (colour 5), row 18 on pedal 1 (colour 6), row 17
    // without a pedal (colour 7). Pedal 1 is tied to shaft 1.
    void SmallDraft()
    {
        data->shaft[0] = 0;
        data->threadColour[0] = 1;
        data->shaft[1] = 1;
        data->threadColour[1] = 2;
        data->threadColour[2] = 3;
        data->pedal[19] = 0;
        data->rowColour[19] = 5;
        data->pedal[18] = 1;
        data->rowColour[18] = 6;
        data->rowColour[17] = 7;
        data->connected[1][1] = 1;
    }

    int CellsNotEmpty() const
    {
        int count = 0;
        for (const auto& column : data->pattern) {
            for (int16_t cell : column) count += cell != COLOUR_EMPTY;
        }
        return count;
    }
};

TEST_F(DrawdownTest, CellColoursFollowThreadingTieUpPedallingAndSide)
{
    struct Case {
        const char* name;
        int16_t pedal0Shaft0;  // tie of pedal 0 to shaft 0
        int16_t pedal1Shaft1;  // tie of pedal 1 to shaft 1
        int32_t inverse;
        int16_t h0r19, h1r19, h0r18, h1r18;
    };
    const Case cases[] = {
        {"no tie-up: weft everywhere", 0, 0, 0, 5, 5, 6, 6},
        {"no tie-up, reverse side: warp everywhere", 0, 0, 1, 1, 2, 1, 2},
        {"tied with 1", 1, 1, 0, 1, 5, 6, 2},
        {"a tie-up value of 5 counts as tied", 5, 1, 0, 1, 5, 6, 2},
        {"a tie-up value of -1 counts as tied", -1, 1, 0, 1, 5, 6, 2},
        {"reverse side swaps raised and lowered", 1, 1, 1, 5, 2, 1, 6},
        {"any non-zero 32-bit inverse is the reverse side", 1, 1, 0x10000, 5, 2, 1, 6},
    };
    for (const Case& c : cases) {
        ResetDraft(window, data, 0);
        SmallDraft();
        data->connected[0][0] = c.pedal0Shaft0;
        data->connected[1][1] = c.pedal1Shaft1;
        data->inverse = c.inverse;
        CalculatePattern(window, data);
        EXPECT_EQ(data->pattern[0][19], c.h0r19) << c.name;
        EXPECT_EQ(data->pattern[1][19], c.h1r19) << c.name;
        EXPECT_EQ(data->pattern[0][18], c.h0r18) << c.name;
        EXPECT_EQ(data->pattern[1][18], c.h1r18) << c.name;
        // The empty heddle and the row without a pedal stay empty on both sides.
        EXPECT_EQ(data->pattern[2][19], COLOUR_EMPTY) << c.name;
        EXPECT_EQ(data->pattern[0][17], COLOUR_EMPTY) << c.name;
        EXPECT_EQ(CellsNotEmpty(), 4) << c.name;
    }
}

TEST_F(DrawdownTest, AStraightDrawRaisesTheDiagonalOnEveryShaftAndPedal)
{
    // Heddle h on shaft h mod 8, row r on pedal r mod 8, pedal p tied to shaft p only:
    // cell (h, r) is raised exactly when h mod 8 = r mod 8.
    for (int h = 0; h < HEDDLES; ++h) {
        data->shaft[h] = static_cast<int16_t>(h % SHAFTS);
        data->threadColour[h] = static_cast<int16_t>(h % 5);
    }
    for (int r = 0; r < ROWS; ++r) {
        data->pedal[r] = static_cast<int16_t>(r % PEDALS);
        data->rowColour[r] = static_cast<int16_t>(5 + r % 5);
    }
    for (int p = 0; p < PEDALS; ++p) data->connected[p][p] = 1;
    for (int32_t inverse : {0, 1}) {
        data->inverse = inverse;
        CalculatePattern(window, data);
        for (int h = 0; h < HEDDLES; ++h) {
            for (int r = 0; r < ROWS; ++r) {
                const bool raised = (h % 8 == r % 8) != (inverse != 0);
                ASSERT_EQ(data->pattern[h][r], raised ? h % 5 : 5 + r % 5)
                    << h << "," << r << " side " << inverse;
            }
        }
    }
}

TEST_F(DrawdownTest, EqualWarpAndWeftColoursGiveOneColour)
{
    for (int h = 0; h < HEDDLES; ++h) {
        data->shaft[h] = static_cast<int16_t>(h % SHAFTS);
        data->threadColour[h] = 4;
    }
    for (int r = 0; r < ROWS; ++r) {
        data->pedal[r] = static_cast<int16_t>(r % PEDALS);
        data->rowColour[r] = 4;
    }
    for (int p = 0; p < PEDALS; ++p) data->connected[p][p] = 1;
    CalculatePattern(window, data);
    for (int h = 0; h < HEDDLES; ++h) {
        for (int r = 0; r < ROWS; ++r) ASSERT_EQ(data->pattern[h][r], 4) << h << "," << r;
    }
}

TEST_F(DrawdownTest, RepaintsThePatternAreaAndMarksChangedOnlyWhenACellChanges)
{
    // A new draft: nothing to change.
    CalculatePattern(window, data);
    ExpectNothingInvalid();
    EXPECT_EQ(data->changed, 0);

    // Without pedalling the reverse side is as empty as the front.
    data->shaft[0] = 0;
    data->inverse = 1;
    CalculatePattern(window, data);
    ExpectNothingInvalid();
    EXPECT_EQ(data->changed, 0);

    SmallDraft();
    CalculatePattern(window, data);
    ExpectUpdateRegion({smallLoomLayout.patternArea});
    EXPECT_FALSE(testing_hooks::UpdateRegionErases(window));
    EXPECT_EQ(data->changed, 1);
    ExpectLocksBalanced();

    // The same inputs again: nothing changes, and `changed` is never cleared here.
    Validate();
    data->changed = 0;
    CalculatePattern(window, data);
    ExpectNothingInvalid();
    EXPECT_EQ(data->changed, 0);
    data->changed = 1;
    CalculatePattern(window, data);
    EXPECT_EQ(data->changed, 1);

    // A change in the very last cell in storage order is still seen.
    Validate();
    data->changed = 0;
    data->pattern[HEDDLES - 1][ROWS - 1] = 4;
    CalculatePattern(window, data);
    EXPECT_EQ(data->pattern[HEDDLES - 1][ROWS - 1], COLOUR_EMPTY);
    ExpectUpdateRegion({smallLoomLayout.patternArea});
    EXPECT_EQ(data->changed, 1);
}

// Random drafts of every kind, each on both sides, against the plain rule: threads on
// any shaft or none, pedals tied to any set of shafts (with tie values other than 1,
// which count as tied), rows on any pedal or none, all in random colours. How often a
// heddle or a row is left empty changes from draft to draft, so that full, sparse and
// empty columns and rows all come up. The seed is fixed, so a failure repeats.
TEST_F(DrawdownTest, RandomDraftsAgreeWithThePlainRuleOnBothSides)
{
    constexpr uint32_t SEED = 20270103;
    constexpr int DRAFTS = 1000;
    std::mt19937 random(SEED);
    auto below = [&](int count) { return static_cast<int>(random() % static_cast<uint32_t>(count)); };
    static const int16_t TIE_VALUES[] = {1, 1, 1, 1, 2, -1, 0x4000, -32768};
    for (int n = 0; n < DRAFTS; ++n) {
        ResetDraft(window, data, 0);
        const int emptyHeddles = below(101);  // percent
        const int emptyRows = below(101);
        const int tiesPerHundred = below(101);
        for (int h = 0; h < HEDDLES; ++h) {
            data->shaft[h] = static_cast<int16_t>(below(100) < emptyHeddles ? -1 : below(SHAFTS));
            data->threadColour[h] = static_cast<int16_t>(below(SWATCHES));
        }
        for (int p = 0; p < PEDALS; ++p) {
            for (int s = 0; s < SHAFTS; ++s)
                data->connected[p][s] = below(100) < tiesPerHundred ? TIE_VALUES[below(8)] : 0;
        }
        for (int r = 0; r < ROWS; ++r) {
            data->pedal[r] = static_cast<int16_t>(below(100) < emptyRows ? -1 : below(PEDALS));
            data->rowColour[r] = static_cast<int16_t>(below(SWATCHES));
        }
        // The front, the reverse, and the reverse as another non-zero value.
        for (int32_t inverse : {0, 1, 1 << (16 + below(15))}) {
            data->inverse = inverse;
            CalculatePattern(window, data);
            for (int h = 0; h < HEDDLES; ++h) {
                for (int r = 0; r < ROWS; ++r) {
                    ASSERT_EQ(data->pattern[h][r], ReferenceCell(*data, h, r))
                        << "draft " << n << " of seed " << SEED << ", inverse " << inverse << ": heddle " << h
                        << " on shaft " << data->shaft[h] << ", row " << r << " on pedal " << data->pedal[r];
                }
            }
        }
    }
}

// Random drafts of random loom sizes, each on both sides, against the plain rule: every
// shaft and pedal value from -1 to the loom's last, ties only inside the loom, and in half
// of the drafts junk in the record's room beyond the loom, which no cell may show.
TEST_F(DrawdownTest, RandomDraftsOfEverySizeAgreeWithThePlainRuleOnBothSides)
{
    constexpr uint32_t SEED = 20270224;
    constexpr int DRAFTS = 2000;
    std::mt19937 random(SEED);
    auto below = [&](int count) { return static_cast<int>(random() % static_cast<uint32_t>(count)); };
    auto between = [&](int low, int high) { return low + below(high - low + 1); };
    for (int n = 0; n < DRAFTS; ++n) {
        ResetDraft(window, data, 0);
        // The corners of the range come up often, every size in between now and then.
        const int S =
            below(4) == 0 ? (below(2) ? MIN_LOOM_SIZE : MAX_SHAFTS) : between(MIN_LOOM_SIZE, MAX_SHAFTS);
        const int P =
            below(4) == 0 ? (below(2) ? MIN_LOOM_SIZE : MAX_PEDALS) : between(MIN_LOOM_SIZE, MAX_PEDALS);
        data->shafts = static_cast<int16_t>(S);
        data->pedals = static_cast<int16_t>(P);
        const int emptyHeddles = below(101);  // percent
        const int emptyRows = below(101);
        const int tiesPerHundred = below(101);
        const bool junkBeyondTheLoom = below(2) == 0;
        for (int h = 0; h < HEDDLES; ++h) {
            data->shaft[h] = static_cast<int16_t>(below(100) < emptyHeddles ? -1 : below(S));
            data->threadColour[h] = static_cast<int16_t>(below(SWATCHES));
        }
        for (int p = 0; p < MAX_PEDALS; ++p) {
            for (int s = 0; s < MAX_SHAFTS; ++s) {
                const bool inside = p < P && s < S;
                if (inside || junkBeyondTheLoom)
                    data->connected[p][s] =
                        static_cast<int16_t>(below(100) < tiesPerHundred ? 1 + below(3) : 0);
            }
        }
        for (int r = 0; r < ROWS; ++r) {
            data->pedal[r] = static_cast<int16_t>(below(100) < emptyRows ? -1 : below(P));
            data->rowColour[r] = static_cast<int16_t>(below(SWATCHES));
        }
        for (int32_t inverse : {0, 1}) {
            data->inverse = inverse;
            CalculatePattern(window, data);
            for (int h = 0; h < HEDDLES; ++h) {
                for (int r = 0; r < ROWS; ++r) {
                    ASSERT_EQ(data->pattern[h][r], ReferenceCell(*data, h, r))
                        << "draft " << n << " of seed " << SEED << ", " << S << " shafts, " << P
                        << " pedals, inverse " << inverse << ": heddle " << h << " on shaft "
                        << data->shaft[h] << ", row " << r << " on pedal " << data->pedal[r];
                }
            }
        }
    }
}

// Every shaft and pedal of the largest loom is reached: heddle h on shaft h, row r on
// pedal 31 - r (so shafts 0..35 cover 0..31, pedals 12..31), pedal p tied to shaft p only.
TEST_F(DrawdownTest, TheLastShaftAndPedalOfTheLargestLoomCount)
{
    data->shafts = MAX_SHAFTS;
    data->pedals = MAX_PEDALS;
    for (int h = 0; h < HEDDLES; ++h) {
        data->shaft[h] = static_cast<int16_t>(h < MAX_SHAFTS ? h : -1);
        data->threadColour[h] = 1;
    }
    for (int r = 0; r < ROWS; ++r) {
        data->pedal[r] = static_cast<int16_t>(MAX_PEDALS - 1 - r);
        data->rowColour[r] = 2;
    }
    for (int p = 0; p < MAX_PEDALS; ++p) data->connected[p][p] = 1;
    CalculatePattern(window, data);
    for (int h = 0; h < HEDDLES; ++h) {
        for (int r = 0; r < ROWS; ++r) {
            const int16_t want = h >= MAX_SHAFTS ? COLOUR_EMPTY : h == MAX_PEDALS - 1 - r ? 1 : 2;
            ASSERT_EQ(data->pattern[h][r], want) << h << "," << r;
        }
    }
}

// At another size than the small loom's, the repaint is that size's pattern area, which
// lies lower than the small loom's, and `changed` follows a differing cell as before.
TEST_F(DrawdownTest, AtAnotherSizeRepaintsThatSizesPatternAreaOnlyWhenACellChanges)
{
    constexpr int S = 12, P = 5;
    data->shafts = S;
    data->pedals = P;
    const DraftLayout& layout = LoomLayout(S, P);
    ASSERT_NE(layout.patternArea.top, smallLoomLayout.patternArea.top);
    ASSERT_LE(layout.patternArea.bottom, test_support::DRAFT_CLIENT_HEIGHT)
        << "the lone window shows all of it";

    CalculatePattern(window, data);
    ExpectNothingInvalid();
    EXPECT_EQ(data->changed, 0);

    // Shaft 11 and pedal 4 are the loom's last; a tie between them shows.
    data->shaft[7] = S - 1;
    data->threadColour[7] = 3;
    data->pedal[ROWS - 1] = P - 1;
    data->rowColour[ROWS - 1] = 4;
    data->connected[P - 1][S - 1] = 1;
    CalculatePattern(window, data);
    EXPECT_EQ(data->pattern[7][ROWS - 1], 3);
    ExpectUpdateRegion({layout.patternArea});
    EXPECT_EQ(data->changed, 1);
    ExpectLocksBalanced();

    // The same inputs: nothing differs, nothing repaints, `changed` stays as it was.
    Validate();
    data->changed = 0;
    CalculatePattern(window, data);
    ExpectNothingInvalid();
    EXPECT_EQ(data->changed, 0);

    // Ties beyond the loom change no cell.
    data->connected[P][S - 1] = 1;
    data->connected[P - 1][S] = 1;
    CalculatePattern(window, data);
    ExpectNothingInvalid();
    EXPECT_EQ(data->changed, 0);

    // The other side differs.
    data->inverse = 1;
    CalculatePattern(window, data);
    EXPECT_EQ(data->pattern[7][ROWS - 1], 4);
    ExpectUpdateRegion({layout.patternArea});
    EXPECT_EQ(data->changed, 1);
}

}  // namespace
