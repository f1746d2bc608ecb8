// The pattern file format: reader and writer.
#pragma once

#include <cstdio>
#include <memory>

#include "file/file_stamp.h"
#include "model/weaving_data.h"

// A small-loom draft is written as version 2, as every draft was before drafts had
// their own size; a draft of any other size as version 3: the same lines, with its own
// numbers of shafts and pedals and its tie-up of that many numbers.
constexpr int32_t FILE_VERSION = 2;
constexpr int32_t LOOM_SIZE_FILE_VERSION = 3;

// The stream open for reading or writing, or null.
extern FILE* patternFile;

// Writes the draft to its fileName (the file its links end at) and stamps the window
// with the file written; false (after telling the weaver) when the old file stands.
bool WritePatternFile(HWND window, WeavingData* data);
// Replaces the draft by its file and stamps the window (and *stamp, when given) with the
// file read; false (after telling the weaver) when the file could not be read, and then
// the draft is exactly as it was.
bool ReadPatternFile(HWND window, WeavingData* data, FileStamp* stamp = nullptr);
void WriteNumber(int32_t value);
void WriteLine(const char* text);
int32_t ReadNumber();
// The message box for a failed file operation: reason, path and the system's error text.
void ReportPatternFileError(const char* reason, const char* path, int code);
// The same box with the system's reason as a text (none when null). It closes the open
// patternFile first, so that a failure's caller has nothing left to close.
void ShowFileError(const char* reason, const char* path, const char* detail);

// What WriteFileBytes writes: text (WIF), which a write in place may pad with line ends,
// or a picture (PNG, PDF), which nothing may follow and so is never written in place.
enum class BytesKind { Text, Picture };
// WriteFileBytes' reason (this very pointer) when a picture would have to be written in
// place over a file that has other links.
extern const char HAS_OTHER_LINKS[];
// Writes the bytes to the file at path exactly as a save writes a pattern file: to a new
// file that takes the old one's place (its links, owner and permissions kept) only when
// complete and synced, or (text only) in place where that way cannot be taken, so that a
// failure leaves the old file, or nothing, behind. False when not written, with the
// system's reason, or HAS_OTHER_LINKS, in *reason.
bool WriteFileBytes(const char* path, const char* bytes, size_t length, BytesKind kind, const char** reason);
// The same, a new file readable and writable by its owner only (a recovery copy).
bool WritePrivateFileBytes(const char* path, const char* bytes, size_t length, const char** reason);
// Reads the whole file at path, opened as ReadPatternFile opens it (a regular file of at
// most 16 MB, without waiting), into *bytes: *size bytes followed by a zero. False, after
// telling the weaver why, when it could not be read.
bool ReadWholeFile(const char* path, std::unique_ptr<char[]>* bytes, size_t* size);

// The pattern file's bytes in memory, for the clipboard: the same bytes a save writes.
// The length written, or -1 when they did not fit. The tests' write hooks play no part.
constexpr int PATTERN_BYTES_SIZE = DRAFT_TEXT_SIZE;
long WritePatternBytes(const WeavingData* data, char* buffer, long size);
// Reads bytes laid out as a pattern file into data (reset as a new draft by the caller),
// by the same rules as a file; false, telling nobody, when they are not one.
bool ReadPatternBytes(const char* bytes, long length, WeavingData* data);
// Whether the bytes are a pattern file exactly as a save writes one: every line there,
// each comment and empty line the same, a number of the writer's form wherever a number
// stands and the counts its own (CR LF or LF line ends). Paste takes no other text for a
// draft; Open reads files more leniently (ReadPatternFile).
bool IsSavedPatternText(const char* bytes, long length);
