// The table every kind of handle is issued from: numbering, reuse only after the numbers
// wrap, a full table, records placed below the issued range, and the walk in order.
#include "platform/handle_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::HandleTable;

namespace {

std::unique_ptr<int> Record(int value)
{
    return std::make_unique<int>(value);
}

}  // namespace

TEST(PlatformHandleTable, IssuesFromFirstUpAndReusesAFreedHandleOnlyAfterWrapping)
{
    HandleTable<int> table(0x0100);
    EXPECT_EQ(table.issue(Record(1)), 0x0100);
    EXPECT_EQ(table.issue(Record(2)), 0x0101);
    EXPECT_EQ(table.issue(Record(3)), 0x0102);
    table.erase(0x0100);
    EXPECT_EQ(table.find(0x0100), nullptr);
    EXPECT_EQ(*table.find(0x0101), 2);
    EXPECT_EQ(table.issue(Record(4)), 0x0103);  // not the freed 0x0100

    // Up to 0xFFFF, then round past 0 and the range below first to the freed handle,
    // stepping over those still live.
    for (uint32_t handle = 0x0104; handle <= 0xFFFF; ++handle) ASSERT_EQ(table.issue(Record(0)), handle);
    table.erase(0x0102);
    EXPECT_EQ(table.issue(Record(5)), 0x0100);
    EXPECT_EQ(table.issue(Record(6)), 0x0102);
    EXPECT_EQ(*table.find(0x0101), 2);
}

TEST(PlatformHandleTable, AFullTableIssuesNoneAndPlacedRecordsBelowFirstDoNotCount)
{
    for (uint16_t first : {uint16_t(1), uint16_t(0x0100)}) {
        HandleTable<int> table(first);
        const bool placed = first > 0x0010;
        if (placed) table.place(0x0010, Record(-1));  // as a stock object is
        const size_t range = 0x10000u - first;
        for (size_t i = 0; i < range; ++i) ASSERT_NE(table.issue(Record(0)), 0) << "first " << first;
        EXPECT_EQ(table.issue(Record(0)), 0);
        table.erase(0x1234);
        EXPECT_EQ(table.issue(Record(7)), 0x1234);
        EXPECT_EQ(*table.find(0x1234), 7);
        EXPECT_EQ(table.size(), range + (placed ? 1 : 0));
    }
}

TEST(PlatformHandleTable, WalksInHandleOrderAndPlaceReplaces)
{
    HandleTable<int> table(0x0100);
    table.issue(Record(1));          // 0x0100
    table.place(0x0012, Record(2));  // a stock object's place
    table.place(0x0012, Record(3));  // replaced, not added
    table.issue(Record(4));          // 0x0101
    EXPECT_EQ(table.size(), 3u);
    std::vector<int> seen;
    table.forEach([&](int value) { seen.push_back(value); });
    EXPECT_EQ(seen, (std::vector<int>{3, 1, 4}));
    EXPECT_EQ(table.handles(), (std::vector<uint16_t>{0x0012, 0x0100, 0x0101}));
    EXPECT_EQ(table.find(0), nullptr);
}

TEST(PlatformHandleTable, ARecordGoingFindsItsHandleAlreadyFree)
{
    struct Watcher {
        HandleTable<Watcher>* table;
        uint16_t handle = 0;
        bool* freeWhenGone;
        ~Watcher() { *freeWhenGone = table->find(handle) == nullptr; }
    };
    HandleTable<Watcher> table(0x0100);
    bool freeWhenGone = false;
    ASSERT_EQ(table.issue(std::unique_ptr<Watcher>(new Watcher{&table, 0x0100, &freeWhenGone})), 0x0100);
    table.erase(0x0100);
    EXPECT_TRUE(freeWhenGone);
    EXPECT_EQ(table.size(), 0u);
}
