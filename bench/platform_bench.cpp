// Drawing through the platform layer: a full repaint's worth of cell outlines and fills
// on a draft-sized backing image, beside one plain fill of the same image (the floor
// set by memory bandwidth).
#include <benchmark/benchmark.h>

#include "platform/gdi.h"
#include "platform/testing.h"
#include "platform/user.h"

namespace {

constexpr int CLIENT_WIDTH = 617;
constexpr int CLIENT_HEIGHT = 436;
constexpr int CELL = 12;
// At 51 columns (617 / 12) these fill 16 rows, the last one partly, so the grid is 613 by 193
// pixels and fits the size asked for.
constexpr int CELLS = 800;

LRESULT BenchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

// Made on the first call and kept for the whole run, so the class is registered once and both
// benchmarks draw on the same window. Pumping here keeps the window's start-up messages out of the
// timed loops.
HWND BenchWindow()
{
    static HWND window;
    if (!window) {
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = BenchProc;
        windowClass.hbrBackground = GetStockObject(WHITE_BRUSH);
        windowClass.lpszClassName = "PlatformBench";
        RegisterClass(&windowClass);
        window = CreateWindow("PlatformBench", "Bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, CLIENT_WIDTH,
                              CLIENT_HEIGHT, HWND(), HMENU(), HINSTANCE(), nullptr);
        testing_hooks::PumpUntilIdle();
    }
    return window;
}

// Records the client size actually obtained, since the size given to CreateWindow is the outer
// one.
void ReportClient(benchmark::State& state, HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    state.counters["width"] = client.right;
    state.counters["height"] = client.bottom;
}

void BM_PlatformCellRepaint(benchmark::State& state)
{
    HWND window = BenchWindow();
    HBRUSH frame = GetStockObject(BLACK_BRUSH);
    HBRUSH fill = CreateSolidBrush(RGB(40, 90, 160));
    const int columns = CLIENT_WIDTH / CELL;
    for (auto _ : state) {
        // Getting and releasing the context is timed too, here and in the plain fill, so the two
        // stay comparable.
        HDC dc = GetDC(window);
        for (int i = 0; i < CELLS; ++i) {
            int16_t left = static_cast<int16_t>((i % columns) * CELL);
            int16_t top = static_cast<int16_t>((i / columns) * CELL);
            // The extra pixel makes neighbours share an outline: cell 0 covers 0 to 12 and cell 1
            // starts at 12.
            RECT cell{left, top, static_cast<int16_t>(left + CELL + 1), static_cast<int16_t>(top + CELL + 1)};
            FrameRect(dc, &cell, frame);
            // Shrinks 13 by 13 to 11 by 11, so the fill leaves the outline standing.
            InflateRect(&cell, -1, -1);
            FillRect(dc, &cell, fill);
        }
        ReleaseDC(window, dc);
    }
    DeleteObject(fill);
    // Two items a cell, its outline and its fill.
    state.SetItemsProcessed(state.iterations() * CELLS * 2);
    ReportClient(state, window);
}
BENCHMARK(BM_PlatformCellRepaint);

void BM_PlatformPlainFill(benchmark::State& state)
{
    HWND window = BenchWindow();
    HBRUSH fill = CreateSolidBrush(RGB(200, 10, 10));
    RECT client;
    GetClientRect(window, &client);
    for (auto _ : state) {
        HDC dc = GetDC(window);
        FillRect(dc, &client, fill);
        ReleaseDC(window, dc);
    }
    DeleteObject(fill);
    // The client rectangle starts at 0, 0, so right and bottom are its width and height; each
    // pixel counts as 4 bytes.
    state.SetBytesProcessed(state.iterations() * int64_t(client.right) * client.bottom * 4);
    ReportClient(state, window);
}
BENCHMARK(BM_PlatformPlainFill);

}  // namespace
