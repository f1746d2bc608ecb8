// Making and removing draft windows through the MDI client.
#include "shell/draft_windows.h"

#include "model/weaving_data.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "print/printing.h"
#include "shell/globals.h"
#include "view/layout.h"

char draftClassName[64] = "LmwChildFrame";

HWND CreateDraftWindow()
{
    MDICREATESTRUCT create = {};
    create.szClass = draftClassName;
    create.szTitle = "Untitled";
    create.hOwner = appInstance;
    create.x = CW_USEDEFAULT;
    create.y = CW_USEDEFAULT;
    create.cx = static_cast<int16_t>(coloursArea.right + 25);
    create.cy = static_cast<int16_t>(coloursArea.bottom + 70);
    create.style = 0;
    create.lParam = 0;
    LRESULT result = SendMessage(clientWindow, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create));
    HWND window(static_cast<uint16_t>(result));
    if (!window)
        MessageBox(frameWindow, "Could not open a new draft window", appTitle, MB_ICONEXCLAMATION | MB_OK);
    return window;
}

void NewDraftWindow()
{
    HWND window = CreateDraftWindow();
    if (!window) return;
    WeavingData* data = LockDraft(window);
    ResetDraft(window, data, 0);
    UnlockDraft(window);
}

void DestroyDraftWindow(HWND window)
{
    // A draft being printed keeps its record until the job ends; the print job
    // destroys the window then.
    if (IsPrintingDraft(window)) {
        RequestCloseAfterPrinting(window);
        return;
    }
    SendMessage(GetParent(window), WM_MDIDESTROY, static_cast<WPARAM>(window), 0);
}

namespace {

BOOL CloseDraftIfAllowed(HWND window, LPARAM /*data*/)
{
    // Windows with an owner are the title windows of minimised drafts.
    if (GetWindow(window, GW_OWNER)) return 1;
    SendMessage(clientWindow, WM_MDIRESTORE, static_cast<WPARAM>(window), 0);
    if (static_cast<int32_t>(SendMessage(window, WM_QUERYENDSESSION, 0, 0)) != 0) DestroyDraftWindow(window);
    // Go on in every case: a Cancel keeps only this draft open.
    return 1;
}

}  // namespace

void CloseAllDrafts()
{
    FARPROC procedure = MakeProcInstance(reinterpret_cast<FARPROC>(CloseDraftIfAllowed), appInstance);
    EnumChildWindows(clientWindow, reinterpret_cast<WNDENUMPROC>(procedure), 0);
    FreeProcInstance(procedure);
}
