// The testing hooks of the windows, the queue and painting: start, pump, see, click
// and type through Qt's real event path; and the library's table for the layer's seam.
#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <cstdlib>

#include "platform/internal.h"
#include "platform/state.h"
#include "platform/testing.h"
#include "platform/testing/hooks.h"
#include "platform/user.h"

namespace {

// Drives the program's windows from a test and reads back what they show. Input calls look up the
// window's record, find its native top-level window and hand Qt an event there, except the wheel
// and the scroll bars, which act on the canvas directly. The pump then alternates between Qt's
// events and the layer's message queue until both are quiet, so a test usually starts the
// application, sends input, pumps and only then looks at pixels, titles or the update region. The
// table below connects the layer to the functions the library's other files provide.
platform::TestHooks hookTable = {
    .dialogShown = testing_internal::DialogShown,
    .takeAnswer = testing_internal::TakeAnswer,
    .nextAnswerIs = testing_internal::NextAnswerIs,
    .dialogOpen = testing_internal::DialogOpen,
    .profileString = testing_internal::ProfileString,
    .tickCount = testing_internal::TickCount,
    .failAllocation = testing_internal::FailAllocation,
    .printerWidth = testing_internal::PrinterWidth,
    .printSystemLibrary = testing_internal::PrintSystemLibrary,
    .printSystemTime = testing_internal::PrintSystemTime,
};

using platform::FindWindowRecord;
using platform::Window;

// True when something was dispatched.
bool DispatchWaiting(HWND client, HWND frame, HACCEL table, bool programLoop)
{
    bool dispatched = false;
    MSG msg;
    // The null window and the zero range take messages of every window and number.
    while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
        dispatched = true;
        // WM_QUIT does not end the loop as it would in a program: messages behind it are still
        // dispatched. It counts as work done, so the round is not a quiet one.
        if (msg.message == WM_QUIT) continue;
        if (programLoop) {
            // The MDI keys get the first try and the accelerator table the second. A message
            // either one takes must not be dispatched as well, or the key would act twice.
            if (client && TranslateMDISysAccel(client, &msg)) continue;
            if (table && TranslateAccelerator(frame, table, &msg)) continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return dispatched;
}

void Pump(HWND client, HWND frame, HACCEL table, bool programLoop)
{
    // Idle: two rounds in a row in which Qt delivered nothing that reached our queue.
    int quietRounds = 0;
    // The bound ends the pump even when a handler keeps posting new messages. Any round that
    // dispatches sets the count back to 0, so work in rounds 1 and 2 means rounds 3 and 4 must
    // both be quiet.
    for (int round = 0; round < 10000 && quietRounds < 2; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        platform::RunDeferredDeletes();
        // Dispatching comes last, so messages that the Qt events or the deletes of this round put
        // in the queue are handled in the same round.
        quietRounds = DispatchWaiting(client, frame, table, programLoop) ? 0 : quietRounds + 1;
    }
}

QWidget* TopWidget(Window* window)
{
    return window && window->outer ? window->outer->window() : nullptr;
}

QPoint TopLevelPoint(Window* window, int x, int y)
{
    // The point counts from the canvas when there is one, otherwise from the outer widget. Native
    // events need top-level coordinates: with the canvas at 10, 40 in its top-level widget, 5, 5
    // becomes 15, 45. The window must not be null, so callers test NativeWindow's result first.
    QWidget* target = window->canvas ? static_cast<QWidget*>(window->canvas) : window->outer.data();
    return target->mapTo(target->window(), QPoint(x, y));
}

Qt::KeyboardModifiers MouseModifiers(uint16_t keys)
{
    // Only these two bits are looked at; button bits in keys have no effect.
    Qt::KeyboardModifiers modifiers;
    if (keys & MK_CONTROL) modifiers |= Qt::ControlModifier;
    if (keys & MK_SHIFT) modifiers |= Qt::ShiftModifier;
    return modifiers;
}

QWindow* NativeWindow(Window* window)
{
    QWidget* top = TopWidget(window);
    if (!top) return nullptr;
    // A widget that was never shown may have no native window yet; asking for winId() makes Qt
    // create it.
    if (!top->windowHandle()) top->winId();
    return top->windowHandle();
}

}  // namespace

namespace testing_internal {

void InstallHooks()
{
    // Installing again only stores the same address, so each setter can call this without losing
    // values already set.
    platform::testHooks = &hookTable;
}

}  // namespace testing_internal

namespace testing_hooks {

void StartTestApplication(int& argc, char** argv)
{
    // Qt chooses its platform plugin when the application object is made, so this must be set
    // before StartApplication below.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt remembers dialog state under XDG_CONFIG_HOME: a fresh folder per run.
    static QTemporaryDir* configHome = nullptr;
    // QTemporaryDir replaces the six X's with random characters, so the two folders made from this
    // one pattern get different names.
    QString base = QDir::tempPath() + QStringLiteral("/loomwright-test-XXXXXX");
    configHome = new QTemporaryDir(base);
    if (configHome->isValid()) qputenv("XDG_CONFIG_HOME", configHome->path().toLocal8Bit());
    // The program keeps recovery copies under XDG_STATE_HOME: every run starts with an
    // empty folder of its own, so no test meets another run's copies.
    static QTemporaryDir* stateHome = nullptr;
    stateHome = new QTemporaryDir(base);
    if (stateHome->isValid()) qputenv("XDG_STATE_HOME", stateHome->path().toLocal8Bit());
    // Both go when the run ends, but not when a forked child of a test ends.
    static const qint64 runner = QCoreApplication::applicationPid();
    // atexit takes a plain function, so the lambda cannot capture anything; that is why the
    // folders and the process id are static.
    std::atexit([] {
        if (QCoreApplication::applicationPid() != runner) return;
        configHome->remove();
        stateHome->remove();
    });
    testing_internal::InstallHooks();
    // Comes last, so that the environment and the hooks are already in place when start-up code
    // reads settings or folders.
    platform::StartApplication(argc, argv);
}

void PumpUntilIdle()
{
    // Without the program loop no accelerators are translated, so the handles can be null.
    Pump(HWND(), HWND(), HACCEL(), false);
}

void PumpProgramLoopUntilIdle(HWND client, HWND frame, HACCEL table)
{
    Pump(client, frame, table, true);
}

void WatchEndSignals(void (*ending)(int signal))
{
    platform::WatchEndSignals(ending);
}

void StopWatchingEndSignals()
{
    platform::StopWatchingEndSignals();
}

int TakeQuitCode()
{
    // A reference to the layer's own field, so the reset below reaches it and a second call
    // returns -1 until another quit is seen.
    int& last = platform::state().queue.lastQuitCode;
    const int code = last;
    last = -1;
    return code;
}

bool EndSession()
{
    return platform::AskSessionEnd();
}

int MemoryTrims()
{
    return platform::state().queue.trims;
}

// An RGB32 image's pixels as plain 0xRRGGBB values.
Pixels PixelsOf(const QImage& image)
{
    Pixels pixels;
    pixels.width = image.width();
    pixels.height = image.height();
    // Widened before multiplying, so the product is not computed in int.
    pixels.rgb.resize(static_cast<size_t>(pixels.width) * pixels.height);
    for (int y = 0; y < pixels.height; ++y) {
        // Each row is fetched on its own through constScanLine, which does not detach the shared
        // image. The cast requires 32 bits a pixel, so images in other formats must be converted
        // before they come here.
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // The mask drops the top byte, which RGB32 does not use for colour: 0xFF102030 is stored
        // as 0x102030.
        for (int x = 0; x < pixels.width; ++x)
            pixels.rgb[static_cast<size_t>(y) * pixels.width + x] = line[x] & 0xFFFFFF;
    }
    return pixels;
}

Pixels WindowPixels(HWND handle)
{
    Pixels pixels;
    Window* window = FindWindowRecord(handle);
    if (window) platform::CatchUpImage(window);  // a resize not yet drawn on
    // An unknown window or one without an image gives a width and height of 0 and no pixels; at()
    // must not be called on that.
    if (!window || window->image.isNull()) return pixels;
    const QImage& image = window->image;
    return PixelsOf(image);
}

std::vector<RECT> UpdateRegion(HWND handle)
{
    std::vector<RECT> rects;
    Window* window = FindWindowRecord(handle);
    if (!window) return rects;
    // Right and bottom are computed from the size because a RECT excludes them, while
    // QRect::right() is the last column inside: left 10 and width 5 give right 15, not 14.
    for (const QRect& rect : window->update)
        rects.push_back(RECT{static_cast<int16_t>(rect.left()), static_cast<int16_t>(rect.top()),
                             static_cast<int16_t>(rect.left() + rect.width()),
                             static_cast<int16_t>(rect.top() + rect.height())});
    return rects;
}

bool UpdateRegionErases(HWND handle)
{
    Window* window = FindWindowRecord(handle);
    return window && window->erase;
}

std::string WindowTitle(HWND handle)
{
    Window* window = FindWindowRecord(handle);
    if (!window) return "";
    // A child's text comes from its record; other windows with a widget report the title Qt
    // actually holds.
    if (window->outer && window->kind != platform::WindowKind::Child)
        return platform::TextFromQt(window->outer->windowTitle());
    return window->text;
}

void WindowOuterSize(HWND handle, int* width, int* height)
{
    Window* window = FindWindowRecord(handle);
    // An unknown window reports -1 by -1, the size of a default QSize. Either pointer may be null
    // when only one measure is wanted.
    QSize size = window && window->outer ? window->outer->frameGeometry().size() : QSize();
    if (width) *width = size.width();
    if (height) *height = size.height();
}

bool HasTimer(HWND window, UINT id)
{
    // The key pairs window and id, so the same id in another window does not count.
    return platform::state().timers.timers.count({window.value, id}) != 0;
}

int LiveGdiObjects()
{
    return platform::LiveCreatedObjects();
}

void MouseDown(HWND handle, int x, int y, uint16_t keys)
{
    Window* window = FindWindowRecord(handle);
    // NativeWindow accepts a null record and returns null for it, so the one test below covers
    // unknown handles too, before TopLevelPoint uses the record.
    QWindow* native = NativeWindow(window);
    if (!native) return;
    QTest::mousePress(native, Qt::LeftButton, MouseModifiers(keys), TopLevelPoint(window, x, y));
}

void MouseUp(HWND handle, int x, int y, uint16_t keys)
{
    Window* window = FindWindowRecord(handle);
    QWindow* native = NativeWindow(window);
    if (!native) return;
    QTest::mouseRelease(native, Qt::LeftButton, MouseModifiers(keys), TopLevelPoint(window, x, y));
}

void MouseMove(HWND handle, int x, int y, uint16_t keys)
{
    Window* window = FindWindowRecord(handle);
    QWindow* native = NativeWindow(window);
    if (!native) return;
    // QTest's own move carries no modifiers; its button state and clock are used as its
    // presses and releases use them.
    const QPoint at = TopLevelPoint(window, x, y);
    // Moved on by hand because the event is built here rather than by QTest, so that the move is
    // later than the press before it.
    QTest::lastMouseTimestamp += 1;
    // The buttons held come from QTest's own state, which makes a move between MouseDown and
    // MouseUp a drag. NoButton says that the move itself changes none.
    qt_handleMouseEvent(native, at, native->mapToGlobal(at), QTestPrivate::qtestMouseButtons, Qt::NoButton,
                        QEvent::MouseMove, MouseModifiers(keys), QTest::lastMouseTimestamp);
    qApp->processEvents();
}

void Click(HWND window, int x, int y, uint16_t keys)
{
    // Neither half runs the layer's message queue, so messages the click leaves there wait for the
    // next pump.
    MouseDown(window, x, y, keys);
    MouseUp(window, x, y, keys);
}

void Wheel(HWND handle, int x, int y, int delta, uint16_t keys)
{
    Window* window = FindWindowRecord(handle);
    if (!window || !window->canvas) return;
    const QPointF at(x, y);
    // Only the vertical angle is filled in, so a delta of 120 is one notch. The event goes
    // straight to the canvas, not by way of the native window.
    QWheelEvent event(at, window->canvas->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      MouseModifiers(keys), Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->canvas, &event);
}

void ScrollView(HWND handle, int x, int y)
{
    Window* window = FindWindowRecord(handle);
    if (!window || !window->canvas) return;
    // Only the canvas's own bars are moved, not those of widgets nested deeper. setValue keeps
    // each value within the bar's range, so a position too large ends at the maximum.
    for (QScrollBar* bar : window->canvas->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
        bar->setValue(bar->orientation() == Qt::Horizontal ? x : y);
}

Pixels ShownPixels(HWND handle, PaintedInto into)
{
    Pixels pixels;
    Window* window = FindWindowRecord(handle);
    if (!window || !window->canvas) return pixels;
    // Brings the image up to date before any of the ways of painting below, so a recent resize is
    // included.
    platform::CatchUpImage(window);
    const QRect view = window->canvas->viewRect();
    QImage image;
    if (into == PaintedInto::Pixmap) {
        // All ways end in RGB32, the layout PixelsOf reads.
        image = window->canvas->grab(view).toImage().convertToFormat(QImage::Format_RGB32);
    } else if (into == PaintedInto::Screen) {
        QWidget* top = window->canvas->QWidget::window();
        QPaintDevice* store = top->backingStore() ? top->backingStore()->paintDevice() : nullptr;
        // The store can be read this way only when it is a QImage; with no store or another device
        // the result is empty.
        if (!store || store->devType() != QInternal::Image) return pixels;
        // The store covers the whole top-level window, so the view is moved into its coordinates
        // before the part is cut out.
        const QRect under(window->canvas->mapTo(top, view.topLeft()), view.size());
        image = static_cast<const QImage*>(store)->copy(under).convertToFormat(QImage::Format_RGB32);
    } else {
        QImage other(view.size(), into == PaintedInto::PremultipliedImage
                                      ? QImage::Format_ARGB32_Premultiplied
                                      : QImage::Format_ARGB32);
        // A new QImage has undefined contents, so it gets a known background before the canvas is
        // painted over it.
        other.fill(Qt::black);
        // The region limits the painting to the view, and its top left corner lands at 0, 0 of the
        // image.
        window->canvas->render(&other, QPoint(), QRegion(view));
        image = other.convertToFormat(QImage::Format_RGB32);
    }
    return PixelsOf(image);
}

ViewState WindowView(HWND handle)
{
    ViewState view;
    Window* window = FindWindowRecord(handle);
    if (!window || !window->canvas) return view;
    view.scale = window->canvas->scale();
    for (QScrollBar* bar : window->canvas->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly)) {
        // Each bar fills the fields of its own direction; a missing bar leaves them at 0 and
        // false. isHidden() is used because isVisible() would also be false whenever a parent is
        // not shown.
        const bool across = bar->orientation() == Qt::Horizontal;
        (across ? view.across : view.down) = !bar->isHidden();
        (across ? view.x : view.y) = bar->value();
        (across ? view.maximumX : view.maximumY) = bar->maximum();
    }
    view.width = window->canvas->viewRect().width();
    view.height = window->canvas->viewRect().height();
    return view;
}

void KeyClick(HWND handle, int qtKey, int qtModifiers)
{
    Window* window = FindWindowRecord(handle);
    QWindow* native = NativeWindow(window);
    if (!native) return;
    // With nothing focused in the top-level window yet, the given window takes the keys.
    QWidget* top = TopWidget(window);
    if (!top->focusWidget() && window->canvas) window->canvas->setFocus(Qt::OtherFocusReason);
    // Sent to the native window, so Qt itself passes the key on to the widget that has the focus.
    QTest::keyClick(native, static_cast<Qt::Key>(qtKey), Qt::KeyboardModifiers(qtModifiers));
}

}  // namespace testing_hooks
