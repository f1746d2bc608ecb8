// Undo and redo of a click beside the click itself, on a plain draft window.
#include <benchmark/benchmark.h>

#include "model/undo_history.h"
#include "model/weaving_data.h"
#include "platform/user.h"
#include "support/lone_draft_window.h"
#include "view/mouse_editing.h"

namespace {

constexpr int16_t TIEUP_X = 462, TIEUP_Y = 26;  // tie-up pedal 0, shaft 0

// A draft whose tie-up click changes the pattern, with its history.
HWND DraftWithHistory()
{
    const HWND window = test_support::SharedLoneDraftWindow();
    FreeDraftHistory(window);  // a fresh history for each benchmark
    AllocateDraftHistory(window);
    WeavingData* data = LockDraft(window);
    ResetDraft(window, data, 0);
    for (int h = 0; h < HEDDLES; ++h) data->shaft[h] = static_cast<int16_t>(h % SHAFTS);
    for (int r = 0; r < ROWS; ++r) data->pedal[r] = static_cast<int16_t>(r % PEDALS);
    UnlockDraft(window);
    return window;
}

void Done(HWND window)
{
    ValidateRect(window, nullptr);
}

// The floor: the click alone.
void BM_TieUpClick(benchmark::State& state)
{
    const HWND window = DraftWithHistory();
    for (auto _ : state) DraftButtonDown(window, TIEUP_X, TIEUP_Y, 0);
    Done(window);
}
BENCHMARK(BM_TieUpClick);

// The click with its step recorded around it, as the draft window does.
void BM_TieUpClickRecorded(benchmark::State& state)
{
    const HWND window = DraftWithHistory();
    for (auto _ : state) {
        BeginDraftAction(window);
        DraftButtonDown(window, TIEUP_X, TIEUP_Y, 0);
        RecordDraftAction(window, STEP_BY_PART);
    }
    Done(window);
}
BENCHMARK(BM_TieUpClickRecorded);

// One undo and one redo of the click per iteration; the time per item is one of them.
void BM_UndoAndRedoOfAClick(benchmark::State& state)
{
    const HWND window = DraftWithHistory();
    BeginDraftAction(window);
    DraftButtonDown(window, TIEUP_X, TIEUP_Y, 0);
    RecordDraftAction(window, STEP_BY_PART);
    for (auto _ : state) {
        UndoDraftStep(window);
        RedoDraftStep(window);
    }
    state.SetItemsProcessed(2 * state.iterations());
    Done(window);
}
BENCHMARK(BM_UndoAndRedoOfAClick);

}  // namespace
