// The Options menu commands that change a draft as a whole.
#include "model/draft_commands.h"

#include <cstdio>
#include <cstring>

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

namespace {

// Shaft s of a draft of `shafts` shafts counted from the bottom, from 1.
int ShaftNumber(int shafts, int s)
{
    return shafts - s;
}

bool ShaftInUse(const WeavingData* data, int s)
{
    for (int h = 0; h < HEDDLES; ++h)
        if (data->shaft[h] == s) return true;
    for (int p = 0; p < data->pedals; ++p)
        if (data->connected[p][s]) return true;
    return false;
}

bool PedalInUse(const WeavingData* data, int p)
{
    for (int r = 0; r < ROWS; ++r)
        if (data->pedal[r] == p) return true;
    for (int s = 0; s < data->shafts; ++s)
        if (data->connected[p][s]) return true;
    return false;
}

// Numbers in increasing order as runs: "9", "9 and 11", "9 to 12", "3, 5 to 7 and 9".
// Returns how many numbers there were.
int DescribeNumbers(const bool* inUse, int count, char* text, size_t size)
{
    int runs[MAX_SHAFTS + 1][2];
    int runCount = 0, numbers = 0;
    for (int n = 1; n <= count; ++n) {
        if (!inUse[n]) continue;
        ++numbers;
        if (runCount > 0 && runs[runCount - 1][1] == n - 1)
            runs[runCount - 1][1] = n;
        else {
            runs[runCount][0] = runs[runCount][1] = n;
            ++runCount;
        }
    }
    text[0] = 0;
    for (int i = 0; i < runCount; ++i) {
        const char* joint = i == 0 ? "" : i == runCount - 1 ? " and " : ", ";
        const size_t used = std::strlen(text);
        if (runs[i][0] == runs[i][1])
            std::snprintf(text + used, size - used, "%s%d", joint, runs[i][0]);
        else
            std::snprintf(text + used, size - used, "%s%d to %d", joint, runs[i][0], runs[i][1]);
    }
    return numbers;
}

int HeldToLoom(int value, int largest)
{
    return value < MIN_LOOM_SIZE ? MIN_LOOM_SIZE : value > largest ? largest : value;
}

}  // namespace

bool LoomSizeQuestion(const WeavingData* data, int16_t shafts, int16_t pedals, char* text)
{
    // Indexed by the number a weaver sees: shafts from the bottom, pedals from the left.
    bool shaftGoes[MAX_SHAFTS + 1] = {};
    bool pedalGoes[MAX_PEDALS + 1] = {};
    const int removedShafts = data->shafts - HeldToLoom(shafts, MAX_SHAFTS);
    for (int s = 0; s < removedShafts; ++s)
        if (ShaftInUse(data, s)) shaftGoes[ShaftNumber(data->shafts, s)] = true;
    for (int p = HeldToLoom(pedals, MAX_PEDALS); p < data->pedals; ++p)
        if (PedalInUse(data, p)) pedalGoes[p + 1] = true;

    char shaftText[96], pedalText[96];
    const int shaftCount = DescribeNumbers(shaftGoes, MAX_SHAFTS, shaftText, sizeof shaftText);
    const int pedalCount = DescribeNumbers(pedalGoes, MAX_PEDALS, pedalText, sizeof pedalText);
    const bool several = shaftCount + pedalCount > 1;
    if (shaftCount && pedalCount) {
        std::snprintf(text, LOOM_QUESTION_SIZE,
                      "%s %s and %s %s are in use. Their threads, rows and ties will be cleared.",
                      shaftCount > 1 ? "Shafts" : "Shaft", shaftText, pedalCount > 1 ? "pedals" : "pedal",
                      pedalText);
    } else if (shaftCount) {
        std::snprintf(text, LOOM_QUESTION_SIZE, "%s %s %s in use. %s threads and ties will be cleared.",
                      several ? "Shafts" : "Shaft", shaftText, several ? "are" : "is",
                      several ? "Their" : "Its");
    } else if (pedalCount) {
        std::snprintf(text, LOOM_QUESTION_SIZE, "%s %s %s in use. %s rows and ties will be cleared.",
                      several ? "Pedals" : "Pedal", pedalText, several ? "are" : "is",
                      several ? "Their" : "Its");
    } else {
        text[0] = 0;
    }
    return text[0] != 0;
}

void ChangeLoomSize(HWND window, int16_t shafts, int16_t pedals)
{
    WeavingData* data = LockDraft(window);
    const int newShafts = HeldToLoom(shafts, MAX_SHAFTS);
    const int newPedals = HeldToLoom(pedals, MAX_PEDALS);
    if (newShafts == data->shafts && newPedals == data->pedals) {
        UnlockDraft(window);
        return;
    }
    // Stored shafts count from the top: each moves by the difference.
    const int moved = newShafts - data->shafts;
    for (int h = 0; h < HEDDLES; ++h) {
        if (data->shaft[h] < 0) continue;
        const int s = data->shaft[h] + moved;
        if (s < 0 || s >= newShafts) {
            data->shaft[h] = -1;
            data->threadColour[h] = 0;
        } else {
            data->shaft[h] = static_cast<int16_t>(s);
        }
    }
    for (int r = 0; r < ROWS; ++r) {
        if (data->pedal[r] >= newPedals) {
            data->pedal[r] = -1;
            data->rowColour[r] = 0;
        }
    }
    int16_t ties[MAX_PEDALS][MAX_SHAFTS] = {};
    for (int p = 0; p < data->pedals && p < newPedals; ++p) {
        for (int s = 0; s < data->shafts; ++s) {
            const int to = s + moved;
            if (to >= 0 && to < newShafts) ties[p][to] = data->connected[p][s];
        }
    }
    std::memcpy(data->connected, ties, sizeof ties);
    data->shafts = static_cast<int16_t>(newShafts);
    data->pedals = static_cast<int16_t>(newPedals);
    data->markerShown = 0;
    data->changed = 1;
    FitDraftWindow(window, data);
    CalculatePattern(window, data);
    InvalidateRect(window, nullptr, TRUE);
    UnlockDraft(window);
}
