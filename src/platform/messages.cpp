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
#include "platform/state.h"
#include "platform/test_seam.h"
#include "platform/user.h"

namespace platform {

namespace {

QueueState& Queue()
{
    return state().queue;
}

const QEvent::Type PUMP_EVENT = static_cast<QEvent::Type>(QEvent::registerEventType());

// Receives the pump event. At top level GetMessage serves the queue; inside a nested
// Qt loop (a message box, a dialog) nobody else would, so the pump drains it.
class Pump : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() != PUMP_EVENT) return QObject::event(event);
        Queue().pumpPosted = false;
        // Posted at normal priority, the pump comes before Qt's own paint requests.
        UpdateCoveredChildren();
        if (QThread::currentThread()->loopLevel() > 0) DrainQueue();
        return true;
    }
};

QObject* ThePump()
{
    QObject*& pump = Queue().pump;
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

// GetKeyState answers for the key or mouse message taken last, as the system's does.
void NoteInputState(const MSG& msg)
{
    InputState& input = state().input;
    if (msg.message >= WM_KEYDOWN && msg.message <= WM_SYSCHAR) {
        input.shiftDown = KeyShift(msg.lParam);
        input.controlDown = KeyControl(msg.lParam);
        input.altDown = KeyAlt(msg.lParam);
    } else if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_RBUTTONUP) {
        input.shiftDown = (msg.wParam & MK_SHIFT) != 0;
        input.controlDown = (msg.wParam & MK_CONTROL) != 0;
    }
}

bool TakeMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove, bool quitToo = true)
{
    UpdateCoveredChildren();
    QueueState& queue = Queue();
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!Matches(*it, window, filterMin, filterMax)) continue;
        *msg = *it;
        if (remove) {
            NoteInputState(*msg);
            queue.posted.erase(it);
            if (msg->message == WM_TIMER) TimerMessageTaken(*msg);
        }
        return true;
    }
    MSG quit{};
    quit.message = WM_QUIT;
    if (quitToo && queue.quitPending && Matches(quit, HWND(), filterMin, filterMax)) {
        quit.wParam = static_cast<WPARAM>(queue.quitCode);
        *msg = quit;
        if (remove) {
            queue.quitPending = false;
            queue.lastQuitCode = queue.quitCode;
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
    std::deque<MSG>& posted = Queue().posted;
    // Moves are folded together, as the system does, so a drag cannot flood the queue.
    if (msg.message == WM_MOUSEMOVE && !posted.empty() && posted.back().message == WM_MOUSEMOVE &&
        posted.back().hwnd == msg.hwnd) {
        posted.back() = msg;
        return;
    }
    posted.push_back(msg);
    RequestPump();
}

void PostToQueueFront(const MSG& msg)
{
    Queue().posted.push_front(msg);
    RequestPump();
}

void RequestPump()
{
    if (Queue().pumpPosted) return;
    QObject* pump = ThePump();
    if (!pump) return;
    Queue().pumpPosted = true;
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

void TrimMemoryAfterDeletes()
{
    Queue().trimPending = true;
}

void RunDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QueueState& queue = Queue();
    if (!queue.trimPending) return;
    queue.trimPending = false;
    ++queue.trims;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void DropMessagesFor(HWND window)
{
    std::deque<MSG>& posted = Queue().posted;
    for (auto it = posted.begin(); it != posted.end();) it = it->hwnd == window ? posted.erase(it) : it + 1;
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

int16_t GetKeyState(int16_t virtualKey)
{
    const platform::InputState& input = platform::state().input;
    const bool down = (virtualKey == static_cast<int16_t>(VK_SHIFT) && input.shiftDown) ||
                      (virtualKey == static_cast<int16_t>(VK_CONTROL) && input.controlDown) ||
                      (virtualKey == static_cast<int16_t>(VK_MENU) && input.altDown);
    return down ? static_cast<int16_t>(0x8000) : 0;
}

void PostQuitMessage(int16_t exitCode)
{
    platform::Queue().quitPending = true;
    platform::Queue().quitCode = exitCode;
    platform::RequestPump();
}

DWORD GetTickCount()
{
    DWORD ticks = 0;
    if (platform::testHooks && platform::testHooks->tickCount && platform::testHooks->tickCount(&ticks))
        return ticks;
    QElapsedTimer& startTime = platform::Queue().startTime;
    if (!startTime.isValid()) startTime.start();
    return static_cast<DWORD>(startTime.elapsed());
}
