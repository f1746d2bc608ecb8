// The Qt view of the menu model: QMenuBar and QMenu widgets built from the records, their
// actions posting WM_COMMAND, and WM_INITMENU and WM_INITMENUPOPUP before a popup opens.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>
#include <vector>

#include "platform/internal.h"
#include "platform/menu_model.h"
#include "platform/ui_internal.h"
#include "platform/user.h"

namespace platform {

void ShowEntryState(MenuEntry& entry)
{
    const bool enabled = !(entry.flags & (MF_GRAYED | MF_DISABLED));
    const bool checked = (entry.flags & MF_CHECKED) != 0;
    for (const QPointer<QAction>& action : entry.actions) {
        if (!action) continue;
        action->setEnabled(enabled);
        action->setCheckable(checked);
        action->setChecked(checked);
    }
}

namespace {

// Sends WM_INITMENU to the owner before a popup of its menu bar opens, as Windows does
// when the weaver enters the menu, then WM_INITMENUPOPUP for the popup (wParam the
// popup, the low word of lParam its position in its menu); a nested popup gets only
// the second.
void ConnectAboutToShow(QMenu* popup, HWND owner, HMENU bar, bool topLevel, HMENU menu, size_t position)
{
    QObject::connect(popup, &QMenu::aboutToShow, popup, [owner, bar, topLevel, menu, position]() {
        if (topLevel && IsWindow(owner)) SendMessage(owner, WM_INITMENU, bar.value, 0);
        if (IsWindow(owner))
            SendMessage(owner, WM_INITMENUPOPUP, menu.value, MAKELPARAM(static_cast<uint16_t>(position), 0));
    });
}

const char* const MENU_PROPERTY = "loomMenu";

// Takes a popup widget, and the popups inside it, out of the views of their menus.
void ForgetView(QMenu* popup)
{
    const HMENU menu(static_cast<uint16_t>(popup->property(MENU_PROPERTY).toUInt()));
    if (MenuRecord* record = Record(menu))
        std::erase_if(record->views, [popup](const QPointer<QWidget>& view) { return view == popup; });
    for (QAction* action : popup->actions())
        if (QMenu* inner = action->menu()) ForgetView(inner);
}

}  // namespace

void ClearView(QWidget* view)
{
    const QList<QAction*> actions = view->actions();
    for (QAction* action : actions) {
        view->removeAction(action);
        if (QMenu* popup = action->menu()) {
            ForgetView(popup);
            popup->deleteLater();
        } else if (action->parent() == view) {
            action->deleteLater();
        }
    }
}

void BuildView(QWidget* view, HMENU menu, HWND owner, HMENU bar)
{
    MenuRecord* record = Record(menu);
    if (!record) return;
    record->owner = owner;
    record->bar = bar;
    auto* menuBar = qobject_cast<QMenuBar*>(view);
    auto* menuView = qobject_cast<QMenu*>(view);
    for (size_t i = 0; i < record->entries.size(); ++i) {
        MenuEntry& entry = record->entries[i];
        if (entry.flags & MF_SEPARATOR) {
            if (menuView) menuView->addSeparator();
            continue;
        }
        const QString text = platform::TextToQt(entry.text);
        if (entry.flags & MF_POPUP) {
            auto* popup = new QMenu(text, view);
            popup->setProperty(MENU_PROPERTY, static_cast<uint>(entry.popup.value));
            QAction* action = popup->menuAction();
            entry.actions.push_back(action);
            if (MenuRecord* inner = Record(entry.popup)) inner->views.push_back(popup);
            ConnectAboutToShow(popup, owner, bar, menuBar != nullptr, entry.popup, i);
            view->addAction(action);
            BuildView(popup, entry.popup, owner, bar);
            record = Record(menu);
            continue;
        }
        auto* action = new QAction(text, view);
        action->setData(static_cast<int>(entry.id));
        // The text after a tab is only shown as the shortcut; no shortcut is installed.
        // The command is read from the action, which ModifyMenu may give a new one.
        QObject::connect(action, &QAction::triggered, action, [menu, action, owner]() {
            const UINT id = static_cast<UINT>(action->data().toInt());
            // A checkable action toggles itself; the model's state is the true one.
            if (MenuEntry* chosen = FindCommand(menu, id)) ShowEntryState(*chosen);
            PostMessage(owner, WM_COMMAND, id, 0);
        });
        entry.actions.push_back(action);
        ShowEntryState(entry);
        view->addAction(action);
    }
    if (MenuRecord* shown = Record(menu)) {
        for (MenuEntry& entry : shown->entries)
            if (!(entry.flags & (MF_SEPARATOR | MF_POPUP))) ShowEntryState(entry);
    }
}

void RebuildViews(HMENU menu)
{
    MenuRecord* record = Record(menu);
    if (!record) return;
    std::vector<QPointer<QWidget>> views = record->views;
    const HWND owner = record->owner;
    const HMENU bar = record->bar;
    for (MenuEntry& entry : record->entries) entry.actions.clear();
    record->views.clear();
    for (const QPointer<QWidget>& view : views) {
        if (!view) continue;
        Record(menu)->views.push_back(view);
        ClearView(view);
        BuildView(view, menu, owner, bar);
    }
}

void ShowMenuBar(HWND owner, HMENU menu, QMenuBar* bar)
{
    MenuRecord* record = Record(menu);
    if (!record || !bar) return;
    if (std::find(record->views.begin(), record->views.end(), bar) == record->views.end())
        record->views.push_back(bar);
    ClearView(bar);
    BuildView(bar, menu, owner, menu);
}

}  // namespace platform
