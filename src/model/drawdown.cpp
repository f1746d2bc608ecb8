// The drawdown: which colour the cloth shows where each warp thread crosses each weft row.
#include "model/drawdown.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A loom of at most 8 shafts and 8 pedals, the small loom's: each pedal's eight tie-up
// entries are looked at at once, and every row's shafts fit a 16-bit cell. Entries past
// the loom's last shaft raise shafts no heddle is on.
void SmallLoomPattern(const WeavingData* data, int16_t (*newPattern)[ROWS])
{
    const uint16_t sideSwap = data->inverse != 0 ? 0xFF : 0;
    uint16_t raisedByPedal[PEDALS];
    for (int p = 0; p < PEDALS; ++p) {
        const int16_t* ties = data->connected[p];
        const int tied = (ties[0] != 0) | (ties[1] != 0) << 1 | (ties[2] != 0) << 2 | (ties[3] != 0) << 3 |
                         (ties[4] != 0) << 4 | (ties[5] != 0) << 5 | (ties[6] != 0) << 6 |
                         (ties[7] != 0) << 7;
        raisedByPedal[p] = static_cast<uint16_t>(tied ^ sideSwap);
    }

    // Per row, one look at its pedal: the shafts it raises and the colour of its lowered
    // cells. A row without a pedal raises nothing and is empty throughout, on both sides.
    // (A row's pedal is one of the loom's, a heddle's shaft one of the loom's.)
    uint16_t raisedShafts[ROWS];
    uint16_t lowered[ROWS];
    for (int r = 0; r < ROWS; ++r) {
        const int p = data->pedal[r];
        raisedShafts[r] = p < 0 ? 0 : raisedByPedal[p];
        lowered[r] = p < 0 ? COLOUR_EMPTY : static_cast<uint16_t>(data->rowColour[r]);
    }

    // For each shaft, its column of raised cells (a cell of ones where raised), and the
    // column of weft colours, as words.
    uint64_t raisedColumn[SHAFTS][WORDS_PER_COLUMN];
    uint64_t loweredColumn[WORDS_PER_COLUMN];
    for (int w = 0; w < WORDS_PER_COLUMN; ++w) {
        const uint64_t shaftBits = PackCells(&raisedShafts[w * CELLS_PER_WORD]);
        for (int s = 0; s < SHAFTS; ++s) raisedColumn[s][w] = ((shaftBits >> s) & EACH_CELL) * 0xFFFF;
        loweredColumn[w] = PackCells(&lowered[w * CELLS_PER_WORD]);
    }

    // The new pattern, laid out like the stored one: [heddle][row]. A raised cell shows
    // the warp, any other the weft; a heddle without a thread is empty in every row.
    const uint64_t empty = EveryCell(COLOUR_EMPTY);
    for (int h = 0; h < HEDDLES; ++h) {
        int16_t* column = newPattern[h];
        const int s = data->shaft[h];
        if (s < 0) {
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

// The shafts a pedal raises among its first `shafts` tie-up entries, sixteen entries to a
// step where the machine has SSE2: the entries are packed to bytes (saturating, so none
// that is not 0 becomes 0) and compared with 0 all at once.
uint32_t TiedShafts(const int16_t* ties, int shafts)
{
    uint32_t tied = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (int s = 0; s < shafts; s += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ties + s));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ties + s + 8));
        const __m128i untied = _mm_cmpeq_epi8(_mm_packs_epi16(low, high), zero);
        tied |= (~static_cast<uint32_t>(_mm_movemask_epi8(untied)) & 0xFFFF) << s;
    }
#else
    for (int s = 0; s < shafts; ++s) tied |= static_cast<uint32_t>(ties[s] != 0) << s;
#endif
    return shafts >= 32 ? tied : tied & ((1u << shafts) - 1);
}

// Any other loom: only the pedals that rows use and the shafts that heddles use are looked
// at, and a row's shafts are kept as two halves of 16, each fitting a cell.
void AnyLoomPattern(const WeavingData* data, int16_t (*newPattern)[ROWS])
{
    const int shafts = data->shafts;
    const int pedals = data->pedals;
    const uint32_t sideSwap = data->inverse == 0 ? 0 : shafts >= 32 ? 0xFFFFFFFFu : (1u << shafts) - 1;

    uint32_t raisedByPedal[MAX_PEDALS];
    uint32_t seenPedals = 0;
    uint16_t raisedLow[ROWS];
    uint16_t raisedHigh[ROWS];
    uint16_t lowered[ROWS];
    for (int r = 0; r < ROWS; ++r) {
        const int p = data->pedal[r];
        if (p < 0 || p >= pedals) {
            raisedLow[r] = raisedHigh[r] = 0;
            lowered[r] = COLOUR_EMPTY;
            continue;
        }
        if (!(seenPedals >> p & 1)) {
            raisedByPedal[p] = TiedShafts(data->connected[p], shafts) ^ sideSwap;
            seenPedals |= 1u << p;
        }
        raisedLow[r] = static_cast<uint16_t>(raisedByPedal[p]);
        raisedHigh[r] = static_cast<uint16_t>(raisedByPedal[p] >> 16);
        lowered[r] = static_cast<uint16_t>(data->rowColour[r]);
    }

    // The rows' raised shafts as words of four cells, one set of words for each half; a
    // heddle's column of raised cells is taken from its half, shifted to its shaft, as the
    // column is written.
    uint64_t lowBits[WORDS_PER_COLUMN];
    uint64_t highBits[WORDS_PER_COLUMN];
    uint64_t loweredColumn[WORDS_PER_COLUMN];
    for (int w = 0; w < WORDS_PER_COLUMN; ++w) {
        lowBits[w] = PackCells(&raisedLow[w * CELLS_PER_WORD]);
        highBits[w] = PackCells(&raisedHigh[w * CELLS_PER_WORD]);
        loweredColumn[w] = PackCells(&lowered[w * CELLS_PER_WORD]);
    }
    const uint64_t empty = EveryCell(COLOUR_EMPTY);
    for (int h = 0; h < HEDDLES; ++h) {
        int16_t* column = newPattern[h];
        const int s = data->shaft[h];
        if (s < 0 || s >= shafts) {
#pragma GCC unroll 5
            for (int w = 0; w < WORDS_PER_COLUMN; ++w) WriteWord(&column[w * CELLS_PER_WORD], empty);
            continue;
        }
        const uint64_t* bits = s < 16 ? lowBits : highBits;
        const int shift = s & 15;
        const uint64_t warp = EveryCell(data->threadColour[h]);
#pragma GCC unroll 5
        for (int w = 0; w < WORDS_PER_COLUMN; ++w) {
            const uint64_t weft = loweredColumn[w];
            const uint64_t raised = ((bits[w] >> shift) & EACH_CELL) * 0xFFFF;
            WriteWord(&column[w * CELLS_PER_WORD], weft ^ ((weft ^ warp) & raised));
        }
    }
}

}  // namespace

void CalculatePattern(HWND window, WeavingData* data)
{
    int16_t newPattern[HEDDLES][ROWS];
    if (data->shafts <= SHAFTS && data->pedals <= PEDALS)
        SmallLoomPattern(data, newPattern);
    else
        AnyLoomPattern(data, newPattern);

    // Keep the new pattern only if it differs; a pattern found equal is left alone,
    // with no repaint and `changed` as it was.
    if (std::memcmp(data->pattern, newPattern, sizeof newPattern) == 0) return;
    std::memcpy(data->pattern, newPattern, sizeof newPattern);
    data->changed = 1;
    InvalidateRect(window, &LayoutOf(data).patternArea, FALSE);
}
