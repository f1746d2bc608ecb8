// The per-draft record: its memory block, tied to the draft window by its record word,
// and the reset to a new empty draft.
#include "model/weaving_data.h"

#include "base/draft_window_words.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// Each lock, unlock and free here looks the handle up in the window's record word, so none of them
// can work before AllocateDraft has stored it.
HLOCAL DraftHandle(HWND window)
{
    return HLOCAL(GetWindowWord(window, RECORD_WORD));
}

// The default palette on the 16-bit colour scale: the ten swatches, then white, black,
// the grid grey and the empty-cell grey.
constexpr int32_t DEFAULT_PALETTE[PALETTE_SIZE][3] = {
    {0, 0xEEEE, 0},           {0, 0x5555, 0},           {0xAAAA, 0, 0},           {0xEEEE, 0, 0},
    {0xFFFF, 0xFFFF, 0},      {0xFFFF, 0xFFFF, 0x9999}, {0x6666, 0x3333, 0},      {0xFFFF, 0x9999, 0},
    {0, 0, 0x9999},           {0xFFFF, 0, 0xFFFF},      {0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0},
    {0x8000, 0x8000, 0x8000}, {0xC000, 0xC000, 0xC000},
};

// High byte of a 16-bit component: an arithmetic shift, keeping the low 16 bits.
int16_t ComponentByte(int32_t component)
{
    // 0xEEEE becomes 0xEE (238) and 0x8000 becomes 0x80 (128). The 32-bit parameter keeps 0xFFFF
    // positive, so it gives 255 and not -1.
    return static_cast<int16_t>((component >> 8) & 0xFFFF);
}

}  // namespace

bool AllocateDraft(HWND window)
{
    const HLOCAL block = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof(WeavingData));
    if (!block) return false;
    // Must come before LockDraft, which finds the block through this word.
    SetWindowWord(window, RECORD_WORD, block);
    WeavingData* data = LockDraft(window);
    // The zero-filled block would otherwise describe a loom without shafts or pedals. Its zeroed
    // threading still means "top row", not "no thread", until ResetDraft runs.
    data->shafts = SHAFTS;
    data->pedals = PEDALS;
    UnlockDraft(window);
    return true;
}

WeavingData* LockDraft(HWND window)
{
    return static_cast<WeavingData*>(LocalLock(DraftHandle(window)));
}

void UnlockDraft(HWND window)
{
    LocalUnlock(DraftHandle(window));
}

// The record word keeps the old handle, so the draft must not be locked again afterwards.
void FreeDraft(HWND window)
{
    LocalFree(DraftHandle(window));
}

// The caller passes the record already locked. The marker fields and labelParts keep their values.
void ResetDraft(HWND window, WeavingData* data, int16_t haveFileName)
{
    data->changed = 0;
    data->shafts = SHAFTS;
    data->pedals = PEDALS;
    for (int h = 0; h < HEDDLES; ++h) {
        // Empty is -1 because 0 is a real shaft, the top row.
        data->shaft[h] = -1;
        data->threadColour[h] = 0;
    }
    for (int r = 0; r < ROWS; ++r) {
        data->pedal[r] = -1;
        data->rowColour[r] = 0;
    }
    // Clears the full MAX_PEDALS by MAX_SHAFTS room, so no ties of a larger loom remain outside
    // the small one.
    for (auto& pedalTies : data->connected) {
        for (int16_t& tie : pedalTies) tie = 0;
    }
    for (auto& column : data->pattern) {
        for (int16_t& cell : column) cell = COLOUR_EMPTY;
    }
    data->currentColour = 0;
    // With haveFileName set, fileName must already be filled in.
    SetWindowText(window, haveFileName ? data->fileName : "Untitled");
    data->haveFileName = haveFileName;
    data->inverse = 0;
    data->autoRedraw = 1;
    for (int i = 0; i < PALETTE_SIZE; ++i) {
        SetPaletteEntry(data, static_cast<int16_t>(i), DEFAULT_PALETTE[i][0], DEFAULT_PALETTE[i][1],
                        DEFAULT_PALETTE[i][2]);
    }
    InvalidateRect(window, nullptr, FALSE);
}

void FitDraftWindow(HWND window, const WeavingData* data)
{
    const DraftLayout& layout = LayoutOf(data);
    // SWP_NOMOVE makes the two zeros for the position ignored.
    SetWindowPos(window, HWND(), 0, 0, DraftWindowWidth(layout), DraftWindowHeight(layout),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FitNewDraftWindow(HWND window, const WeavingData* data)
{
    if (data->shafts != SHAFTS || data->pedals != PEDALS) FitDraftWindow(window, data);
}

void SetPaletteEntry(WeavingData* data, int16_t index, int32_t red, int32_t green, int32_t blue)
{
    // An index outside the palette changes nothing.
    if (index < 0 || index >= PALETTE_SIZE) return;
    data->palette[index][0] = ComponentByte(red);
    data->palette[index][1] = ComponentByte(green);
    data->palette[index][2] = ComponentByte(blue);
}
