// The testing hooks of the menu bar: choose an item as a click would, and read what the
// bar shows.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/testing.h"
#include "platform/ui_internal.h"
#include "platform/user.h"

namespace {

// The menu bar's action showing this command, searched through the popups.
QAction* FindAction(QWidget* view, uint16_t id, std::vector<QMenu*>* path)
{
    for (QAction* action : view->actions()) {
        if (QMenu* popup = action->menu()) {
            path->push_back(popup);
            if (QAction* found = FindAction(popup, id, path)) return found;
            path->pop_back();
            continue;
        }
        if (!action->isSeparator() && action->data().isValid() && action->data().toInt() == id) return action;
    }
    return nullptr;
}

// The bar showing the frame's menu; none when the frame has no menu.
QMenuBar* ShownBar(HWND frame)
{
    if (!GetMenu(frame)) return nullptr;
    auto* main = qobject_cast<QMainWindow*>(platform::WindowWidget(frame));
    return main ? qobject_cast<QMenuBar*>(main->menuWidget()) : nullptr;
}

}  // namespace

namespace testing_hooks {

bool ChooseMenuItem(HWND frame, uint16_t id)
{
    QMenuBar* bar = ShownBar(frame);
    if (!bar) return false;
    std::vector<QMenu*> path;
    if (!FindAction(bar, id, &path)) return false;
    // Open the popups on the way as a click would; their WM_INITMENU may change the items.
    for (QMenu* popup : path) emit popup->aboutToShow();
    path.clear();
    QAction* action = FindAction(bar, id, &path);
    if (!action || !action->isEnabled()) return false;
    action->trigger();
    return true;
}

MenuItemView MenuItem(HWND frame, uint16_t id)
{
    MenuItemView view;
    QMenuBar* bar = ShownBar(frame);
    if (!bar) return view;
    std::vector<QMenu*> path;
    QAction* action = FindAction(bar, id, &path);
    if (!action) return view;
    view.found = true;
    view.text = platform::TextFromQt(action->text());
    view.enabled = action->isEnabled();
    view.checked = action->isCheckable() && action->isChecked();
    return view;
}

MenuItemView MenuItemWhenShown(HWND frame, uint16_t id)
{
    QMenuBar* bar = ShownBar(frame);
    std::vector<QMenu*> path;
    if (!bar || !FindAction(bar, id, &path)) return MenuItemView{};
    for (QMenu* popup : path) emit popup->aboutToShow();
    return MenuItem(frame, id);
}

std::vector<std::string> MenuPopupTexts(HWND frame, int position)
{
    std::vector<std::string> texts;
    QMenuBar* bar = ShownBar(frame);
    if (!bar) return texts;
    const QList<QAction*> top = bar->actions();
    if (position < 0 || position >= top.size() || !top[position]->menu()) return texts;
    for (QAction* action : top[position]->menu()->actions()) {
        if (action->isSeparator())
            texts.push_back("-");
        else if (action->menu())
            texts.push_back("> " + platform::TextFromQt(action->text()));
        else
            texts.push_back(platform::TextFromQt(action->text()));
    }
    return texts;
}

}  // namespace testing_hooks
