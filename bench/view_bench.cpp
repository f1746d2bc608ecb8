// Painting a whole draft, beside a plain fill of the same image, and one click from the
// posted button message to the repainted pixels.
#include <benchmark/benchmark.h>

#include "base/layout.h"
#include "file/recovery_copies.h"
#include "model/drawdown.h"
#include "model/weaving_data.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "program_start.h"
#include "support/lone_draft_window.h"
#include "view/mouse_editing.h"
#include "view/painting.h"

namespace {

// A full design in many colours for the draft's loom size.
void DesignDraft(HWND window, WeavingData* data)
{
    const int shafts = data->shafts, pedals = data->pedals;
    for (int h = 0; h < HEDDLES; h++) {
        data->shaft[h] = static_cast<int16_t>((h * 3) % shafts);
        data->threadColour[h] = static_cast<int16_t>(h % SWATCHES);
    }
    for (int p = 0; p < pedals; p++)
        for (int s = 0; s < shafts; s++) data->connected[p][s] = (p + s) % 3 == 0;
    for (int r = 0; r < ROWS; r++) {
        data->pedal[r] = static_cast<int16_t>(r % pedals);
        data->rowColour[r] = static_cast<int16_t>((r * 7) % SWATCHES);
    }
    data->labelParts = 1;
    CalculatePattern(window, data);
}

// A draft window of the usual size with a full design in many colours.
HWND MakeDesignedDraftWindow()
{
    HWND window = test_support::CreateLoneDraftWindow();
    WeavingData* data = LockDraft(window);
    ResetDraft(window, data, 0);
    DesignDraft(window, data);
    UnlockDraft(window);
    testing_hooks::PumpUntilIdle();
    return window;
}

// The program's own draft window for a design of the loom size, fitted to it: a lone
// window is a top-level one, held to the offscreen screen's 800 x 600, an MDI child's
// picture is not.
HWND StartWithDesignedDraft(const benchmark::State& state)
{
    if (!StartAndPaint()) return HWND();
    const HWND draft = HWND(static_cast<uint16_t>(SendMessage(clientWindow, WM_MDIGETACTIVE, 0, 0)));
    WeavingData* data = LockDraft(draft);
    data->shafts = static_cast<int16_t>(state.range(0));
    data->pedals = static_cast<int16_t>(state.range(1));
    DesignDraft(draft, data);
    FitDraftWindow(draft, data);
    UnlockDraft(draft);
    PumpProgram();
    return draft;
}

void BM_PaintDraft(benchmark::State& state)
{
    HWND window = MakeDesignedDraftWindow();
    WeavingData* data = LockDraft(window);
    HDC dc = GetDC(window);
    for (auto _ : state) PaintDraft(data, dc);
    ReleaseDC(window, dc);
    UnlockDraft(window);
    DestroyWindow(window);
    testing_hooks::PumpUntilIdle();
}
BENCHMARK(BM_PaintDraft)->Unit(benchmark::kMicrosecond);

// The whole paint in the program's window, of a 32 x 32 draft (every part larger but the
// pattern) beside the small loom's.
void BM_PaintDraftInProgram(benchmark::State& state)
{
    const HWND draft = StartWithDesignedDraft(state);
    if (!draft) {
        state.SkipWithError("the program did not start");
        return;
    }
    WeavingData* data = LockDraft(draft);
    HDC dc = GetDC(draft);
    for (auto _ : state) PaintDraft(data, dc);
    ReleaseDC(draft, dc);
    UnlockDraft(draft);
    StopProgram();
}
BENCHMARK(BM_PaintDraftInProgram)
    ->Args({SHAFTS, PEDALS})
    ->Args({MAX_SHAFTS, MAX_PEDALS})
    ->Unit(benchmark::kMicrosecond);

// The floor: one fill of the whole client image.
void BM_PlainFill(benchmark::State& state)
{
    HWND window = MakeDesignedDraftWindow();
    HDC dc = GetDC(window);
    HBRUSH brush = CreateSolidBrush(RGB(192, 192, 192));
    RECT all = {0, 0, 617, 436};
    for (auto _ : state) FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
    DestroyWindow(window);
    testing_hooks::PumpUntilIdle();
}
BENCHMARK(BM_PlainFill)->Unit(benchmark::kMicrosecond);

// The cost of the calls alone: as many small fills as a whole paint makes (512 cell
// outlines of four fills each, 1232 cell fills, the pattern and colour outlines).
void BM_CellSizedFills(benchmark::State& state)
{
    HWND window = MakeDesignedDraftWindow();
    HDC dc = GetDC(window);
    HBRUSH brush = CreateSolidBrush(RGB(192, 192, 192));
    constexpr int FILLS = 512 * 4 + 288 + 64 + 160 + 720 + 12 * 4 + 11;
    for (auto _ : state) {
        for (int i = 0; i < FILLS; i++) {
            RECT cell = {static_cast<int16_t>(15 + 12 * (i % 36)),
                         static_cast<int16_t>(20 + 12 * (i / 36 % 28)), 0, 0};
            cell.right = static_cast<int16_t>(cell.left + 9);
            cell.bottom = static_cast<int16_t>(cell.top + 9);
            FillRect(dc, &cell, brush);
        }
    }
    DeleteObject(brush);
    ReleaseDC(window, dc);
    DestroyWindow(window);
    testing_hooks::PumpUntilIdle();
}
BENCHMARK(BM_CellSizedFills)->Unit(benchmark::kMicrosecond);

// A tie-up click that changes the pattern: the cell and the pattern area repaint.
void BM_ClickToPixels(benchmark::State& state)
{
    HWND window = MakeDesignedDraftWindow();
    LPARAM point = MAKELPARAM(462, 26);  // tie-up pedal 0, shaft 0
    for (auto _ : state) {
        PostMessage(window, WM_LBUTTONDOWN, 0, point);
        PostMessage(window, WM_LBUTTONUP, 0, point);
        testing_hooks::PumpUntilIdle();
    }
    DestroyWindow(window);
    testing_hooks::PumpUntilIdle();
}
BENCHMARK(BM_ClickToPixels)->Unit(benchmark::kMicrosecond);

// The same click in the program's window, on a 32 x 32 draft beside the small loom's. The
// offscreen screen shows the 32 x 32 pattern area's upper rows only, so only those repaint.
void BM_ClickToPixelsInProgram(benchmark::State& state)
{
    const HWND draft = StartWithDesignedDraft(state);
    if (!draft) {
        state.SkipWithError("the program did not start");
        return;
    }
    LPARAM point = MAKELPARAM(462, 26);  // tie-up pedal 0, shaft 0
    for (auto _ : state) {
        PostMessage(draft, WM_LBUTTONDOWN, 0, point);
        PostMessage(draft, WM_LBUTTONUP, 0, point);
        PumpProgram();
    }
    StopProgram();
}
BENCHMARK(BM_ClickToPixelsInProgram)
    ->Args({SHAFTS, PEDALS})
    ->Args({MAX_SHAFTS, MAX_PEDALS})
    ->Unit(benchmark::kMicrosecond);

// The floor: the same click with recovery copies off, as the program was before them.
void BM_ClickToPixels_WithoutRecovery(benchmark::State& state)
{
    KeepRecoveryCopies(false);
    BM_ClickToPixels(state);
    KeepRecoveryCopies(true);
}
BENCHMARK(BM_ClickToPixels_WithoutRecovery)->Unit(benchmark::kMicrosecond);

// Threading cell (heddle, shaft)'s centre, as a button message's point.
LPARAM ThreadingPoint(int heddle, int shaft)
{
    return MAKELPARAM(21 + 12 * heddle, 26 + 12 * shaft);
}

// A stroke across the 36 threading cells of one shaft, to the repainted pixels after
// each move, as the weaver sees it; the shaft changes each time, so every cell changes.
void BM_DragAcross36ThreadingCells(benchmark::State& state)
{
    HWND window = MakeDesignedDraftWindow();
    int shaft = 0;
    for (auto _ : state) {
        shaft = (shaft + 1) % SHAFTS;
        PostMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, ThreadingPoint(0, shaft));
        testing_hooks::PumpUntilIdle();
        for (int h = 1; h < HEDDLES; h++) {
            PostMessage(window, WM_MOUSEMOVE, MK_LBUTTON, ThreadingPoint(h, shaft));
            testing_hooks::PumpUntilIdle();
        }
        PostMessage(window, WM_LBUTTONUP, 0, ThreadingPoint(HEDDLES - 1, shaft));
        testing_hooks::PumpUntilIdle();
    }
    DestroyWindow(window);
    testing_hooks::PumpUntilIdle();
}
BENCHMARK(BM_DragAcross36ThreadingCells)->Unit(benchmark::kMicrosecond);

// Its floor: the same 36 cells clicked one by one, each to its repainted pixels.
void BM_36ThreadingClicks(benchmark::State& state)
{
    HWND window = MakeDesignedDraftWindow();
    int shaft = 0;
    for (auto _ : state) {
        shaft = (shaft + 1) % SHAFTS;
        for (int h = 0; h < HEDDLES; h++) {
            PostMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, ThreadingPoint(h, shaft));
            PostMessage(window, WM_LBUTTONUP, 0, ThreadingPoint(h, shaft));
            testing_hooks::PumpUntilIdle();
        }
    }
    DestroyWindow(window);
    testing_hooks::PumpUntilIdle();
}
BENCHMARK(BM_36ThreadingClicks)->Unit(benchmark::kMicrosecond);

}  // namespace

// Weak, so that one program-wide bench main elsewhere takes its place; the application
// object has to exist before any window does.
__attribute__((weak)) int main(int argc, char** argv)
{
    testing_hooks::StartTestApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
