// Print Setup: the queue, paper and orientation Print uses, chosen in a dialog and kept
// for the run and in the program's settings ([Print] Queue=, Paper=, Orientation=).
#pragma once

#include "platform/gdi.h"
#include "platform/types.h"

// The dialog's resource number and its controls.
constexpr int16_t PRINT_SETUP_DIALOG = 102;
constexpr int16_t IDC_PRINTER_LIST = 1001;
constexpr int16_t IDC_PAPER_LIST = 1002;
constexpr int16_t IDC_PORTRAIT = 1003;
constexpr int16_t IDC_LANDSCAPE = 1004;
constexpr int16_t IDC_PRINTER_NOTE = 1005;

constexpr int QUEUE_NAME_SIZE = 128;

struct PrintChoice {
    char queue[QUEUE_NAME_SIZE];  // empty: the default queue
    char paper[CCHPAPERNAME];     // empty: the queue's default paper
    int16_t orientation;          // DMORIENT_PORTRAIT or DMORIENT_LANDSCAPE
};

// The choice in force: read from the settings the first time it is asked for, then
// what the last OK of Print Setup chose.
const PrintChoice& CurrentPrintChoice();
// Forgets the choice of this run, so that the next use reads the settings again.
void ForgetPrintChoice();
// File > Print Setup: the dialog over the owner; OK keeps the choice, Cancel changes nothing.
void PrintSetupCommand(HWND owner);
BOOL PrintSetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
