// The pattern file writer's one seam for tests: null in the program. The tests' setters
// (tests/support/pattern_write_hooks.h) point it at their table to make writes fail, to
// watch them, or to save as on a file system without unnamed files.
#pragma once

struct PatternWriteHooks {
    long failAfter = -1;                           // writes fail with ENOSPC past this many bytes; -1 never
    void (*watcher)(long bytesWritten) = nullptr;  // before each piece, and after the flush to disk
    bool namedTemporaryOnly = false;               // the new file is made under its temporary name
    void (*inPlaceStep)(int step) = nullptr;       // after each step of a write in place
};

// The steps of a write in place: the new text, padded with line ends to the old length,
// written and synced; then cut to its own length (when shorter) and synced.
constexpr int IN_PLACE_WRITTEN = 1;
constexpr int IN_PLACE_SYNCED = 2;
constexpr int IN_PLACE_CUT = 3;
constexpr int IN_PLACE_CUT_SYNCED = 4;

extern PatternWriteHooks* patternWriteHooks;
