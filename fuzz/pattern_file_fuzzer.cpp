// Reads any bytes as a pattern file into a draft. A file that reads must leave a record
// within its value ranges; a file that does not must leave the draft exactly as it was,
// with one message box telling why.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/layout.h"
#include "file/pattern_file.h"
#include "model/weaving_data.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "support/lone_draft_window.h"

namespace {

HWND window;
WeavingData* data;
char inputPath[64];
std::string savedPath;  // where a draft that read is saved again

void Check(bool condition, const char* what)
{
    if (condition) return;
    std::fprintf(stderr, "pattern file fuzzer: %s\n", what);
    std::abort();
}

bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// The values are within the draft's own loom size, and the tie-up's room beyond it empty.
void CheckInvariants(const WeavingData* draft)
{
    Check(IsLoomSize(draft->shafts, draft->pedals), "no loom size");
    for (int h = 0; h < HEDDLES; ++h) {
        Check(InRange(draft->shaft[h], -1, draft->shafts - 1), "shaft out of range");
        Check(InRange(draft->threadColour[h], 0, SWATCHES - 1), "thread colour out of range");
    }
    for (int p = 0; p < MAX_PEDALS; ++p) {
        for (int s = p < draft->pedals ? draft->shafts : 0; s < MAX_SHAFTS; ++s)
            Check(draft->connected[p][s] == 0, "a tie beyond the loom");
    }
    for (int r = 0; r < ROWS; ++r) {
        Check(InRange(draft->pedal[r], -1, draft->pedals - 1), "pedal out of range");
        Check(InRange(draft->rowColour[r], 0, SWATCHES - 1), "row colour out of range");
    }
    for (const auto& column : draft->pattern) {
        for (int16_t cell : column)
            Check(InRange(cell, 0, SWATCHES - 1) || cell == COLOUR_EMPTY, "pattern cell");
    }
    Check(InRange(draft->currentColour, 0, SWATCHES - 1), "current colour out of range");
    Check(draft->changed == 0, "changed after reading");
}

// What the file holds comes back the same after saving and reading again.
void CheckRoundTrip()
{
    WeavingData first;
    std::memcpy(&first, data, sizeof first);
    std::snprintf(data->fileName, FILE_NAME_SIZE, "%s", savedPath.c_str());
    Check(WritePatternFile(window, data), "saving a draft that read failed");
    Check(ReadPatternFile(window, data), "reading a saved draft failed");
    Check(first.shafts == data->shafts && first.pedals == data->pedals, "loom size differs");
    Check(std::memcmp(first.shaft, data->shaft, sizeof first.shaft) == 0, "shafts differ");
    Check(std::memcmp(first.threadColour, data->threadColour, sizeof first.threadColour) == 0,
          "thread colours");
    Check(std::memcmp(first.pedal, data->pedal, sizeof first.pedal) == 0, "pedals differ");
    Check(std::memcmp(first.rowColour, data->rowColour, sizeof first.rowColour) == 0, "row colours differ");
    Check(std::memcmp(first.connected, data->connected, sizeof first.connected) == 0, "tie-up differs");
    Check(std::memcmp(first.palette, data->palette, sizeof first.palette) == 0, "palette differs");
    Check(std::memcmp(first.pattern, data->pattern, sizeof first.pattern) == 0, "pattern differs");
    Check(first.inverse == data->inverse, "inverse differs");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    testing_hooks::StartTestApplication(*argc, *argv);
    ComputeLayout();
    window = test_support::CreateLoneDraftWindow(false);
    if (!window) std::abort();
    data = LockDraft(window);
    // A RAM-backed folder where there is one: every save that succeeds syncs to disk.
    std::snprintf(inputPath, sizeof inputPath, "%s/pattern_file_fuzzer.XXXXXX",
                  access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    const int descriptor = mkstemp(inputPath);
    if (descriptor < 0) std::abort();
    close(descriptor);
    savedPath = std::string(inputPath) + ".lmw";
    std::atexit([] {
        unlink(inputPath);
        unlink(savedPath.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FILE* input = std::fopen(inputPath, "wb");
    if (!input) std::abort();
    if (size) std::fwrite(bytes, 1, size, input);
    std::fclose(input);

    // Start from a changed draft that has a file, so a failed read shows if it lost anything.
    std::snprintf(data->fileName, FILE_NAME_SIZE, "%s", inputPath);
    ResetDraft(window, data, 1);
    data->shaft[3] = 2;
    data->changed = 1;
    ValidateRect(window, nullptr);
    WeavingData before;
    std::memcpy(&before, data, sizeof before);

    testing_hooks::ClearDialogRecords();
    testing_hooks::AnswerMessageBox(IDOK);
    const bool read = ReadPatternFile(window, data);
    const size_t boxes = testing_hooks::DialogsShown().size();
    testing_hooks::ClearAnswers();
    testing_hooks::ClearDialogRecords();

    Check(patternFile == nullptr, "pattern file left open");
    if (read) {
        Check(boxes == 0, "a box after a good read");
        CheckInvariants(data);
        CheckRoundTrip();
        Check(testing_hooks::DialogsShown().empty(), "a box while saving again");
    } else {
        Check(boxes == 1, "not exactly one box after a failed read");
        Check(std::memcmp(&before, data, sizeof before) == 0, "a failed read changed the draft");
        Check(testing_hooks::UpdateRegion(window).empty(), "a failed read invalidated the window");
    }
    ValidateRect(window, nullptr);
    return 0;
}
