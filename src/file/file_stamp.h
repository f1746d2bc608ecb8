// The stamp of a draft's file: which file it was and how it stood when the draft last
// read or wrote it, kept in the draft window's extra bytes, so that Save notices a file
// that another window or another program has changed since; beside it, the mark of a
// draft imported from another program's file.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "base/draft_window_words.h"
#include "platform/types.h"

struct FileStamp {
    int64_t seconds;  // modification time
    int64_t nanoseconds;
    int64_t size;
    uint64_t device;  // which file: one put in its place by a rename has another inode
    uint64_t inode;
    // The status-change time, which no program can set back: it tells a file rewritten
    // with its modification time put back, or deleted and made again on the same inode.
    int64_t changeSeconds;
    int64_t changeNanoseconds;

    bool operator==(const FileStamp&) const = default;
};

static_assert(sizeof(FileStamp) == FILE_STAMP_BYTES, "the stamp fills its place in the window's words");

FileStamp StampOf(const struct stat& status);
void StoreFileStamp(HWND window, const FileStamp& stamp);
FileStamp StoredFileStamp(HWND window);
// True when the window holds a stamp and the file at path is there but no longer the
// one stamped: a missing file, or a draft never read or written, has nothing to lose.
bool FileChangedSinceStamp(HWND window, const char* path);

// An imported draft has no file of its own yet, but a proposed one in fileName (the
// imported file's path ending in .lmw): Save asks for a name starting from it rather
// than from "Untitled", and so does the save question. A save clears the mark.
void MarkImported(HWND window, bool imported);
bool IsImported(HWND window);
