// Drawing a draft on the screen or on a printer, with a one-brush cache.
#include "view/painting.h"

#include "base/layout.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "view/cell_cursor.h"

// Null means that no brush is held: FrameCell and FillCell then draw nothing, and the next
// SelectColour tries to make one.
HBRUSH cachedBrush;
// Palette index that cachedBrush was made for; it counts only while cachedBrush is not null.
int16_t cachedColour;
// The object that cachedBrush displaced from the device context. It goes back in before the brush
// is deleted, since GDI objects must not be deleted while selected.
HGDIOBJ savedBrush;
// Non-zero asks GDI for plain RGB brushes, which a palette display may dither; zero asks for
// PALETTERGB, matched to the nearest palette entry.
int16_t ditherColours;
uint32_t paintStartTicks;
int16_t busyCursorShown;

// 45 coarse ticks of 16 ms: a paint longer than 720 ms shows the hourglass.
constexpr uint32_t BUSY_TICKS = 45;

void SelectColour(const WeavingData* data, HDC dc, int16_t colour)
{
    // Indices outside the palette never reach here from a valid record; should one
    // come, it is painted as an empty cell rather than read outside the palette.
    if (colour < 0 || colour >= PALETTE_SIZE) colour = COLOUR_EMPTY;
    if (cachedBrush && colour == cachedColour) return;
    if (cachedBrush) {
        SelectObject(dc, savedBrush);
        DeleteObject(cachedBrush);
        cachedBrush = nullptr;
    }
    int red = data->palette[colour][0] & 0xFF;
    int green = data->palette[colour][1] & 0xFF;
    int blue = data->palette[colour][2] & 0xFF;
    COLORREF rgb = ditherColours ? RGB(red, green, blue) : PALETTERGB(red, green, blue);
    cachedBrush = CreateSolidBrush(rgb);
    // A brush that could not be made draws nothing and is asked for again next time.
    if (cachedBrush) savedBrush = SelectObject(dc, cachedBrush);
    cachedColour = colour;
}

void FrameCell(HDC dc, const RECT* rect)
{
    if (cachedBrush) FrameRect(dc, rect, cachedBrush);
}

void FillCell(HDC dc, const RECT* rect)
{
    if (!cachedBrush) return;
    RECT inner = *rect;
    InflateRect(&inner, -1, -1);
    FillRect(dc, &inner, cachedBrush);
}

uint32_t CoarseTickCount()
{
    return static_cast<uint32_t>(GetTickCount()) >> 4;
}

void UpdateBusyCursor()
{
    if (busyCursorShown) return;
    if (CoarseTickCount() > paintStartTicks + BUSY_TICKS) {
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        busyCursorShown = 1;
    }
}

void ShowArrowCursor()
{
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

namespace {

// Fills a grid cell inside its outline with a ring of background: shrunk here once and
// once more by FillCell.
void FillGridCell(HDC dc, const RECT* cell)
{
    RECT inner = *cell;
    InflateRect(&inner, -1, -1);
    FillCell(dc, &inner);
}

}  // namespace

void PaintThreading(const WeavingData* data, HDC dc)
{
    UpdateBusyCursor();
    const DraftLayout& layout = LayoutOf(data);
    const int shafts = layout.shafts;
    SelectColour(data, dc, COLOUR_GRID);
    for (int i = 0; i < HEDDLES * shafts; i++) FrameCell(dc, &layout.threadingCells[i]);
    for (int h = 0; h < HEDDLES; h++) {
        for (int r = 0; r < shafts; r++) {
            int16_t colour = data->shaft[h] == r ? data->threadColour[h] : COLOUR_EMPTY;
            SelectColour(data, dc, colour);
            FillGridCell(dc, &layout.threadingCells[h * shafts + r]);
        }
    }
}

void PaintTieUp(const WeavingData* data, HDC dc)
{
    UpdateBusyCursor();
    const DraftLayout& layout = LayoutOf(data);
    const int shafts = layout.shafts;
    const int count = layout.pedals * shafts;
    SelectColour(data, dc, COLOUR_GRID);
    for (int i = 0; i < count; i++) FrameCell(dc, &layout.tieUpCells[i]);
    for (int i = 0; i < count; i++) {
        int16_t colour = data->connected[i / shafts][i % shafts] ? COLOUR_BLACK : COLOUR_EMPTY;
        SelectColour(data, dc, colour);
        FillGridCell(dc, &layout.tieUpCells[i]);
    }
}

void PaintPedalling(const WeavingData* data, HDC dc)
{
    UpdateBusyCursor();
    const DraftLayout& layout = LayoutOf(data);
    SelectColour(data, dc, COLOUR_GRID);
    for (int i = 0; i < layout.pedals * ROWS; i++) FrameCell(dc, &layout.pedallingCells[i]);
    for (int p = 0; p < layout.pedals; p++) {
        for (int r = 0; r < ROWS; r++) {
            int16_t colour = data->pedal[r] == p ? data->rowColour[r] : COLOUR_EMPTY;
            SelectColour(data, dc, colour);
            FillGridCell(dc, &layout.pedallingCells[p * ROWS + r]);
        }
    }
}

void PaintPattern(const WeavingData* data, HDC dc)
{
    const DraftLayout& layout = LayoutOf(data);
    SelectColour(data, dc, COLOUR_GRID);
    FrameCell(dc, &layout.patternArea);
    // One pass per colour, so each colour's brush is made once per paint.
    for (int16_t colour = PALETTE_SIZE - 1; colour >= 0; colour--) {
        SelectColour(data, dc, colour);
        UpdateBusyCursor();
        for (int i = 0; i < HEDDLES * ROWS; i++) {
            if (data->pattern[i / ROWS][i % ROWS] == colour) FillCell(dc, &layout.patternCells[i]);
        }
    }
    SelectColour(data, dc, COLOUR_GRID);
}

void PaintColours(const WeavingData* data, HDC dc)
{
    const DraftLayout& layout = LayoutOf(data);
    SelectColour(data, dc, COLOUR_GRID);
    FrameCell(dc, &layout.currentColourBox);
    SelectColour(data, dc, data->currentColour);
    FillGridCell(dc, &layout.currentColourBox);
    for (int16_t i = 0; i < SWATCHES; i++) {
        SelectColour(data, dc, COLOUR_GRID);
        FrameCell(dc, &layout.colourBoxes[i]);
        SelectColour(data, dc, i);
        FillGridCell(dc, &layout.colourBoxes[i]);
    }
}

namespace {

constexpr int LABEL_HEIGHT = 18;
constexpr int LABEL_GAP = 4;  // the least space between two labels on one line

int16_t TextWidth(HDC dc, const char* text)
{
    RECT rect = {0, 0, 0, 0};
    DrawText(dc, text, -1, &rect, DT_SINGLELINE | DT_CALCRECT);
    return rect.right;
}

int16_t Wider(int16_t right, int16_t left, int16_t width)
{
    return static_cast<int16_t>(right > left + width ? right : left + width);
}

}  // namespace

// Each label over or under its part. A loom of few pedals has parts narrower than their
// labels: the tie-up's then reaches over the space above the current colour, the
// pedalling's to its full length, and "Colours" goes a line lower when it would meet it.
void PaintLabels(const DraftLayout& layout, HDC dc)
{
    const RECT& threadingArea = layout.threadingArea;
    const RECT& tieUpArea = layout.tieUpArea;
    const RECT& pedallingArea = layout.pedallingArea;
    const RECT& patternArea = layout.patternArea;
    const RECT& coloursArea = layout.coloursArea;
    RECT rect;
    SetRect(&rect, threadingArea.left, threadingArea.top - 20, threadingArea.right, threadingArea.top - 2);
    DrawText(dc, "Threading", -1, &rect, DT_SINGLELINE | DT_BOTTOM);
    SetRect(&rect, tieUpArea.left, tieUpArea.top - 20,
            Wider(tieUpArea.right, tieUpArea.left, TextWidth(dc, "Tie-up")), tieUpArea.top - 2);
    DrawText(dc, "Tie-up", -1, &rect, DT_SINGLELINE | DT_BOTTOM);
    const int16_t pedallingWidth = TextWidth(dc, "Pedalling");
    SetRect(&rect, pedallingArea.left, pedallingArea.bottom + 2,
            Wider(pedallingArea.right, pedallingArea.left, pedallingWidth), pedallingArea.bottom + 20);
    DrawText(dc, "Pedalling", -1, &rect, DT_SINGLELINE);
    SetRect(&rect, patternArea.left, patternArea.bottom + 2, patternArea.right, patternArea.bottom + 100);
    DrawText(dc, "Resulting pattern", -1, &rect, DT_SINGLELINE);
    int coloursTop = coloursArea.bottom + 2;
    if (pedallingArea.left + pedallingWidth + LABEL_GAP > coloursArea.right - TextWidth(dc, "Colours"))
        coloursTop += LABEL_HEIGHT;
    SetRect(&rect, coloursArea.left - 50, static_cast<int16_t>(coloursTop), coloursArea.right,
            static_cast<int16_t>(coloursTop + LABEL_HEIGHT));
    DrawText(dc, "Colours", -1, &rect, DT_SINGLELINE | DT_RIGHT);
}

void PaintDraft(const WeavingData* data, HDC dc)
{
    paintStartTicks = CoarseTickCount();
    busyCursorShown = 0;
    const DraftLayout& layout = LayoutOf(data);
    if (RectVisible(dc, &layout.coloursArea) || RectVisible(dc, &layout.currentColourBox))
        PaintColours(data, dc);
    if (RectVisible(dc, &layout.tieUpArea)) PaintTieUp(data, dc);
    if (RectVisible(dc, &layout.threadingArea)) PaintThreading(data, dc);
    if (RectVisible(dc, &layout.pedallingArea)) PaintPedalling(data, dc);
    if (RectVisible(dc, &layout.patternArea)) PaintPattern(data, dc);
    if (data->labelParts) PaintLabels(layout, dc);
    ShowArrowCursor();
}

void PaintDraftWindow(HWND window, const WeavingData* data)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    PaintDraft(data, dc);
    PaintCellCursor(window, dc);
    EndPaint(window, &paint);
}

void ToggleLabelParts(HWND window)
{
    WeavingData* data = LockDraft(window);
    data->labelParts = data->labelParts ? 0 : 1;
    // Only the label space is left to paint: it is erased and the labels drawn if on.
    const DraftLayout& layout = LayoutOf(data);
    InvalidateRect(window, nullptr, TRUE);
    ValidateRect(window, &layout.threadingArea);
    ValidateRect(window, &layout.tieUpArea);
    ValidateRect(window, &layout.patternArea);
    ValidateRect(window, &layout.pedallingArea);
    ValidateRect(window, &layout.coloursArea);
    ValidateRect(window, &layout.currentColourBox);
    UnlockDraft(window);
}

void ToggleDitherColours(HWND window)
{
    LockDraft(window);
    // The flag belongs to the program and not to the draft's record, so the draft is not marked as
    // changed.
    ditherColours = ditherColours ? 0 : 1;
    InvalidateRect(window, nullptr, TRUE);
    UnlockDraft(window);
}
