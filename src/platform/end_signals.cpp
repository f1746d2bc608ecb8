// The signals that end the program without a question (the session manager's SIGTERM,
// a closed terminal's SIGHUP, Ctrl+C's SIGINT) reach the program as the end of a session:
// WM_ENDSESSION, sent from the event loop, never from the handler, which only writes the
// signal's number to a pipe (nothing else is safe inside a handler).
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <vector>

#include "platform/internal.h"
#include "platform/user.h"

namespace platform {

namespace {

constexpr int END_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT};

// Set before the handlers and read by them: plain values, as a handler may read.
int pipeEnds[2] = {-1, -1};
void (*endProgram)(int signal) = nullptr;
QSocketNotifier* notifier = nullptr;

void NoteSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &number, 1);
    errno = saved;
}

// The loop's side: every top-level window is told that the session ends, then the program
// ends as the signal asks.
void EndOnSignal()
{
    unsigned char number = 0;
    if (read(pipeEnds[0], &number, 1) != 1) return;
    std::vector<HWND> topLevel;
    ForEachWindow([&](Window* window) {
        if (!window->parent && !window->destroyed && window->kind == WindowKind::TopLevel)
            topLevel.push_back(window->handle);
    });
    for (HWND window : topLevel)
        if (IsWindow(window)) SendMessage(window, WM_ENDSESSION, TRUE, 0);
    std::fflush(nullptr);
    if (endProgram) {
        endProgram(number);
        return;
    }
    // Ended by the signal itself, so the parent sees why; no destructors run meanwhile.
    std::signal(number, SIG_DFL);
    std::raise(number);
}

}  // namespace

void WatchEndSignals(void (*ending)(int signal))
{
    endProgram = ending;
    if (pipeEnds[0] < 0 && pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action = {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : END_SIGNALS) sigaction(signal, &action, nullptr);
    if (QCoreApplication::instance()) StartWatchingEndSignals();
}

void StartWatchingEndSignals()
{
    if (pipeEnds[0] < 0 || notifier) return;
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, [] { EndOnSignal(); });
}

void StopWatchingEndSignals()
{
    for (int signal : END_SIGNALS) std::signal(signal, SIG_DFL);
    delete notifier;
    notifier = nullptr;
    for (int& end : pipeEnds) {
        if (end >= 0) close(end);
        end = -1;
    }
    endProgram = nullptr;
}

}  // namespace platform
