// The resulting pattern (drawdown) of a draft.
#pragma once

#include "model/weaving_data.h"

void CalculatePattern(HWND window, WeavingData* data);
