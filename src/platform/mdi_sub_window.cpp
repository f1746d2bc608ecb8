// The sub-window that holds an MDI child: its close becomes WM_CLOSE, a disabled child
// takes no input on its frame, its moves and restacking tell the client what shows, and
// it draws its own title.
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include "platform/mdi_internal.h"
#include "platform/user.h"

namespace platform {

namespace {

// The title as Qt shows it: a "[*]" placeholder left out ("[*][*]" stands for "[*]"); a
// sub-window here is never marked modified.
QString ShownTitle(const QString& title)
{
    const QLatin1String placeholder("[*]");
    QString shown = title;
    qsizetype index = shown.indexOf(placeholder);
    while (index != -1) {
        index += placeholder.size();
        int count = 1;
        for (; shown.indexOf(placeholder, index) == index; index += placeholder.size()) ++count;
        if (count % 2) shown.remove(shown.lastIndexOf(placeholder, index - 1), placeholder.size());
        index = shown.indexOf(placeholder, index);
    }
    shown.replace(QLatin1String("[*][*]"), placeholder);
    return shown;
}

}  // namespace

SubWindow::SubWindow(HWND window, HWND client, QWidget* viewport)
    : QMdiSubWindow(viewport), window_(window), client_(client)
{
}

void SubWindow::titleChanged()
{
    // Qt has seen the new title (a maximised child's title in the frame's follows it);
    // its copy is emptied by an empty title, and the real one is put back unseen.
    const QString title = windowTitle();
    settingTitle_ = true;
    setWindowTitle(QString());
    setWindowTitle(title);
    settingTitle_ = false;
    shownTitle_ = ShownTitle(title);
    title_.valid = false;
    update(0, 0, width(), style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + 4);
    UpdateWindowList(client_);
}

void SubWindow::paintEvent(QPaintEvent* event)
{
    QMdiSubWindow::paintEvent(event);
    // Maximised, the title is in the frame's title and the bar is not drawn.
    if (shownTitle_.isEmpty() || (isMaximized() && maximizedButtonsWidget())) return;
    QPainter painter(this);
    drawTitle(painter);
}

// As Qt's Fusion style draws a title bar's text: elided, centred in the label, a shadow
// one pixel down and right, and white text over it while active.
void SubWindow::drawTitle(QPainter& painter)
{
    QStyleOptionTitleBar option;
    option.initFrom(this);
    const bool active = windowState().testFlag(Qt::WindowActive);
    option.state.setFlag(QStyle::State_Active, active);
    option.titleBarFlags = windowFlags();
    option.titleBarState = static_cast<int>(windowState()) | (active ? int(QStyle::State_Active) : 0);
    option.subControls = QStyle::SC_All;
    const int border = style()->styleHint(QStyle::SH_TitleBar_NoBorder, &option, this) ? 0 : 4;
    const int height = style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, this);
    option.rect = QRect(border, border, width() - 2 * border, height);
    const QRect label = style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, this);
    const QFont font = QApplication::font("QMdiSubWindowTitleBar");
    if (!title_.valid || title_.label != label) {
        const QFontMetrics metrics(font, this);
        title_.text = QStaticText(metrics.elidedText(shownTitle_, Qt::ElideRight, label.width() - 14));
        title_.text.setTextFormat(Qt::PlainText);
        title_.text.prepare(painter.transform(), font);
        const QSizeF size = title_.text.size();
        title_.at = QPointF((label.width() - size.width()) / 2, (label.height() - size.height()) / 2);
        title_.label = label;
        title_.valid = true;
    }
    const QColor text = palette().color(active ? QPalette::Active : QPalette::Inactive, QPalette::Text);
    painter.setFont(font);
    painter.setPen(active ? text.lighter(120) : text);
    painter.drawStaticText(QPointF(label.topLeft()) + title_.at + QPointF(1, 1), title_.text);
    if (!active) return;
    painter.setPen(Qt::white);
    painter.drawStaticText(QPointF(label.topLeft()) + title_.at, title_.text);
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

// A title change goes through titleChanged; moves, restacking and the like change what
// the client's children show; a disabled child takes no mouse input on its frame either.
bool SubWindow::event(QEvent* event)
{
    switch (event->type()) {
        case QEvent::WindowTitleChange:
            // While Qt's copy is emptied, only the empty title reaches it.
            if (settingTitle_) return windowTitle().isEmpty() ? QMdiSubWindow::event(event) : true;
            {
                const bool handled = QMdiSubWindow::event(event);
                titleChanged();
                return handled;
            }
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
