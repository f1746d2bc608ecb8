// The frame window: its MDI client, closing the program and the end of the session.
#include <initializer_list>

#include "base/globals.h"
#include "drafts/draft_window_list.h"
#include "file/recent_files.h"
#include "file/recovery_copies.h"
#include "platform/user.h"
#include "print/clipboard_commands.h"
#include "shell/command_ids.h"
#include "shell/shell.h"

namespace {

constexpr DWORD MDI_CLIENT_STYLE = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
constexpr int16_t WINDOW_POPUP = 4;  // "&Window", which lists the open drafts

LRESULT CreateMdiClient(HWND frame)
{
    CLIENTCREATESTRUCT client = {};
    HMENU menu = GetMenu(frame);
    client.hWindowMenu = menu ? GetSubMenu(menu, WINDOW_POPUP) : HMENU();
    client.idFirstChild = FIRST_CHILD_ID;
    clientWindow = CreateWindow("MDICLIENT", nullptr, MDI_CLIENT_STYLE, 0, 0, 0, 0, frame, HMENU(1),
                                appInstance, &client);
    return clientWindow ? 0 : -1;
}

// Asks every draft whether it may close and destroys those that may; true when no
// draft window is left.
bool CloseEveryDraft(HWND frame)
{
    SendMessage(frame, WM_COMMAND, IDM_CLOSE_ALL, 0);
    return !GetWindow(clientWindow, GW_CHILD);
}

}  // namespace

LRESULT FrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_CREATE:
            return CreateMdiClient(window);

        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;

        case WM_CLOSE:
            // The program ends only when every draft has gone; the frame itself stays
            // until the system removes it as the program ends.
            if (CloseEveryDraft(window))
                SendMessage(window, WM_DESTROY, 0, 0);
            else if (OnlyHeldDraftsRemain())
                // The drafts left may go once their print job ends; so does the program.
                CloseFrameWhenDraftsHaveGone();
            return 0;

        case WM_QUERYENDSESSION:
            return CloseEveryDraft(window) ? 1 : 0;

        case WM_ENDSESSION:
            // The program ends now, asking nothing (a signal): every unsaved draft is
            // kept in its recovery copy for the next start.
            if (wParam) WriteEveryRecoveryCopy();
            return 0;

        case WM_COMMAND:
            RouteFrameCommand(window, wParam, lParam);
            return 0;

        case WM_INITMENU:
            InitMenuForActiveDraft(HMENU(wParam));
            // Read afresh each time: another program may have changed the list.
            ShowRecentFiles(HMENU(wParam), IDM_RECENT_FIRST, IDM_EXIT);
            return 0;

        case WM_INITMENUPOPUP:
            InitMenuPopup(HMENU(wParam));
            return 0;

        case WM_RENDERFORMAT:
            RenderClipboardFormat(static_cast<UINT>(wParam));
            return 0;

        case WM_RENDERALLFORMATS:
            for (UINT format : {DraftClipboardFormat(), UINT(CF_TEXT), PictureClipboardFormat()})
                RenderClipboardFormat(format);
            return 0;

        case WM_DESTROYCLIPBOARD:
            ForgetCopiedDraft();
            return 0;

        default:
            return DefFrameProc(window, clientWindow, message, wParam, lParam);
    }
}
