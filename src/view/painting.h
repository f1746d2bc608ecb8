// Drawing a draft on the screen or on a printer, with a one-brush cache.
#pragma once

#include "model/weaving_data.h"

// Declared extern, so whatever file includes this header shares one cached brush, and a change
// made by one caller is seen by the others.
extern HBRUSH cachedBrush;
extern int16_t cachedColour;
extern HGDIOBJ savedBrush;
extern int16_t ditherColours;
// Being unsigned and 32 bits wide, a later count minus this one stays right across a wrap: 5 -
// 0xFFFFFFFB gives 10.
extern uint32_t paintStartTicks;
extern int16_t busyCursorShown;

void SelectColour(const WeavingData* data, HDC dc, int16_t colour);
void FrameCell(HDC dc, const RECT* rect);
void FillCell(HDC dc, const RECT* rect);
uint32_t CoarseTickCount();
void UpdateBusyCursor();
void ShowArrowCursor();
void PaintThreading(const WeavingData* data, HDC dc);
void PaintTieUp(const WeavingData* data, HDC dc);
void PaintPedalling(const WeavingData* data, HDC dc);
void PaintPattern(const WeavingData* data, HDC dc);
void PaintColours(const WeavingData* data, HDC dc);
void PaintLabels(const DraftLayout& layout, HDC dc);
void PaintDraft(const WeavingData* data, HDC dc);
void PaintDraftWindow(HWND window, const WeavingData* data);
void ToggleLabelParts(HWND window);
void ToggleDitherColours(HWND window);
