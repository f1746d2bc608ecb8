// The message queue and loop: posted messages, synthesized paints, the quit message,
// the pump that lets nested Qt loops dispatch our messages, and the tick count.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <deque>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/internal.h"
#include "platform/test_seam.h"
#include "platform/user.h"

namespace platform {

namespace {

std::deque<MSG>& Queue()
{
    static std::deque<MSG> queue;
    return queue;
}

bool quitPending = false;
int16_t quitCode = 0;
bool pumpPosted = false;

const QEvent::Type PUMP_EVENT = static_cast<QEvent::Type>(QEvent::registerEventType());

// Receives the pump event. At top level GetMessage serves the queue; inside a nested
// Qt loop (a message box, a dialog) nobody else would, so the pump drains it.
class Pump : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() != PUMP_EVENT) return QObject::event(event);
        pumpPosted = false;
        // Posted at normal priority, the pump comes before Qt's own paint requests.
        UpdateCoveredChildren();
        if (QThread::currentThread()->loopLevel() > 0) DrainQueue();
        return true;
    }
};

Pump* ThePump()
{
    static Pump* pump = nullptr;
    if (!pump && QCoreApplication::instance()) pump = new Pump;
    return pump;
}

bool IsWindowOrDescendant(HWND window, HWND ancestor)
{
    for (Window* record = FindWindowRecord(window); record; record = FindWindowRecord(record->parent))
        if (record->handle == ancestor) return true;
    return false;
}

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (window && !IsWindowOrDescendant(msg.hwnd, window)) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

// A window that waits for WM_PAINT: visible, with something in its update region that
// can be seen (a part that cannot stays invalid without making paints that do nothing).
// The lowest handle first, so parents (made first) paint before their children.
HWND WindowNeedingPaint(HWND filter)
{
    HWND found;
    ForEachWindowWaitingForPaint([&](Window* window) {
        if (found || window->destroyed) return;
        if (filter && !IsWindowOrDescendant(window->handle, filter)) return;
        if (!IsWindowVisible(window->handle)) return;
        if (!window->update.intersects(PaintableRegion(window))) return;
        found = window->handle;
    });
    return found;
}

bool TakeMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove, bool quitToo = true)
{
    UpdateCoveredChildren();
    auto& queue = Queue();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Matches(*it, window, filterMin, filterMax)) continue;
        *msg = *it;
        if (remove) queue.erase(it);
        return true;
    }
    MSG quit{};
    quit.message = WM_QUIT;
    if (quitToo && quitPending && Matches(quit, HWND(), filterMin, filterMax)) {
        quit.wParam = static_cast<WPARAM>(quitCode);
        *msg = quit;
        if (remove) {
            quitPending = false;
            LastQuitCode() = quitCode;
        }
        return true;
    }
    MSG paint{};
    paint.message = WM_PAINT;
    if (Matches(paint, HWND(), filterMin, filterMax)) {
        if (HWND needing = WindowNeedingPaint(window)) {
            paint.hwnd = needing;
            paint.time = GetTickCount();
            *msg = paint;
            return true;
        }
    }
    return false;
}

}  // namespace

void PostToQueue(const MSG& msg)
{
    auto& queue = Queue();
    // Moves are folded together, as the system does, so a drag cannot flood the queue.
    if (msg.message == WM_MOUSEMOVE && !queue.empty() && queue.back().message == WM_MOUSEMOVE &&
        queue.back().hwnd == msg.hwnd) {
        queue.back() = msg;
        return;
    }
    queue.push_back(msg);
    RequestPump();
}

void PostToQueueFront(const MSG& msg)
{
    Queue().push_front(msg);
    RequestPump();
}

void RequestPump()
{
    if (pumpPosted) return;
    Pump* pump = ThePump();
    if (!pump) return;
    pumpPosted = true;
    QCoreApplication::postEvent(pump, new QEvent(PUMP_EVENT));
}

void DrainQueue()
{
    MSG msg;
    // WM_QUIT is left for the program's own loop; the quit flag is not a queue entry.
    while (TakeMessage(&msg, HWND(), 0, 0, true, false)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

namespace {
bool trimPending = false;
int trims = 0;
}  // namespace

void TrimMemoryAfterDeletes()
{
    trimPending = true;
}

void RunDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!trimPending) return;
    trimPending = false;
    ++trims;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

int MemoryTrims()
{
    return trims;
}

int& LastQuitCode()
{
    static int code = -1;
    return code;
}

void DropMessagesFor(HWND window)
{
    auto& queue = Queue();
    for (auto it = queue.begin(); it != queue.end();) it = it->hwnd == window ? queue.erase(it) : it + 1;
}

}  // namespace platform

using platform::FindWindowRecord;

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    platform::Window* record = FindWindowRecord(window);
    if (!record || !record->proc) return 0;
    return record->proc(window, message, wParam, lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window && !FindWindowRecord(window)) return FALSE;
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    platform::PostToQueue(msg);
    return TRUE;
}

BOOL GetMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax)
{
    for (;;) {
        if (platform::TakeMessage(msg, window, filterMin, filterMax, true))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        if (QThread::currentThread()->loopLevel() == 0) platform::RunDeferredDeletes();
        if (platform::TakeMessage(msg, window, filterMin, filterMax, true))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (platform::TakeMessage(msg, window, filterMin, filterMax, removeFlags & PM_REMOVE)) return TRUE;
    // Let Qt deliver input and timers, then look once more.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return platform::TakeMessage(msg, window, filterMin, filterMax, removeFlags & PM_REMOVE) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    uint16_t character = platform::KeyCharacter(msg->lParam);
    if (character) {
        MSG translated = *msg;
        translated.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
        translated.wParam = character;
        // The character comes next, before any key that was already waiting.
        platform::PostToQueueFront(translated);
    }
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg || !msg->hwnd) return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int16_t exitCode)
{
    platform::quitPending = true;
    platform::quitCode = exitCode;
    platform::RequestPump();
}

namespace {

QElapsedTimer& StartTime()
{
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    return timer;
}

}  // namespace

DWORD GetTickCount()
{
    DWORD ticks = 0;
    if (platform::testHooks && platform::testHooks->tickCount && platform::testHooks->tickCount(&ticks))
        return ticks;
    return static_cast<DWORD>(StartTime().elapsed());
}
