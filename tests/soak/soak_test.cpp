// A seeded soak of the real program through its real event path: clicks, menu commands
// and accelerator keys on about ten open drafts, with scripted answers to every question
// and dialog they raise, saves, reverts, opens, closes and prints in a temporary folder.
// After every action the program's loop runs until idle, and every open draft must hold
// values inside its ranges, a pattern that a fresh drawdown agrees with while automatic
// redraw is on, and the program must still dispatch a posted message. Options > Loom size
// gives drafts any loom from 2 x 2 to 32 x 32, and every click and check counts in the
// active draft's own layout.
//
// LOOM_SOAK_SEED picks the sequence, LOOM_SOAK_ACTIONS its length; a failure names both
// and the action, so the run can be repeated up to that action.
#include "soak/soak.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A weak declaration: where no sanitizer runtime is linked in, the address is null. It has to be
// tested before a call, as SetUp does.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace soak_test {

namespace {

constexpr uint64_t DEFAULT_SEED = 20250611;
// Under the sanitizers (a Debug build) an action costs about five times as much.
#if defined(__SANITIZE_ADDRESS__)
#define LOOM_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LOOM_SOAK_SANITIZED 1
#endif
#endif
#ifdef LOOM_SOAK_SANITIZED
constexpr long DEFAULT_ACTIONS = 30000;
#else
constexpr long DEFAULT_ACTIONS = 100000;
#endif
constexpr int WATCHDOG_MS = 3000;  // a dialog nobody answers is closed after this

// ---- Windows --------------------------------------------------------------------------

BOOL CollectDraft(HWND window, LPARAM list)
{
    // EnumChildWindows also visits windows inside the drafts, so the parent is tested to keep the
    // direct children of the MDI client. A child that has an owner is passed over, as it is no
    // draft. TRUE asks for the next window.
    if (GetParent(window) == clientWindow && !GetWindow(window, GW_OWNER))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// ---- Crash reports --------------------------------------------------------------------

// What the soak is doing, for a crash that ends the test program before gtest reports.
char currentAction[768] = "";

void WriteCurrentAction()
{
    const char prefix[] = "\nSoak was at: ";
    // Plain write to the error stream is used because this runs inside a signal handler or the
    // sanitizer's last callback, where buffered output and allocation may not be usable. The text
    // lies ready in a fixed array for the same reason.
    ssize_t ignored = write(2, prefix, sizeof prefix - 1);
    ignored = write(2, currentAction, std::strlen(currentAction));
    ignored = write(2, "\n", 1);
    (void)ignored;
}

void OnFatalSignal(int signal)
{
    WriteCurrentAction();
    ::signal(signal, SIG_DFL);
    // The default handling has been put back above, so raising the signal again ends the program
    // with the original signal, and whoever started it sees the true cause instead of a normal
    // exit.
    raise(signal);
}

long EnvironmentNumber(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    // Base 0 takes decimal numbers, hexadecimal with 0x and octal with a leading 0, so "010" is 8.
    // Anything after the number, as in "100k", makes the whole text invalid and gives the
    // fallback.
    const long long value = std::strtoll(text, &end, 0);
    return end && *end == '\0' ? static_cast<long>(value) : fallback;
}

// A hidden window of the soak's own: a message posted to it is counted when dispatched,
// which shows that the program's loop still runs.
constexpr UINT PROBE_MESSAGE = WM_USER + 77;

}  // namespace

// The first counter grows when ProbeProc gets the message, the second when Run posts one. After
// the loop has gone idle the two must be equal.
long probesDispatched = 0;
long probesPosted = 0;

// The open drafts in the order in which Close all visits them (front first).
std::vector<HWND> OpenDrafts()
{
    std::vector<HWND> drafts;
    // While the frame is gone, as after Exit, there is no client window to list and the result is
    // empty.
    if (IsWindow(clientWindow))
        EnumChildWindows(clientWindow, CollectDraft, reinterpret_cast<LPARAM>(&drafts));
    return drafts;
}

HWND Active()
{
    if (!IsWindow(clientWindow)) return HWND();
    // The active child comes back in the message's result, whose low 16 bits are the handle. A
    // handle that names no window is turned into the null one, so callers can test the result as a
    // condition.
    HWND active = HWND(static_cast<uint16_t>(SendMessage(clientWindow, WM_MDIGETACTIVE, 0, 0)));
    return IsWindow(active) ? active : HWND();
}

WeavingData Record(HWND window)
{
    // The record is copied out under the lock and released at once, so the checks work on a
    // snapshot and hold nothing while the program runs. When the lock gives nothing, the copy
    // stays all zero.
    WeavingData copy{};
    WeavingData* data = LockDraft(window);
    if (data) copy = *data;
    UnlockDraft(window);
    return copy;
}

namespace {

LRESULT ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == PROBE_MESSAGE) {
        ++probesDispatched;
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

HWND MakeProbe()
{
    // A window class can be registered once under its name, so a later call goes straight to
    // creating the window. A failed registration leaves the flag false, and the next call tries
    // again.
    static bool registered = false;
    if (!registered) {
        WNDCLASS probeClass{};
        probeClass.lpfnWndProc = ProbeProc;
        probeClass.hInstance = HINSTANCE(1);
        probeClass.lpszClassName = "LmwSoakProbe";
        registered = RegisterClass(&probeClass);
    }
    return CreateWindow("LmwSoakProbe", "probe", WS_OVERLAPPED, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(1),
                        nullptr);
}

}  // namespace

void Soak::EmptyTheClipboard()
{
    if (OpenClipboard(HWND())) {
        EmptyClipboard();
        CloseClipboard();
    }
}

void Soak::SetUp()
{
    ShellTest::SetUp();
    char pattern[] = "/tmp/loomwright-soak-XXXXXX";
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/loomwright-soak-XXXXXX";
    std::vector<char> buffer(templ.begin(), templ.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        ASSERT_NE(mkdtemp(pattern), nullptr);
        buffer.assign(pattern, pattern + sizeof pattern);
    }
    folder = buffer.data();
    printPath = (folder / "soak.pdf").string();
    testing_hooks::SetProfileString("windows", "device", "Soak,FILE," + printPath);
    testing_hooks::SetDialogWatchdog(WATCHDOG_MS);
    probe = MakeProbe();
    ASSERT_TRUE(IsWindow(probe));
    EmptyTheClipboard();
    signal(SIGABRT, OnFatalSignal);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(WriteCurrentAction);
    else
        signal(SIGSEGV, OnFatalSignal);
}

void Soak::TearDown()
{
    signal(SIGABRT, SIG_DFL);
    if (!__sanitizer_set_death_callback) signal(SIGSEGV, SIG_DFL);
    if (IsWindow(probe)) DestroyWindow(probe);
    ShellTest::TearDown();
    testing_hooks::SetDialogWatchdog(20000);
    testing_hooks::ClearProfileStrings();
    std::error_code ignored;
    if (!std::getenv("LOOM_SOAK_KEEP")) std::filesystem::remove_all(folder, ignored);
}

void Soak::Restart()
{
    ++restarts;
    ShellTest::TearDown();
    ShellTest::SetUp();
    testing_hooks::SetProfileString("windows", "device", "Soak,FILE," + printPath);
    creationOrder.clear();
    buttonHeld = false;
    draftStamps.clear();
    histories.clear();
}

// The drafts in the order the window list shows them.
void Soak::TrackCreationOrder()
{
    std::vector<HWND> live;
    for (HWND window : creationOrder)
        if (IsWindow(window)) live.push_back(window);
    // Drafts made in this step go last, in their stacking order from the back.
    std::vector<HWND> open = OpenDrafts();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (std::find(live.begin(), live.end(), *it) == live.end()) live.push_back(*it);
    creationOrder = live;
}

void Soak::Run(long actions)
{
    Chooser choices(seed);
    chooser = &choices;
    TrackCreationOrder();
    TrackHistories();
    trace = std::getenv("LOOM_SOAK_TRACE") != nullptr;
    const auto start = std::chrono::steady_clock::now();
    long done = 0;
    long otherLooms = 0;  // actions begun with a draft of another loom than the small one active
    for (long number = 1; number <= actions; ++number) {
        done = number;
        if (const HWND active = Active()) {
            const WeavingData a = Record(active);
            otherLooms += a.shafts != SHAFTS || a.pedals != PEDALS;
        }
        Step step = ChooseStep();
        std::snprintf(currentAction, sizeof currentAction, "LOOM_SOAK_SEED=%llu LOOM_SOAK_ACTIONS=%ld: %s",
                      static_cast<unsigned long long>(seed), number, step.name.c_str());
        if (trace) {
            RECT client{};
            if (Active()) GetClientRect(Active(), &client);
            std::printf("%6ld  %s  [active %d]", number, step.name.c_str(), Active().value);
            for (const DialogAnswer& answer : step.answers)
                std::printf(" {%d %d %s}", static_cast<int>(answer.kind), answer.result, answer.path.c_str());
            std::printf("\n");
        }
        testing_hooks::ClearDialogRecords();
        testing_hooks::ClearAnswers();
        for (const DialogAnswer& answer : step.answers) testing_hooks::ScriptAnswer(answer);
        const auto began = std::chrono::steady_clock::now();
        step.act();
        PostMessage(probe, PROBE_MESSAGE, 0, 0);
        ++probesPosted;
        Pump();
        const std::string fault = CheckAfter(step);
        Tally& tally = mix[step.kind.empty() ? step.name : step.kind];
        tally.count++;
        tally.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        testing_hooks::ClearAnswers();
        if (!fault.empty()) {
            if (trace && Active()) {
                const WeavingData a = Record(Active());
                std::printf("active %d: current colour %d, marker %d, changed %d, enabled %d\n",
                            Active().value, a.currentColour, a.markerShown, a.changed,
                            IsWindowEnabled(Active()));
            }
            ADD_FAILURE() << "Soak fault at action " << number << " of seed " << seed << ": " << step.name
                          << "\n  " << fault << "\n  Repeat with LOOM_SOAK_SEED=" << seed
                          << " LOOM_SOAK_ACTIONS=" << number;
            break;
        }
        if (step.expectQuit) Restart();
        TrackCreationOrder();
        TrackHistories();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "Soak: seed %llu, %ld actions in %.1f s (%ld on drafts of other looms than the small one), "
        "%ld restarts after Exit, %zu files saved\n",
        static_cast<unsigned long long>(seed), done, seconds, otherLooms, restarts, savedFiles.size());
    if (std::getenv("LOOM_SOAK_MIX"))
        for (const auto& kind : mix)
            std::printf("  %8ld  %8.1f ms  %s\n", kind.second.count, kind.second.seconds * 1000,
                        kind.first.c_str());
    chooser = nullptr;
}

TEST_F(Soak, RandomActionsKeepEveryDraftSound)
{
    // Both numbers come from the environment when they are set and readable, otherwise from the
    // defaults. The member `seed` has to be set before Run, which makes its chooser from it.
    seed = static_cast<uint64_t>(EnvironmentNumber("LOOM_SOAK_SEED", static_cast<long>(DEFAULT_SEED)));
    const long actions = EnvironmentNumber("LOOM_SOAK_ACTIONS", DEFAULT_ACTIONS);
    Run(actions);
}

}  // namespace soak_test
