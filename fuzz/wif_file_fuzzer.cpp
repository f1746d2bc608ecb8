// Reads any bytes as a WIF file into a draft. An import must leave a record within its
// own loom size and its value ranges whose export is byte-stable and imports again, with
// no note, as the same draft, size included; a refusal must give a reason and leave the
// record exactly as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file/wif_file.h"
#include "model/drawdown.h"
#include "model/weaving_data.h"

namespace {

// A failed rule aborts, because the entry point's return value carries no verdict: libFuzzer takes
// the abort for a crash and keeps the input that caused it.
void Check(bool condition, const char* what)
{
    if (condition) return;
    std::fprintf(stderr, "wif file fuzzer: %s\n", what);
    std::abort();
}

bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// The loom size is checked first, since the shaft, pedal and tie limits below are taken from it.
// The pattern is not looked at here, as this runs before CalculatePattern.
void CheckInvariants(const WeavingData& draft)
{
    Check(IsLoomSize(draft.shafts, draft.pedals), "not a loom size");
    for (int h = 0; h < HEDDLES; ++h) {
        // -1 is accepted beside the real indexes: a draft of 8 shafts allows -1 to 7.
        Check(InRange(draft.shaft[h], -1, draft.shafts - 1), "shaft beyond the draft's shafts");
        Check(InRange(draft.threadColour[h], 0, SWATCHES - 1), "thread colour out of range");
    }
    for (int r = 0; r < ROWS; ++r) {
        Check(InRange(draft.pedal[r], -1, draft.pedals - 1), "pedal beyond the draft's pedals");
        Check(InRange(draft.rowColour[r], 0, SWATCHES - 1), "row colour out of range");
    }
    // The loops cover the whole array, not just the draft's own size, so a stray tie outside the
    // loom is found too.
    for (int p = 0; p < MAX_PEDALS; ++p) {
        for (int s = 0; s < MAX_SHAFTS; ++s) {
            const int16_t tie = draft.connected[p][s];
            Check(tie == 0 || tie == 1, "tie not 0 or 1");
            Check(tie == 0 || (p < draft.pedals && s < draft.shafts), "a tie beyond the draft's loom");
        }
    }
    for (const auto& entry : draft.palette) {
        for (int16_t component : entry) Check(InRange(component, 0, 255), "palette component out of range");
    }
    Check(draft.inverse == 0 || draft.inverse == 1, "inverse not 0 or 1");
    Check(draft.changed == 0 && draft.haveFileName == 0, "not a new draft");
}

void CheckNotes(const WifImport& result)
{
    // Newlines separate notes and do not end them: "a\nb" counts 1 + 1 = 2, empty notes count 0,
    // and a newline after the last note would count one too many.
    int lines = result.notes[0] ? 1 : 0;
    for (const char* c = result.notes; *c; ++c) lines += *c == '\n';
    Check(lines == result.noteCount, "note count differs from the note lines");
    Check(result.reason[0] == '\0', "a reason after an import");
}

// Fields are compared one by one because the records may rightly differ elsewhere, as in the file
// name. Both need CalculatePattern run first, or the pattern comparison means nothing.
void CheckSameDraft(const WeavingData& a, const WeavingData& b)
{
    Check(a.shafts == b.shafts && a.pedals == b.pedals, "loom sizes differ");
    Check(std::memcmp(a.shaft, b.shaft, sizeof a.shaft) == 0, "shafts differ");
    Check(std::memcmp(a.threadColour, b.threadColour, sizeof a.threadColour) == 0, "thread colours differ");
    Check(std::memcmp(a.pedal, b.pedal, sizeof a.pedal) == 0, "pedals differ");
    Check(std::memcmp(a.rowColour, b.rowColour, sizeof a.rowColour) == 0, "row colours differ");
    Check(std::memcmp(a.connected, b.connected, sizeof a.connected) == 0, "tie-up differs");
    Check(std::memcmp(a.palette, b.palette, sizeof a.palette) == 0, "palette differs");
    Check(std::memcmp(a.pattern, b.pattern, sizeof a.pattern) == 0, "pattern differs");
    Check(a.inverse == b.inverse, "inverse differs");
}

WeavingData first;
WeavingData second;
char text[WIF_TEXT_SIZE];
char again[WIF_TEXT_SIZE];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const char* input = reinterpret_cast<const char*>(bytes);
    // The filler makes a forgotten field visible: a 16-bit value the import leaves unset reads
    // 0x5A5A, 23130, which is outside every range CheckInvariants tests.
    std::memset(&first, 0x5A, sizeof first);
    std::snprintf(first.fileName, FILE_NAME_SIZE, "%s", "/drafts/fuzzed.lmw");
    WeavingData before;
    // A byte copy carries any padding along, so the memcmp after a refusal can cover the whole
    // record.
    std::memcpy(&before, &first, sizeof before);

    WifImport result;
    // The detector's answer is held against successful imports only; text it takes for WIF may
    // still be refused.
    const bool wif = IsWifText(input, size);
    if (!ImportWif(input, size, &first, &result)) {
        Check(result.reason[0] != '\0', "a refusal without a reason");
        Check(std::memcmp(&before, &first, sizeof before) == 0, "a refusal changed the draft");
        return 0;
    }
    Check(wif, "a file imported that the detector does not take for WIF");
    CheckNotes(result);
    CheckInvariants(first);
    Check(std::strcmp(first.fileName, before.fileName) == 0, "the file name changed");
    CalculatePattern(HWND(), &first);

    // Export twice, import the export, and export that: the same bytes every time.
    const size_t length = ExportWif(&first, first.fileName, text, sizeof text);
    // Without this, two exports that both returned 0 would pass the next check as equal.
    Check(length > 0, "the export did not fit");
    Check(ExportWif(&first, first.fileName, again, sizeof again) == length &&
              std::memcmp(text, again, length) == 0,
          "export is not byte-stable");
    Check(IsWifText(text, length), "an export is not taken for WIF");
    // Zeros here against 0x5A in the first record make a field that neither import sets differ in
    // CheckSameDraft.
    std::memset(&second, 0, sizeof second);
    Check(ImportWif(text, length, &second, &result), "an export did not import");
    Check(result.noteCount == 0, "an export imported with notes");
    CalculatePattern(HWND(), &second);
    CheckSameDraft(first, second);
    // The first draft's name is passed again, so a difference in the bytes can come only from the
    // draft's contents.
    Check(ExportWif(&second, first.fileName, again, sizeof again) == length &&
              std::memcmp(text, again, length) == 0,
          "the re-imported draft exports differently");
    return 0;
}
