// Commands that change a draft as a whole.
#pragma once

#include "platform/types.h"

void ToggleReverseSide(HWND window);
void DuplicateThreadingRight(HWND window);
void DuplicatePedallingUp(HWND window);
void ClearThreading(HWND window);
void ClearTieUp(HWND window);
void ClearPedalling(HWND window);
void ToggleAutomaticRedraw(HWND window);
void RedrawNow(HWND window);
