// The fixed rectangles of a draft window's picture, computed once at start-up.
#pragma once

#include "platform/types.h"

// Cell tables: the first index part is the screen column, the second the screen row.
extern RECT threadingCells[36 * 8];    // heddle * 8 + shaft
extern RECT tieUpCells[8 * 8];         // pedal * 8 + shaft
extern RECT pedallingCells[8 * 20];    // pedal * 20 + row
extern RECT patternCells[36 * 20];     // heddle * 20 + row
extern RECT colourBoxes[10];
extern RECT currentColourBox;
extern RECT threadingArea;
extern RECT tieUpArea;
extern RECT pedallingArea;
extern RECT patternArea;
extern RECT coloursArea;

void ComputeLayout();
