// WIF import of a large generated draft and export of a full one, each beside a plain read
// of the same bytes from a file into memory (a RAM-backed folder where there is one).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "file/wif_file.h"
#include "full_draft.h"
#include "model/weaving_data.h"

namespace {

// 1,000 ends by 1,000 picks on 8 shafts and 8 treadles, threads in 30 colours.
std::string LargeWif()
{
    // The text goes far past the record's 36 heddles and 20 rows, so the importer meets many more
    // entries than a draft can keep.
    std::string text = "[WIF]\r\nVersion=1.1\r\n[WEAVING]\r\nShafts=8\r\nTreadles=8\r\nRising Shed=true\r\n";
    text +=
        "[WARP]\r\nThreads=1000\r\n[WEFT]\r\nThreads=1000\r\n[COLOR "
        "PALETTE]\r\nEntries=30\r\nRange=0,999\r\n";
    text += "[COLOR TABLE]\r\n";
    // Each component stays inside the declared range of 0 to 999: entry 1 is 33,979,7 and entry 30
    // is 990,399,210.
    for (int c = 1; c <= 30; ++c)
        text += std::to_string(c) + "=" + std::to_string(c * 33) + "," + std::to_string(999 - c * 20) + "," +
                std::to_string(c * 7 % 1000) + "\r\n";
    text += "[THREADING]\r\n";
    // Since 3 and 8 share no factor, every eight ends use all eight shafts: ends 1, 2 and 3 give
    // 4, 7 and 2.
    for (int e = 1; e <= 1000; ++e)
        text += std::to_string(e) + "=" + std::to_string((e * 3) % 8 + 1) + "\r\n";
    text += "[TIEUP]\r\n";
    // Each treadle ties its own shaft and the next, wrapping at the end: treadle 8 ties 8 and 1.
    for (int t = 1; t <= 8; ++t)
        text += std::to_string(t) + "=" + std::to_string(t) + "," + std::to_string(t % 8 + 1) + "\r\n";
    text += "[TREADLING]\r\n";
    for (int p = 1; p <= 1000; ++p)
        text += std::to_string(p) + "=" + std::to_string((p * 5) % 8 + 1) + "\r\n";
    text += "[WARP COLORS]\r\n";
    for (int e = 1; e <= 1000; ++e) text += std::to_string(e) + "=" + std::to_string(e % 30 + 1) + "\r\n";
    text += "[WEFT COLORS]\r\n";
    for (int p = 1; p <= 1000; ++p)
        text += std::to_string(p) + "=" + std::to_string((p * 7) % 30 + 1) + "\r\n";
    return text;
}

void FullDraft(WeavingData* data)
{
    // The record is plain memory, so it is cleared before the reset and the fill build on it.
    std::memset(data, 0, sizeof *data);
    ResetDraft(HWND(), data, 0);
    FillFullDraft(data);
    std::snprintf(data->fileName, FILE_NAME_SIZE, "%s", "/home/weaver/drafts/Twill.lmw");
}

std::string BenchPath(const char* name)
{
    // The process id keeps two runs at the same time from sharing a file.
    return std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/" + name + "_" +
           std::to_string(getpid());
}

// Reads the file whole into a buffer, as the caller of the importer does.
void PlainRead(benchmark::State& state, const std::string& bytes)
{
    const std::string path = BenchPath("wif_bench");
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // One byte more than the file holds, so the read runs into the end of the file and returns a
    // short count.
    std::string buffer(bytes.size() + 1, '\0');
    for (auto _ : state) {
        // Opening and closing are inside the loop and so belong to the measured time; writing the
        // file is not.
        FILE* in = std::fopen(path.c_str(), "rb");
        const size_t read = std::fread(buffer.data(), 1, buffer.size(), in);
        std::fclose(in);
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(buffer.data());
    }
    unlink(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_WifImportLarge(benchmark::State& state)
{
    const std::string text = LargeWif();
    WeavingData data;
    std::memset(&data, 0, sizeof data);
    WifImport result;
    bool ok = true;
    for (auto _ : state) {
        // The import stands left of the && so that it still runs after an earlier failure; the
        // other way round, later iterations would time nothing.
        ok = ImportWif(text.data(), text.size(), &data, &result) && ok;
        benchmark::DoNotOptimize(data.shaft[0]);
    }
    if (!ok) state.SkipWithError(result.reason);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_WifImportLarge)->Unit(benchmark::kMicrosecond);

void BM_WifImportLarge_PlainRead(benchmark::State& state)
{
    PlainRead(state, LargeWif());
}
BENCHMARK(BM_WifImportLarge_PlainRead)->Unit(benchmark::kMicrosecond);

void BM_WifExportFull(benchmark::State& state)
{
    WeavingData data;
    FullDraft(&data);
    char text[WIF_TEXT_SIZE];
    size_t length = 0;
    for (auto _ : state) {
        length = ExportWif(&data, data.fileName, text, sizeof text);
        benchmark::DoNotOptimize(text);
    }
    // A length of zero is how the export reports that the buffer was too small.
    if (!length) state.SkipWithError("the export did not fit");
    state.counters["bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_WifExportFull)->Unit(benchmark::kMicrosecond);

void BM_WifExportFull_PlainRead(benchmark::State& state)
{
    WeavingData data;
    FullDraft(&data);
    char text[WIF_TEXT_SIZE];
    // The export runs while the constructor's arguments are evaluated, so text is filled before
    // the string copies that many bytes from it.
    PlainRead(state, std::string(text, ExportWif(&data, data.fileName, text, sizeof text)));
}
BENCHMARK(BM_WifExportFull_PlainRead)->Unit(benchmark::kMicrosecond);

}  // namespace
