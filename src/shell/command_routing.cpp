// Every menu command and accelerator reaches the frame: it runs the program-wide ones
// and hands the others to the active draft. The menu's marks follow the active draft.
#include <cstdio>
#include <cstdlib>

#include "base/globals.h"
#include "drafts/draft_window_list.h"
#include "drafts/draft_zoom.h"
#include "drafts/loom_size_dialog.h"
#include "file/file_commands.h"
#include "file/recent_files.h"
#include "file/recovery_copies.h"
#include "model/draft_commands.h"
#include "model/undo_history.h"
#include "model/weaving_data.h"
#include "platform/user.h"
#include "print/clipboard_commands.h"
#include "print/draft_export.h"
#include "print/print_setup.h"
#include "print/printing.h"
#include "shell/command_ids.h"
#include "shell/shell.h"
#include "view/painting.h"

namespace {

HWND ActiveDraft()
{
    return HWND(static_cast<uint16_t>(SendMessage(clientWindow, WM_MDIGETACTIVE, 0, 0)));
}

// Runs the command if it is one of the frame's own; false for every other number.
bool RunFrameCommand(HWND frame, WPARAM command)
{
    switch (command) {
        case IDM_EXIT:
            SendMessage(frame, WM_CLOSE, 0, 0);
            return true;
        case IDM_HELP_GENERAL:
        case IDM_HELP_THREADING:
        case IDM_HELP_TIEUP:
        case IDM_HELP_PEDALLING:
        case IDM_HELP_COLOURS:
        case IDM_HELP_BLANK:
        case IDM_HELP_SAME_COLOUR:
        case IDM_HELP_PEDAL_ERROR:
        case IDM_HELP_KEYBOARD:
            ShowHelpText(command);
            return true;
        case IDM_NEW:
            NewDraftWindow();
            return true;
        case IDM_OPEN:
            OpenDraftFile();
            return true;
        case IDM_ABOUT:
            ShowAboutBox();
            return true;
        case IDM_PRINT_SETUP:
            PrintSetupCommand(frame);
            return true;
        case IDM_CLOSE_ALL:
            CloseAllDrafts();
            return true;
        case IDM_TILE:
            SendMessage(clientWindow, WM_MDITILE, 0, 0);
            return true;
        case IDM_CASCADE:
            SendMessage(clientWindow, WM_MDICASCADE, 0, 0);
            return true;
        case IDM_ARRANGE_ICONS:
            SendMessage(clientWindow, WM_MDIICONARRANGE, 0, 0);
            return true;
        case IDM_PASTE:
            // With no draft, Paste opens one; otherwise it is the active draft's.
            if (IsWindow(ActiveDraft())) return false;
            PasteDraft(HWND());
            if (IsWindow(ActiveDraft())) NoteDraftAction(ActiveDraft());
            return true;
        default:
            if (command >= IDM_RECENT_FIRST && command < IDM_RECENT_FIRST + RECENT_FILES) {
                OpenRecentFile(static_cast<int>(command - IDM_RECENT_FIRST));
                return true;
            }
            return false;
    }
}

// The step a draft command records when it changes the content.
int16_t StepOfCommand(WPARAM command)
{
    switch (command) {
        case IDM_DUPLICATE_THREADING:
            return STEP_DUPLICATE_THREADING;
        case IDM_DUPLICATE_PEDALLING:
            return STEP_DUPLICATE_PEDALLING;
        case IDM_CLEAR_THREADING:
            return STEP_CLEAR_THREADING;
        case IDM_CLEAR_TIEUP:
            return STEP_CLEAR_TIEUP;
        case IDM_CLEAR_PEDALLING:
            return STEP_CLEAR_PEDALLING;
        case IDM_REVERT:
            return STEP_REVERT;
        case IDM_PASTE:
            return STEP_PASTE;
        case IDM_LOOM_SIZE:
            return STEP_LOOM_SIZE;
        default:
            return STEP_BY_PART;
    }
}

// "&Undo\tCtrl+Z", or with the step named: "&Undo Clear tie-up\tCtrl+Z".
void SetStepItem(HMENU menu, UINT item, const char* verb, const char* key, int16_t kind)
{
    char text[64];
    if (kind == STEP_NONE)
        std::snprintf(text, sizeof text, "&%s\t%s", verb, key);
    else
        std::snprintf(text, sizeof text, "&%s %s\t%s", verb, StepName(kind), key);
    ModifyMenu(menu, item, MF_BYCOMMAND | MF_STRING | (kind == STEP_NONE ? MF_GRAYED : MF_ENABLED), item,
               text);
}

UINT Greyed(bool greyed)
{
    return greyed ? MF_GRAYED : MF_ENABLED;
}
UINT Checked(bool checked)
{
    return checked ? MF_CHECKED : MF_UNCHECKED;
}

}  // namespace

void RouteFrameCommand(HWND frame, WPARAM wParam, LPARAM lParam)
{
    if (RunFrameCommand(frame, wParam)) return;
    HWND draft = ActiveDraft();
    if (IsWindow(draft)) RouteDraftCommand(draft, wParam, lParam);
    // The window list of the Window popup (200 and up) is served here.
    DefFrameProc(frame, clientWindow, WM_COMMAND, wParam, lParam);
}

// Undo is recorded around the commands: what a command changed in the content is one step.
namespace {

// The File, Edit and View menus' commands on a draft; false for any other.
bool RunFileEditOrViewCommand(HWND window, WPARAM command)
{
    switch (command) {
        case IDM_SAVE:
            SaveCommand(window);
            break;
        case IDM_SAVE_AS:
            SaveAsCommand(window);
            break;
        case IDM_EXPORT:
            ExportDraftWindow(window);
            break;
        case IDM_REVERT:
            RevertDraft(window);
            break;
        case IDM_RESERVED:
            break;
        case IDM_PRINT:
            PrintDraftWindow(window);
            break;
        case IDM_CLOSE:
            CloseDraftWindow(window);
            break;
        case IDM_UNDO:
            UndoDraftStep(window);
            break;
        case IDM_REDO:
            RedoDraftStep(window);
            break;
        case IDM_COPY:
            CopyDraft(window);
            break;
        case IDM_PASTE:
            PasteDraft(window);
            break;
        case IDM_ZOOM_IN:
            ZoomDraft(window, static_cast<int16_t>(DraftZoom(window) + 1));
            break;
        case IDM_ZOOM_OUT:
            ZoomDraft(window, static_cast<int16_t>(DraftZoom(window) - 1));
            break;
        case IDM_ACTUAL_SIZE:
            ZoomDraft(window, SMALLEST_ZOOM);
            break;
        default:
            return false;
    }
    return true;
}

// The Options menu's commands; false for any other.
bool RunOptionsCommand(HWND window, WPARAM command)
{
    switch (command) {
        case IDM_DUPLICATE_THREADING:
            DuplicateThreadingRight(window);
            break;
        case IDM_DUPLICATE_PEDALLING:
            DuplicatePedallingUp(window);
            break;
        case IDM_CLEAR_THREADING:
            ClearThreading(window);
            break;
        case IDM_CLEAR_TIEUP:
            ClearTieUp(window);
            break;
        case IDM_CLEAR_PEDALLING:
            ClearPedalling(window);
            break;
        case IDM_LOOM_SIZE:
            LoomSizeCommand(window);
            break;
        case IDM_AUTO_REDRAW:
            ToggleAutomaticRedraw(window);
            break;
        case IDM_REDRAW_NOW:
            RedrawNow(window);
            break;
        case IDM_LABEL_PARTS:
            ToggleLabelParts(window);
            break;
        case IDM_REVERSE_SIDE:
            ToggleReverseSide(window);
            break;
        case IDM_DITHER:
            ToggleDitherColours(window);
            break;
        default:
            return false;
    }
    return true;
}

}  // namespace

void RouteDraftCommand(HWND window, WPARAM wParam, LPARAM lParam)
{
    BeginDraftAction(window);
    if (!RunFileEditOrViewCommand(window, wParam) && !RunOptionsCommand(window, wParam))
        DefMDIChildProc(window, WM_COMMAND, wParam, lParam);
    if (IsWindow(window)) EndDraftAction(window, StepOfCommand(wParam));
}

void EndDraftAction(HWND window, int16_t kind)
{
    RecordDraftAction(window, kind);
    NoteDraftAction(window);
}

void InitMenuForActiveDraft(HMENU menu)
{
    HWND draft = ActiveDraft();
    if (IsWindow(draft)) {
        const WeavingData* data = LockDraft(draft);
        UpdateMenuState(data, menu);
        UnlockDraft(draft);
    } else {
        UpdateMenuState(nullptr, menu);
    }
    UpdateEditMenuState(IsWindow(draft) ? draft : HWND(), menu);
    UpdateViewMenuState(IsWindow(draft) ? draft : HWND(), menu);
}

void ZoomDraftByWheel(HWND window, int16_t delta)
{
    // A fine wheel (a touchpad) turns in parts of a notch: they add up to steps.
    static int turned = 0;
    turned += delta;
    const int steps = turned / WHEEL_DELTA;
    turned -= steps * WHEEL_DELTA;
    for (int step = 0; step < std::abs(steps) && IsWindow(window); ++step)
        RouteDraftCommand(window, steps > 0 ? IDM_ZOOM_IN : IDM_ZOOM_OUT, 0);
}

void UpdateViewMenuState(HWND draft, HMENU menu)
{
    const int16_t zoom = DraftZoom(draft);
    EnableMenuItem(menu, IDM_ZOOM_IN, MF_BYCOMMAND | Greyed(!draft || zoom >= LARGEST_ZOOM));
    EnableMenuItem(menu, IDM_ZOOM_OUT, MF_BYCOMMAND | Greyed(!draft || zoom <= SMALLEST_ZOOM));
    EnableMenuItem(menu, IDM_ACTUAL_SIZE, MF_BYCOMMAND | Greyed(!draft || zoom <= SMALLEST_ZOOM));
}

void UpdateEditMenuState(HWND draft, HMENU menu)
{
    SetStepItem(menu, IDM_UNDO, "Undo", "Ctrl+Z", draft ? UndoStepKind(draft) : STEP_NONE);
    SetStepItem(menu, IDM_REDO, "Redo", "Ctrl+Y", draft ? RedoStepKind(draft) : STEP_NONE);
    // Paste is greyed only while the Edit menu shows (InitMenuPopup): asking the
    // clipboard on every key would wait on a program that does not answer. Its key
    // always reaches PasteDraft, which asks then.
    EnableMenuItem(menu, IDM_PASTE, MF_BYCOMMAND | MF_ENABLED);
}

void InitMenuPopup(HMENU popup)
{
    if (GetMenuState(popup, IDM_PASTE, MF_BYCOMMAND) != -1)
        EnableMenuItem(popup, IDM_PASTE, MF_BYCOMMAND | Greyed(!ClipboardHoldsDraft()));
}

void UpdateMenuState(const WeavingData* data, HMENU menu)
{
    // There is no selection to cut; Undo, Redo and Paste follow the draft's history and
    // the clipboard (UpdateEditMenuState).
    EnableMenuItem(menu, IDM_CUT, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(menu, IDM_NEW, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(menu, IDM_OPEN, MF_BYCOMMAND | MF_ENABLED);

    // Items that need a draft; the marks that follow it are set only when there is one,
    // so with no draft they keep what they showed last.
    static constexpr UINT DRAFT_ITEMS[] = {
        IDM_CLOSE,
        IDM_COPY,
        IDM_SAVE_AS,
        IDM_EXPORT,
        IDM_PRINT,
        IDM_DUPLICATE_THREADING,
        IDM_DUPLICATE_PEDALLING,
        IDM_CLEAR_THREADING,
        IDM_CLEAR_TIEUP,
        IDM_CLEAR_PEDALLING,
        IDM_LOOM_SIZE,
        IDM_REDRAW_NOW,
        IDM_AUTO_REDRAW,
        IDM_REVERSE_SIDE,
        IDM_LABEL_PARTS,
        IDM_DITHER,
        IDM_ARRANGE_ICONS,
        IDM_CASCADE,
        IDM_TILE,
        IDM_CLOSE_ALL,
    };
    for (UINT item : DRAFT_ITEMS) EnableMenuItem(menu, item, MF_BYCOMMAND | Greyed(data == nullptr));

    if (!data) {
        EnableMenuItem(menu, IDM_SAVE, MF_BYCOMMAND | MF_GRAYED);
        EnableMenuItem(menu, IDM_REVERT, MF_BYCOMMAND | MF_GRAYED);
        return;
    }
    // An untitled draft can always be saved; a saved one only when it has changes.
    EnableMenuItem(menu, IDM_SAVE, MF_BYCOMMAND | Greyed(!data->changed && data->haveFileName));
    EnableMenuItem(menu, IDM_REVERT, MF_BYCOMMAND | Greyed(!(data->haveFileName && data->changed)));
    CheckMenuItem(menu, IDM_AUTO_REDRAW, MF_BYCOMMAND | Checked(data->autoRedraw != 0));
    CheckMenuItem(menu, IDM_REVERSE_SIDE, MF_BYCOMMAND | Checked(data->inverse != 0));
    CheckMenuItem(menu, IDM_LABEL_PARTS, MF_BYCOMMAND | Checked(data->labelParts != 0));
    CheckMenuItem(menu, IDM_DITHER, MF_BYCOMMAND | Checked(ditherColours != 0));
}
