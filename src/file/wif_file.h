// WIF 1.1 (Weaving Information File), the text format weaving programs exchange drafts
// in: telling it from a pattern file, importing one into a draft and exporting a draft.
// All of it works on bytes in memory; the caller reads and writes the files.
#pragma once

#include <cstddef>

#include "model/weaving_data.h"

constexpr int WIF_REASON_SIZE = 128;
constexpr int WIF_NOTES_SIZE = 1536;
// Room for the longest export: a full draft with a file name of FILE_NAME_SIZE characters.
constexpr int WIF_TEXT_SIZE = DRAFT_TEXT_SIZE;

// What an import did: the reason it was refused, or the adjustments it had to make.
struct WifImport {
    char reason[WIF_REASON_SIZE];  // empty when the draft was imported
    char notes[WIF_NOTES_SIZE];    // one adjustment a line, '\n' between them; empty when none
    int16_t noteCount;
};

// True when the first section header is [WIF] (any case, whatever lines stand before it), or
// is [CONTENTS] after a Version= line (a file written without its [WIF] line): such a file
// is imported, not read as a pattern file. File > Open and Paste both ask this.
bool IsWifText(const char* bytes, size_t size);

// Fits the WIF draft in bytes to a loom and puts it in *data, reset as ResetDraft leaves
// a new draft (fileName, labelParts and the marker are kept as they were) but for its
// numbers of shafts and pedals: the file's Shafts= and Treadles= where they hold the
// draft, else 8 where that does, else what the draft uses. The pattern is
// not calculated: the caller runs CalculatePattern, which may set `changed`. False when
// the file is refused or cannot be read: result->reason says why and *data is untouched.
// Nothing is allocated or looped over in proportion to the numbers in the file.
bool ImportWif(const char* bytes, size_t size, WeavingData* data, WifImport* result);

// Writes the draft as WIF, its loom size included, with CR LF line ends, titled with
// fileName without its folder
// ("Untitled" when null or empty); the same draft always gives the same bytes. Returns the
// number of bytes written to text, at most size, or 0 when they do not fit.
size_t ExportWif(const WeavingData* data, const char* fileName, char* text, size_t size);
