// Commands that change a draft as a whole.
#pragma once

#include "model/weaving_data.h"
#include "platform/types.h"

void ToggleReverseSide(HWND window);
void DuplicateThreadingRight(HWND window);
void DuplicatePedallingUp(HWND window);
void ClearThreading(HWND window);
void ClearTieUp(HWND window);
void ClearPedalling(HWND window);
void ToggleAutomaticRedraw(HWND window);
void RedrawNow(HWND window);

// Changing the loom's size: shafts come and go at the top, so every shaft keeps its number
// counted from the bottom, and pedals at the right. The question a change asks first when
// shafts or pedals it removes are in use, in text (LOOM_QUESTION_SIZE); false, with text
// empty, when none is.
constexpr int LOOM_QUESTION_SIZE = 320;
bool LoomSizeQuestion(const WeavingData* data, int16_t shafts, int16_t pedals, char* text);
// Gives the draft the size (held to the loom's range): threads on a removed shaft, rows on
// a removed pedal and their ties are cleared. Marks the draft changed, recalculates, fits
// the window to the new layout and repaints it.
void ChangeLoomSize(HWND window, int16_t shafts, int16_t pedals);
