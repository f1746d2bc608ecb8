// Printing one draft on the default printer: the screen picture enlarged by a whole
// number, with a modeless dialog that offers Cancel while the job runs.
#include "print/printing.h"

#include <cstring>

#include "base/globals.h"
#include "base/layout.h"
#include "drafts/draft_window_list.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "view/painting.h"

int16_t printCancelled;
HWND printingDialog;

namespace {

constexpr int DEVICE_SETTING_SIZE = 80;
bool jobRunning = false;  // between the start of a job and its end
const char JOB_NAME[] = "Raziz4: Printing";
constexpr int16_t JOB_NAME_LENGTH = 16;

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

HDC CreateDefaultPrinterDC()
{
    char setting[DEVICE_SETTING_SIZE];
    GetProfileString("windows", "device", ",,,", setting, DEVICE_SETTING_SIZE);
    char *printer, *driver, *port;
    if (!SplitDeviceSetting(setting, &printer, &driver, &port)) return nullptr;
    return CreateDC(driver, printer, port, nullptr);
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

int16_t PictureWidth()
{
    return static_cast<int16_t>(currentColourBox.right + 20);
}

int16_t PictureHeight()
{
    return static_cast<int16_t>(patternArea.bottom + 20);
}

bool ScaleToPrinter(HDC printer)
{
    const int16_t scale = static_cast<int16_t>(GetDeviceCaps(printer, HORZRES) / PictureWidth());
    if (scale <= 0) return false;
    SetMapMode(printer, MM_ANISOTROPIC);
    SetWindowExt(printer, 1, 1);
    SetViewportExt(printer, scale, scale);
    return true;
}

int16_t PrintDraft(WeavingData* data, HWND window)
{
    // One job at a time: a Print chosen while a job handles the program's messages
    // would take over the running job's dialog and cancel flag, and the running job's
    // dialog would be left on the screen. The job counts from here, as waiting for
    // the print system to name the printer handles messages too.
    if (jobRunning) return 1;
    jobRunning = true;
    HDC printer = CreateDefaultPrinterDC();
    if (!printer) {
        jobRunning = false;
        return 1;
    }

    if (!ScaleToPrinter(printer)) {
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

    bool printed = false;
    if (Escape(printer, STARTDOC, JOB_NAME_LENGTH, JOB_NAME, nullptr) > 0) {
        // Handle what is pending now: the dialog is drawn and a queued Cancel counts.
        PrintAbortProc(printer, 0);
        PaintDraft(data, printer);
        if (printCancelled)
            Escape(printer, ABORTDOC, 0, nullptr, nullptr);
        else
            // A job the printer would not take is a failure too.
            printed = Escape(printer, ENDDOC, 0, nullptr, nullptr) > 0;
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
    if (PrintDraft(data, window) != 0)
        MessageBox(window, "Could not print pattern", appTitle, MB_ICONEXCLAMATION | MB_OK);
    UnlockDraft(window);

    ReleaseDraftWindow(&hold);
}
