// The undo history of a draft: each action that changes the draft's content is one step,
// undone and redone as a whole. The history lives in a global block of its own, whose
// handle is the draft window's extra word 2; the record is not touched by it.
#pragma once

#include "model/weaving_data.h"

constexpr int UNDO_STEPS = 1000;  // beyond this the oldest step is dropped

// What a step restores: the editable content, with the loom's size. The view settings
// (reverse side, labels, automatic redraw, dither), the current colour and the pattern are
// not content. The ties are kept as one bit per shaft, so a state costs the same whatever
// the loom's size.
struct DraftContent {
    int16_t shafts;
    int16_t pedals;
    int16_t shaft[HEDDLES];
    int16_t threadColour[HEDDLES];
    int16_t pedal[ROWS];
    int16_t rowColour[ROWS];
    uint32_t ties[MAX_PEDALS];  // bit s of ties[p]: pedal p raises shaft s
    int16_t palette[SWATCHES][3];
};
// States are compared and copied whole, so they hold no padding.
static_assert(sizeof(DraftContent) == 4 + 4 * HEDDLES + 4 * ROWS + 4 * MAX_PEDALS + 6 * SWATCHES);

// The parts of the content, as bits: which parts two contents differ in.
constexpr UINT PART_THREADING = 1;
constexpr UINT PART_TIEUP = 2;
constexpr UINT PART_PEDALLING = 4;
constexpr UINT PART_PALETTE = 8;
constexpr UINT PART_LOOM = 16;  // the numbers of shafts and pedals

// What a step was, for the Undo and Redo items. STEP_BY_PART names the step by the part
// it changed (a click changes one part: "threading", "tie-up", "pedalling", "colour").
constexpr int16_t STEP_NONE = 0;
constexpr int16_t STEP_BY_PART = 1;
constexpr int16_t STEP_THREADING = 2;
constexpr int16_t STEP_TIEUP = 3;
constexpr int16_t STEP_PEDALLING = 4;
constexpr int16_t STEP_COLOUR = 5;
constexpr int16_t STEP_DUPLICATE_THREADING = 6;
constexpr int16_t STEP_DUPLICATE_PEDALLING = 7;
constexpr int16_t STEP_CLEAR_THREADING = 8;
constexpr int16_t STEP_CLEAR_TIEUP = 9;
constexpr int16_t STEP_CLEAR_PEDALLING = 10;
constexpr int16_t STEP_REVERT = 11;
constexpr int16_t STEP_PASTE = 12;
constexpr int16_t STEP_LOOM_SIZE = 13;

// The states of the content from the oldest kept to the newest, in a ring; state k was
// reached by the step kinds[k]. `at` is the state the draft shows.
struct DraftHistory {
    DraftContent states[UNDO_STEPS + 1];
    int16_t kinds[UNDO_STEPS + 1];
    int16_t first;  // ring index of the oldest state
    int16_t count;  // states kept; 0 until the draft's first action
    int16_t at;     // the present state, counted from the oldest
    int16_t haveClean;
    int32_t mark;        // counts the steps recorded, undone and redone
    DraftContent clean;  // the content as last saved or read
    int32_t cleanInverse;
};

// Gives a new draft window an empty history; false when there was no memory for it (the
// draft then works without undo).
bool AllocateDraftHistory(HWND window);
void FreeDraftHistory(HWND window);

void TakeDraftContent(const WeavingData* data, DraftContent* content);
UINT ContentPartsDiffering(const DraftContent* a, const DraftContent* b);
// Puts content into the draft: repaints the parts that differ (the whole window when a
// swatch or the loom's size does, and then fits the window to its new layout) and
// recalculates the pattern when automatic redraw is on. `changed` is left to the caller.
void PutDraftContent(HWND window, WeavingData* data, const DraftContent* content);

// Called before and after each action of the weaver on a draft. Before: the first action
// of a draft notes where its history starts. After: content that differs from the present
// state becomes a new step of this kind (dropping what could be redone); and a draft that
// is not `changed` then holds what was last saved or read.
void BeginDraftAction(HWND window);
void RecordDraftAction(HWND window, int16_t kind);

// A drag's later cells join the step its first click made. The mark changes whenever a
// step is recorded, undone or redone (0 without a history). JoinDraftAction records
// content that differs from the present state into the present step while the history's
// mark is still *stepMark, else as a new step of this kind, and leaves the mark of the
// step that holds it in *stepMark.
int32_t DraftHistoryMark(HWND window);
void JoinDraftAction(HWND window, int16_t kind, int32_t* stepMark);

// Back or forward one step; false when there is none. `changed` is then 0 exactly when
// the draft is as last saved or read.
bool UndoDraftStep(HWND window);
bool RedoDraftStep(HWND window);
// The step that Undo or Redo would take, or STEP_NONE.
int16_t UndoStepKind(HWND window);
int16_t RedoStepKind(HWND window);
// The step's name as the Edit menu shows it: "threading", "Clear tie-up", ...
const char* StepName(int16_t kind);
