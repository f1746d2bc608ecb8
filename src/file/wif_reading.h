// What the importer reads out of a WIF file (wif_reading.cpp) and fits to the loom
// (wif_import.cpp). It reads in two passes over the lines: the first takes what needs
// nothing else (counts, threading, pedalling, thread colours), the second the tie-up and
// the colour table, which it can only map once it knows the shafts and colours the taken
// threads use. Only ends 1 to 36 and picks 1 to 20 are ever stored; other numbers are
// only compared and counted.
#pragma once

#include <cstdint>
#include <vector>

#include "base/loom_sizes.h"
#include "file/wif_lines.h"

namespace wif {

// The colours after the table's: a thread with no colour of its own.
constexpr int64_t BLACK_KEY = BEYOND_CAP + 1;
constexpr int64_t WHITE_KEY = BEYOND_CAP + 2;
constexpr int WARP = 0;
constexpr int WEFT = 1;

// A colour the taken threads name, or one of the table's first ten.
struct Colour {
    int64_t key;  // the table's number, or BLACK_KEY or WHITE_KEY
    bool held;    // the table has a readable line for it
    int16_t rgb[3];
    int uses;  // taken threads of this colour
};
constexpr int COLOURS = SWATCHES + HEDDLES + ROWS + 4;  // and the two section colours, black, white

struct Reading {
    // First pass: index WARP or WEFT.
    int64_t threads[2] = {0, 0};  // Threads=
    int64_t highest[2] = {0, 0};  // the highest numbered end or pick line
    int64_t sectionColour[2] = {0, 0};
    int rising = 1;
    int reverse = 0;
    int64_t rangeLow = 0;
    int64_t rangeHigh = 255;
    int64_t shaftsSaid = 0;  // [WEAVING] Shafts= and Treadles=; 0 when absent or unreadable
    int64_t treadlesSaid = 0;
    int64_t endShaft[HEDDLES] = {};  // lowest shaft listed; 0: none
    bool endSeveral[HEDDLES] = {};
    int64_t endColour[HEDDLES] = {};
    int64_t pickColour[ROWS] = {};
    Span treadles[ROWS] = {};  // a pick's list, already known to read
    Span lifts[ROWS] = {};
    bool hasTreadling = false;  // a section counts when it names anything
    bool hasLiftplan = false;
    bool hasTieup = false;
    int readLines = 0;  // lines of the draft's sections taken in
    int unreadable = 0;

    // What the taken part uses.
    int takenEnds = 0;
    int takenPicks = 0;
    int64_t shafts[MAX_SHAFTS] = {};  // in increasing order
    int shaftCount = 0;
    bool compact = false;
    int loomShafts = SHAFTS;  // the draft's shafts and pedals
    int loomPedals = PEDALS;

    // Second pass: the tie-up of the file's own pedals, or of the treadles the picks use.
    bool ownPedals = true;
    uint32_t ownTies[MAX_PEDALS] = {};
    bool ownDropped[MAX_PEDALS] = {};
    bool highTreadles = false;
    std::vector<int64_t> treadleNumbers;  // sorted, no repeats
    std::vector<uint32_t> treadleTies;
    std::vector<uint8_t> treadleDropped;

    Colour colours[COLOURS];
    int colourCount = 0;
};

Colour* FindColour(Reading* r, int64_t key);
// Notes a colour the taken threads may use (a key above 0, once); black and white are
// held from the start.
void NoteColour(Reading* r, int64_t key);
// The loom shaft (0 top .. loomShafts - 1 bottom) that a file's shaft becomes, or -1 when
// dropped.
int MapShaft(const Reading& r, int64_t shaft);
// A list of shafts as a bit for each loom shaft; *dropped when one had no loom shaft.
uint32_t ShaftBits(const Reading& r, Span list, bool* dropped);

// Walks every line; pass 0 takes the first pass's entries, pass 1 the second's.
void ReadLines(Reading* r, Span text, int pass);

}  // namespace wif
