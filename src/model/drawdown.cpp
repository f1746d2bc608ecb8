// The drawdown: which colour the cloth shows where each warp thread crosses each weft row.
#include "model/drawdown.h"

#include "platform/user.h"
#include "view/layout.h"

void CalculatePattern(HWND window, WeavingData* data)
{
    // Per row, one look at its pedal and at that pedal's eight tie-up entries: a bit per
    // shaft that the row raises (already swapped for the reverse side), and the colour of
    // its lowered cells. A row without a pedal raises nothing and is empty throughout.
    uint16_t raisedShafts[ROWS];
    int16_t loweredColour[ROWS];
    const uint16_t sideMask = data->inverse ? 0xFF : 0;
    for (int r = 0; r < ROWS; ++r) {
        const int p = data->pedal[r];
        if (p < 0) {
            raisedShafts[r] = 0;
            loweredColour[r] = COLOUR_EMPTY;
            continue;
        }
        uint16_t tied = 0;
        for (int s = 0; s < SHAFTS; ++s) {
            if (data->connected[p][s] != 0) tied |= static_cast<uint16_t>(1u << s);
        }
        raisedShafts[r] = static_cast<uint16_t>(tied ^ sideMask);
        loweredColour[r] = data->rowColour[r];
    }

    // The new pattern, laid out like the stored one: [heddle][row].
    int16_t newPattern[HEDDLES][ROWS];
    for (int h = 0; h < HEDDLES; ++h) {
        int16_t* column = newPattern[h];
        const int s = data->shaft[h];
        if (s < 0) {
            for (int r = 0; r < ROWS; ++r) column[r] = COLOUR_EMPTY;
            continue;
        }
        const uint16_t shaftBit = static_cast<uint16_t>(1u << s);
        const int16_t warpColour = data->threadColour[h];
        for (int r = 0; r < ROWS; ++r) column[r] = (raisedShafts[r] & shaftBit) ? warpColour : loweredColour[r];
    }

    // Compare in storage order and keep the new value wherever it differs.
    int16_t* stored = &data->pattern[0][0];
    const int16_t* computed = &newPattern[0][0];
    int differs = 0;
    for (int i = 0; i < HEDDLES * ROWS; ++i) {
        differs |= stored[i] ^ computed[i];
        stored[i] = computed[i];
    }
    if (differs == 0) return;
    data->changed = 1;
    InvalidateRect(window, &patternArea, FALSE);
}
