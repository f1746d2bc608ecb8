// The loom's sizes: what the draft record, the layout and every subsystem count in.
#pragma once

constexpr int HEDDLES = 36;
constexpr int SHAFTS = 8;
constexpr int PEDALS = 8;
constexpr int ROWS = 20;
constexpr int SWATCHES = 10;
constexpr int PALETTE_SIZE = 14;  // the swatches, then white, black, grid and empty
