// Test hooks of the pattern file writer, set through its seam (file/pattern_write_hooks.h).
#pragma once

// From now on every pattern file write fails with ENOSPC once this many bytes of the
// file are written, as on a full disk; a negative count switches it off.
void FailPatternWritesAfter(int bytes);
// Called before each piece of a pattern file is written, and once more after the whole
// file is flushed to disk, with the bytes written so far; null switches it off.
void WatchPatternWrites(void (*watcher)(long bytesWritten));
// Saves make their new file under its fixed temporary name, as on a file system without
// unnamed files; false goes back to unnamed ones.
void AvoidUnnamedPatternFiles(bool avoid);
// Called after each step of a write in place (file/pattern_write_hooks.h names them);
// null switches it off.
void WatchInPlaceSteps(void (*watcher)(int step));
