// Print Setup: a dialog of the program's resources listing the print system's queues
// (the default marked), the chosen queue's papers (its default chosen) and the two
// orientations. Each question to the print system keeps its time limit; a server that
// does not answer leaves the lists empty with a note in the dialog.
#include "print/print_setup.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/globals.h"
#include "base/settings.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "print/printing.h"

namespace {

constexpr int MAX_QUEUES = 64;
constexpr int QUEUE_LIST_SIZE = 8192;
constexpr int DEVICE_SETTING_SIZE = 160;
const char DEFAULT_MARK[] = " (default)";
const char NO_ANSWER[] = "The print server did not answer.";
const char PORTRAIT[] = "Portrait";
const char LANDSCAPE[] = "Landscape";

PrintChoice choice;
bool choiceRead = false;

// The queues the open dialog lists, in the list's order.
char queueNames[MAX_QUEUES][QUEUE_NAME_SIZE];
int queueCount = 0;

void CopyText(char* target, int size, const char* source)
{
    std::snprintf(target, static_cast<size_t>(size), "%s", source ? source : "");
}

void ReadChoice()
{
    choice = PrintChoice{};
    GetPrivateProfileString("Print", "Queue", "", choice.queue, sizeof choice.queue, SETTINGS_FILE);
    GetPrivateProfileString("Print", "Paper", "", choice.paper, sizeof choice.paper, SETTINGS_FILE);
    char orientation[16];
    GetPrivateProfileString("Print", "Orientation", PORTRAIT, orientation, sizeof orientation, SETTINGS_FILE);
    choice.orientation = std::strcmp(orientation, LANDSCAPE) == 0 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    choiceRead = true;
}

void KeepChoice(const PrintChoice& chosen)
{
    choice = chosen;
    choiceRead = true;
    // One write of the whole section: another program reading it sees all three or none.
    char section[QUEUE_NAME_SIZE + CCHPAPERNAME + 64];
    const int length = std::snprintf(section, sizeof section, "Queue=%s%cPaper=%s%cOrientation=%s%c",
                                     chosen.queue, '\0', chosen.paper, '\0',
                                     chosen.orientation == DMORIENT_LANDSCAPE ? LANDSCAPE : PORTRAIT, '\0');
    if (length < 0 || static_cast<size_t>(length) >= sizeof section) return;
    section[length] = '\0';
    WritePrivateProfileSection("Print", section, SETTINGS_FILE);
}

// The default queue's name, or "" when there is none or it is not a print system queue.
void DefaultQueue(char* name)
{
    char setting[DEVICE_SETTING_SIZE];
    GetProfileString("windows", "device", ",,,", setting, sizeof setting);
    char *printer, *driver, *port;
    name[0] = '\0';
    if (SplitDeviceSetting(setting, &printer, &driver, &port) && std::strcmp(driver, "CUPS") == 0)
        CopyText(name, QUEUE_NAME_SIZE, printer);
}

void ShowNoAnswer(HWND dialog)
{
    SetDlgItemText(dialog, IDC_PRINTER_NOTE, NO_ANSWER);
}

// Fills the paper list with the queue's papers, choosing the one of that name, else the
// queue's default.
void FillPapers(HWND dialog, const char* queue, const char* wanted)
{
    SendDlgItemMessage(dialog, IDC_PAPER_LIST, CB_RESETCONTENT, 0, 0);
    const int32_t count = DeviceCapabilities(queue, queue, DC_PAPERNAMES, nullptr, nullptr);
    if (count < 0 && GetPrintError(nullptr, 0) == PRERR_NO_ANSWER) ShowNoAnswer(dialog);
    if (count <= 0) return;
    std::vector<char> names(static_cast<size_t>(count) * CCHPAPERNAME + CCHPAPERNAME);
    const int32_t filled = DeviceCapabilities(queue, queue, DC_PAPERNAMES, names.data(), nullptr);
    if (filled < 0 && GetPrintError(nullptr, 0) == PRERR_NO_ANSWER) ShowNoAnswer(dialog);
    // The list may have changed between the two questions: never more than was counted.
    const int32_t shown = filled < count ? filled : count;
    DEVMODE defaults{};
    const bool haveDefault = DocumentProperties(dialog, queue, &defaults, nullptr, DM_OUT_BUFFER) == IDOK &&
                             (defaults.dmFields & DM_FORMNAME);
    int16_t chosen = 0, standard = -1;
    bool found = false;
    for (int32_t i = 0; i < shown; ++i) {
        const char* name = names.data() + static_cast<size_t>(i) * CCHPAPERNAME;
        SendDlgItemMessage(dialog, IDC_PAPER_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        if (wanted && *wanted && std::strcmp(name, wanted) == 0) {
            chosen = static_cast<int16_t>(i);
            found = true;
        }
        if (standard < 0 && haveDefault && std::strcmp(name, defaults.dmFormName) == 0)
            standard = static_cast<int16_t>(i);
    }
    if (!found && standard >= 0) chosen = standard;
    SendDlgItemMessage(dialog, IDC_PAPER_LIST, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

// The queue selected in the list, or none.
const char* SelectedQueue(HWND dialog)
{
    const LRESULT index = SendDlgItemMessage(dialog, IDC_PRINTER_LIST, LB_GETCURSEL, 0, 0);
    return index >= 0 && index < queueCount ? queueNames[index] : nullptr;
}

void InitDialog(HWND dialog)
{
    const PrintChoice& current = CurrentPrintChoice();
    CheckRadioButton(dialog, IDC_PORTRAIT, IDC_LANDSCAPE,
                     current.orientation == DMORIENT_LANDSCAPE ? IDC_LANDSCAPE : IDC_PORTRAIT);
    queueCount = 0;
    std::vector<char> list(QUEUE_LIST_SIZE);
    GetProfileString("devices", nullptr, "", list.data(), QUEUE_LIST_SIZE);
    if (list[0] == '\0') {
        if (GetPrintError(nullptr, 0) == PRERR_NO_ANSWER) ShowNoAnswer(dialog);
        return;
    }
    char defaultQueue[QUEUE_NAME_SIZE];
    DefaultQueue(defaultQueue);
    int16_t selected = -1, standard = -1;
    for (const char* name = list.data(); *name && queueCount < MAX_QUEUES; name += std::strlen(name) + 1) {
        CopyText(queueNames[queueCount], QUEUE_NAME_SIZE, name);
        char shown[QUEUE_NAME_SIZE + sizeof DEFAULT_MARK];
        const bool isDefault = std::strcmp(name, defaultQueue) == 0;
        std::snprintf(shown, sizeof shown, "%s%s", name, isDefault ? DEFAULT_MARK : "");
        SendDlgItemMessage(dialog, IDC_PRINTER_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown));
        if (std::strcmp(name, current.queue) == 0) selected = static_cast<int16_t>(queueCount);
        if (isDefault) standard = static_cast<int16_t>(queueCount);
        ++queueCount;
    }
    // The chosen queue, else the default one (also when the chosen one has gone), else the first.
    const bool chosenThere = selected >= 0;
    if (!chosenThere) selected = standard >= 0 ? standard : 0;
    SendDlgItemMessage(dialog, IDC_PRINTER_LIST, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    FillPapers(dialog, queueNames[selected], chosenThere ? current.paper : nullptr);
}

void ChooseAndEnd(HWND dialog)
{
    PrintChoice chosen = CurrentPrintChoice();
    chosen.orientation = IsDlgButtonChecked(dialog, IDC_LANDSCAPE) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // With no list (the server did not answer) the queue and paper stay as they were.
    if (const char* queue = SelectedQueue(dialog)) {
        CopyText(chosen.queue, sizeof chosen.queue, queue);
        chosen.paper[0] = '\0';
        const LRESULT paper = SendDlgItemMessage(dialog, IDC_PAPER_LIST, CB_GETCURSEL, 0, 0);
        const LRESULT papers = SendDlgItemMessage(dialog, IDC_PAPER_LIST, CB_GETCOUNT, 0, 0);
        if (paper >= 0 && paper < papers) {
            // The list holds the names DC_PAPERNAMES gave, each shorter than CCHPAPERNAME.
            char text[CCHPAPERNAME] = "";
            SendDlgItemMessage(dialog, IDC_PAPER_LIST, CB_GETLBTEXT, static_cast<WPARAM>(paper),
                               reinterpret_cast<LPARAM>(text));
            CopyText(chosen.paper, sizeof chosen.paper, text);
        }
    }
    KeepChoice(chosen);
    EndDialog(dialog, IDOK);
}

}  // namespace

const PrintChoice& CurrentPrintChoice()
{
    if (!choiceRead) ReadChoice();
    return choice;
}

void ForgetPrintChoice()
{
    choiceRead = false;
}

BOOL PrintSetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_INITDIALOG:
            InitDialog(dialog);
            return TRUE;
        case WM_COMMAND:
            switch (wParam) {
                case IDOK:
                    ChooseAndEnd(dialog);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
                case IDC_PRINTER_LIST:
                    if (HIWORD(lParam) == LBN_SELCHANGE)
                        if (const char* queue = SelectedQueue(dialog)) FillPapers(dialog, queue, nullptr);
                    return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}

void PrintSetupCommand(HWND owner)
{
    FARPROC procedure = MakeProcInstance(reinterpret_cast<FARPROC>(PrintSetupDialogProc), appInstance);
    DialogBox(appInstance, MAKEINTRESOURCE(PRINT_SETUP_DIALOG), owner, reinterpret_cast<DLGPROC>(procedure));
    FreeProcInstance(procedure);
}
