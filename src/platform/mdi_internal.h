// Shared by the MDI files: what the client keeps beside its record, the sub-window that
// holds each child, and the window list.
#pragma once

#include <QMdiSubWindow>
#include <QPointer>
#include <QRegion>
#include <QStaticText>
#include <vector>

#include "platform/internal.h"

class QMdiArea;

namespace platform {

// What the client keeps beside its record: the Window menu that lists its children and
// the first child's id (from CLIENTCREATESTRUCT). Its children are the record's children,
// in creation order, which is the order of the window list and of its ids.
struct ClientData : KindData {
    static constexpr WindowKind KIND = WindowKind::MdiClient;
    HMENU windowMenu;
    UINT firstChildId = 0;
    // The children's visible regions, worked out front to back as far as asked: the
    // stack (front first) as it was when the stamp was taken, how far the walk has come,
    // and what the children walked so far cover (viewport coordinates).
    uint32_t visibleStamp = 1;
    bool stackTaken = false;
    std::vector<QPointer<QMdiSubWindow>> stack;
    size_t walked = 0;
    QRegion covered;
    bool coverPending = false;  // which sub-windows are wholly covered is to be worked out
};

// The client's data; null when the window is not an MDI client.
ClientData* ClientDataOf(Window* client);
QMdiArea* AreaOf(Window* client);
// Shows the first children in the Window menu (mdi.cpp).
void UpdateWindowList(HWND client);
// The children's visible regions are to be worked out again (mdi_visibility.cpp).
void ForgetVisibility(ClientData* data);

// A sub-window's close from its title bar or system menu is the window's WM_CLOSE; only
// WM_MDIDESTROY and DestroyWindow remove it (mdi_sub_window.cpp).
class SubWindow : public QMdiSubWindow {
public:
    // Made inside the area's viewport, as QMdiArea makes its own: a sub-window made on its
    // own and moved in by addSubWindow would first be a top-level window, and the move
    // costs more than the rest of its making.
    SubWindow(HWND window, HWND client, QWidget* viewport);

    HWND handle() const { return window_; }

    // A disabled child keeps its sub-window enabled (see ShowEnabledState) but takes no
    // input: its canvas is disabled, and a click on its frame neither focuses (which
    // would activate it), moves nor closes it.
    void showEnabled(bool enabled, QWidget* canvas);

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Tab belongs to the program, also while the draft is minimised and its canvas hidden.
    bool focusNextPrevChild(bool) override { return false; }
    bool event(QEvent* event) override;

private:
    // Qt lays out (elides) a sub-window's title each time it paints the title bar or
    // works out its height, which it does for every sub-window on each activation. Its
    // own copy of the title is kept empty, so it draws the bar without text, and the
    // title is drawn over it from a layout made once per title and label rectangle.
    void titleChanged();
    void drawTitle(QPainter& painter);

    HWND window_;
    HWND client_;
    Qt::FocusPolicy focusPolicy_ = Qt::StrongFocus;
    bool settingTitle_ = false;  // the title is being taken from Qt's own copy
    QString shownTitle_;         // the title as the bar shows it
    struct TitleLayout {
        bool valid = false;
        QRect label;  // the bar's label rectangle it was laid out for
        QStaticText text;
        QPointF at;  // where the text goes in the label rectangle
    } title_;
};

}  // namespace platform
