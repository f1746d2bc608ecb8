// Window timers and the signals that end the program, through the real event loop.
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/platform_fixture.h"

namespace platform_test {
namespace {

using Clock = std::chrono::steady_clock;

// Lets Qt deliver its timers for a while without taking any message of ours.
void LetTimeGoBy(HWND window, int milliseconds)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    MSG msg;
    while (Clock::now() < end) {
        PeekMessage(&msg, window, WM_USER + 1, WM_USER + 1, PM_NOREMOVE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class PlatformTimers : public PlatformFixture {
protected:
    // Pumps until the window has seen the message or a generous while has passed.
    bool PumpUntilSeen(HWND window, UINT message, int milliseconds = 5000)
    {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
        while (Clock::now() < end) {
            testing_hooks::PumpUntilIdle();
            for (const SeenMessage& seen : Seen())
                if (seen.window == window && seen.message == message) return true;
        }
        return false;
    }
};

TEST_F(PlatformTimers, TimerComesRoundUntilKilledWithItsIdAndOneWaitingAtMost)
{
    HWND window = MakeShownWindow();
    ASSERT_EQ(SetTimer(window, 7, 5, nullptr), 7);
    ASSERT_TRUE(PumpUntilSeen(window, WM_TIMER));
    EXPECT_EQ(Seen().back().wParam, 7);
    Seen().clear();
    ASSERT_TRUE(PumpUntilSeen(window, WM_TIMER)) << "a timer comes round again";

    // Left unpumped for many of its periods, the timer has one message waiting, not many;
    // killed, that one goes too, and none comes after.
    Seen().clear();
    LetTimeGoBy(window, 60);
    EXPECT_TRUE(KillTimer(window, 7));
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(PumpUntilSeen(window, WM_TIMER, 50));
    EXPECT_FALSE(KillTimer(window, 7)) << "killed once only";
}

TEST_F(PlatformTimers, SettingTimerAgainStartsItsTimeAgain)
{
    HWND window = MakeShownWindow();
    ASSERT_EQ(SetTimer(window, 1, 60000, nullptr), 1);
    ASSERT_EQ(SetTimer(window, 1, 5, nullptr), 1);  // the same timer, now short
    EXPECT_TRUE(PumpUntilSeen(window, WM_TIMER));
    KillTimer(window, 1);
}

TEST_F(PlatformTimers, RefusedWithoutWindowOrIdOrWithProcedure)
{
    HWND window = MakeShownWindow();
    EXPECT_EQ(SetTimer(HWND(uint16_t(0x7FFF)), 1, 5, nullptr), 0);
    EXPECT_EQ(SetTimer(window, 0, 5, nullptr), 0);
    EXPECT_EQ(SetTimer(window, 1, 5, reinterpret_cast<FARPROC>(&KillTimer)), 0);
}

TEST_F(PlatformTimers, DestroyedWindowsTimersStop)
{
    HWND window = MakeShownWindow();
    HWND other = MakeShownWindow();
    ASSERT_TRUE(SetTimer(window, 3, 5, nullptr));
    ASSERT_TRUE(SetTimer(other, 3, 5, nullptr));
    DestroyWindow(window);
    EXPECT_FALSE(KillTimer(window, 3)) << "the destroyed window's timer went with it";
    EXPECT_TRUE(PumpUntilSeen(other, WM_TIMER)) << "another window's timer of the same id stays";
    EXPECT_TRUE(KillTimer(other, 3));
}

int endedBy = 0;
void NoteEnd(int signal)
{
    endedBy = signal;
}

// Each signal that ends the program without a question: WM_ENDSESSION (TRUE) to the
// top-level windows from the loop, then the end, with the signal's number.
TEST_F(PlatformTimers, EndSignalsEndTheSessionFromTheLoop)
{
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        HWND window = MakeShownWindow();
        endedBy = 0;
        testing_hooks::WatchEndSignals(NoteEnd);
        std::raise(signal);
        EXPECT_EQ(Count(WM_ENDSESSION), 0) << "nothing is sent inside the handler";
        EXPECT_TRUE(PumpUntilSeen(window, WM_ENDSESSION));
        testing_hooks::StopWatchingEndSignals();
        EXPECT_EQ(endedBy, signal);
        for (const SeenMessage& seen : Seen())
            if (seen.message == WM_ENDSESSION) {
                EXPECT_EQ(seen.wParam, TRUE);
            }
        DestroyWindow(window);
        Seen().clear();
    }
}

}  // namespace
}  // namespace platform_test
