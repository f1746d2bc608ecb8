// The keyboard's cell cursor: where it stands, how the arrows move it across the
// editable parts, and its focus rectangle.
#include "view/cell_cursor.h"

#include "base/layout.h"
#include "model/weaving_data.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace {

// The parts the cursor stands on, in the order a click tries them. A part's cells are
// laid column by column: cell c * rows + r is in column c and row r.
struct EditablePart {
    const RECT* cells;
    int16_t columns;
    int16_t rows;
};
constexpr int PART_COUNT = 4;

EditablePart PartOf(const DraftLayout& layout, int part)
{
    const auto shafts = static_cast<int16_t>(layout.shafts);
    const auto pedals = static_cast<int16_t>(layout.pedals);
    switch (part) {
        case 0:
            return {layout.threadingCells, HEDDLES, shafts};
        case 1:
            return {layout.pedallingCells, pedals, ROWS};
        case 2:
            return {layout.tieUpCells, pedals, shafts};
        default:
            return {layout.colourBoxes, 1, SWATCHES};
    }
}

struct CellCursor {
    HWND window;
    int16_t part;
    int16_t index;
    bool shown;
};
CellCursor cursor;

int CellCount(const EditablePart& part)
{
    return part.columns * part.rows;
}

// The layout of the cursor's draft, whose loom size may have changed since the cursor
// moved: a cell it no longer has becomes the part's last.
const DraftLayout& CursorLayout()
{
    if (!IsWindow(cursor.window)) return smallLoomLayout;
    const WeavingData* data = LockDraft(cursor.window);
    const DraftLayout& layout = LayoutOf(data);
    UnlockDraft(cursor.window);
    const int count = CellCount(PartOf(layout, cursor.part));
    if (cursor.index >= count) cursor.index = static_cast<int16_t>(count - 1);
    return layout;
}

const RECT& CursorCell()
{
    return PartOf(CursorLayout(), cursor.part).cells[cursor.index];
}

// Repaints the inside of the cursor's cell, where its focus rectangle is drawn.
void InvalidateCursorCell()
{
    if (!IsWindow(cursor.window)) return;
    RECT inner = CursorCell();
    InflateRect(&inner, -1, -1);
    InvalidateRect(cursor.window, &inner, FALSE);
}

// The nearest editable cell whose centre lies beyond the cursor's in the direction and
// whose extent across it takes in the cursor's centre; the first one found when two are
// as near. False when there is none: the cursor stays.
bool StepCursor(int dx, int dy)
{
    const RECT& from = CursorCell();
    const int x = (from.left + from.right) / 2, y = (from.top + from.bottom) / 2;
    int best = 0, bestPart = -1, bestIndex = -1;
    const DraftLayout& layout = CursorLayout();
    for (int p = 0; p < PART_COUNT; p++) {
        const EditablePart part = PartOf(layout, p);
        for (int i = 0; i < CellCount(part); i++) {
            const RECT& cell = part.cells[i];
            const int distance =
                dx * ((cell.left + cell.right) / 2 - x) + dy * ((cell.top + cell.bottom) / 2 - y);
            if (distance <= 0) continue;
            const bool across = dx ? cell.top <= y && y < cell.bottom : cell.left <= x && x < cell.right;
            if (!across || (bestPart >= 0 && distance >= best)) continue;
            best = distance;
            bestPart = p;
            bestIndex = i;
        }
    }
    if (bestPart < 0) return false;
    cursor.part = static_cast<int16_t>(bestPart);
    cursor.index = static_cast<int16_t>(bestIndex);
    return true;
}

}  // namespace

bool MoveCellCursor(HWND window, WPARAM key)
{
    if (key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN && key != VK_HOME &&
        key != VK_END)
        return false;
    if (cursor.window != window) {
        if (cursor.shown) InvalidateCursorCell();
        cursor = CellCursor{window, 0, 0, false};
    }
    InvalidateCursorCell();
    if (cursor.shown) {
        const EditablePart part = PartOf(CursorLayout(), cursor.part);
        const int row = cursor.index % part.rows;
        if (key == VK_HOME)
            cursor.index = static_cast<int16_t>(row);
        else if (key == VK_END)
            cursor.index = static_cast<int16_t>((part.columns - 1) * part.rows + row);
        else
            StepCursor(key == VK_LEFT    ? -1
                       : key == VK_RIGHT ? 1
                                         : 0,
                       key == VK_UP     ? -1
                       : key == VK_DOWN ? 1
                                        : 0);
    }
    cursor.shown = true;
    InvalidateCursorCell();
    ScrollRectIntoView(window, &CursorCell());  // a zoomed view scrolls to keep it in sight
    return true;
}

bool CellCursorShown(HWND window)
{
    return cursor.shown && cursor.window == window;
}

POINT CellCursorPoint()
{
    const RECT& cell = CursorCell();
    return POINT{static_cast<int16_t>((cell.left + cell.right) / 2),
                 static_cast<int16_t>((cell.top + cell.bottom) / 2)};
}

RECT CellCursorCell()
{
    return CursorCell();
}

void HideCellCursor()
{
    if (cursor.shown) InvalidateCursorCell();
    cursor.shown = false;
}

void ForgetCellCursor(HWND window)
{
    if (cursor.window == window) cursor = CellCursor{HWND(), 0, 0, false};
}

void PaintCellCursor(HWND window, HDC dc)
{
    if (!CellCursorShown(window)) return;
    // On the cell's fill, which every paint of the cell draws afresh: the rectangle
    // inverts what that paint left.
    RECT focus = CursorCell();
    InflateRect(&focus, -2, -2);
    if (RectVisible(dc, &focus)) DrawFocusRect(dc, &focus);
}
