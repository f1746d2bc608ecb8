// The drawdown by its plain rule, one cell at a time, to hold CalculatePattern's packed
// arithmetic against: a raised shaft shows the warp, a lowered one the weft, the reverse
// side swaps the two, and a heddle without a thread or a row without a pedal is empty.
// At any loom size: the draft's shaft and pedal values lie inside its loom, so only its
// own ties are read.
#pragma once

#include <cstdint>

#include "model/weaving_data.h"

namespace test_support {

inline int16_t ReferenceCell(const WeavingData& d, int h, int r)
{
    if (d.pedal[r] == -1 || d.shaft[h] == -1) return COLOUR_EMPTY;
    bool raised = d.connected[d.pedal[r]][d.shaft[h]] != 0;
    if (d.inverse) raised = !raised;
    return raised ? d.threadColour[h] : d.rowColour[r];
}

}  // namespace test_support
