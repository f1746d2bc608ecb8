// Printing one draft on the default printer.
#pragma once

#include "model/weaving_data.h"

extern int16_t printCancelled;
extern HWND printingDialog;

void PrintDraftWindow(HWND window);
int16_t PrintDraft(WeavingData* data, HWND window);
HDC CreateDefaultPrinterDC();
BOOL PrintingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PrintAbortProc(HDC printerDC, int16_t code);
// True while the window's draft is being printed: it must not be destroyed then.
bool IsPrintingDraft(HWND window);
