// Printing one draft on the default printer.
#pragma once

#include "model/weaving_data.h"

// The printing dialog's resource number, under which the program's resources hold it.
constexpr int16_t PRINTING_DIALOG = 101;

extern int16_t printCancelled;
extern HWND printingDialog;

void PrintDraftWindow(HWND window);
int16_t PrintDraft(WeavingData* data, HWND window);
// The picture PaintDraft draws, in layout pixels from the window's top-left: the screen
// picture with the room on the right and below that printing gives it.
int16_t PictureWidth();
int16_t PictureHeight();
// Maps the printer DC's drawing so that each layout pixel is a square of the largest
// whole number of device pixels at which the picture fits the printable width. False,
// with nothing changed, when not even one does.
bool ScaleToPrinter(HDC printer);
HDC CreateDefaultPrinterDC();
BOOL PrintingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PrintAbortProc(HDC printerDC, int16_t code);
// Splits a "device" setting as strtok would: the printer name up to the first ",", then
// the driver and the port, each ending at "," or " ". Leading separators are skipped;
// false when any of the three is missing. Writes zeros into the setting.
bool SplitDeviceSetting(char* setting, char** printer, char** driver, char** port);
