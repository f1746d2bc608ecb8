// Rectangles and regions in tests: the pixels a list of rectangles covers, so that two
// descriptions of one region compare equal however they are cut, and a readable form.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/types.h"

namespace test_support {

// More than a draft window's client area.
constexpr int COVER_WIDTH = 700;
constexpr int COVER_HEIGHT = 500;

inline std::vector<bool> Coverage(const std::vector<RECT>& rects)
{
    std::vector<bool> covered(static_cast<size_t>(COVER_WIDTH) * COVER_HEIGHT, false);
    for (const RECT& r : rects)
        for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, COVER_HEIGHT); ++y)
            for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, COVER_WIDTH); ++x)
                covered[static_cast<size_t>(y) * COVER_WIDTH + x] = true;
    return covered;
}

// "(left,top,right,bottom)"
inline std::string DescribeRect(const RECT& r)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%d,%d,%d,%d)", r.left, r.top, r.right, r.bottom);
    return text;
}

// Each rectangle followed by a space, or "nothing".
inline std::string DescribeRects(const std::vector<RECT>& rects)
{
    std::string text;
    for (const RECT& r : rects) text.append(DescribeRect(r)).append(" ");
    return text.empty() ? std::string("nothing") : text;
}

// The region covers exactly the pixels the expected rectangles cover.
inline ::testing::AssertionResult SameCoverage(const std::vector<RECT>& region,
                                               const std::vector<RECT>& expected)
{
    if (Coverage(region) == Coverage(expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "update region " << DescribeRects(region) << "but expected " << DescribeRects(expected);
}

}  // namespace test_support
