// The per-draft record: threading, tie-up, pedalling, pattern, palette and flags.
#pragma once

#include <cstdint>

#include "base/layout.h"
#include "base/loom_sizes.h"
#include "platform/types.h"

constexpr int16_t COLOUR_WHITE = 10;
constexpr int16_t COLOUR_BLACK = 11;
constexpr int16_t COLOUR_GRID = 12;
constexpr int16_t COLOUR_EMPTY = 13;

constexpr int FILE_NAME_SIZE = 256;
// A draft written out as text, a pattern file or WIF, with a file name of FILE_NAME_SIZE
// characters, fits in this many bytes with room to spare.
constexpr int DRAFT_TEXT_SIZE = 16384;

// A draft for a loom of `shafts` shafts and `pedals` pedals: shaft values are 0 to shafts - 1
// (0 the top row), pedal values -1 to pedals - 1, and connected[p][s] holds the ties for
// p < pedals and s < shafts; the rest of its room stays 0.
struct WeavingData {
    int16_t shaft[HEDDLES];  // -1: no thread
    int16_t threadColour[HEDDLES];
    int16_t pedal[ROWS];  // -1: no pedal; row 0 is the top row
    int16_t rowColour[ROWS];
    int16_t connected[MAX_PEDALS][MAX_SHAFTS];
    int16_t pattern[HEDDLES][ROWS];
    int16_t palette[PALETTE_SIZE][3];
    // After the tables, so that the pattern lies on the boundary it had before the loom
    // had a size: comparing and copying it is as quick as it was.
    int16_t shafts;
    int16_t pedals;
    int16_t currentColour;
    char fileName[FILE_NAME_SIZE];
    int16_t haveFileName;
    int16_t changed;
    int16_t markerShown;
    int32_t inverse;
    int32_t autoRedraw;
    int32_t labelParts;
    RECT markerRect;
};

// The rectangles of the draft's picture, for its loom size.
inline const DraftLayout& LayoutOf(const WeavingData* data)
{
    return LoomLayout(data->shafts, data->pedals);
}

// Gives the new draft window a zero-filled record for the small loom; false when no
// memory was left.
bool AllocateDraft(HWND window);
WeavingData* LockDraft(HWND window);
void UnlockDraft(HWND window);
void FreeDraft(HWND window);
// Empties the draft for the small loom.
void ResetDraft(HWND window, WeavingData* data, int16_t haveFileName);
// Gives the draft window the size of its draft's layout, after the loom's size changed.
void FitDraftWindow(HWND window, const WeavingData* data);
// The same for a window just made, which has the small loom's size: only a draft of
// another size changes it.
void FitNewDraftWindow(HWND window, const WeavingData* data);
void SetPaletteEntry(WeavingData* data, int16_t index, int32_t red, int32_t green, int32_t blue);
