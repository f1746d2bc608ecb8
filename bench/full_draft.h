// The benchmarks' full draft for the draft's loom size: every heddle threaded, every row
// pedalled, a mixed tie-up, colours from all ten swatches.
#pragma once

#include "model/weaving_data.h"

inline void FillFullDraft(WeavingData* data)
{
    const int shafts = data->shafts, pedals = data->pedals;
    for (int h = 0; h < HEDDLES; ++h) {
        data->shaft[h] = static_cast<int16_t>((h * 3) % shafts);
        data->threadColour[h] = static_cast<int16_t>(h % SWATCHES);
    }
    for (int r = 0; r < ROWS; ++r) {
        data->pedal[r] = static_cast<int16_t>((r * 5) % pedals);
        data->rowColour[r] = static_cast<int16_t>((r + 4) % SWATCHES);
    }
    for (int p = 0; p < pedals; ++p) {
        for (int s = 0; s < shafts; ++s) data->connected[p][s] = static_cast<int16_t>((p + s) % 3 == 0);
    }
}
