// Copy and the clipboard's picture, each beside its floor: Copy against a bare
// QClipboard::setMimeData of the same three forms (the pattern file's bytes, the WIF text,
// the PNG picture, all made beforehand); the picture, when a program asks for it, and
// Export's picture against one zlib level-1 encode of the same image's rows.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstring>
#include <memory>
#include <vector>

#include "drafts/draft_window_list.h"
#include "file/pattern_file.h"
#include "file/wif_file.h"
#include "full_draft.h"
#include "model/drawdown.h"
#include "print/clipboard_commands.h"
#include "print/draft_export.h"
#include "program_start.h"
#include "shell/command_ids.h"

namespace {

HWND ActiveDraft()
{
    return HWND(static_cast<uint16_t>(SendMessage(clientWindow, WM_MDIGETACTIVE, 0, 0)));
}

// The program with its draft filled; false (and the benchmark skipped) when it did not start.
bool StartWithFullDraft(benchmark::State& state)
{
    if (!StartAndPaint()) {
        state.SkipWithError("the program did not start");
        return false;
    }
    WeavingData* data = LockDraft(ActiveDraft());
    FillFullDraft(data);
    CalculatePattern(HWND(), data);
    UnlockDraft(ActiveDraft());
    return true;
}

WeavingData FullDraft()
{
    WeavingData data{};
    ResetDraft(HWND(), &data, 0);
    FillFullDraft(&data);
    CalculatePattern(HWND(), &data);
    return data;
}

QByteArray PictureOf(const WeavingData& data)
{
    std::unique_ptr<uint8_t[]> png;
    const int32_t length = DraftPicturePng(&data, &png);
    return QByteArray(reinterpret_cast<const char*>(png.get()), length);
}

void BM_CopyDraft(benchmark::State& state)
{
    if (!StartWithFullDraft(state)) return;
    for (auto _ : state) SendMessage(frameWindow, WM_COMMAND, IDM_COPY, 0);
    StopProgram();
}
BENCHMARK(BM_CopyDraft)->Unit(benchmark::kMicrosecond);

void BM_CopyFloor_BareSetMimeData(benchmark::State& state)
{
    const WeavingData data = FullDraft();
    char bytes[PATTERN_BYTES_SIZE];
    const QByteArray pattern(bytes, WritePatternBytes(&data, bytes, sizeof bytes));
    char wif[WIF_TEXT_SIZE];
    const QByteArray text(wif, static_cast<qsizetype>(ExportWif(&data, nullptr, wif, sizeof wif)));
    const QByteArray picture = PictureOf(data);
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (auto _ : state) {
        auto* mime = new QMimeData;
        mime->setData(DRAFT_CLIPBOARD_FORMAT, pattern);
        mime->setText(QString::fromUtf8(text));
        mime->setData(PICTURE_CLIPBOARD_FORMAT, picture);
        clipboard->setMimeData(mime);
    }
    clipboard->clear();
}
BENCHMARK(BM_CopyFloor_BareSetMimeData)->Unit(benchmark::kMicrosecond);

// A program asking for the picture after a Copy: it is made then (the Copy is not timed).
void BM_PictureWhenAsked(benchmark::State& state)
{
    if (!StartWithFullDraft(state)) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SendMessage(frameWindow, WM_COMMAND, IDM_COPY, 0);
        state.ResumeTiming();
        bytes = clipboard->mimeData()->data(PICTURE_CLIPBOARD_FORMAT).size();
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
    StopProgram();
}
BENCHMARK(BM_PictureWhenAsked)->Unit(benchmark::kMillisecond);

// File > Export's picture: the PNG file's bytes, made as Export makes them.
void BM_ExportPicture(benchmark::State& state)
{
    const WeavingData data = FullDraft();
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> png;
        benchmark::DoNotOptimize(DraftPicturePng(&data, &png));
    }
}
BENCHMARK(BM_ExportPicture)->Unit(benchmark::kMillisecond);

// The floor of both: the same picture's rows (a filter byte, then RGB), deflated once at
// zlib's level 1.
void BM_PictureFloor_OneZlibEncode(benchmark::State& state)
{
    const QImage image =
        QImage::fromData(PictureOf(FullDraft()), "PNG").convertToFormat(QImage::Format_RGB888);
    if (image.isNull()) {
        state.SkipWithError("the picture did not decode");
        return;
    }
    const size_t rowBytes = 1 + static_cast<size_t>(image.width()) * 3;
    std::vector<uint8_t> rows(rowBytes * static_cast<size_t>(image.height()), 0);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(rows.data() + rowBytes * static_cast<size_t>(y) + 1, image.constScanLine(y),
                    rowBytes - 1);
    std::vector<uint8_t> deflated(compressBound(static_cast<uLong>(rows.size())));
    uLongf length = 0;
    for (auto _ : state) {
        length = static_cast<uLongf>(deflated.size());
        compress2(deflated.data(), &length, rows.data(), static_cast<uLong>(rows.size()), 1);
    }
    state.counters["width"] = image.width();
    state.counters["height"] = image.height();
    state.counters["deflated_bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_PictureFloor_OneZlibEncode)->Unit(benchmark::kMillisecond);

}  // namespace
