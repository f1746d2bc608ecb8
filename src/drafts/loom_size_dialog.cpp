// The Loom Size dialog of the program's resources: two edits showing the counts, read
// back on OK as whole numbers and refused with a box when out of range.
#include "drafts/loom_size_dialog.h"

#include <cstdio>

#include "base/globals.h"
#include "drafts/draft_window_list.h"
#include "model/draft_commands.h"
#include "model/weaving_data.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

const char OUT_OF_RANGE[] = "Shafts and pedals are whole numbers from 2 to 32.";

// The counts the open dialog was given, written back on OK.
int16_t* askedShafts = nullptr;
int16_t* askedPedals = nullptr;

void ShowCount(HWND dialog, int16_t id, int16_t count)
{
    char text[8];
    std::snprintf(text, sizeof text, "%d", count);
    SetDlgItemText(dialog, id, text);
}

// The edit's count when it is a whole number in range; otherwise the weaver is told, and
// the edit takes the focus with its text selected to be typed over.
bool ReadCount(HWND dialog, int16_t id, int largest, int16_t* count)
{
    BOOL translated = FALSE;
    const UINT value = GetDlgItemInt(dialog, id, &translated, FALSE);
    if (translated && value >= MIN_LOOM_SIZE && value <= static_cast<UINT>(largest)) {
        *count = static_cast<int16_t>(value);
        return true;
    }
    MessageBox(dialog, OUT_OF_RANGE, appTitle, MB_OK | MB_ICONEXCLAMATION);
    SetDlgItemFocus(dialog, id);
    return false;
}

void ChooseAndEnd(HWND dialog)
{
    int16_t shafts = 0, pedals = 0;
    if (!ReadCount(dialog, IDC_SHAFTS, MAX_SHAFTS, &shafts) ||
        !ReadCount(dialog, IDC_PEDALS, MAX_PEDALS, &pedals))
        return;
    *askedShafts = shafts;
    *askedPedals = pedals;
    EndDialog(dialog, IDOK);
}

}  // namespace

BOOL LoomSizeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
        case WM_INITDIALOG:
            ShowCount(dialog, IDC_SHAFTS, *askedShafts);
            ShowCount(dialog, IDC_PEDALS, *askedPedals);
            return TRUE;
        case WM_COMMAND:
            switch (wParam) {
                case IDOK:
                    ChooseAndEnd(dialog);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}

bool AskLoomSize(HWND owner, int16_t* shafts, int16_t* pedals)
{
    if (!shafts || !pedals) return false;
    askedShafts = shafts;
    askedPedals = pedals;
    FARPROC procedure = MakeProcInstance(reinterpret_cast<FARPROC>(LoomSizeDialogProc), appInstance);
    const int16_t result = DialogBox(appInstance, MAKEINTRESOURCE(LOOM_SIZE_DIALOG), owner,
                                     reinterpret_cast<DLGPROC>(procedure));
    FreeProcInstance(procedure);
    askedShafts = nullptr;
    askedPedals = nullptr;
    return result == IDOK;
}

namespace {

// The dialog and the question, over the held draft; true with the size to take.
bool ChooseLoomSize(HWND window, int16_t* shafts, int16_t* pedals)
{
    const WeavingData* data = LockDraft(window);
    *shafts = data->shafts;
    *pedals = data->pedals;
    UnlockDraft(window);
    if (!AskLoomSize(frameWindow, shafts, pedals)) return false;

    char question[LOOM_QUESTION_SIZE];
    data = LockDraft(window);
    const bool unchanged = *shafts == data->shafts && *pedals == data->pedals;
    const bool ask = LoomSizeQuestion(data, *shafts, *pedals, question);
    UnlockDraft(window);
    if (unchanged) return false;
    return !ask || MessageBox(frameWindow, question, appTitle, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

}  // namespace

void LoomSizeCommand(HWND window)
{
    DraftHold hold;
    HoldDraftWindow(&hold, window, HOLD_FOR_DIALOG);
    int16_t shafts = 0, pedals = 0;
    const bool chosen = ChooseLoomSize(window, &shafts, &pedals);
    if (chosen && !hold.destroyAsked) ChangeLoomSize(window, shafts, pedals);
    ReleaseDraftWindow(&hold);
}
