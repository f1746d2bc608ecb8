// The menu model's records, shared by the model (menu.cpp) and its Qt view
// (menu_view.cpp) only.
#pragma once

#include <QAction>
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

struct MenuEntry {
    UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
    UINT id = 0;
    std::string text;
    HMENU popup;
    bool windowList = false;                 // one of the MDI client's entries for its children
    std::vector<QPointer<QAction>> actions;  // the actions that show this entry
};

struct MenuRecord {
    std::vector<MenuEntry> entries;
    std::vector<QPointer<QWidget>> views;  // QMenuBar or QMenu showing this menu
    HWND owner;  // the window whose menu bar shows it: gets WM_INITMENU and WM_COMMAND
    HMENU bar;   // that menu bar
};

// The live menu with this handle; null for none.
MenuRecord* Record(HMENU menu);
// The entry with this command in the menu or, depth first, in its popups.
MenuEntry* FindCommand(HMENU menu, UINT command);

// ---- The view (menu_view.cpp) ----------------------------------------------------------
// Copies the entry's grey and check state to the actions that show it.
void ShowEntryState(MenuEntry& entry);
// Empties a menu bar or popup widget.
void ClearView(QWidget* view);
// Fills the widget with the menu's entries; their popups tell owner before they open.
void BuildView(QWidget* view, HMENU menu, HWND owner, HMENU bar);
// Shows the menu afresh in every widget that shows it (after its items changed).
void RebuildViews(HMENU menu);

}  // namespace platform
