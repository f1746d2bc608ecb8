// The draft window's extra bytes, the one map of them: what each word holds, at which
// offset, and the total the shell registers the draft class with.
#pragma once

#include <cstdint>

// The draft record's local memory handle (model/weaving_data.cpp).
constexpr int16_t RECORD_WORD = 0;
// The undo history's global memory handle, or 0 while it has none (model/undo_history.cpp).
constexpr int16_t HISTORY_WORD = 2;
// The stamp of the draft's file, in whole words (file/file_stamp.h's FileStamp).
constexpr int16_t FILE_STAMP_OFFSET = 4;
constexpr int16_t FILE_STAMP_BYTES = 56;
// Non-zero for a draft imported from another program's file (file/file_stamp.cpp).
constexpr int16_t IMPORTED_WORD = FILE_STAMP_OFFSET + FILE_STAMP_BYTES;
// The draft's number in the order this program made its drafts, from 1, in two words, low
// word first: its recovery copy's name (file/recovery_copies.cpp).
constexpr int16_t DRAFT_NUMBER_OFFSET = IMPORTED_WORD + 2;
// The recovery copy's state: whether its timer runs and whether a copy is on disk.
constexpr int16_t RECOVERY_WORD = DRAFT_NUMBER_OFFSET + 4;
// The check of the copy last written, in two words: a copy that would be the same is not
// written again.
constexpr int16_t COPY_CHECK_OFFSET = RECOVERY_WORD + 2;
constexpr int16_t DRAFT_WINDOW_EXTRA = COPY_CHECK_OFFSET + 4;

namespace draft_window_words {

struct Field {
    int16_t offset;
    int16_t bytes;
};
constexpr Field FIELDS[] = {
    {RECORD_WORD, 2},      {HISTORY_WORD, 2},        {FILE_STAMP_OFFSET, FILE_STAMP_BYTES},
    {IMPORTED_WORD, 2},    {DRAFT_NUMBER_OFFSET, 4}, {RECOVERY_WORD, 2},
    {COPY_CHECK_OFFSET, 4}};

// Every field lies inside the total, in whole words, and no two share a byte.
constexpr bool FieldsFit()
{
    for (const Field& a : FIELDS) {
        if (a.offset < 0 || a.bytes <= 0 || a.offset % 2 || a.bytes % 2) return false;
        if (a.offset + a.bytes > DRAFT_WINDOW_EXTRA) return false;
        for (const Field& b : FIELDS)
            if (&a != &b && a.offset < b.offset + b.bytes && b.offset < a.offset + a.bytes) return false;
    }
    return true;
}
static_assert(FieldsFit(), "the draft window's words overlap or do not fit its extra bytes");

}  // namespace draft_window_words
