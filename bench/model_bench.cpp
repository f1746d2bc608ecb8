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

// Each call finds the other side of the cloth, so every cell with differing warp and
// weft colours changes and the pattern area is invalidated.
void BM_CalculatePatternChanging(benchmark::State& state)
{
    const HWND window = test_support::SharedLoneDraftWindow();
    WeavingData* data = LockDraft(window);
    ResetDraft(window, data, 0);
    FillFullDraft(data);
    for (auto _ : state) {
        data->inverse = !data->inverse;
        CalculatePattern(window, data);
        benchmark::DoNotOptimize(data->pattern[0][0]);
    }
    ValidateRect(window, nullptr);
    UnlockDraft(window);
}
BENCHMARK(BM_CalculatePatternChanging);

// The same inputs every call: the whole pattern is recomputed and found equal.
void BM_CalculatePatternUnchanged(benchmark::State& state)
{
    const HWND window = test_support::SharedLoneDraftWindow();
    WeavingData* data = LockDraft(window);
    ResetDraft(window, data, 0);
    FillFullDraft(data);
    CalculatePattern(window, data);
    for (auto _ : state) {
        CalculatePattern(window, data);
        benchmark::DoNotOptimize(data->pattern[0][0]);
    }
    ValidateRect(window, nullptr);
    UnlockDraft(window);
}
BENCHMARK(BM_CalculatePatternUnchanged);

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
