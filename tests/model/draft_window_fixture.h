// A lone window of the draft class holding its draft record, reset to a new empty draft
// and with its update region cleared, and helpers to read that region.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "base/layout.h"
#include "model/weaving_data.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "support/lone_draft_window.h"

namespace model_test {

// Pixels of a client area that a set of rectangles covers, so that two descriptions of
// the same region compare equal however they are cut into rectangles.
constexpr int COVER_WIDTH = 700;
constexpr int COVER_HEIGHT = 500;

inline std::vector<bool> Coverage(const std::vector<RECT>& rects)
{
    std::vector<bool> covered(COVER_WIDTH * COVER_HEIGHT, false);
    for (const RECT& rect : rects) {
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                if (x >= 0 && y >= 0 && x < COVER_WIDTH && y < COVER_HEIGHT)
                    covered[y * COVER_WIDTH + x] = true;
            }
        }
    }
    return covered;
}

inline std::string Describe(const std::vector<RECT>& rects)
{
    std::string text;
    for (const RECT& r : rects) {
        text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                "," + std::to_string(r.bottom) + ") ";
    }
    return text.empty() ? "nothing" : text;
}

class DraftWindowTest : public ::testing::Test {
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
        heldLocks = LocalLockCount(HLOCAL(GetWindowWord(window, 0)));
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
        EXPECT_TRUE(Coverage(region) == Coverage(std::vector<RECT>(expected)))
            << "update region: " << Describe(region) << "expected: " << Describe(expected);
    }
    void ExpectNothingInvalid()
    {
        const std::vector<RECT> region = testing_hooks::UpdateRegion(window);
        EXPECT_TRUE(region.empty()) << "update region: " << Describe(region);
    }

    // Every operation gives the record back on every path out of it.
    void ExpectLocksBalanced() { EXPECT_EQ(LocalLockCount(HLOCAL(GetWindowWord(window, 0))), heldLocks); }

    void Validate() { ValidateRect(window, nullptr); }

    HWND window;
    WeavingData* data = nullptr;
    UINT heldLocks = 0;
};

}  // namespace model_test
