// Saving and reading back one full draft. The save syncs the file and its folder, so the
// figure depends on the disk; on a RAM-backed folder it shows the code's own cost.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/layout.h"
#include "base/program_folders.h"
#include "file/pattern_file.h"
#include "file/recovery_copies.h"
#include "full_draft.h"
#include "model/weaving_data.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "support/lone_draft_window.h"

namespace {

// Times a save followed by a read of the same file as one figure, on the shared window's locked
// draft. The process id in the file name keeps two runs at once from writing over each other.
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
        // The read is tried only when the save succeeded. Because ok stands last, one failure
        // sticks without stopping later passes from doing the full work.
        ok = WritePatternFile(window, data) && ReadPatternFile(window, data) && ok;
        benchmark::DoNotOptimize(data->pattern[0][0]);
    }
    if (!ok) state.SkipWithError("a save or read failed");
    unlink(path.c_str());
    // Drops the repaint still pending on the shared window, so that it isn't left for the next
    // benchmark to pay for.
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
        // After SkipWithError the library ends this loop without running its body.
        for (auto _ : state) {
        }
        return;
    }
    WriteAndRead(state, "/dev/shm");
}
BENCHMARK(BM_PatternFileWriteAndRead_Memory)->Unit(benchmark::kMicrosecond);

// One recovery copy of a changed full draft (made, written complete-or-nothing, synced,
// put in place) beside its floor: a plain write of the same bytes to the same folder.
std::string RecoveryFolderIn(const char* base)
{
    // Replaces the variable for the whole process, and before the folder is asked for;
    // RecoveryWrite puts the earlier value back.
    setenv("XDG_STATE_HOME", base, 1);
    char folder[FOLDER_PATH_SIZE];
    RecoveryFolder(folder, sizeof folder);
    return folder;
}

// The draft's copy as the program writes it, and its path; the draft left changed.
std::string WriteOneCopy(HWND window, WeavingData* data, std::string* bytes)
{
    data->changed = 1;
    // FillFullDraft leaves shaft 0 here, so this first copy holds 1 and the timed loop in
    // RecoveryWrite then alternates 2, 1, 2.
    data->shaft[0] = static_cast<int16_t>(data->shaft[0] == 1 ? 2 : 1);  // unlike the copy on disk
    WriteRecoveryCopy(window);
    std::string path;
    char folder[FOLDER_PATH_SIZE];
    RecoveryFolder(folder, sizeof folder);
    // Finds the copy by its name's prefix. If the folder can't be listed or has no such file, path
    // stays empty, bytes is left untouched and RecoveryWrite reports the failure.
    if (DIR* listing = opendir(folder)) {
        while (const dirent* entry = readdir(listing))
            if (std::strncmp(entry->d_name, "draft-", 6) == 0)
                path = std::string(folder) + "/" + entry->d_name;
        closedir(listing);
    }
    if (FILE* copy = path.empty() ? nullptr : std::fopen(path.c_str(), "rb")) {
        char buffer[16384];
        bytes->assign(buffer, std::fread(buffer, 1, sizeof buffer, copy));
        std::fclose(copy);
    }
    return path;
}

// Both variants share this set-up and clean-up, so the same draft and folder stand behind the
// figure and its floor; plain chooses only what the loop times.
void RecoveryWrite(benchmark::State& state, const char* base, bool plain)
{
    const char* savedHome = std::getenv("XDG_STATE_HOME");
    // Copied before RecoveryFolderIn runs, since setenv may invalidate the pointer getenv
    // returned.
    const std::string saved = savedHome ? savedHome : "";
    const std::string folder = RecoveryFolderIn(base);
    const HWND window = test_support::SharedLoneDraftWindow();
    WeavingData* data = LockDraft(window);
    ResetDraft(window, data, 1);
    FillFullDraft(data);
    std::string bytes;
    // Written outside the timed loop for the floor too, which takes its bytes from this copy.
    const std::string copyPath = WriteOneCopy(window, data, &bytes);
    const std::string plainPath = folder + "/plain_" + std::to_string(getpid());
    bool ok = !copyPath.empty() && !bytes.empty();
    for (auto _ : state) {
        if (plain) {
            // Mode "wb" empties the file on each pass, so the same bytes are rewritten in place
            // with no sync.
            FILE* file = std::fopen(plainPath.c_str(), "wb");
            ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && ok;
            if (file) std::fclose(file);
        } else {
            // Each pass must differ from the copy before it, so the shaft flips between 1 and 2.
            data->shaft[0] = static_cast<int16_t>(data->shaft[0] == 1 ? 2 : 1);
            WriteRecoveryCopy(window);
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    if (!ok) state.SkipWithError("a write failed");
    unlink(plainPath.c_str());
    DiscardRecoveryCopy(window);
    // The window is shared, so its draft must not stay marked as changed for whichever benchmark
    // runs next.
    data->changed = 0;
    ValidateRect(window, nullptr);
    UnlockDraft(window);
    EndRecoveryCopies();
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
}

void BM_RecoveryCopyWrite_Disk(benchmark::State& state)
{
    RecoveryWrite(state, "/tmp", false);
}
BENCHMARK(BM_RecoveryCopyWrite_Disk)->Unit(benchmark::kMicrosecond);

void BM_RecoveryCopyFloor_PlainWrite_Disk(benchmark::State& state)
{
    RecoveryWrite(state, "/tmp", true);
}
BENCHMARK(BM_RecoveryCopyFloor_PlainWrite_Disk)->Unit(benchmark::kMicrosecond);

void BM_RecoveryCopyWrite_Memory(benchmark::State& state)
{
    RecoveryWrite(state, "/dev/shm", false);
}
BENCHMARK(BM_RecoveryCopyWrite_Memory)->Unit(benchmark::kMicrosecond);

void BM_RecoveryCopyFloor_PlainWrite_Memory(benchmark::State& state)
{
    RecoveryWrite(state, "/dev/shm", true);
}
BENCHMARK(BM_RecoveryCopyFloor_PlainWrite_Memory)->Unit(benchmark::kMicrosecond);

}  // namespace
