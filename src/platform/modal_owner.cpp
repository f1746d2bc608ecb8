// Owners of modal boxes and dialogs: as on Windows, the owner's top-level window is
// disabled while the box is open. The box itself is a separate top-level widget (a
// child of a disabled widget would be disabled too), kept over its owner as a transient.
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>

#include "platform/internal.h"
#include "platform/ui_internal.h"
#include "platform/user.h"

namespace platform {

HWND TopLevelWindow(HWND window)
{
    Window* record = FindWindowRecord(window);
    for (int depth = 0; record && depth < 64; ++depth) {
        if (record->kind == WindowKind::TopLevel || record->kind == WindowKind::Dialog || !record->parent)
            return record->handle;
        record = FindWindowRecord(record->parent);
    }
    return HWND();
}

QWidget* WindowWidget(HWND window)
{
    Window* record = FindWindowRecord(window);
    return record ? record->outer.data() : nullptr;
}

ModalOwner::ModalOwner(HWND owner) : topLevel(TopLevelWindow(owner))
{
    // The box takes the mouse: a held button's release goes to it, not to the window
    // that had the capture.
    ReleaseCapture();
    if (!topLevel) return;
    wasEnabled = IsWindowEnabled(topLevel);
    QWidget* top = WindowWidget(topLevel);
    QWidget* focused = top ? top->focusWidget() : nullptr;
    focus = focused;
    if (wasEnabled) EnableWindow(topLevel, FALSE);
}

ModalOwner::~ModalOwner()
{
    if (!topLevel || !wasEnabled || !IsWindow(topLevel)) return;
    EnableWindow(topLevel, TRUE);
    // Disabling took the focus away; the weaver's keys go where they went before.
    if (focus && focus->isEnabled() && focus->isVisible()) focus->setFocus(Qt::OtherFocusReason);
}

namespace {

// A box made just after its owner was shown (one for a file from the command line that
// cannot be read) would be placed before the window manager has placed the owner, over
// where the owner was asked to be: the screen's corner. Until the owner is on the screen,
// its place is waited for (a second at most).
void WaitUntilShown(QWidget* top)
{
    QWindow* handle = top->windowHandle();
    if (!top->isVisible() || !handle || handle->isExposed()) return;
    QElapsedTimer waited;
    waited.start();
    while (!handle->isExposed() && waited.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!handle->isExposed()) QThread::msleep(2);
    }
}

}  // namespace

void PlaceOverOwner(QDialog* dialog, HWND owner)
{
    dialog->setWindowModality(Qt::ApplicationModal);
    QWidget* ownerWidget = WindowWidget(TopLevelWindow(owner));
    if (!ownerWidget) return;
    WaitUntilShown(ownerWidget->window());
    dialog->winId();
    if (QWindow* handle = dialog->windowHandle())
        if (QWidget* top = ownerWidget->window())
            if (top->windowHandle()) handle->setTransientParent(top->windowHandle());
}

int RunModal(QDialog* dialog, HWND owner)
{
    ModalOwner modal(owner);
    PlaceOverOwner(dialog, owner);
    return dialog->exec();
}

}  // namespace platform
