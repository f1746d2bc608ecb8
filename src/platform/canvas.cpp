// The canvas widget that shows a window's backing image, and the translation of Qt's
// mouse and key events into posted messages.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "platform/internal.h"
#include "platform/state.h"
#include "platform/user.h"

namespace platform {

// Paints a window's backing image, enlarged when scale_ is not 1, and turns Qt's mouse, wheel and
// key events into MSG records for PostToQueue. The widget keeps only the window's handle and looks
// the record up at each use, so a paint or move after the window has gone finds no record instead
// of a stale pointer. Presses, releases and moves pass through PostMouseEvent, which may redirect
// them to the window in state().input.capture, the field that SetCapture, ReleaseCapture and
// GetCapture work on. Keys pass through PostKeyEvent, which sends nothing for a key without a
// virtual key code.
Canvas::Canvas(HWND window, QWidget* parent) : QWidget(parent), window_(window)
{
    // Qt then erases nothing before paintEvent, so at scale 1 paintEvent itself fills white
    // whatever the image does not cover.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setProperty("loomWindowHandle", QVariant(static_cast<unsigned>(window.value)));
}

QSize Canvas::sizeHint() const
{
    return preferred_;
}

bool Canvas::event(QEvent* event)
{
    // Tab and Backtab would move the focus; the window procedure sees them instead.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            if (event->type() == QEvent::KeyPress)
                keyPressEvent(key);
            else
                keyReleaseEvent(key);
            // Returning here keeps the key from QWidget::event, where Qt moves the focus. If the
            // handler ignored the event, Qt still offers it to the parent widget.
            return true;
        }
    }
    return QWidget::event(event);
}

namespace {

// The image the painter writes to, and where the widget's (0, 0) lies in it, when the
// enlargement can write there itself: a raster image (the screen's backing store,
// usually) moved by whole pixels and not scaled, of Format_RGB32 or of
// Format_ARGB32_Premultiplied (X's), into which the painter too copies RGB32 pixels as
// they are.
QImage* ImageToEnlargeInto(QPainter& painter, QPoint* widgetOrigin)
{
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return nullptr;
    QPaintDevice* device = engine->paintDevice();
    // This check is what makes the cast to QImage below valid.
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) return nullptr;
    if (image->devicePixelRatio() != 1.0) return nullptr;
    // The device transform includes the widget's offset within the backing store, which the
    // painter's own transform leaves out.
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate) return nullptr;
    const QPoint origin(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
    // A fractional offset fails here: dx 10.5 is cut to 10, and 10 differs from 10.5. widgetOrigin
    // is written only once every test has passed.
    if (origin.x() != transform.dx() || origin.y() != transform.dy()) return nullptr;
    *widgetOrigin = origin;
    return image;
}

}  // namespace

void Canvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    Window* window = FindWindowRecord(window_);
    if (!window || window->image.isNull()) {
        painter.fillRect(event->rect(), Qt::white);
        return;
    }
    if (scale_ == 1) {
        // Source and target are the same rectangle, so widget and image coordinates agree. With an
        // image 100 wide and a rectangle 150 wide, the loop below whitens columns 100 to 149.
        painter.drawImage(event->rect().topLeft(), window->image, event->rect());
        QRegion outside = QRegion(event->rect()) - window->image.rect();
        for (const QRect& rect : outside) painter.fillRect(rect, Qt::white);
        return;
    }
    // Widget point p shows the enlarged picture's pixel p + offset, in both branches below.
    const QPoint offset = scrollOffset();
    QPoint origin;
    if (QImage* screen = ImageToEnlargeInto(painter, &origin)) {
        // Straight into the painter's image, within what it may paint: each shown pixel
        // is written once.
        QRegion allowed = painter.paintEngine()->systemClip();
        // An empty system clip means that no clip is set, not that nothing may be painted.
        if (allowed.isEmpty()) allowed = screen->rect();
        // EnlargePixels writes to the image directly, past the painter's clipping, so every limit
        // must be applied here. The region moves from widget to image coordinates first: with
        // origin (10, 20), widget point (5, 5) becomes (15, 25), and the call below subtracts
        // origin again to find the source.
        const QRegion shown = (event->region() & view_).translated(origin) & allowed & screen->rect();
        for (const QRect& rect : shown)
            EnlargePixels(window->image, scale_, rect.topLeft() - origin + offset, rect.size(), screen,
                          rect.topLeft());
        return;
    }
    // Elsewhere enlarged one rectangle at a time through the scratch image: each shown
    // pixel is written once there and copied once by the painter.
    for (const QRect& rect : event->region()) {
        const QRect target = rect & view_;
        if (target.isEmpty()) continue;
        // The scratch image only grows, each side by itself: after 100x20, a 30x50 target makes it
        // 100x50. It can hold old pixels beyond the target, so the draw names its source
        // rectangle.
        if (enlarged_.width() < target.width() || enlarged_.height() < target.height())
            enlarged_ = QImage(enlarged_.size().expandedTo(target.size()), QImage::Format_RGB32);
        EnlargePixels(window->image, scale_, target.topLeft() + offset, target.size(), &enlarged_);
        painter.drawImage(target.topLeft(), enlarged_, QRect(QPoint(0, 0), target.size()));
    }
}

void Canvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutView();
}

void Canvas::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    Window* window = FindWindowRecord(window_);
    // An MDI child's move is reported against its parent, not against the child.
    if (window && window->kind == WindowKind::MdiChild) VisibilityChanged(window->parent);
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    // Any button takes the focus, though only the left and right ones post a message.
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        PostMouseEvent(window_, event, WM_LBUTTONDOWN);
    else if (event->button() == Qt::RightButton)
        PostMouseEvent(window_, event, WM_RBUTTONDOWN);
}

void Canvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PostMouseEvent(window_, event, WM_LBUTTONUP);
    else if (event->button() == Qt::RightButton)
        PostMouseEvent(window_, event, WM_RBUTTONUP);
}

void Canvas::mouseMoveEvent(QMouseEvent* event)
{
    PostMouseEvent(window_, event, WM_MOUSEMOVE);
}

void Canvas::wheelEvent(QWheelEvent* event)
{
    const QPoint turn = event->angleDelta();
    // A turn with no vertical part counts by its horizontal one.
    const int delta = turn.y() != 0 ? turn.y() : turn.x();
    if (delta == 0 || !IsWindow(window_)) return;
    WPARAM keys = 0;
    if (event->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
    if (event->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
    MSG msg{};
    msg.hwnd = window_;
    msg.message = WM_MOUSEWHEEL;
    msg.wParam = keys;
    // The turn travels in lParam's low word, while wParam has just the key flags. A turn of -120
    // is stored as 0xFF88 and must be read back as a signed 16-bit value; the clamp keeps a larger
    // turn from wrapping to the opposite sign.
    msg.lParam = MAKELPARAM(static_cast<uint16_t>(std::clamp(delta, -32768, 32767)), 0);
    msg.time = GetTickCount();
    PostToQueue(msg);
}

void Canvas::keyPressEvent(QKeyEvent* event)
{
    // An ignored key goes on to the parent widget.
    if (!PostKeyEvent(window_, event, true)) event->ignore();
}

void Canvas::keyReleaseEvent(QKeyEvent* event)
{
    if (!PostKeyEvent(window_, event, false)) event->ignore();
}

// Returns 0 for a key without a mapping, which PostKeyEvent takes as a refusal. Letters and digits
// map to their upper-case ASCII codes whatever Shift is; F5, for example, gives 0x70 + 4 = 0x74.
WPARAM VirtualKeyFromQt(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<WPARAM>('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<WPARAM>('0' + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return static_cast<WPARAM>(0x70 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_Backspace:
            return 0x08;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
            return VK_MENU;
        case Qt::Key_PageUp:
            return 0x21;
        case Qt::Key_PageDown:
            return 0x22;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Insert:
            return 0x2D;
        case Qt::Key_Delete:
            return 0x2E;
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            return VK_OEM_PLUS;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            return VK_OEM_MINUS;
    }
    return 0;
}

uint16_t CharacterFromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    bool control = modifiers & Qt::ControlModifier;
    bool shift = modifiers & Qt::ShiftModifier;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        // Control is tested before Shift, so Ctrl+C and Ctrl+Shift+C both give 3.
        if (control) return static_cast<uint16_t>(1 + (qtKey - Qt::Key_A));
        return static_cast<uint16_t>((shift ? 'A' : 'a') + (qtKey - Qt::Key_A));
    }
    switch (qtKey) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Backspace:
            return 8;
    }
    // The other printable keys carry their ASCII code as the Qt key.
    if (!control && qtKey >= 0x20 && qtKey <= 0x7E) return static_cast<uint16_t>(qtKey);
    // Zero means no character: Ctrl+1 ends here, yet its key message is still posted with the
    // virtual key.
    return 0;
}

namespace {

// The keypad's +, - and digits have keys of their own.
WPARAM KeypadVirtualKey(int qtKey)
{
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<WPARAM>(VK_NUMPAD0 + (qtKey - Qt::Key_0));
    if (qtKey == Qt::Key_Plus) return VK_ADD;
    if (qtKey == Qt::Key_Minus) return VK_SUBTRACT;
    // Keypad keys without a code of their own, such as Enter, share the main keyboard's.
    return VirtualKeyFromQt(qtKey);
}

}  // namespace

bool PostKeyEvent(HWND window, const QKeyEvent* event, bool down)
{
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    WPARAM virtualKey = keypad ? KeypadVirtualKey(event->key()) : VirtualKeyFromQt(event->key());
    if (!virtualKey || !IsWindow(window)) return false;
    Qt::KeyboardModifiers modifiers = event->modifiers();
    bool alt = modifiers & Qt::AltModifier;
    // Only a press carries a character; a release has 0.
    uint16_t character = down ? CharacterFromQt(event->key(), modifiers) : 0;
    UINT message = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = virtualKey;
    // The character and modifier states travel inside the key message itself; no separate
    // character message is posted here.
    msg.lParam = KeyLParam(character, modifiers & Qt::ShiftModifier, modifiers & Qt::ControlModifier, alt);
    msg.time = GetTickCount();
    PostToQueue(msg);
    return true;
}

void PostMouseEvent(HWND window, const QMouseEvent* event, UINT message)
{
    if (!IsWindow(window)) return;
    // A window with the capture takes the mouse, in its own coordinates.
    QPointF position = event->position();
    const HWND capture = state().input.capture;
    if (capture && capture != window) {
        Window* captured = FindWindowRecord(capture);
        // When the capturing window has no canvas to map into, the event is dropped, not given to
        // the window under the mouse.
        if (!captured || !captured->canvas) return;
        position = captured->canvas->mapFromGlobal(event->globalPosition());
        window = capture;
    }
    WPARAM keys = 0;
    // Qt reports the buttons as they are after the event, so a left press includes MK_LBUTTON and
    // a left release does not.
    Qt::MouseButtons buttons = event->buttons();
    if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
    if (event->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
    // A scaled window's positions are its own pixels: the scrolled view's divided by
    // the scale, rounded down (also left of and above the window, while captured).
    Window* record = FindWindowRecord(window);
    // toPoint rounds to the nearest pixel, which would be wrong before a division: at scale 2,
    // unscrolled, x = 5.7 would become 6 and then 3, while the floor below gives 5 and then 2.
    QPoint at = position.toPoint();
    if (record && record->canvas && record->canvas->scale() > 1)
        at = record->canvas->toClient(
            QPoint(static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y()))));
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = keys;
    // Each coordinate keeps 16 bits, so x = -3 while captured becomes 0xFFFD and must be read back
    // as signed.
    msg.lParam = MAKELPARAM(at.x(), at.y());
    msg.time = GetTickCount();
    // pt repeats the client position from lParam, cut to the same 16 bits; it is not a screen
    // position.
    msg.pt = POINT{static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y())};
    PostToQueue(msg);
}

}  // namespace platform

HWND SetCapture(HWND window)
{
    HWND& capture = platform::state().input.capture;
    const HWND before = capture;
    // A handle that IsWindow refuses leaves the present capture in place; ReleaseCapture is what
    // clears it.
    if (IsWindow(window)) capture = window;
    return before;
}

void ReleaseCapture()
{
    platform::state().input.capture = HWND();
}

HWND GetCapture()
{
    HWND& capture = platform::state().input.capture;
    // A capture whose window has gone is cleared as it is read, so callers get a null handle.
    if (capture && !IsWindow(capture)) capture = HWND();
    return capture;
}
