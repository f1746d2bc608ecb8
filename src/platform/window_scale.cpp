// A window's scale and view: its client area shown enlarged by whole pixels, scroll bars
// where the enlarged picture does not fit, and the conversions between the canvas's
// pixels and the window's own; SetWindowScale, GetWindowScale and ScrollRectIntoView.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cstring>

#include "platform/internal.h"
#include "platform/user.h"

namespace platform {

namespace {

// Rounds towards minus infinity, so that a position left of the window stays left of it.
int FloorDivide(int value, int divisor)
{
    // The divisor must be positive. For -1 and 3 this gives -((1 + 2) / 3) = -1, where plain
    // division would give 0; -3 also gives -1, and -4 gives -2.
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

constexpr uint32_t WHITE_PIXEL = 0xFFFFFFFFu;

}  // namespace

// The origin and size count enlarged pixels, while source is read in its own. Both images need
// four bytes a pixel, and target must have room for the size at the given point, since nothing
// here checks it.
void EnlargePixels(const QImage& source, int scale, QPoint origin, QSize size, QImage* target, QPoint at)
{
    const int width = size.width();
    const int sourceWidth = source.width();
    int previousRow = -1;
    uint32_t* previous = nullptr;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(target->scanLine(at.y() + y)) + at.x();
        const int sourceRow = FloorDivide(origin.y() + y, scale);
        // Neighbouring target rows from one source row are identical, so they are copied: at scale
        // 3 from origin 0, rows 1 and 2 repeat row 0.
        if (sourceRow == previousRow) {
            std::memcpy(line, previous, static_cast<size_t>(width) * 4);
        } else if (sourceRow < 0 || sourceRow >= source.height()) {
            std::fill_n(line, width, WHITE_PIXEL);
        } else {
            const auto* in = reinterpret_cast<const uint32_t*>(source.constScanLine(sourceRow));
            int sourceColumn = FloorDivide(origin.x(), scale);
            // With scale 4 and origin x 10, the first column is 2 and its run is 4 - (10 - 8) = 2
            // pixels; later columns get the full 4.
            int run = scale - (origin.x() - sourceColumn * scale);  // what is left of the first block
            for (int x = 0; x < width; ++sourceColumn, run = scale) {
                const int count = std::min(run, width - x);
                const uint32_t pixel =
                    sourceColumn >= 0 && sourceColumn < sourceWidth ? in[sourceColumn] : WHITE_PIXEL;
                std::fill_n(line + x, count, pixel);
                x += count;
            }
        }
        previousRow = sourceRow;
        previous = line;
    }
}

void Canvas::setScale(int scale)
{
    if (scale == scale_) return;
    scale_ = scale;
    // Needs the new scale already stored, since the bars, the view and the client size are derived
    // from it.
    layOutView();
    update();
}

QSize Canvas::clientSize() const
{
    if (scale_ == 1) return size();
    // Rounded up so that a partly shown pixel counts. A 100 by 50 view at scale 3 holds 34 by 17;
    // with a 40 by 10 picture the result is 40 by 17.
    const QSize held((view_.width() + scale_ - 1) / scale_, (view_.height() + scale_ - 1) / scale_);
    return held.expandedTo(picture_);
}

QPoint Canvas::scrollOffset() const
{
    // In enlarged pixels, and zero until layOutView has first needed the bars.
    return QPoint(horizontal_ ? horizontal_->value() : 0, vertical_ ? vertical_->value() : 0);
}

QPoint Canvas::toClient(QPoint device) const
{
    if (scale_ == 1) return device;
    // At scale 3, scrolled by 10, device x 4 becomes 14 / 3 = 4. Positions left of or above the
    // picture stay negative.
    const QPoint at = device + scrollOffset();
    return QPoint(FloorDivide(at.x(), scale_), FloorDivide(at.y(), scale_));
}

QRegion Canvas::toClient(const QRegion& device) const
{
    if (scale_ == 1) return device;
    QRegion client;
    // Both corners are inclusive, so a pixel touched in part is taken whole: at scale 4 without
    // scrolling, device columns 3 to 4 become client columns 0 to 1.
    for (const QRect& rect : device) client += QRect(toClient(rect.topLeft()), toClient(rect.bottomRight()));
    return client;
}

QRegion Canvas::toDevice(const QRegion& client) const
{
    if (scale_ == 1) return client;
    const QPoint offset = scrollOffset();
    QRegion device;
    // Each pixel grows to its full block: at scale 3, scrolled by 5, x 4 with width 2 becomes x 7
    // with width 6. The result is not clipped to the view.
    for (const QRect& rect : client)
        device += QRect(rect.x() * scale_ - offset.x(), rect.y() * scale_ - offset.y(), rect.width() * scale_,
                        rect.height() * scale_);
    return device;
}

void Canvas::layOutView()
{
    const QSize full = size();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool across = false;
    bool down = false;
    if (scale_ > 1) {
        const QSize shown = picture_ * scale_;
        // A bar along one edge takes room from the other direction.
        across = shown.width() > full.width();
        // One bar can force the other. With 95 by 105 to show in 100 by 100 and bars 10 thick, the
        // height needs a vertical bar, which leaves 90 across, so the width needs one too.
        down = shown.height() > full.height() - (across ? extent : 0);
        across = across || shown.width() > full.width() - (down ? extent : 0);
        down = shown.height() > full.height() - (across ? extent : 0);
    }
    // Set before clientSize is called further down, which reads it. The clamp covers a canvas
    // narrower than a bar.
    view_ = QRect(0, 0, std::max(full.width() - (down ? extent : 0), 0),
                  std::max(full.height() - (across ? extent : 0), 0));
    // The two bars are made together and kept from then on, so a test of horizontal_ answers for
    // both here and in the scrolling methods.
    if ((across || down) && !horizontal_) {
        horizontal_ = new QScrollBar(Qt::Horizontal, this);
        vertical_ = new QScrollBar(Qt::Vertical, this);
        for (QScrollBar* bar : {horizontal_, vertical_}) {
            // Keeps the keyboard focus where it is when a bar is clicked.
            bar->setFocusPolicy(Qt::NoFocus);
            bar->hide();
            connect(bar, &QScrollBar::valueChanged, this, [this] { scrolled(); });
        }
    }
    if (horizontal_) {
        const QSize client = clientSize() * scale_;
        horizontal_->setGeometry(0, view_.height(), view_.width(), extent);
        // A bar that is not needed gets an empty range, which also pulls its value, and so the
        // scroll offset, back to 0.
        horizontal_->setRange(0, across ? std::max(client.width() - view_.width(), 0) : 0);
        horizontal_->setPageStep(std::max(view_.width(), 1));
        horizontal_->setSingleStep(8 * scale_);
        horizontal_->setVisible(across);
        vertical_->setGeometry(view_.width(), 0, extent, view_.height());
        vertical_->setRange(0, down ? std::max(client.height() - view_.height(), 0) : 0);
        vertical_->setPageStep(std::max(view_.height(), 1));
        vertical_->setSingleStep(8 * scale_);
        vertical_->setVisible(down);
    }
    // Left to the end because ClientResized can send WM_SIZE, and a procedure that then asks about
    // the window should find the view and bars settled.
    if (Window* window = FindWindowRecord(window_)) ClientResized(window, clientSize());
}

void Canvas::scrolled()
{
    // The image is unchanged; what now shows of it is still to be painted when it was
    // hidden before, which the next pump does.
    update(view_);
    RequestPump();
}

void Canvas::scrollIntoView(const QRect& client)
{
    if (scale_ == 1 || !horizontal_ || client.isEmpty()) return;
    const QRect wanted(client.x() * scale_, client.y() * scale_, client.width() * scale_,
                       client.height() * scale_);
    // The far edge is brought in first and the near edge second, so the near one wins when the
    // rectangle is longer than the view: for 50 to 200 in a view of 100 at value 0, the value goes
    // to 100, then back to 50.
    auto bring = [](QScrollBar* bar, int from, int to, int length) {
        int value = bar->value();
        if (to > value + length) value = to - length;
        if (from < value) value = from;
        bar->setValue(value);
    };
    // QRect::right is the last column inside, so one is added to get the end.
    bring(horizontal_, wanted.left(), wanted.right() + 1, view_.width());
    bring(vertical_, wanted.top(), wanted.bottom() + 1, view_.height());
}

void Canvas::scrollByWheel(int delta, bool sideways)
{
    if (!horizontal_) return;
    QScrollBar* bar = sideways ? horizontal_ : vertical_;
    if (bar->maximum() == 0) bar = sideways ? vertical_ : horizontal_;  // the only bar there is
    const int lines = QApplication::wheelScrollLines();
    // A positive delta scrolls back. At scale 2 a step is 16, so 120 with three lines moves 48.
    // Multiplying before dividing keeps partial notches: a delta of 40 moves 16.
    bar->setValue(bar->value() - delta * lines * bar->singleStep() / WHEEL_DELTA);
}

}  // namespace platform

using platform::FindWindowRecord;
using platform::Window;

namespace {

// The sub-window of a restored MDI child takes the size that shows its picture at the
// scale, as far as the client's viewport allows, moved back into it when it would leave it.
void SizeForScale(Window* window)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(window->outer.data());
    platform::Canvas* canvas = window->canvas;
    if (!sub || !canvas || sub->isMaximized() || sub->isMinimized() || !sub->mdiArea()) return;
    const QSize room = sub->mdiArea()->viewport()->size();
    // What surrounds the canvas, title bar and borders included, measured from the current sizes;
    // it is not enlarged with the picture.
    const QSize frame = sub->size() - canvas->size();
    const QSize wanted = (canvas->picture() * canvas->scale() + frame).boundedTo(room);
    canvas->setPreferredSize(wanted - frame);
    QPoint at = sub->pos();
    // In a viewport 400 wide, a sub-window 300 wide at x 150 moves to 100, and one at -20 moves to
    // 0.
    at.setX(std::max(0, std::min(at.x(), room.width() - wanted.width())));
    at.setY(std::max(0, std::min(at.y(), room.height() - wanted.height())));
    sub->setGeometry(QRect(at, wanted));
}

}  // namespace

// Resizes MDI children only. The insert-after handle and the position are ignored, and with
// SWP_NOSIZE the call succeeds without changing anything.
BOOL SetWindowPos(HWND handle, HWND, int16_t, int16_t, int16_t cx, int16_t cy, UINT flags)
{
    Window* window = FindWindowRecord(handle);
    if (!window || window->kind != platform::WindowKind::MdiChild || !window->canvas) return FALSE;
    if (flags & SWP_NOSIZE) return TRUE;
    auto* sub = qobject_cast<QMdiSubWindow*>(window->outer.data());
    if (!sub) return FALSE;
    platform::Canvas* canvas = window->canvas;
    const QMargins frame = sub->contentsMargins();
    const int titleHeight = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
    // cx and cy measure the whole sub-window, so the frame and title come off first, leaving at
    // least one pixel each way.
    const QSize client(std::max(cx - frame.left() - frame.right(), 1),
                       std::max(cy - frame.top() - frame.bottom() - titleHeight, 1));
    // Done before the state check, so a maximized or minimized child takes the new picture size
    // while its sub-window is left alone.
    canvas->setPicture(client);
    canvas->setPreferredSize(client);
    if (sub->isMaximized() || sub->isMinimized()) {
        canvas->update();
        return TRUE;
    }
    if (canvas->scale() == 1) {
        sub->resize(std::max<int>(cx, 1), std::max<int>(cy, 1));
    } else {
        SizeForScale(window);
    }
    return TRUE;
}

BOOL SetWindowScale(HWND handle, int16_t scale)
{
    Window* window = FindWindowRecord(handle);
    if (!window || window->kind != platform::WindowKind::MdiChild || !window->canvas) return FALSE;
    // Zero must not get through, because the canvas divides by its scale.
    if (scale < 1 || scale > MAX_WINDOW_SCALE) return FALSE;
    window->canvas->setScale(scale);
    // Changing the scale can send WM_SIZE, whose handler may destroy the window, hence the second
    // lookup.
    if ((window = FindWindowRecord(handle))) SizeForScale(window);
    return TRUE;
}

int16_t GetWindowScale(HWND handle)
{
    Window* window = FindWindowRecord(handle);
    if (!window) return 0;
    // A window without a canvas counts as unscaled; 0 is returned just for an unknown handle.
    return static_cast<int16_t>(window->canvas ? window->canvas->scale() : 1);
}

// The rectangle is in the window's own pixels. TRUE means that the arguments were usable, not that
// anything scrolled.
BOOL ScrollRectIntoView(HWND handle, const RECT* rect)
{
    Window* window = FindWindowRecord(handle);
    if (!window || !rect) return FALSE;
    if (window->canvas) window->canvas->scrollIntoView(platform::ToQRect(*rect));
    return TRUE;
}
