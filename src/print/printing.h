// Printing one draft on the queue chosen in Print Setup, or the default printer.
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
int16_t PictureWidth(const DraftLayout& layout);
int16_t PictureHeight(const DraftLayout& layout);
// Maps the printer DC's drawing so that each layout pixel is a square of the largest
// whole number of device pixels at which the picture fits the printable area. False,
// with nothing changed, when not even one does.
bool ScaleToPrinter(HDC printer, const DraftLayout& layout);
// The printer DC of the default printer, portrait on its default paper.
HDC CreateDefaultPrinterDC();
struct PrintChoice;
constexpr int PRINT_REASON_SIZE = 320;
// The printer DC of the chosen queue, on its paper and in its orientation, or of the
// default printer when none is chosen (chosen may be null) or the chosen one has gone.
// None when neither can be had, with the failure's reason in reason (PRINT_REASON_SIZE;
// empty when the print system gave none); queueUsed (QUEUE_NAME_SIZE, may be null) gets
// the queue's name.
HDC CreateChosenPrinterDC(const PrintChoice* chosen, char* reason, char* queueUsed);
// The failure box's second line for GetPrintError's answer about the queue.
void DescribePrintError(int16_t error, const char* queue, const char* words, char* reason);
// As PrintDraft, with the failure's reason in reason (PRINT_REASON_SIZE).
int16_t PrintDraftWithReason(WeavingData* data, HWND window, char* reason);
BOOL PrintingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PrintAbortProc(HDC printerDC, int16_t code);
// Splits a "device" setting as strtok would: the printer name up to the first ",", then
// the driver and the port, each ending at "," or " ". Leading separators are skipped;
// false when any of the three is missing. Writes zeros into the setting.
bool SplitDeviceSetting(char* setting, char** printer, char** driver, char** port);
