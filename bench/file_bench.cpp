// Saving and reading back one full draft. The save syncs the file and its folder, so the
// figure depends on the disk; on a RAM-backed folder it shows the code's own cost.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/layout.h"
#include "file/pattern_file.h"
#include "full_draft.h"
#include "model/weaving_data.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "support/lone_draft_window.h"

namespace {

void WriteAndRead(benchmark::State& state, const char* folder)
{
    const HWND window = test_support::SharedLoneDraftWindow();
    WeavingData* data = LockDraft(window);
    ResetDraft(window, data, 1);
    FillFullDraft(data);
    const std::string path = std::string(folder) + "/file_bench_" + std::to_string(getpid()) + ".lmw";
    std::snprintf(data->fileName, FILE_NAME_SIZE, "%s", path.c_str());
    bool ok = true;
    for (auto _ : state) {
        ok = WritePatternFile(window, data) && ReadPatternFile(window, data) && ok;
        benchmark::DoNotOptimize(data->pattern[0][0]);
    }
    if (!ok) state.SkipWithError("a save or read failed");
    unlink(path.c_str());
    ValidateRect(window, nullptr);
    UnlockDraft(window);
}

void BM_PatternFileWriteAndRead_Disk(benchmark::State& state)
{
    WriteAndRead(state, "/tmp");
}
BENCHMARK(BM_PatternFileWriteAndRead_Disk)->Unit(benchmark::kMicrosecond);

void BM_PatternFileWriteAndRead_Memory(benchmark::State& state)
{
    if (access("/dev/shm", W_OK) != 0) {
        state.SkipWithError("no /dev/shm");
        for (auto _ : state) {
        }
        return;
    }
    WriteAndRead(state, "/dev/shm");
}
BENCHMARK(BM_PatternFileWriteAndRead_Memory)->Unit(benchmark::kMicrosecond);

}  // namespace
