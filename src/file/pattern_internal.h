// What the parts of the pattern file share: the writer of the open patternFile and its
// state (pattern_format.cpp), which the save (pattern_save.cpp) drives and checks; the
// reader of the layout, which the reading of a file (pattern_read.cpp) calls; and why a
// file operation failed, which pattern_read.cpp tells the weaver for both.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "model/weaving_data.h"

namespace pattern_file {

inline constexpr char READ_FAILED[] = "Error reading pattern file";
inline constexpr char NOT_REGULAR[] = "not a regular file";
inline constexpr char TOO_LARGE[] = "file too large";

// A pattern file is under 4 KB whatever the draft holds; anything this big is not one,
// and is refused before it is read (or, to be written in place, kept in memory).
constexpr off_t LARGEST_FILE = 16 * 1024 * 1024;

// The writer's state for one file: the first failure is kept, later writes are skipped.
// It is all in one value, so that a write of the same layout elsewhere (to memory) keeps
// it aside and puts it back with one assignment each way.
struct WriterState {
    bool failed = false;
    int errorCode = 0;  // the system's, of the first failure
    long written = 0;   // bytes handed to patternFile
};
extern WriterState writer;

void FailWrite(int code);
// Tells a test's watcher (the seam) how far the write has come.
void TellWatcher();
// Writes the bytes to the open patternFile, failing as the test hooks ask.
void WriteText(const char* text, size_t length);
// The lines of a pattern file, in order: 254 for a small-loom draft.
void WriteLayout(const WeavingData* data);

// Reads the layout's sections from the open patternFile into data, with a fresh reader.
// True when the whole file was read; else *reason says why not, with the system's error
// number in *code (0 when it has none).
bool ReadLayout(WeavingData* data, const char** reason, int* code);

// Why a save or a read failed: the reason, and the system's error number or a text.
struct FileFailure {
    const char* reason;
    int code;
    const char* detail;
};

// Each notes why in *failure and gives false, for the caller to return.
bool Fail(FileFailure* failure, const char* reason, int code);
bool FailBecause(FileFailure* failure, const char* reason, const char* detail);
// Tells the weaver, in ShowFileError's message box.
void ReportFileFailure(const FileFailure& failure, const char* path);

}  // namespace pattern_file
