// The two window procedures, command routing and menu marks.
#pragma once

#include "model/weaving_data.h"

extern HACCEL accelTable;

LRESULT FrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DraftWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void RouteFrameCommand(HWND frame, WPARAM wParam, LPARAM lParam);
void RouteDraftCommand(HWND window, WPARAM wParam, LPARAM lParam);
// After each action of the weaver on a draft: its undo step recorded, its recovery copy
// made due or removed (file/recovery_copies.h).
void EndDraftAction(HWND window, int16_t kind);
void InitMenuForActiveDraft(HMENU menu);
void UpdateMenuState(const WeavingData* data, HMENU menu);
// Undo and Redo named by their steps and greyed with none, Paste not greyed (its
// key asks the clipboard); draft none when no draft is active.
void UpdateEditMenuState(HWND draft, HMENU menu);
// A popup about to show: the one holding Paste greys it when the clipboard holds
// nothing to paste.
void InitMenuPopup(HMENU popup);
// Zoom in greyed at the largest zoom, Zoom out and Actual size at 1, all three with no
// draft (none).
void UpdateViewMenuState(HWND draft, HMENU menu);
// Ctrl with the wheel over a draft zooms it, a step per notch; the wheel alone scrolls.
void ZoomDraftByWheel(HWND window, int16_t delta);

// The draft windows' class under className: DraftWndProc and the draft's extra bytes.
// Start-up registers it as draftClassName; the tests' lone draft windows, made outside
// the MDI client, under a name of their own.
bool RegisterDraftClass(const char* className);

// Start-up up to the message loop: globals, window classes (when there is no previous
// instance), accelerators, layout, frame, MDI client, the drafts recovered from copies
// (OfferRecoveredDrafts), then the files the split command line names (OpenStartFiles),
// or the first untitled draft when none opens and none was recovered.
// False, with no draft window made, when a class or the frame could not be made.
bool StartProgram(HINSTANCE instance, HINSTANCE previousInstance, int16_t showCommand,
                  const char* arguments = "", int argumentCount = 0);
// The message loop; returns the exit code carried by WM_QUIT.
int16_t RunMessageLoop();

// The help box of a help command (15 to 19, 106 to 108), and the About box.
void ShowHelpText(UINT command);
void ShowAboutBox();
