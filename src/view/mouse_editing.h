// Designing a draft with the mouse.
#pragma once

#include "model/weaving_data.h"

extern COLORREF customColours[16];

void DraftButtonDown(HWND window, int16_t x, int16_t y, WPARAM keyFlags);
void DraftButtonUp(HWND window);
void ShowColourMarker(HWND window, WeavingData* data, int16_t colour);
