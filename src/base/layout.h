// The fixed rectangles of a draft window's picture, computed once at start-up.
#pragma once

#include "base/loom_sizes.h"
#include "platform/types.h"

// Cell tables: the first index part is the screen column, the second the screen row.
extern RECT threadingCells[HEDDLES * SHAFTS];  // heddle * SHAFTS + shaft
extern RECT tieUpCells[PEDALS * SHAFTS];       // pedal * SHAFTS + shaft
extern RECT pedallingCells[PEDALS * ROWS];     // pedal * ROWS + row
extern RECT patternCells[HEDDLES * ROWS];      // heddle * ROWS + row
extern RECT colourBoxes[SWATCHES];
extern RECT currentColourBox;
extern RECT threadingArea;
extern RECT tieUpArea;
extern RECT pedallingArea;
extern RECT patternArea;
extern RECT coloursArea;

void ComputeLayout();
