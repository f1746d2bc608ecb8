// The undo history: whole states of the content in a ring, one per step, compared with
// the draft after each action so that an action that changed nothing records nothing.
#include "model/undo_history.h"

#include <cstring>

#include "base/draft_window_words.h"
#include "model/drawdown.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// Keeps a window's undo states in a memory block whose handle lies in a window word; the functions
// here lock it for their own work. An action is bracketed by BeginDraftAction before the edit and
// RecordDraftAction or JoinDraftAction after it, while StepTo moves `at` and puts the state there
// back into the draft. States 0 to `count` - 1 run from oldest to newest, and `at` is the one the
// draft shows. The ring has one slot more than the steps, since three steps back need four states.
constexpr int RING = UNDO_STEPS + 1;

HGLOBAL HistoryHandle(HWND window)
{
    return HGLOBAL(GetWindowWord(window, HISTORY_WORD));
}

DraftHistory* LockHistory(HWND window)
{
    // A window word of 0 means no history, and callers then do without undo. After a non-null
    // return, UnlockHistory must follow on every path.
    const HGLOBAL handle = HistoryHandle(window);
    return handle ? static_cast<DraftHistory*>(GlobalLock(handle)) : nullptr;
}

void UnlockHistory(HWND window)
{
    GlobalUnlock(HistoryHandle(window));
}

DraftContent& State(DraftHistory* history, int k)
{
    // `k` counts from the oldest state, not from slot 0. In a ring of 4 with `first` 3, state 2
    // lies in slot (3 + 2) % 4 = 1.
    return history->states[(history->first + k) % RING];
}

// The kind at `k` names the step that led from state `k` - 1 to state `k`, so state 0 has none to
// undo.
int16_t& Kind(DraftHistory* history, int k)
{
    return history->kinds[(history->first + k) % RING];
}

bool SameContent(const DraftContent* a, const DraftContent* b)
{
    return std::memcmp(a, b, sizeof *a) == 0;
}

int16_t KindOfParts(UINT parts)
{
    // The order decides when several parts differ: a change to both palette and threading is named
    // a colour step.
    if (parts & PART_PALETTE) return STEP_COLOUR;
    if (parts & PART_THREADING) return STEP_THREADING;
    if (parts & PART_TIEUP) return STEP_TIEUP;
    return STEP_PEDALLING;
}

// `changed` after a step back or forward: clear only where the draft is as last saved.
void SetChangedFromClean(const DraftHistory* history, WeavingData* data, const DraftContent* content)
{
    // The side shown is not part of DraftContent, so it is compared separately: stepping back to
    // the saved content with the other side showing still counts as changed.
    const bool clean =
        history->haveClean && data->inverse == history->cleanInverse && SameContent(content, &history->clean);
    data->changed = clean ? 0 : 1;
}

bool StepTo(HWND window, int offset)
{
    DraftHistory* history = LockHistory(window);
    if (!history) return false;
    const int target = history->at + offset;
    // With `count` 3 and `at` 2, a step forward gives target 3 and is refused, as is a step back
    // from 0.
    if (history->count == 0 || target < 0 || target >= history->count) {
        UnlockHistory(window);
        return false;
    }
    history->at = static_cast<int16_t>(target);
    // A new mark keeps a later JoinDraftAction that holds the old one from writing over the state
    // stepped to.
    ++history->mark;
    WeavingData* data = LockDraft(window);
    // This points into the locked block, so the history stays locked until the content has been
    // put back and compared.
    const DraftContent* content = &State(history, target);
    PutDraftContent(window, data, content);
    // Must come after PutDraftContent, whose recalculation may set `changed` to 1 when the pattern
    // differs.
    SetChangedFromClean(history, data, content);
    UnlockDraft(window);
    UnlockHistory(window);
    return true;
}

}  // namespace

bool AllocateDraftHistory(HWND window)
{
    // Not zero-filled: only the states written take memory.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(DraftHistory));
    if (!block) return false;
    auto* history = static_cast<DraftHistory*>(GlobalLock(block));
    // The block's contents are undefined, so these fields are set by hand. `count` 0 and
    // `haveClean` 0 keep the unwritten states and `clean` from being read.
    history->first = 0;
    history->count = 0;
    history->at = 0;
    history->haveClean = 0;
    history->mark = 0;
    GlobalUnlock(block);
    SetWindowWord(window, HISTORY_WORD, block.value);
    return true;
}

void FreeDraftHistory(HWND window)
{
    const HGLOBAL block = HistoryHandle(window);
    if (!block) return;
    GlobalFree(block);
    // Clearing the word makes later calls find no history instead of a freed handle, and a second
    // free does nothing.
    SetWindowWord(window, HISTORY_WORD, 0);
}

void TakeDraftContent(const WeavingData* data, DraftContent* content)
{
    content->shafts = data->shafts;
    content->pedals = data->pedals;
    std::memcpy(content->shaft, data->shaft, sizeof content->shaft);
    std::memcpy(content->threadColour, data->threadColour, sizeof content->threadColour);
    std::memcpy(content->pedal, data->pedal, sizeof content->pedal);
    std::memcpy(content->rowColour, data->rowColour, sizeof content->rowColour);
    for (int p = 0; p < MAX_PEDALS; ++p) {
        // One bit for each shaft: ties on shafts 0 and 2 give 5. Any non-zero entry becomes 1, so
        // entries that differ only in their non-zero value compare as equal.
        uint32_t ties = 0;
        for (int s = 0; s < MAX_SHAFTS; ++s) ties |= static_cast<uint32_t>(data->connected[p][s] != 0) << s;
        content->ties[p] = ties;
    }
    std::memcpy(content->palette, data->palette, sizeof content->palette);
}

UINT ContentPartsDiffering(const DraftContent* a, const DraftContent* b)
{
    UINT parts = 0;
    if (a->shafts != b->shafts || a->pedals != b->pedals) parts |= PART_LOOM;
    if (std::memcmp(a->shaft, b->shaft, sizeof a->shaft) != 0 ||
        std::memcmp(a->threadColour, b->threadColour, sizeof a->threadColour) != 0)
        parts |= PART_THREADING;
    if (std::memcmp(a->ties, b->ties, sizeof a->ties) != 0) parts |= PART_TIEUP;
    if (std::memcmp(a->pedal, b->pedal, sizeof a->pedal) != 0 ||
        std::memcmp(a->rowColour, b->rowColour, sizeof a->rowColour) != 0)
        parts |= PART_PEDALLING;
    if (std::memcmp(a->palette, b->palette, sizeof a->palette) != 0) parts |= PART_PALETTE;
    return parts;
}

void PutDraftContent(HWND window, WeavingData* data, const DraftContent* content)
{
    DraftContent present;
    // Taken before anything is overwritten, since the difference decides what has to be repainted.
    TakeDraftContent(data, &present);
    const UINT parts = ContentPartsDiffering(&present, content);
    data->shafts = content->shafts;
    data->pedals = content->pedals;
    std::memcpy(data->shaft, content->shaft, sizeof data->shaft);
    std::memcpy(data->threadColour, content->threadColour, sizeof data->threadColour);
    std::memcpy(data->pedal, content->pedal, sizeof data->pedal);
    std::memcpy(data->rowColour, content->rowColour, sizeof data->rowColour);
    for (int p = 0; p < MAX_PEDALS; ++p) {
        for (int s = 0; s < MAX_SHAFTS; ++s)
            data->connected[p][s] = static_cast<int16_t>((content->ties[p] >> s) & 1);
    }
    std::memcpy(data->palette, content->palette, sizeof content->palette);  // the swatches only
    const DraftLayout& layout = LayoutOf(data);
    if (parts & PART_LOOM) {
        FitDraftWindow(window, data);
        InvalidateRect(window, nullptr, TRUE);
    } else if (parts & PART_PALETTE) {
        // A swatch's colour shows wherever it is used, as after the colour dialog.
        InvalidateRect(window, nullptr, FALSE);
    } else {
        if (parts & PART_THREADING) InvalidateRect(window, &layout.threadingArea, FALSE);
        if (parts & PART_TIEUP) InvalidateRect(window, &layout.tieUpArea, FALSE);
        if (parts & PART_PEDALLING) InvalidateRect(window, &layout.pedallingArea, FALSE);
    }
    // With automatic redraw off, the old pattern stays until a recalculation is asked for.
    if (data->autoRedraw) CalculatePattern(window, data);
}

void BeginDraftAction(HWND window)
{
    DraftHistory* history = LockHistory(window);
    if (!history) return;
    // Once a first state exists, this call changes nothing; RecordDraftAction and JoinDraftAction
    // keep the state at `at` up to date.
    if (history->count == 0) {
        const WeavingData* data = LockDraft(window);
        history->first = 0;
        history->count = 1;
        history->at = 0;
        TakeDraftContent(data, &State(history, 0));
        Kind(history, 0) = STEP_NONE;
        // A new draft, or one just read, is as saved at its start.
        if (!data->changed) {
            history->haveClean = 1;
            // A copy rather than an index, so the saved state can still be recognised after the
            // ring has dropped it.
            history->clean = State(history, 0);
            history->cleanInverse = data->inverse;
        }
        UnlockDraft(window);
    }
    UnlockHistory(window);
}

namespace {

// A new present state reached by a step of this kind; what could be redone goes, and
// beyond the limit the oldest state goes.
void PushState(DraftHistory* history, const DraftContent& now, int16_t kind)
{
    // With `at` 1 and `count` 4, states 2 and 3 are dropped here and the new one becomes state 2.
    history->count = static_cast<int16_t>(history->at + 1);
    if (history->count == RING) {
        // In a full ring of 4, `first` moves on one and `count` falls to 3, so the new state 3
        // lands in the slot the oldest one held.
        history->first = static_cast<int16_t>((history->first + 1) % RING);
        --history->count;
    }
    history->at = history->count;
    ++history->count;
    State(history, history->at) = now;
    Kind(history, history->at) = kind;
    ++history->mark;
}

// The history locked with its first state noted, as BeginDraftAction leaves it.
DraftHistory* LockBegunHistory(HWND window)
{
    DraftHistory* history = LockHistory(window);
    if (history && history->count == 0) {
        // No action began here: nothing to compare with.
        UnlockHistory(window);
        // It locks the history itself, hence the unlock before and the new lock after. If the
        // draft has already been edited, the edited draft becomes the first state and that edit
        // cannot be undone.
        BeginDraftAction(window);
        history = LockHistory(window);
    }
    return history;
}

void NoteCleanState(DraftHistory* history, const WeavingData* data, const DraftContent& now)
{
    // With `changed` at 0 the draft is as saved, so this content replaces the earlier clean one.
    if (data->changed) return;
    history->haveClean = 1;
    history->clean = now;
    history->cleanInverse = data->inverse;
}

}  // namespace

void RecordDraftAction(HWND window, int16_t kind)
{
    DraftHistory* history = LockBegunHistory(window);
    if (!history) return;
    const WeavingData* data = LockDraft(window);
    DraftContent now;
    TakeDraftContent(data, &now);
    const DraftContent* present = &State(history, history->at);
    if (!SameContent(&now, present)) {
        // Worked out before PushState, while `present` is still the state before the action.
        if (kind == STEP_BY_PART) kind = KindOfParts(ContentPartsDiffering(present, &now));
        PushState(history, now, kind);
    }
    // Runs even when no step was recorded: a save leaves the content alone but makes it the clean
    // state.
    NoteCleanState(history, data, now);
    UnlockDraft(window);
    UnlockHistory(window);
}

int32_t DraftHistoryMark(HWND window)
{
    DraftHistory* history = LockHistory(window);
    if (!history) return 0;
    // PushState and StepTo raise the mark; a joined change does not, so an equal mark means that
    // neither has happened since.
    const int32_t mark = history->mark;
    UnlockHistory(window);
    return mark;
}

void JoinDraftAction(HWND window, int16_t kind, int32_t* stepMark)
{
    DraftHistory* history = LockBegunHistory(window);
    if (!history) return;
    const WeavingData* data = LockDraft(window);
    DraftContent now;
    TakeDraftContent(data, &now);
    if (!SameContent(&now, &State(history, history->at))) {
        // A matching mark folds this change into the present step, which keeps its first kind, so
        // one undo takes back the whole series. State 0 is never overwritten here, since it is
        // what the first undo returns to.
        if (*stepMark == history->mark && history->at > 0)
            State(history, history->at) = now;
        else
            PushState(history, now, kind);
    }
    NoteCleanState(history, data, now);
    *stepMark = history->mark;
    UnlockDraft(window);
    UnlockHistory(window);
}

bool UndoDraftStep(HWND window)
{
    return StepTo(window, -1);
}

bool RedoDraftStep(HWND window)
{
    return StepTo(window, 1);
}

int16_t UndoStepKind(HWND window)
{
    DraftHistory* history = LockHistory(window);
    if (!history) return STEP_NONE;
    const int16_t kind = history->count > 0 && history->at > 0 ? Kind(history, history->at) : STEP_NONE;
    UnlockHistory(window);
    return kind;
}

int16_t RedoStepKind(HWND window)
{
    DraftHistory* history = LockHistory(window);
    if (!history) return STEP_NONE;
    // The step forward is named by the state after `at`: with `at` 1 and `count` 3, undo reads
    // kind 1 and redo kind 2.
    const int16_t kind = history->at + 1 < history->count ? Kind(history, history->at + 1) : STEP_NONE;
    UnlockHistory(window);
    return kind;
}

const char* StepName(int16_t kind)
{
    switch (kind) {
        case STEP_THREADING:
            return "threading";
        case STEP_TIEUP:
            return "tie-up";
        case STEP_PEDALLING:
            return "pedalling";
        case STEP_COLOUR:
            return "colour";
        case STEP_DUPLICATE_THREADING:
            return "Duplicate threading right";
        case STEP_DUPLICATE_PEDALLING:
            return "Duplicate pedalling up";
        case STEP_CLEAR_THREADING:
            return "Clear threading";
        case STEP_CLEAR_TIEUP:
            return "Clear tie-up";
        case STEP_CLEAR_PEDALLING:
            return "Clear pedalling";
        case STEP_REVERT:
            return "Revert";
        case STEP_PASTE:
            return "Paste";
        case STEP_LOOM_SIZE:
            return "Loom size";
        default:
            // STEP_NONE and any kind not listed give an empty name, not null.
            return "";
    }
}
