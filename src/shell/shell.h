// The two window procedures, command routing and menu marks.
#pragma once

#include "model/weaving_data.h"

extern HACCEL accelTable;

LRESULT FrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DraftWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void RouteFrameCommand(HWND frame, WPARAM wParam, LPARAM lParam);
void RouteDraftCommand(HWND window, WPARAM wParam, LPARAM lParam);
void InitMenuForActiveDraft(HMENU menu);
void UpdateMenuState(const WeavingData* data, HMENU menu);
