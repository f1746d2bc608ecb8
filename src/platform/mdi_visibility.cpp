// What each MDI child can show: its canvas inside the client's viewport less the children
// above it, worked out front to back as far as asked and thrown away when anything moves;
// and which sub-windows are wholly covered, so that they take no updates from Qt.
#include <QMdiArea>
#include <algorithm>

#include "platform/mdi_internal.h"
#include "platform/state.h"

using platform::ClientData;
using platform::FindWindowRecord;
using platform::Window;

void platform::ForgetVisibility(ClientData* data)
{
    if (!data->stackTaken) return;
    data->stackTaken = false;
    data->stack.clear();
    data->covered = QRegion();
    data->walked = 0;
    if (++data->visibleStamp == 0) data->visibleStamp = 1;
}

void platform::VisibilityChanged(HWND clientHandle)
{
    ClientData* data = platform::ClientDataOf(FindWindowRecord(clientHandle));
    if (!data) return;
    ForgetVisibility(data);
    if (!data->coverPending) {
        data->coverPending = true;
        platform::state().windows.coverPendingClients.push_back(clientHandle);
    }
    platform::RequestPump();
}

// A sub-window wholly covered by those above it takes no updates: Qt would otherwise
// mark every draft's frame for repainting on each activation (and sort out which parts
// show for each of them), a cost that grows with the number of drafts open. One that is
// uncovered again takes updates and is repainted.
void platform::UpdateCoveredChildren()
{
    std::vector<HWND>& pending = platform::state().windows.coverPendingClients;
    if (pending.empty()) return;
    const std::vector<HWND> clients = std::move(pending);
    pending.clear();
    for (HWND clientHandle : clients) {
        Window* client = FindWindowRecord(clientHandle);
        ClientData* data = platform::ClientDataOf(client);
        QMdiArea* area = platform::AreaOf(client);
        if (!data || !area) continue;
        data->coverPending = false;
        const QRect viewport = area->viewport()->rect();
        QRegion covered;
        bool full = false;  // the viewport is covered: every sub-window below is too
        // The first few rectangles added to covered: a sub-window inside one of them (as
        // cascaded drafts lie on those cascaded before them) is covered without working
        // out regions.
        std::vector<QRect> coverers;
        constexpr size_t MOST_COVERERS = 16;
        for (QMdiSubWindow* sub : platform::SubWindowsFrontToBack(area)) {
            if (sub->isHidden()) continue;
            const QRect seen = sub->geometry() & viewport;
            const bool inside = std::any_of(coverers.begin(), coverers.end(),
                                            [&seen](const QRect& coverer) { return coverer.contains(seen); });
            const bool hidden = full || seen.isEmpty() || inside || (QRegion(seen) - covered).isEmpty();
            if (sub->updatesEnabled() == hidden) sub->setUpdatesEnabled(!hidden);
            if (!full && !inside && !seen.isEmpty()) {
                covered += seen;
                full = (QRegion(viewport) - covered).isEmpty();  // QRegion::contains only overlaps
                if (coverers.size() < MOST_COVERERS) coverers.push_back(seen);
            }
        }
    }
}

QRegion platform::MdiChildVisibleRegion(Window* window)
{
    Window* client = FindWindowRecord(window->parent);
    ClientData* data = platform::ClientDataOf(client);
    QMdiArea* area = platform::AreaOf(client);
    if (!data || !area || !window->canvas) return QRegion();
    if (window->visibleStamp == data->visibleStamp) return window->visibleRegion;
    if (!data->stackTaken) {
        const std::vector<QMdiSubWindow*> stack = platform::SubWindowsFrontToBack(area);
        data->stack.assign(stack.begin(), stack.end());
        data->stackTaken = true;
        data->walked = 0;
        data->covered = QRegion();
    }
    // Walks down the stack until this window is reached: each child sees what of its
    // canvas lies inside the viewport and outside the children above it.
    const QRect viewport = area->viewport()->rect();
    while (data->walked < data->stack.size()) {
        QMdiSubWindow* sub = data->stack[data->walked++];
        if (!sub) continue;
        auto* child = dynamic_cast<platform::SubWindow*>(sub);
        Window* record = child ? FindWindowRecord(child->handle()) : nullptr;
        const bool shown = !sub->isHidden() && !sub->isMinimized();
        if (record && record->canvas) {
            QRegion seen;
            if (shown && !record->canvas->isHidden()) {
                const QPoint origin = record->canvas->mapTo(area->viewport(), QPoint(0, 0));
                const QRect canvas(origin, record->canvas->size());
                seen = QRegion(canvas & viewport) - data->covered;
                seen.translate(-origin);
            }
            record->visibleRegion = seen;
            record->visibleStamp = data->visibleStamp;
        }
        if (shown) data->covered += sub->geometry();
        if (record == window) break;
    }
    if (window->visibleStamp != data->visibleStamp) {
        // Not in the area's stack (not yet added, or on its way out): nothing is seen.
        window->visibleRegion = QRegion();
        window->visibleStamp = data->visibleStamp;
    }
    return window->visibleRegion;
}
