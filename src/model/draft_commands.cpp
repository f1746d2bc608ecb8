// The Options menu commands that change a draft as a whole.
#include "model/draft_commands.h"

#include "model/drawdown.h"
#include "model/weaving_data.h"
#include "platform/user.h"

namespace {

void RecalculateIfAutomatic(HWND window, WeavingData* data)
{
    if (data->autoRedraw) CalculatePattern(window, data);
}

// The shared ending of the commands that change one part of the draft: the pattern, the
// part's cells, the changed mark, then the record let go.
void FinishPartChange(HWND window, WeavingData* data, const RECT& part)
{
    RecalculateIfAutomatic(window, data);
    InvalidateRect(window, &part, FALSE);
    data->changed = 1;
    UnlockDraft(window);
}

}  // namespace

void ToggleReverseSide(HWND window)
{
    WeavingData* data = LockDraft(window);
    data->inverse = data->inverse == 0 ? 1 : 0;
    CalculatePattern(window, data);
    data->changed = 1;
    UnlockDraft(window);
}

// Repeats the threading from heddle 0 into the empty heddles after the last threaded one.
// An empty heddle met on the way sends the source back to heddle 0, so only the run
// before the first gap repeats.
void DuplicateThreadingRight(HWND window)
{
    WeavingData* data = LockDraft(window);
    int last = 0;  // heddle 0 itself is never looked at
    for (int h = HEDDLES - 1; h >= 1; --h) {
        if (data->shaft[h] != -1) {
            last = h;
            break;
        }
    }
    const int first = last + 1;
    // Fewer than two empty heddles to the right: nothing worth repeating.
    if (first == HEDDLES - 1 || data->shaft[HEDDLES - 1] != -1) {
        UnlockDraft(window);
        return;
    }
    int source = 0;
    for (int h = first; h < HEDDLES; ++h) {
        if (data->shaft[source] == -1) source = 0;
        data->shaft[h] = data->shaft[source];
        data->threadColour[h] = data->threadColour[source];
        ++source;
    }
    FinishPartChange(window, data, LayoutOf(data).threadingArea);
}

// The same upwards: repeats the pedalling from the bottom row into the empty rows above
// the top-most pedalled one.
void DuplicatePedallingUp(HWND window)
{
    WeavingData* data = LockDraft(window);
    int top = ROWS - 1;  // the bottom row itself is never looked at
    for (int r = 0; r < ROWS - 1; ++r) {
        if (data->pedal[r] != -1) {
            top = r;
            break;
        }
    }
    const int first = top - 1;
    // Fewer than two empty rows above: nothing worth repeating.
    if (first == 0 || data->pedal[0] != -1) {
        UnlockDraft(window);
        return;
    }
    int source = ROWS - 1;
    for (int r = first; r >= 0; --r) {
        if (data->pedal[source] == -1) source = ROWS - 1;
        data->pedal[r] = data->pedal[source];
        data->rowColour[r] = data->rowColour[source];
        --source;
    }
    FinishPartChange(window, data, LayoutOf(data).pedallingArea);
}

void ClearThreading(HWND window)
{
    WeavingData* data = LockDraft(window);
    for (int h = 0; h < HEDDLES; ++h) {
        data->shaft[h] = -1;
        data->threadColour[h] = 0;
    }
    FinishPartChange(window, data, LayoutOf(data).threadingArea);
}

void ClearTieUp(HWND window)
{
    WeavingData* data = LockDraft(window);
    for (auto& pedalTies : data->connected) {
        for (int16_t& tie : pedalTies) tie = 0;
    }
    FinishPartChange(window, data, LayoutOf(data).tieUpArea);
}

void ClearPedalling(HWND window)
{
    WeavingData* data = LockDraft(window);
    for (int r = 0; r < ROWS; ++r) {
        data->pedal[r] = -1;
        data->rowColour[r] = 0;
    }
    FinishPartChange(window, data, LayoutOf(data).pedallingArea);
}

// Switching on shows at once what was edited while it was off.
void ToggleAutomaticRedraw(HWND window)
{
    WeavingData* data = LockDraft(window);
    data->autoRedraw = data->autoRedraw == 0 ? 1 : 0;
    if (data->autoRedraw) CalculatePattern(window, data);
    UnlockDraft(window);
}

void RedrawNow(HWND window)
{
    WeavingData* data = LockDraft(window);
    CalculatePattern(window, data);
    UnlockDraft(window);
}
