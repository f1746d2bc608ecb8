// The rectangles of a draft window's picture, which follow from the draft's numbers of
// shafts and pedals. The small loom's layout is computed at start-up; another size's the
// first time a draft of that size asks, and then kept for every draft of that size.
#pragma once

#include "base/loom_sizes.h"
#include "platform/types.h"

// Cell tables: the first index part is the screen column, the second the screen row, so
// threadingCells[heddle * shafts + shaft], tieUpCells[pedal * shafts + shaft],
// pedallingCells[pedal * ROWS + row] and patternCells[heddle * ROWS + row].
struct DraftLayout {
    int shafts;
    int pedals;
    RECT threadingCells[HEDDLES * MAX_SHAFTS];
    RECT tieUpCells[MAX_PEDALS * MAX_SHAFTS];
    RECT pedallingCells[MAX_PEDALS * ROWS];
    RECT patternCells[HEDDLES * ROWS];
    RECT colourBoxes[SWATCHES];
    RECT currentColourBox;
    RECT threadingArea;
    RECT tieUpArea;
    RECT pedallingArea;
    RECT patternArea;
    RECT coloursArea;
};

// The small loom's layout, which ComputeLayout fills.
extern DraftLayout smallLoomLayout;

void ComputeLayout();
void ComputeDraftLayout(DraftLayout* layout, int shafts, int pedals);
// The layout of a loom of this size (sizes outside the loom's range are held to it).
const DraftLayout& LoomLayout(int shafts, int pedals);

// A draft window's outer size at scale 1: room for the picture and its labels.
inline int16_t DraftWindowWidth(const DraftLayout& layout)
{
    return static_cast<int16_t>(layout.coloursArea.right + 25);
}
inline int16_t DraftWindowHeight(const DraftLayout& layout)
{
    return static_cast<int16_t>(layout.coloursArea.bottom + 70);
}

inline const RECT& ThreadingCellOf(const DraftLayout& layout, int heddle, int shaft)
{
    return layout.threadingCells[heddle * layout.shafts + shaft];
}
inline const RECT& TieUpCellOf(const DraftLayout& layout, int pedal, int shaft)
{
    return layout.tieUpCells[pedal * layout.shafts + shaft];
}
inline const RECT& PedallingCellOf(const DraftLayout& layout, int pedal, int row)
{
    return layout.pedallingCells[pedal * ROWS + row];
}
