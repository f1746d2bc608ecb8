// The per-draft record: threading, tie-up, pedalling, pattern, palette and flags.
#pragma once

#include <cstdint>

#include "base/loom_sizes.h"
#include "platform/types.h"

constexpr int16_t COLOUR_WHITE = 10;
constexpr int16_t COLOUR_BLACK = 11;
constexpr int16_t COLOUR_GRID = 12;
constexpr int16_t COLOUR_EMPTY = 13;

constexpr int FILE_NAME_SIZE = 256;
// A draft written out as text, a pattern file or WIF, with a file name of FILE_NAME_SIZE
// characters, fits in this many bytes with room to spare.
constexpr int DRAFT_TEXT_SIZE = 8192;

struct WeavingData {
    int16_t shaft[HEDDLES];  // -1: no thread
    int16_t threadColour[HEDDLES];
    int16_t pedal[ROWS];  // -1: no pedal; row 0 is the top row
    int16_t rowColour[ROWS];
    int16_t connected[PEDALS][SHAFTS];
    int16_t pattern[HEDDLES][ROWS];
    int16_t palette[PALETTE_SIZE][3];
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

// Gives the new draft window a zero-filled record; false when no memory was left.
bool AllocateDraft(HWND window);
WeavingData* LockDraft(HWND window);
void UnlockDraft(HWND window);
void FreeDraft(HWND window);
void ResetDraft(HWND window, WeavingData* data, int16_t haveFileName);
void SetPaletteEntry(WeavingData* data, int16_t index, int32_t red, int32_t green, int32_t blue);
