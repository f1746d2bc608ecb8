// The sub-window that holds an MDI child: its close becomes WM_CLOSE, a disabled child
// takes no input on its frame, and its moves and restacking tell the client what shows.
#include <QCloseEvent>
#include <QMdiArea>

#include "platform/mdi_internal.h"
#include "platform/user.h"

namespace platform {

SubWindow::SubWindow(HWND window, HWND client, QWidget* viewport)
    : QMdiSubWindow(viewport), window_(window), client_(client)
{
}

void SubWindow::showEnabled(bool enabled, QWidget* canvas)
{
    if (enabled == canvas->isEnabled()) return;
    if (!enabled) focusPolicy_ = focusPolicy();
    setFocusPolicy(enabled ? focusPolicy_ : Qt::NoFocus);
    canvas->setEnabled(enabled);
    // Disabling took the keyboard focus; the active child's keys come back to it.
    if (enabled && mdiArea() && mdiArea()->currentSubWindow() == this && canvas->isVisible())
        canvas->setFocus(Qt::OtherFocusReason);
}

void SubWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    CloseUnlessGreyed(window_, CloseDelivery::Post);
}

void SubWindow::changeEvent(QEvent* event)
{
    QMdiSubWindow::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange) UpdateWindowList(client_);
}

// A disabled child takes no mouse input on its frame either.
bool SubWindow::event(QEvent* event)
{
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
        case QEvent::WindowStateChange:
            VisibilityChanged(client_);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            if (!IsWindowEnabled(window_)) return true;
            break;
        default:
            break;
    }
    return QMdiSubWindow::event(event);
}

}  // namespace platform

std::vector<QMdiSubWindow*> platform::SubWindowsFrontToBack(QMdiArea* area)
{
    // The viewport's children are in stacking order, back first. (QMdiArea's own
    // StackingOrder list checks each against its list of children: slow with hundreds.)
    std::vector<QMdiSubWindow*> stack;
    const QObjectList& children = area->viewport()->children();
    stack.reserve(static_cast<size_t>(children.size()));
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* sub = dynamic_cast<SubWindow*>(*it); sub && sub->mdiArea() == area) stack.push_back(sub);
    return stack;
}

void platform::ShowMdiChildEnabledState(Window* window)
{
    auto* sub = dynamic_cast<SubWindow*>(window->outer.data());
    if (sub && window->canvas) sub->showEnabled(window->enabled, window->canvas);
}
