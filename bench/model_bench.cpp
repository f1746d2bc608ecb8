// The drawdown on a full draft: every heddle threaded, every row pedalled, a mixed tie-up.
#include <benchmark/benchmark.h>

#include "base/layout.h"
#include "full_draft.h"
#include "model/drawdown.h"
#include "model/weaving_data.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "support/lone_draft_window.h"

namespace {

// A full draft of the loom size on the shared window, left locked.
WeavingData* FullDraft(HWND window, int shafts, int pedals)
{
    WeavingData* data = LockDraft(window);
    ResetDraft(window, data, 0);
    data->shafts = static_cast<int16_t>(shafts);
    data->pedals = static_cast<int16_t>(pedals);
    FillFullDraft(data);
    return data;
}

// Each call finds the other side of the cloth, so every cell with differing warp and
// weft colours changes and the pattern area is invalidated.
void BM_CalculatePatternChanging(benchmark::State& state)
{
    const HWND window = test_support::SharedLoneDraftWindow();
    WeavingData* data = FullDraft(window, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        data->inverse = !data->inverse;
        CalculatePattern(window, data);
        benchmark::DoNotOptimize(data->pattern[0][0]);
    }
    ValidateRect(window, nullptr);
    UnlockDraft(window);
}
// The small loom's figure is the floor of the largest loom's (goal: within twice it).
BENCHMARK(BM_CalculatePatternChanging)->Args({SHAFTS, PEDALS})->Args({MAX_SHAFTS, MAX_PEDALS});

// The same inputs every call: the whole pattern is recomputed and found equal.
void BM_CalculatePatternUnchanged(benchmark::State& state)
{
    const HWND window = test_support::SharedLoneDraftWindow();
    WeavingData* data = FullDraft(window, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    CalculatePattern(window, data);
    for (auto _ : state) {
        CalculatePattern(window, data);
        benchmark::DoNotOptimize(data->pattern[0][0]);
    }
    ValidateRect(window, nullptr);
    UnlockDraft(window);
}
BENCHMARK(BM_CalculatePatternUnchanged)->Args({SHAFTS, PEDALS})->Args({MAX_SHAFTS, MAX_PEDALS});

}  // namespace

// Weak, as in the other bench files: all of them link into one program, and the
// application object has to exist before any window does.
__attribute__((weak)) int main(int argc, char** argv)
{
    testing_hooks::StartTestApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
