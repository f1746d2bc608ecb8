// Shared between the layer's menu, MDI and dialog files: the dialogs' calls into the test
// seam, and the menu model's lookups.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "platform/test_seam.h"
#include "platform/types.h"

class QDialog;
class QMenuBar;
struct MENUITEMTEMPLATE;
struct ACCEL;

namespace platform {

// ---- The test seam for boxes and dialogs (test_seam.cpp) ------------------------
// Each does nothing, or answers false, in the program (no test hooks installed).
// Takes the next scripted answer when a test queued one.
bool TakeScriptedAnswer(DialogKind kind, DialogAnswer* answer);
// True when the next queued answer is of this kind (nothing is taken).
bool NextAnswerIs(DialogKind kind);
// Tells the tests what the box about to be shown says.
void RecordDialog(DialogKind kind, HWND owner, const std::string& text, const std::string& caption,
                  uint32_t style, uint32_t colour = 0);
// Tells the tests the box or dialog is open now (their watchdog closes one left open).
void WatchDialog(QDialog* dialog, const std::string& name);

// ---- Menu model (menu.cpp) -------------------------------------------------------
// State bits (MF_GRAYED, MF_CHECKED, MF_POPUP) of the item with this command anywhere in
// the menu and its popups; -1 when there is none.
int MenuCommandState(HMENU menu, UINT command);
// A new menu from a flat template list (MF_POPUP opens a popup, MF_END closes it).
HMENU MenuFromTemplate(const MENUITEMTEMPLATE* items, int count);
// Makes the menu the window's menu (GetMenu) and shows it on the bar; its popups send
// WM_INITMENU to the window before they open and their items post WM_COMMAND to it.
void ShowMenuBar(HWND owner, HMENU menu, QMenuBar* bar);
// Replaces the MDI client's list of children at the end of its window menu: a separator,
// then "&1 title", "&2 title" ... with the given ids, the active one checked, and
// "&More windows..." with moreId when that is not 0. Nothing is rebuilt when the list
// is already so.
void SetWindowList(HMENU menu, const std::vector<std::pair<UINT, std::string>>& children, UINT activeId,
                   UINT moreId = 0);

// ---- The MDI client's "Select Window" list (select_window.cpp) -------------------
// Shows every child's title, the current one selected, modal over the owner; the line
// chosen (OK or a double-click) from 0, or -1 when cancelled.
int SelectWindowFromList(HWND owner, const std::vector<std::string>& titles, int current);

// ---- Accelerators (accelerator.cpp) ------------------------------------------------
HACCEL AcceleratorsFromTable(const ACCEL* entries, int count);
// FCONTROL, FSHIFT and FALT as they were held when the key message was made.
BYTE KeyModifiers(const MSG& msg);

// ---- Owners of boxes and dialogs (glue over the window records) ------------------
// The top-level window (frame or dialog) holding the window; none for none.
HWND TopLevelWindow(HWND window);
// The widget showing the window (the frame's QMainWindow, a dialog's QDialog ...).
QWidget* WindowWidget(HWND window);
// Disables the owner's top-level window while a modal box is open, as Windows does, and
// enables it again afterwards when it was enabled before.
struct ModalOwner {
    explicit ModalOwner(HWND owner);
    ~ModalOwner();
    ModalOwner(const ModalOwner&) = delete;
    ModalOwner& operator=(const ModalOwner&) = delete;
    HWND topLevel;
    bool wasEnabled = false;
    QPointer<QWidget> focus;  // given the focus back afterwards, as Windows does
};
// Makes the dialog a modal one over the owner's window (application-modal with an owner).
void PlaceOverOwner(QDialog* dialog, HWND owner);
// Runs the dialog modally over the owner, the owner's window disabled meanwhile; what
// exec() returns. The dialog may be gone afterwards (a QPointer tells).
int RunModal(QDialog* dialog, HWND owner);

}  // namespace platform
