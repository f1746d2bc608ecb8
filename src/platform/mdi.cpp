// The MDI client ("MDICLIENT") on QMdiArea, its children in QMdiSubWindows, the window
// list at the end of the Window menu, DefFrameProc, DefMDIChildProc and
// TranslateMDISysAccel.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <algorithm>

#include "platform/mdi_internal.h"
#include "platform/ui_internal.h"
#include "platform/user.h"

using platform::AreaOf;
using platform::ClientData;
using platform::FindWindowRecord;
using platform::SubWindow;
using platform::UpdateWindowList;
using platform::Window;
using platform::WindowKind;

platform::ClientData* platform::ClientDataOf(Window* client)
{
    return KindDataOf<ClientData>(client);
}

QMdiArea* platform::AreaOf(Window* client)
{
    return client ? qobject_cast<QMdiArea*>(client->outer.data()) : nullptr;
}

namespace {

QMdiSubWindow* SubWindowOf(HWND child)
{
    Window* record = FindWindowRecord(child);
    return record && record->kind == WindowKind::MdiChild ? qobject_cast<QMdiSubWindow*>(record->outer.data())
                                                          : nullptr;
}

HWND ActiveChild(Window* client)
{
    QMdiArea* area = AreaOf(client);
    if (!area || !area->currentSubWindow()) return HWND();
    HWND child = platform::WindowFromWidget(area->currentSubWindow());
    Window* record = FindWindowRecord(child);
    return record && !record->destroyed && record->parent == client->handle ? child : HWND();
}

// The window list shows this many children; "More windows..." (the next id) lists them all.
constexpr size_t LISTED_CHILDREN = 9;

// The MDI children not being destroyed, in creation order: all of them, or the first few.
std::vector<HWND> LiveChildren(const Window* client, size_t most = SIZE_MAX)
{
    std::vector<HWND> live;
    for (HWND child : client->children) {
        if (live.size() == most) break;
        if (Window* record = FindWindowRecord(child);
            record && !record->destroyed && record->kind == WindowKind::MdiChild)
            live.push_back(child);
    }
    return live;
}

// The front sub-window that shows, other than the one going. The viewport's children are
// in stacking order, back first, so the walk ends at the first one that shows (QMdiArea's
// own StackingOrder list checks each sub-window against all the others).
QMdiSubWindow* FrontShownSubWindow(QMdiArea* area, const QMdiSubWindow* going)
{
    const QObjectList& children = area->viewport()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(*it);
            sub && sub != going && sub->mdiArea() == area && sub->isVisible())
            return sub;
    return nullptr;
}

}  // namespace

void platform::UpdateWindowList(HWND clientHandle)
{
    Window* client = FindWindowRecord(clientHandle);
    ClientData* data = platform::ClientDataOf(client);
    if (!data || !data->windowMenu) return;
    // One more than is listed tells whether "More windows..." is needed.
    const std::vector<HWND> live = LiveChildren(client, LISTED_CHILDREN + 1);
    std::vector<std::pair<UINT, std::string>> entries;
    const HWND active = ActiveChild(client);
    UINT activeId = 0;
    for (HWND child : live) {
        if (entries.size() == LISTED_CHILDREN) break;
        const UINT id = static_cast<UINT>(data->firstChildId + entries.size());
        if (child == active) activeId = id;
        entries.emplace_back(id, FindWindowRecord(child)->text);
    }
    const UINT moreId = live.size() > LISTED_CHILDREN ? data->firstChildId + LISTED_CHILDREN : 0;
    platform::SetWindowList(data->windowMenu, entries, activeId, moreId);
}

namespace {

// "More windows...": every child in a list to choose from; the chosen one is activated
// (and restored when minimised).
void SelectWindow(HWND frame, HWND clientHandle)
{
    Window* client = FindWindowRecord(clientHandle);
    if (!platform::ClientDataOf(client)) return;
    const std::vector<HWND> live = LiveChildren(client);
    const HWND active = ActiveChild(client);
    std::vector<std::string> titles;
    int current = 0;
    for (HWND child : live) {
        if (child == active) current = static_cast<int>(titles.size());
        titles.push_back(FindWindowRecord(child)->text);
    }
    const int chosen = platform::SelectWindowFromList(frame, titles, current);
    if (chosen >= 0 && static_cast<size_t>(chosen) < live.size() && IsWindow(live[chosen]) &&
        IsWindow(clientHandle))
        SendMessage(clientHandle, WM_MDIACTIVATE, live[chosen].value, 0);
}

// Where a child made with CW_USEDEFAULT goes: one title bar further down and to the right
// than the one before, starting again at the corner when it would leave the client.
QPoint CascadePosition(QMdiArea* area, QMdiSubWindow* sub, size_t existing)
{
    const int step = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) +
                     sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    const QSize room = area->viewport()->size();
    int places = 1;
    while (step > 0 && places < 64 && places * step + sub->width() <= room.width() &&
           places * step + sub->height() <= room.height())
        ++places;
    const int at = static_cast<int>(existing % static_cast<size_t>(places));
    return QPoint(at * step, at * step);
}

}  // namespace

void platform::MdiChildDestroyed(Window* child)
{
    Window* client = FindWindowRecord(child->parent);
    QMdiArea* area = AreaOf(client);
    auto* sub = qobject_cast<QMdiSubWindow*>(child->outer.data());
    const bool wasActive = area && sub && area->currentSubWindow() == sub;
    if (area && sub) {
        sub->hide();
        area->removeSubWindow(sub);
    }
    if (ClientData* data = platform::ClientDataOf(client)) {
        // The last draft gone (Close all): its memory goes back once its widgets are
        // deleted. DestroyWindow has taken the child out of the client's children.
        if (client->children.empty()) platform::TrimMemoryAfterDeletes();
        platform::ForgetVisibility(data);
    }
    // As Windows does, the window behind the destroyed one becomes active.
    if (area && wasActive)
        if (QMdiSubWindow* behind = FrontShownSubWindow(area, sub)) area->setActiveSubWindow(behind);
    if (client) UpdateWindowList(client->handle);
}

namespace {

HWND CreateChild(HWND clientHandle, const MDICREATESTRUCT* create)
{
    Window* client = FindWindowRecord(clientHandle);
    QMdiArea* area = AreaOf(client);
    if (!area || !create) return HWND();
    // The client's children are its MDI children.
    const size_t existing = client->children.size();
    const UINT id = static_cast<UINT>(platform::ClientDataOf(client)->firstChildId + existing);
    auto maker = [clientHandle, area, create, existing](Window* window, const CREATESTRUCT&) {
        auto* sub = new SubWindow(window->handle, clientHandle, area->viewport());
        auto* canvas = new platform::Canvas(window->handle, sub);
        sub->setWidget(canvas);
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        sub->setWindowTitle(platform::TextToQt(window->text));
        const HICON icon = window->windowClass ? window->windowClass->icon : HICON();
        sub->setWindowIcon(icon ? platform::IconFromHandle(icon) : platform::BlankIcon());
        // The sub-window's own shortcuts (Ctrl+F4 and the rest) would bypass WM_CLOSE. The
        // menu keeps the system's items only (Qt's "Stay on Top" is the one it checks),
        // and Close shows the key the MDI client gives it.
        if (QMenu* systemMenu = sub->systemMenu()) {
            for (QAction* action : systemMenu->actions()) {
                action->setShortcut(QKeySequence());
                if (action->isCheckable()) systemMenu->removeAction(action);
            }
            if (!systemMenu->actions().isEmpty()) {  // Close is Qt's last item
                QAction* close = systemMenu->actions().last();
                close->setText(close->text() + QStringLiteral("\tCtrl+F4"));
            }
        }
        area->addSubWindow(sub);
        const int width = create->cx == CW_USEDEFAULT ? 400 : std::max<int>(create->cx, 1);
        const int height = create->cy == CW_USEDEFAULT ? 300 : std::max<int>(create->cy, 1);
        sub->resize(width, height);
        // The canvas asks for the client area that the outer size leaves.
        const QMargins frame = sub->contentsMargins();
        int titleHeight = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
        canvas->setPreferredSize(QSize(std::max(width - frame.left() - frame.right(), 1),
                                       std::max(height - frame.top() - frame.bottom() - titleHeight, 1)));
        // What a scale enlarges: the client area the child is made with (taken again once
        // it shows, when the frame's true size is known).
        canvas->setPicture(canvas->sizeHint());
        if (create->x == CW_USEDEFAULT || create->y == CW_USEDEFAULT)
            sub->move(CascadePosition(area, sub, existing));
        else
            sub->move(create->x, create->y);
        window->kind = WindowKind::MdiChild;
        window->outer = sub;
        window->canvas = canvas;
        return true;
    };
    const HWND child = platform::CreateWindowWith(create->szClass, create->szTitle, create->style | WS_CHILD,
                                                  create->x, create->y, create->cx, create->cy, clientHandle,
                                                  HMENU(static_cast<uint16_t>(id)),
                                                  const_cast<MDICREATESTRUCT*>(create), maker);
    client = FindWindowRecord(clientHandle);
    Window* record = FindWindowRecord(child);
    if (!record || !client) return HWND();
    ShowWindow(child, SW_SHOW);
    if (QMdiSubWindow* sub = SubWindowOf(child)) {
        if (!sub->isMaximized() && record->canvas) record->canvas->setPicture(record->canvas->size());
        area->setActiveSubWindow(sub);
    }
    UpdateWindowList(clientHandle);
    return child;
}

// Arranges minimised children along the bottom of the client, left to right.
void ArrangeIcons(QMdiArea* area)
{
    int x = 0;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized() || !sub->isVisible()) continue;
        if (x > 0 && x + sub->width() > area->viewport()->width()) x = 0;
        sub->move(x, area->viewport()->height() - sub->height());
        x += sub->width();
    }
}

// Tells the client when its viewport's size changes: what its children show changes with it.
class ViewportWatcher : public QObject {
public:
    ViewportWatcher(HWND client, QObject* parent) : QObject(parent), client_(client) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) platform::VisibilityChanged(client_);
        return QObject::eventFilter(watched, event);
    }

private:
    HWND client_;
};

bool MakeClient(Window* window, const CREATESTRUCT& create)
{
    Window* frame = FindWindowRecord(window->parent);
    auto* main = frame ? qobject_cast<QMainWindow*>(frame->outer.data()) : nullptr;
    auto* area = new QMdiArea();
    area->setActivationOrder(QMdiArea::StackingOrder);
    if (main) {
        // The frame's own canvas stays, hidden, behind the client.
        if (QWidget* previous = main->takeCentralWidget()) {
            previous->hide();
            previous->setParent(main);
        }
        main->setCentralWidget(area);
    }
    ClientData* data = platform::SetKindData(window, std::make_unique<ClientData>());
    window->outer = area;
    if (const auto* settings = static_cast<const CLIENTCREATESTRUCT*>(create.lpCreateParams)) {
        data->windowMenu = settings->hWindowMenu;
        data->firstChildId = settings->idFirstChild;
    }
    const HWND handle = window->handle;
    area->viewport()->installEventFilter(new ViewportWatcher(handle, area));
    QObject::connect(area, &QMdiArea::subWindowActivated, area,
                     [handle](QMdiSubWindow*) { UpdateWindowList(handle); });
    return true;
}

LRESULT ClientProc(HWND clientHandle, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* client = FindWindowRecord(clientHandle);
    QMdiArea* area = AreaOf(client);
    if (!area) return DefWindowProc(clientHandle, message, wParam, lParam);
    const HWND target(static_cast<uint16_t>(wParam));
    switch (message) {
        case WM_MDICREATE:
            return static_cast<LRESULT>(
                CreateChild(clientHandle, reinterpret_cast<const MDICREATESTRUCT*>(lParam)).value);
        case WM_MDIDESTROY:
            if (SubWindowOf(target) && GetParent(target) == clientHandle) DestroyWindow(target);
            return 0;
        case WM_MDIGETACTIVE:
            return static_cast<LRESULT>(ActiveChild(client).value);
        case WM_MDIACTIVATE:
            if (QMdiSubWindow* sub = SubWindowOf(target)) {
                if (sub->isMinimized()) sub->showNormal();
                area->setActiveSubWindow(sub);
            }
            return 0;
        case WM_MDIRESTORE:
            if (QMdiSubWindow* sub = SubWindowOf(target))
                if (sub->isMinimized() || sub->isMaximized()) sub->showNormal();
            return 0;
        case WM_MDIMAXIMIZE:
            if (QMdiSubWindow* sub = SubWindowOf(target)) sub->showMaximized();
            return 0;
        case WM_MDINEXT:
            if (lParam)
                area->activatePreviousSubWindow();
            else
                area->activateNextSubWindow();
            return 0;
        case WM_MDITILE:
            area->tileSubWindows();
            return 0;
        case WM_MDICASCADE:
            area->cascadeSubWindows();
            return 0;
        case WM_MDIICONARRANGE:
            ArrangeIcons(area);
            return 0;
    }
    return DefWindowProc(clientHandle, message, wParam, lParam);
}

}  // namespace

void platform::RegisterMdiClientClass()
{
    RegisterSpecialClass("MDICLIENT", ClientProc, MakeClient);
}

LRESULT DefFrameProc(HWND frame, HWND clientHandle, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* client = FindWindowRecord(clientHandle);
    ClientData* data = platform::ClientDataOf(client);
    switch (message) {
        case WM_COMMAND:
            if (data && wParam >= data->firstChildId) {
                // An entry of the window list: activate that child.
                size_t index = wParam - data->firstChildId;
                std::vector<HWND> live = LiveChildren(client, LISTED_CHILDREN + 1);
                if (index == LISTED_CHILDREN && live.size() > LISTED_CHILDREN) {
                    SelectWindow(frame, clientHandle);
                    return 0;
                }
                if (index > LISTED_CHILDREN) live = LiveChildren(client);
                if (index < live.size()) {
                    SendMessage(clientHandle, WM_MDIACTIVATE, live[index].value, 0);
                    return 0;
                }
            }
            return 0;
        case WM_CLOSE:
            DestroyWindow(frame);
            return 0;
        case WM_SETFOCUS:
            if (QMdiArea* area = AreaOf(client)) area->setFocus();
            return 0;
    }
    return DefWindowProc(frame, message, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_CLOSE:
            SendMessage(GetParent(window), WM_MDIDESTROY, window.value, 0);
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                platform::CloseUnlessGreyed(window, platform::CloseDelivery::Send);
                return 0;
            }
            if ((wParam & 0xFFF0) == SC_NEXTWINDOW) {
                SendMessage(GetParent(window), WM_MDINEXT, window.value, 0);
                return 0;
            }
            break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND clientHandle, MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    if (!platform::KeyControl(msg->lParam) || platform::KeyAlt(msg->lParam)) return FALSE;
    Window* client = FindWindowRecord(clientHandle);
    const HWND active = ActiveChild(client);
    if (!active) return FALSE;
    if (msg->wParam == VK_F4) {
        SendMessage(active, WM_SYSCOMMAND, SC_CLOSE, 0);
        return TRUE;
    }
    if (msg->wParam == VK_F6) {
        SendMessage(clientHandle, WM_MDINEXT, active.value, platform::KeyShift(msg->lParam) ? 1 : 0);
        return TRUE;
    }
    return FALSE;
}
