// The pattern file writer's one seam for tests: null in the program. The tests' setters
// (tests/support/pattern_write_hooks.h) point it at their table to make writes fail, to
// watch them, or to save as on a file system without unnamed files.
#pragma once

struct PatternWriteHooks {
    long failAfter = -1;                           // writes fail with ENOSPC past this many bytes; -1 never
    void (*watcher)(long bytesWritten) = nullptr;  // before each piece, and after the flush to disk
    bool namedTemporaryOnly = false;               // the new file is made under its temporary name
};

extern PatternWriteHooks* patternWriteHooks;
