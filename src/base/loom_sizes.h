// The loom's sizes: what the draft record, the layout and every subsystem count in. A draft
// has its own number of shafts and pedals, from MIN_LOOM_SIZE to MAX_SHAFTS / MAX_PEDALS;
// SHAFTS and PEDALS are the small loom's, which File > New makes.
#pragma once

constexpr int HEDDLES = 36;
constexpr int SHAFTS = 8;
constexpr int PEDALS = 8;
constexpr int MIN_LOOM_SIZE = 2;
constexpr int MAX_SHAFTS = 32;
constexpr int MAX_PEDALS = 32;
constexpr int ROWS = 20;
constexpr int SWATCHES = 10;
constexpr int PALETTE_SIZE = 14;  // the swatches, then white, black, grid and empty

constexpr bool IsLoomSize(int shafts, int pedals)
{
    return shafts >= MIN_LOOM_SIZE && shafts <= MAX_SHAFTS && pedals >= MIN_LOOM_SIZE && pedals <= MAX_PEDALS;
}
