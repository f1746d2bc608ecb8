// The drawdown: which colour the cloth shows where each warp thread crosses each weft row.
#include "model/drawdown.h"

#include <bit>
#include <cstring>

#include "platform/user.h"

namespace {

// A column of the pattern (one heddle, 20 rows) is handled as five 64-bit words of four
// 16-bit cells each, so that a whole column is chosen between warp and weft in five steps.
constexpr int CELLS_PER_WORD = 4;
constexpr int WORDS_PER_COLUMN = ROWS / CELLS_PER_WORD;
static_assert(ROWS % CELLS_PER_WORD == 0);
constexpr uint64_t EACH_CELL = 0x0001000100010001ull;

uint64_t EveryCell(int16_t colour)
{
    return EACH_CELL * static_cast<uint16_t>(colour);
}

// Four cells in one word, laid out as they lie in memory, so that the word written back
// puts each cell where it came from.
uint64_t PackCells(const uint16_t* cells)
{
    uint64_t word = 0;
    for (int i = 0; i < CELLS_PER_WORD; ++i) {
        const int lane = std::endian::native == std::endian::little ? i : CELLS_PER_WORD - 1 - i;
        word |= static_cast<uint64_t>(cells[i]) << (16 * lane);
    }
    return word;
}

void WriteWord(int16_t* cells, uint64_t word)
{
    std::memcpy(cells, &word, sizeof word);
}

// The shafts a pedal raises among the first ROOM tie-up entries: a loop of fixed length,
// which the compiler unrolls with fixed shifts.
// On a little-endian machine four entries are looked at in one word: a lane's high bit is
// set exactly when the lane is not 0, and one multiplication gathers the four high bits.
template <int ROOM>
uint32_t TiedShafts(const int16_t* ties)
{
    uint32_t tied = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t LOW_BITS = 0x7FFF7FFF7FFF7FFFull;
        constexpr uint64_t HIGH_BITS = 0x8000800080008000ull;
        // Bits 0, 16, 32 and 48 to bits 45, 46, 47 and 48; no two products meet.
        constexpr uint64_t GATHER = 1ull | 1ull << 15 | 1ull << 30 | 1ull << 45;
#pragma GCC unroll 8
        for (int w = 0; w < ROOM / CELLS_PER_WORD; ++w) {
            uint64_t word;
            std::memcpy(&word, &ties[w * CELLS_PER_WORD], sizeof word);
            const uint64_t notZero = (((word & LOW_BITS) + LOW_BITS) | word) & HIGH_BITS;
            tied |= static_cast<uint32_t>(((notZero >> 15) * GATHER) >> 45 & 0xF) << (CELLS_PER_WORD * w);
        }
    } else {
#pragma GCC unroll 32
        for (int s = 0; s < ROOM; ++s) tied |= static_cast<uint32_t>(ties[s] != 0) << s;
    }
    return tied;
}

// The pattern of a draft of at most ROOM shafts (8, 16 or 32), so that every loop over the
// shafts has a fixed length; entries and columns past the loom's last shaft are masked off
// or never read.
template <int ROOM>
void ComputePattern(const WeavingData* data, int16_t (*newPattern)[ROWS])
{
    // Each pedal's tie-up entries, looked at once: a bit for each shaft that the pedal
    // raises, already swapped for the reverse side. A loom with more pedals than there are
    // rows has only the rows' pedals looked at. A pedal outside the loom raises nothing.
    const int shafts = data->shafts;
    const uint32_t loomShafts = shafts >= 32 ? 0xFFFFFFFFu : (1u << shafts) - 1;
    const uint32_t sideSwap = data->inverse != 0 ? loomShafts : 0;
    const int pedals = data->pedals;
    uint32_t usedPedals = pedals >= 32 ? 0xFFFFFFFFu : (1u << pedals) - 1;
    if (pedals > ROWS) {
        usedPedals = 0;
        for (int r = 0; r < ROWS; ++r) {
            const int p = data->pedal[r];
            if (p >= 0 && p < pedals) usedPedals |= 1u << p;
        }
    }
    uint32_t raisedByPedal[MAX_PEDALS] = {};
    for (uint32_t left = usedPedals; left != 0; left &= left - 1) {
        const int p = std::countr_zero(left);
        raisedByPedal[p] = (TiedShafts<ROOM>(data->connected[p]) & loomShafts) ^ sideSwap;
    }

    // Per row, one look at its pedal: the shafts it raises, as two halves of 16 shafts, and
    // the colour of its lowered cells. A row without a pedal raises nothing and is empty
    // throughout, on both sides.
    uint16_t raisedLow[ROWS];
    uint16_t raisedHigh[ROWS];
    uint16_t lowered[ROWS];
    for (int r = 0; r < ROWS; ++r) {
        const int p = data->pedal[r];
        const uint32_t raised = p < 0 || p >= MAX_PEDALS ? 0 : raisedByPedal[p];
        raisedLow[r] = static_cast<uint16_t>(raised);
        raisedHigh[r] = static_cast<uint16_t>(raised >> 16);
        lowered[r] = p < 0 ? COLOUR_EMPTY : static_cast<uint16_t>(data->rowColour[r]);
    }

    // For each shaft, its column of raised cells (a cell of ones where raised), and the
    // column of weft colours, as words.
    constexpr int LOW_SHAFTS = ROOM < 16 ? ROOM : 16;
    uint64_t raisedColumn[ROOM][WORDS_PER_COLUMN];
    uint64_t loweredColumn[WORDS_PER_COLUMN];
    for (int w = 0; w < WORDS_PER_COLUMN; ++w) {
        const uint64_t lowBits = PackCells(&raisedLow[w * CELLS_PER_WORD]);
        for (int s = 0; s < LOW_SHAFTS; ++s) raisedColumn[s][w] = ((lowBits >> s) & EACH_CELL) * 0xFFFF;
        if constexpr (ROOM > 16) {
            const uint64_t highBits = PackCells(&raisedHigh[w * CELLS_PER_WORD]);
            for (int s = 16; s < ROOM; ++s)
                raisedColumn[s][w] = ((highBits >> (s - 16)) & EACH_CELL) * 0xFFFF;
        }
        loweredColumn[w] = PackCells(&lowered[w * CELLS_PER_WORD]);
    }

    // The new pattern, laid out like the stored one: [heddle][row]. A raised cell shows
    // the warp, any other the weft; a heddle without a thread is empty in every row.
    const uint64_t empty = EveryCell(COLOUR_EMPTY);
    for (int h = 0; h < HEDDLES; ++h) {
        int16_t* column = newPattern[h];
        const int s = data->shaft[h];
        if (s < 0 || s >= shafts) {
#pragma GCC unroll 5
            for (int w = 0; w < WORDS_PER_COLUMN; ++w) WriteWord(&column[w * CELLS_PER_WORD], empty);
            continue;
        }
        const uint64_t warp = EveryCell(data->threadColour[h]);
#pragma GCC unroll 5
        for (int w = 0; w < WORDS_PER_COLUMN; ++w) {
            const uint64_t weft = loweredColumn[w];
            WriteWord(&column[w * CELLS_PER_WORD], weft ^ ((weft ^ warp) & raisedColumn[s][w]));
        }
    }
}

}  // namespace

void CalculatePattern(HWND window, WeavingData* data)
{
    int16_t newPattern[HEDDLES][ROWS];
    if (data->shafts <= 8)
        ComputePattern<8>(data, newPattern);
    else if (data->shafts <= 16)
        ComputePattern<16>(data, newPattern);
    else
        ComputePattern<MAX_SHAFTS>(data, newPattern);

    // Keep the new pattern only if it differs; a pattern found equal is left alone,
    // with no repaint and `changed` as it was.
    if (std::memcmp(data->pattern, newPattern, sizeof newPattern) == 0) return;
    std::memcpy(data->pattern, newPattern, sizeof newPattern);
    data->changed = 1;
    InvalidateRect(window, &LayoutOf(data).patternArea, FALSE);
}
