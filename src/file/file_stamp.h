// The stamp of a draft's file: which file it was and how it stood when the draft last
// read or wrote it, kept in the draft window's extra bytes, so that Save notices a file
// that another window or another program has changed since; beside it, the mark of a
// draft imported from another program's file.
#pragma once

#include <sys/stat.h>

#include <cstdint>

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

// Window word 0 holds the record's handle, word 2 its undo history; the stamp follows,
// then the word that marks a draft imported from another program's file.
constexpr int16_t FILE_STAMP_OFFSET = 4;
constexpr int16_t FILE_STAMP_BYTES = static_cast<int16_t>(sizeof(FileStamp));
constexpr int16_t IMPORTED_OFFSET = FILE_STAMP_OFFSET + FILE_STAMP_BYTES;
constexpr int16_t DRAFT_WINDOW_EXTRA = IMPORTED_OFFSET + 2;
static_assert(FILE_STAMP_BYTES % 2 == 0, "the stamp is stored in whole words");
static_assert(FILE_STAMP_OFFSET + FILE_STAMP_BYTES <= IMPORTED_OFFSET && IMPORTED_OFFSET + 2 <= DRAFT_WINDOW_EXTRA,
              "the stamp and the imported mark fit in the draft window's extra bytes");
static_assert(DRAFT_WINDOW_EXTRA <= INT16_MAX, "the extra bytes' count fits the window class's field");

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
