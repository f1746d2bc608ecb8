// Window timers: a Qt timer per window and id, whose time-out puts one WM_TIMER in the
// queue (a timer that comes round again while its message waits adds none).
#include <QTimer>
#include <deque>

#include "platform/internal.h"
#include "platform/state.h"
#include "platform/user.h"

namespace platform {

namespace {

TimerState& Timers()
{
    return state().timers;
}

// The posted flag stays set until TimerMessageTaken clears it, so a 50 ms timer left unread for
// 200 ms has one message waiting, not four.
void TimerElapsed(HWND window, UINT id)
{
    auto found = Timers().timers.find({window.value, id});
    if (found == Timers().timers.end() || found->second.posted) return;
    found->second.posted = true;
    PostMessage(window, WM_TIMER, id, 0);
}

void DropTimerMessage(HWND window, UINT id)
{
    std::deque<MSG>& posted = state().queue.posted;
    for (auto it = posted.begin(); it != posted.end(); ++it)
        if (it->hwnd == window && it->message == WM_TIMER && it->wParam == id) {
            // Erasing invalidates the deque's iterators, so the loop ends here; one match is
            // enough, as posted holds each timer to one message.
            posted.erase(it);
            return;
        }
}

}  // namespace

void TimerMessageTaken(const MSG& msg)
{
    auto found = Timers().timers.find({msg.hwnd.value, static_cast<UINT>(msg.wParam)});
    if (found != Timers().timers.end()) found->second.posted = false;
}

void KillWindowTimers(HWND window)
{
    auto& timers = Timers().timers;
    // Keys sort by window, then id, so a window's timers lie together from id 0 up; erase returns
    // the next one.
    for (auto it = timers.lower_bound({window.value, 0});
         it != timers.end() && it->first.first == window.value;)
        it = timers.erase(it);
}

}  // namespace platform

UINT SetTimer(HWND window, UINT id, UINT elapse, FARPROC procedure)
{
    if (!id || procedure || !platform::FindWindowRecord(window)) return 0;
    platform::EnsureApplication();
    platform::TimerRecord& record = platform::Timers().timers[{window.value, id}];
    // A timer set again keeps its QTimer; a second connection would call TimerElapsed twice per
    // time-out.
    if (!record.timer) {
        record.timer = std::make_unique<QTimer>();
        record.timer->setTimerType(Qt::CoarseTimer);
        QObject::connect(record.timer.get(), &QTimer::timeout,
                         [window, id] { platform::TimerElapsed(window, id); });
    }
    // Starting a running QTimer begins its interval again; posted is left alone because an earlier
    // message may still be waiting.
    record.timer->start(elapse);
    return id;
}

BOOL KillTimer(HWND window, UINT id)
{
    auto& timers = platform::Timers().timers;
    auto found = timers.find({window.value, id});
    if (found == timers.end()) return FALSE;
    // The record owns the QTimer, so erasing it ends the time-outs.
    timers.erase(found);
    platform::DropTimerMessage(window, id);
    return TRUE;
}
