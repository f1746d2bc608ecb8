// Printing one draft on the queue chosen in Print Setup, or the default printer: the
// screen picture enlarged by a whole number, with a modeless dialog that offers Cancel
// while the job runs. A failure says why, when the print system tells.
#include "print/printing.h"

#include <cstdio>
#include <cstring>

#include "base/globals.h"
#include "base/layout.h"
#include "drafts/draft_window_list.h"
#include "file/file_commands.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "print/print_setup.h"
#include "view/painting.h"

int16_t printCancelled;
HWND printingDialog;

namespace {

constexpr int DEVICE_SETTING_SIZE = 160;
constexpr int WORDS_SIZE = 256;
bool jobRunning = false;  // between the start of a job and its end
const char FAILURE[] = "Could not print pattern";
const char NO_PRINTER[] = "No printer is set up. Choose one with File > Print Setup.";
const char NO_ANSWER[] = "The print server did not answer.";

// The next token as the standard strtok finds it: leading separators are skipped, the
// token ends at the next separator, which is overwritten with a zero.
char* NextToken(char** cursor, const char* separators)
{
    char* start = *cursor + std::strspn(*cursor, separators);
    if (*start == '\0') {
        *cursor = start;
        return nullptr;
    }
    char* end = start + std::strcspn(start, separators);
    if (*end != '\0') {
        *end = '\0';
        ++end;
    }
    *cursor = end;
    return start;
}

}  // namespace

bool SplitDeviceSetting(char* setting, char** printer, char** driver, char** port)
{
    char* cursor = setting;
    *printer = NextToken(&cursor, ",");
    *driver = *printer ? NextToken(&cursor, ", ") : nullptr;
    *port = *driver ? NextToken(&cursor, ", ") : nullptr;
    return *printer && *driver && *port;
}

void DescribePrintError(int16_t error, const char* queue, const char* words, char* reason)
{
    reason[0] = '\0';
    switch (error) {
        case PRERR_NO_ANSWER:
            std::snprintf(reason, PRINT_REASON_SIZE, "%s", NO_ANSWER);
            break;
        case PRERR_NOT_ACCEPTING:
            std::snprintf(reason, PRINT_REASON_SIZE, "The printer %s is not accepting jobs.", queue);
            break;
        case PRERR_NO_SYSTEM:
            std::snprintf(reason, PRINT_REASON_SIZE, "%s", NO_PRINTER);
            break;
        case PRERR_NOT_FOUND:
        case PRERR_REFUSED:
            std::snprintf(reason, PRINT_REASON_SIZE, "%s", words ? words : "");
            break;
    }
}

HDC CreateDefaultPrinterDC()
{
    char reason[PRINT_REASON_SIZE];
    return CreateChosenPrinterDC(nullptr, reason, nullptr);
}

HDC CreateChosenPrinterDC(const PrintChoice* chosen, char* reason, char* queueUsed)
{
    reason[0] = '\0';
    if (queueUsed) queueUsed[0] = '\0';
    DEVMODE mode{};
    if (chosen) {
        mode.dmFields = DM_ORIENTATION | (chosen->paper[0] ? DM_FORMNAME : 0);
        mode.dmOrientation = chosen->orientation;
        std::snprintf(mode.dmFormName, sizeof mode.dmFormName, "%s", chosen->paper);
    }
    char words[WORDS_SIZE];
    if (chosen && chosen->queue[0]) {
        if (HDC dc = CreateDC("CUPS", chosen->queue, chosen->queue, &mode)) {
            if (queueUsed) std::snprintf(queueUsed, QUEUE_NAME_SIZE, "%s", chosen->queue);
            return dc;
        }
        const int16_t error = GetPrintError(words, sizeof words);
        // A queue that has gone leaves the default one; any other failure is the chosen queue's.
        if (error != PRERR_NOT_FOUND) {
            DescribePrintError(error, chosen->queue, words, reason);
            return nullptr;
        }
    }
    char setting[DEVICE_SETTING_SIZE];
    GetProfileString("windows", "device", ",,,", setting, DEVICE_SETTING_SIZE);
    char *printer, *driver, *port;
    if (!SplitDeviceSetting(setting, &printer, &driver, &port)) {
        if (GetPrintError(nullptr, 0) == PRERR_NO_ANSWER)
            std::snprintf(reason, PRINT_REASON_SIZE, "%s", NO_ANSWER);
        else
            std::snprintf(reason, PRINT_REASON_SIZE, "%s", NO_PRINTER);
        return nullptr;
    }
    HDC dc = CreateDC(driver, printer, port, chosen ? &mode : nullptr);
    if (dc && queueUsed) std::snprintf(queueUsed, QUEUE_NAME_SIZE, "%s", printer);
    if (!dc) {
        const int16_t error = GetPrintError(words, sizeof words);
        DescribePrintError(error, printer, words, reason);
    }
    return dc;
}

BOOL PrintingDialogProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    switch (message) {
        case WM_INITDIALOG:
            SetWindowText(dialog, appTitle);
            EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_GRAYED);
            return TRUE;
        case WM_COMMAND:
            // Cancel, Enter and Esc all end the job.
            printCancelled = 1;
            EnableWindow(GetParent(dialog), TRUE);
            DestroyWindow(dialog);
            printingDialog = nullptr;
            return TRUE;
    }
    return FALSE;
}

BOOL PrintAbortProc(HDC, int16_t)
{
    MSG message;
    while (printCancelled == 0 && PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (printingDialog && IsDialogMessage(printingDialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return printCancelled == 0;
}

int16_t PictureWidth(const DraftLayout& layout)
{
    return static_cast<int16_t>(layout.currentColourBox.right + 20);
}

int16_t PictureHeight(const DraftLayout& layout)
{
    return static_cast<int16_t>(layout.patternArea.bottom + 20);
}

bool ScaleToPrinter(HDC printer, const DraftLayout& layout)
{
    const int16_t across = static_cast<int16_t>(GetDeviceCaps(printer, HORZRES) / PictureWidth(layout));
    const int16_t down = static_cast<int16_t>(GetDeviceCaps(printer, VERTRES) / PictureHeight(layout));
    const int16_t scale = across < down ? across : down;
    if (scale <= 0) return false;
    SetMapMode(printer, MM_ANISOTROPIC);
    SetWindowExt(printer, 1, 1);
    SetViewportExt(printer, scale, scale);
    return true;
}

int16_t PrintDraft(WeavingData* data, HWND window)
{
    char reason[PRINT_REASON_SIZE];
    return PrintDraftWithReason(data, window, reason);
}

int16_t PrintDraftWithReason(WeavingData* data, HWND window, char* reason)
{
    reason[0] = '\0';
    // One job at a time: a Print chosen while a job handles the program's messages
    // would take over the running job's dialog and cancel flag, and the running job's
    // dialog would be left on the screen. The job counts from here, as waiting for
    // the print system to name the printer handles messages too.
    if (jobRunning) return 1;
    jobRunning = true;
    char queue[QUEUE_NAME_SIZE];
    HDC printer = CreateChosenPrinterDC(&CurrentPrintChoice(), reason, queue);
    if (!printer) {
        jobRunning = false;
        return 1;
    }

    if (!ScaleToPrinter(printer, LayoutOf(data))) {
        // Narrower than the picture: a page of nothing would help no one.
        DeleteDC(printer);
        jobRunning = false;
        return 1;
    }

    EnableWindow(window, FALSE);
    printCancelled = 0;
    FARPROC dialogProc = MakeProcInstance(reinterpret_cast<FARPROC>(PrintingDialogProc), appInstance);
    FARPROC abortProc = MakeProcInstance(reinterpret_cast<FARPROC>(PrintAbortProc), appInstance);
    printingDialog = CreateDialog(appInstance, MAKEINTRESOURCE(PRINTING_DIALOG), window,
                                  reinterpret_cast<DLGPROC>(dialogProc));
    Escape(printer, SETABORTPROC, 0, reinterpret_cast<const void*>(abortProc), nullptr);

    // The job is named as the draft's title names it, without the folder: "twill.lmw".
    char title[FILE_NAME_SIZE + 32];
    GetWindowText(window, title, sizeof title);
    const char* jobName = NameOf(title);
    bool printed = false;
    if (Escape(printer, STARTDOC, static_cast<int16_t>(std::strlen(jobName)), jobName, nullptr) > 0) {
        // Handle what is pending now: the dialog is drawn and a queued Cancel counts.
        PrintAbortProc(printer, 0);
        PaintDraft(data, printer);
        if (printCancelled)
            Escape(printer, ABORTDOC, 0, nullptr, nullptr);
        else
            // A job the printer would not take is a failure too.
            printed = Escape(printer, ENDDOC, 0, nullptr, nullptr) > 0;
        if (!printed && !printCancelled) {
            char words[WORDS_SIZE];
            const int16_t error = GetPrintError(words, sizeof words);
            DescribePrintError(error, queue, words, reason);
        }
    }

    if (printCancelled == 0) {
        EnableWindow(window, TRUE);
        if (printingDialog) {
            DestroyWindow(printingDialog);
            printingDialog = nullptr;
        }
    }
    FreeProcInstance(dialogProc);
    FreeProcInstance(abortProc);
    DeleteDC(printer);
    jobRunning = false;
    return printed && printCancelled == 0 ? 0 : 1;
}

void PrintDraftWindow(HWND window)
{
    // The window is held until the record is unlocked, so that a close asked for
    // meanwhile (also during the failure message) waits for the job.
    DraftHold hold;
    HoldDraftWindow(&hold, window, HOLD_FOR_JOB);

    WeavingData* data = LockDraft(window);
    char reason[PRINT_REASON_SIZE];
    if (PrintDraftWithReason(data, window, reason) != 0) {
        char text[sizeof FAILURE + PRINT_REASON_SIZE + 1];
        std::snprintf(text, sizeof text, "%s%s%s", FAILURE, reason[0] ? "\n" : "", reason);
        MessageBox(window, text, appTitle, MB_ICONEXCLAMATION | MB_OK);
    }
    UnlockDraft(window);

    ReleaseDraftWindow(&hold);
}
