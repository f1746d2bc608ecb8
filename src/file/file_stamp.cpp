// The draft window's stamp of its file, stored word by word after the record's handle.
#include "file/file_stamp.h"

#include <cstring>

#include "platform/user.h"

// Turns what stat reports into a value compared field by field, and keeps it in the window's
// 16-bit extra words. A draft read or written whole stores its stamp here; a later check stamps
// the path afresh and compares the two. The imported mark has a word of its own.
FileStamp StampOf(const struct stat& status)
{
    FileStamp stamp{};
    stamp.seconds = status.st_mtim.tv_sec;
    stamp.nanoseconds = status.st_mtim.tv_nsec;
    stamp.size = status.st_size;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.changeSeconds = status.st_ctim.tv_sec;
    stamp.changeNanoseconds = status.st_ctim.tv_nsec;
    return stamp;
}

void StoreFileStamp(HWND window, const FileStamp& stamp)
{
    unsigned char bytes[FILE_STAMP_BYTES];
    std::memcpy(bytes, &stamp, sizeof bytes);
    // Low byte first: bytes 0x34, 0x12 go in as 0x1234. The step of two needs FILE_STAMP_BYTES to
    // be even.
    for (int16_t i = 0; i < FILE_STAMP_BYTES; i += 2)
        SetWindowWord(window, FILE_STAMP_OFFSET + i, static_cast<WORD>(bytes[i] | (bytes[i + 1] << 8)));
}

FileStamp StoredFileStamp(HWND window)
{
    unsigned char bytes[FILE_STAMP_BYTES];
    for (int16_t i = 0; i < FILE_STAMP_BYTES; i += 2) {
        const WORD word = GetWindowWord(window, FILE_STAMP_OFFSET + i);
        // Must undo the packing in StoreFileStamp exactly, or an untouched file would compare as
        // changed.
        bytes[i] = static_cast<unsigned char>(word & 0xFF);
        bytes[i + 1] = static_cast<unsigned char>(word >> 8);
    }
    FileStamp stamp;
    std::memcpy(&stamp, bytes, sizeof stamp);
    return stamp;
}

bool FileChangedSinceStamp(HWND window, const char* path)
{
    const FileStamp stored = StoredFileStamp(window);
    // Device and inode both zero stand for no stamp.
    if (stored.device == 0 && stored.inode == 0) return false;
    struct stat status;
    if (stat(path, &status) != 0) return false;
    // One differing field is enough: same size and times but another inode still counts as
    // changed.
    return !(StampOf(status) == stored);
}

void MarkImported(HWND window, bool imported)
{
    SetWindowWord(window, IMPORTED_WORD, imported ? 1 : 0);
}

bool IsImported(HWND window)
{
    return GetWindowWord(window, IMPORTED_WORD) != 0;
}
