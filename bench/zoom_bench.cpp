// A zoomed draft through the whole program: a whole paint at zoom 1, 3 and 6 (the
// program's paint at zoom 1 and the enlarged picture shown) beside a fill of the same
// number of pixels, and a click to its repainted pixels at zoom 4 beside zoom 1.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <algorithm>
#include <vector>

#include "base/globals.h"
#include "base/layout.h"
#include "drafts/draft_zoom.h"
#include "platform/resources.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "shell/shell.h"

namespace {

HINSTANCE PreviousInstance()
{
    static bool registered = false;
    HINSTANCE previous = registered ? HINSTANCE(1) : HINSTANCE();
    registered = true;
    return previous;
}

void PumpProgram()
{
    testing_hooks::PumpProgramLoopUntilIdle(clientWindow, frameWindow, accelTable);
}

// The program with its first draft at the zoom, in a frame large enough for zoom 6 whole.
HWND StartZoomed(int16_t zoom)
{
    UseResourceTable(&programResources);
    if (!StartProgram(HINSTANCE(1), PreviousInstance(), SW_SHOWNORMAL)) return HWND();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(top) && top->isVisible()) top->resize(3800, 2600);
    PumpProgram();
    const HWND draft(static_cast<uint16_t>(SendMessage(clientWindow, WM_MDIGETACTIVE, 0, 0)));
    ZoomDraft(draft, zoom);
    PumpProgram();
    return draft;
}

void StopProgram(HWND draft)
{
    ZoomDraft(draft, 1);  // the zoom chosen last goes back to 1 for the next start
    if (IsWindow(frameWindow)) DestroyWindow(frameWindow);
    testing_hooks::PumpUntilIdle();
    frameWindow = nullptr;
    clientWindow = nullptr;
}

void BM_WholePaintAtZoom(benchmark::State& state)
{
    const HWND draft = StartZoomed(static_cast<int16_t>(state.range(0)));
    const testing_hooks::ViewState view = testing_hooks::WindowView(draft);
    for (auto _ : state) {
        InvalidateRect(draft, nullptr, TRUE);
        PumpProgram();
    }
    state.counters["pixels"] = static_cast<double>(view.width) * view.height;
    StopProgram(draft);
}
BENCHMARK(BM_WholePaintAtZoom)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMicrosecond);

// The floor: one fill of as many pixels as the zoomed draft shows.
void BM_FillOfTheShownPixels(benchmark::State& state)
{
    const HWND draft = StartZoomed(static_cast<int16_t>(state.range(0)));
    const testing_hooks::ViewState view = testing_hooks::WindowView(draft);
    StopProgram(draft);
    std::vector<uint32_t> pixels(static_cast<size_t>(view.width) * view.height);
    for (auto _ : state) {
        std::fill(pixels.begin(), pixels.end(), 0xFFC0C0C0u);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = static_cast<double>(pixels.size());
}
BENCHMARK(BM_FillOfTheShownPixels)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMicrosecond);

// A click on a tie-up cell (through Qt's event path) to its pixels repainted on screen.
void BM_ClickToPixelsAtZoom(benchmark::State& state)
{
    const int zoom = static_cast<int>(state.range(0));
    const HWND draft = StartZoomed(static_cast<int16_t>(zoom));
    const int x = (smallLoomLayout.tieUpArea.left + 18) * zoom,
              y = (smallLoomLayout.tieUpArea.top + 18) * zoom;
    for (auto _ : state) {
        testing_hooks::Click(draft, x, y);
        PumpProgram();
    }
    StopProgram(draft);
}
BENCHMARK(BM_ClickToPixelsAtZoom)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
