// A lone window of the draft class holding its draft record, reset to a new empty draft
// and with its update region cleared, and helpers to read that region.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "base/draft_window_words.h"
#include "base/layout.h"
#include "model/weaving_data.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "support/lone_draft_window.h"
#include "support/regions.h"

namespace model_test {

class ModelDraftWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ComputeLayout();
        window = test_support::CreateLoneDraftWindow();
        ASSERT_TRUE(window);
        data = LockDraft(window);
        ASSERT_NE(data, nullptr);
        ResetDraft(window, data, 0);
        ValidateRect(window, nullptr);
        heldLocks = LocalLockCount(HLOCAL(GetWindowWord(window, RECORD_WORD)));
    }

    void TearDown() override
    {
        if (!window) return;
        if (data) UnlockDraft(window);
        DestroyWindow(window);
    }

    // The update region covers exactly these rectangles.
    void ExpectUpdateRegion(std::initializer_list<RECT> expected)
    {
        const std::vector<RECT> region = testing_hooks::UpdateRegion(window);
        EXPECT_TRUE(test_support::SameCoverage(region, std::vector<RECT>(expected)));
    }
    void ExpectNothingInvalid()
    {
        const std::vector<RECT> region = testing_hooks::UpdateRegion(window);
        EXPECT_TRUE(region.empty()) << "update region: " << test_support::DescribeRects(region);
    }

    // Every operation gives the record back on every path out of it.
    void ExpectLocksBalanced()
    {
        EXPECT_EQ(LocalLockCount(HLOCAL(GetWindowWord(window, RECORD_WORD))), heldLocks);
    }

    void Validate() { ValidateRect(window, nullptr); }

    HWND window;
    WeavingData* data = nullptr;
    UINT heldLocks = 0;
};

}  // namespace model_test
