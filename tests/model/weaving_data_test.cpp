/*
 * Checks the life of the record behind a draft window: its allocation, the nesting of its locks,
 * its reset to an empty draft and the storing of palette entries. The first two tests make a
 * window of their own and find the record through the handle kept in RECORD_WORD. The others work
 * on the window and data pointer they inherit from the fixture. A block's address, its lock count
 * and its raw bytes are compared directly, so the tests depend on the record staying one plain
 * block of memory.
 */
#include <cstring>

#include "draft_window_fixture.h"

namespace {

using model_test::ModelDraftWindowTest;

class WeavingDataTest : public ModelDraftWindowTest {};

TEST_F(WeavingDataTest, NewRecordIsZeroFilledForTheSmallLoomAndLocksNestOnTheSameRecord)
{
    // The draft window's WM_CREATE allocates the record.
    const HWND other = test_support::CreateLoneDraftWindow();
    ASSERT_TRUE(other);
    ASSERT_NE(GetWindowWord(other, RECORD_WORD), 0);
    WeavingData* record = LockDraft(other);
    EXPECT_EQ(record->shafts, SHAFTS);
    EXPECT_EQ(record->pedals, PEDALS);
    // The sizes are cleared in a copy, so the live record keeps them; after that no byte of the
    // copy may differ from 0.
    WeavingData zeroed = *record;
    zeroed.shafts = 0;
    zeroed.pedals = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&zeroed);
    for (size_t i = 0; i < sizeof(WeavingData); ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
    // Locked again while the first lock is still held: the address is the same and the count goes
    // to 2, so it takes two unlocks to bring it back to 0.
    EXPECT_EQ(LockDraft(other), record);
    EXPECT_EQ(LocalLockCount(HLOCAL(GetWindowWord(other, RECORD_WORD))), 2);
    UnlockDraft(other);
    UnlockDraft(other);
    EXPECT_EQ(LocalLockCount(HLOCAL(GetWindowWord(other, RECORD_WORD))), 0);
    EXPECT_EQ(LockDraft(other), record) << "the same record for the window's whole life";
    UnlockDraft(other);
    DestroyWindow(other);
}

TEST_F(WeavingDataTest, AllocateDraftFailsWhenNoBlockIsLeft)
{
    // A draft window whose record cannot be had is not made.
    testing_hooks::FailNextLocalAlloc();
    // The forced failure is used up by this call, which is why the next window can be made.
    EXPECT_FALSE(test_support::CreateLoneDraftWindow());

    // Asked again of a window, the failure leaves its word as it was.
    const HWND other = test_support::CreateLoneDraftWindow();
    ASSERT_TRUE(other);
    const WORD record = GetWindowWord(other, RECORD_WORD);
    testing_hooks::FailNextLocalAlloc();
    EXPECT_FALSE(AllocateDraft(other));
    // The word is the only way back to the block allocated at creation; overwriting it with 0
    // would lose that record.
    EXPECT_EQ(GetWindowWord(other, RECORD_WORD), record);
    DestroyWindow(other);
}

TEST_F(WeavingDataTest, ResetDraftMakesANewEmptyDraft)
{
    // Start from a record full of leftovers, labels on and the marker shown.
    std::memset(data, 0x35, sizeof(WeavingData));
    // The fill left no terminating zero in the name, so a proper string has to be put back before
    // it can be compared.
    std::strcpy(data->fileName, "/tmp/kept.lmw");
    data->labelParts = 1;
    data->markerShown = 1;
    const RECT marker = {597, 125, 607, 150};
    data->markerRect = marker;
    // Done before the reset, so that the update region checked at the end comes from ResetDraft
    // alone.
    Validate();

    ResetDraft(window, data, 0);

    EXPECT_EQ(testing_hooks::WindowTitle(window), "Untitled");
    EXPECT_EQ(data->changed, 0);
    EXPECT_EQ(data->haveFileName, 0);
    for (int h = 0; h < HEDDLES; ++h) {
        // None is -1 because 0 is already the index of the first shaft; the same holds for the
        // pedals below.
        EXPECT_EQ(data->shaft[h], -1) << "heddle " << h;
        EXPECT_EQ(data->threadColour[h], 0) << "heddle " << h;
    }
    for (int r = 0; r < ROWS; ++r) {
        EXPECT_EQ(data->pedal[r], -1) << "row " << r;
        EXPECT_EQ(data->rowColour[r], 0) << "row " << r;
    }
    for (int p = 0; p < PEDALS; ++p) {
        for (int s = 0; s < SHAFTS; ++s) EXPECT_EQ(data->connected[p][s], 0);
    }
    for (int h = 0; h < HEDDLES; ++h) {
        // ASSERT stops at the first wrong cell, where EXPECT could report a failure for each cell
        // of the grid.
        for (int r = 0; r < ROWS; ++r) ASSERT_EQ(data->pattern[h][r], COLOUR_EMPTY) << h << "," << r;
    }
    EXPECT_EQ(data->currentColour, 0);
    EXPECT_EQ(data->inverse, 0);
    EXPECT_EQ(data->autoRedraw, 1);

    const int16_t palette[PALETTE_SIZE][3] = {
        {0, 238, 0},     {0, 85, 0},   {170, 0, 0},     {238, 0, 0},     {255, 255, 0},
        {255, 255, 153}, {102, 51, 0}, {255, 153, 0},   {0, 0, 153},     {255, 0, 255},
        {255, 255, 255}, {0, 0, 0},    {128, 128, 128}, {192, 192, 192},
    };
    for (int i = 0; i < PALETTE_SIZE; ++i) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(data->palette[i][c], palette[i][c]) << "entry " << i << " part " << c;
    }

    // What the reset leaves alone.
    EXPECT_STREQ(data->fileName, "/tmp/kept.lmw");
    EXPECT_EQ(data->labelParts, 1);
    EXPECT_EQ(data->markerShown, 1);
    EXPECT_EQ(data->markerRect.left, marker.left);
    EXPECT_EQ(data->markerRect.bottom, marker.bottom);

    // A full repaint without erasing.
    RECT client;
    GetClientRect(window, &client);
    ExpectUpdateRegion({client});
    EXPECT_FALSE(testing_hooks::UpdateRegionErases(window));
    ExpectLocksBalanced();
}

TEST_F(WeavingDataTest, ResetDraftWithAFileShowsAndKeepsItsName)
{
    std::strcpy(data->fileName, "/home/weaver/twill.lmw");
    // With 1 as the last argument the title comes from data->fileName, so a caller must fill in
    // the name before the reset.
    ResetDraft(window, data, 1);
    EXPECT_EQ(testing_hooks::WindowTitle(window), "/home/weaver/twill.lmw");
    EXPECT_EQ(data->haveFileName, 1);
    EXPECT_STREQ(data->fileName, "/home/weaver/twill.lmw");
}

TEST_F(WeavingDataTest, SetPaletteEntryStoresTheHighByteAndIgnoresIndicesOutsideThePalette)
{
    struct Case {
        int16_t index;
        int32_t component;
        int16_t stored;
    };
    // The stored value is the component shifted right by 8 bits: 0x9999 gives 0x99, or 153, and
    // 0xFF gives 0 because nothing is rounded. Nor is anything clamped: 0x12345 gives 0x123, or
    // 291, which is above 255.
    const Case cases[] = {
        {0, 0x9999, 153},
        {13, 0xFFFF, 255},
        {5, 0x8000, 128},
        {9, 0xEEEE, 238},
        {3, 0xFF, 0},
        // Values from a file need not be on the 16-bit scale: an arithmetic shift.
        {7, -256, -1},
        {7, 0x12345, 0x123},
    };
    for (const Case& c : cases) {
        // The 0 in the middle shows up a component stored in its neighbour's place.
        SetPaletteEntry(data, c.index, c.component, 0, c.component);
        EXPECT_EQ(data->palette[c.index][0], c.stored) << "component " << c.component;
        EXPECT_EQ(data->palette[c.index][1], 0);
        EXPECT_EQ(data->palette[c.index][2], c.stored);
    }

    WeavingData before;
    std::memcpy(&before, data, sizeof before);
    // 14 is the first index past the end and -1 the last before the start. Comparing the whole
    // record also catches a write that lands in a neighbouring field.
    SetPaletteEntry(data, 14, 0x1111, 0x2222, 0x3333);
    SetPaletteEntry(data, -1, 0x1111, 0x2222, 0x3333);
    EXPECT_EQ(std::memcmp(&before, data, sizeof before), 0);
}

}  // namespace
