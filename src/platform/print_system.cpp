// The print system: libcups loaded with dlopen on the first call, and every call made
// on a worker thread over a connection of its own whose waits end at the call's time
// limit. Meanwhile the calling thread waits in a nested Qt loop, where the pump
// dispatches the program's messages as in any dialog.
#include "platform/print_system.h"

#include <dlfcn.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/internal.h"
#include "platform/state.h"
#include "platform/test_seam.h"

#ifdef LOOM_HAVE_CUPS
#include <cups/cups.h>

// The libcups functions the printer uses, looked up at each load.
struct platform::CupsFunctions {
    decltype(&::cupsServer) server;
    decltype(&::ippPort) port;
    decltype(&::cupsEncryption) encryption;
    decltype(&::httpConnect2) connect;
    decltype(&::httpSetTimeout) setTimeout;
    decltype(&::httpClose) close;
    decltype(&::cupsGetNamedDest) getNamedDest;
    decltype(&::cupsFreeDests) freeDests;
    decltype(&::cupsCopyDestInfo) copyDestInfo;
    decltype(&::cupsFreeDestInfo) freeDestInfo;
    decltype(&::cupsFindDestDefault) findDestDefault;
    decltype(&::ippGetString) getString;
    decltype(&::cupsGetDestMediaByName) getMediaByName;
    decltype(&::cupsGetDestMediaDefault) getMediaDefault;
    decltype(&::cupsPrintFile2) printFile;
};
#endif

namespace {

#ifdef LOOM_HAVE_CUPS

using Clock = std::chrono::steady_clock;
using Cups = platform::CupsFunctions;

const char CUPS_LIBRARY[] = "libcups.so.2";

template <typename Function>
bool Find(void* library, const char* name, Function* function)
{
    *function = reinterpret_cast<Function>(dlsym(library, name));
    return *function != nullptr;
}

// The library, loaded on first use; null when it is missing or lacks a function. It
// is never unloaded: a worker that ran out of time may still be inside it. A test may
// name another file through the seam; it is loaded when the name changes.
const Cups* Library()
{
    const platform::TestHooks* hooks = platform::testHooks;
    const char* named = hooks && hooks->printSystemLibrary ? hooks->printSystemLibrary() : nullptr;
    const std::string name = named ? named : CUPS_LIBRARY;
    platform::PrintSystemState& system = platform::state().printSystem;
    if (system.libraryTried && name == system.libraryName)
        return system.libraryLoaded ? system.cups : nullptr;
    system.libraryName = name;
    system.libraryTried = true;
    system.libraryLoaded = false;
    void* library = dlopen(system.libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    if (!system.cups) system.cups = new Cups();
    Cups& cups = *system.cups;
    system.libraryLoaded =
        Find(library, "cupsServer", &cups.server) && Find(library, "ippPort", &cups.port) &&
        Find(library, "cupsEncryption", &cups.encryption) && Find(library, "httpConnect2", &cups.connect) &&
        Find(library, "httpSetTimeout", &cups.setTimeout) && Find(library, "httpClose", &cups.close) &&
        Find(library, "cupsGetNamedDest", &cups.getNamedDest) &&
        Find(library, "cupsFreeDests", &cups.freeDests) &&
        Find(library, "cupsCopyDestInfo", &cups.copyDestInfo) &&
        Find(library, "cupsFreeDestInfo", &cups.freeDestInfo) &&
        Find(library, "cupsFindDestDefault", &cups.findDestDefault) &&
        Find(library, "ippGetString", &cups.getString) &&
        Find(library, "cupsGetDestMediaByName", &cups.getMediaByName) &&
        Find(library, "cupsGetDestMediaDefault", &cups.getMediaDefault) &&
        Find(library, "cupsPrintFile2", &cups.printFile);
    return system.libraryLoaded ? system.cups : nullptr;
}

// One call: the worker owns a share of it, so a call given up on stays valid until
// the worker is done with it. Results are read only once done is set.
struct Call {
    Cups cups;
    Clock::time_point deadline;      // the caller stops waiting
    Clock::time_point cupsDeadline;  // libcups gives up, a little before
    std::function<bool(const Cups&, http_t*, Call*)> work;
    std::atomic<bool> done{false};
    bool ok = false;
    std::string text;
    platform::QueueMedia media;
};

// libcups asks this whenever the server has been silent for a moment.
int KeepWaiting(http_t*, void* data)
{
    return Clock::now() < static_cast<Call*>(data)->cupsDeadline ? 1 : 0;
}

void RunOnWorker(std::shared_ptr<Call> call)
{
    const Cups& library = call->cups;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(call->cupsDeadline - Clock::now());
    int milliseconds = static_cast<int>(std::max<int64_t>(left.count(), 1));
    http_t* http = library.connect(library.server(), library.port(), nullptr, AF_UNSPEC, library.encryption(),
                                   1, milliseconds, nullptr);
    if (http) {
        library.setTimeout(http, 0.25, KeepWaiting, call.get());
        call->ok = call->work(library, http, call.get());
        library.close(http);
    }
    call->done.store(true, std::memory_order_release);
}

// Waits in a nested loop until the worker is done or the time is up. Posted messages
// and paints are dispatched meanwhile by the pump, as in a message box.
void Wait(const Call& call)
{
    int& callsWaiting = platform::state().printSystem.callsWaiting;
    ++callsWaiting;
    if (QCoreApplication::instance()) {
        QEventLoop wait;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
            if (call.done.load(std::memory_order_acquire) || Clock::now() >= call.deadline) wait.quit();
        });
        poll.start();
        platform::RequestPump();
        wait.exec();
    } else {
        while (!call.done.load(std::memory_order_acquire) && Clock::now() < call.deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    --callsWaiting;
}

// Runs the work on a worker thread within the time limit (which a test may shorten
// through the seam): the finished call, or none when libcups is missing, the work
// failed or it did not end in time.
std::shared_ptr<Call> Run(int milliseconds, std::function<bool(const Cups&, http_t*, Call*)> work)
{
    const Cups* library = Library();
    if (!library) return nullptr;
    const platform::TestHooks* hooks = platform::testHooks;
    if (hooks && hooks->printSystemTime) milliseconds = hooks->printSystemTime(milliseconds);
    auto call = std::make_shared<Call>();
    call->cups = *library;
    call->deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    call->cupsDeadline = call->deadline - std::chrono::milliseconds(milliseconds / 8);
    call->work = std::move(work);
    std::thread(RunOnWorker, call).detach();
    Wait(*call);
    if (!call->done.load(std::memory_order_acquire) || !call->ok) return nullptr;
    return call;
}

// The queue's own default paper ("media-default"); cupsGetDestMediaDefault would give
// the locale's paper instead, which the queue would then scale to its own.
platform::QueueMedia DefaultMedia(const Cups& library, http_t* http, cups_dest_t* dest)
{
    platform::QueueMedia media;
    cups_dinfo_t* info = library.copyDestInfo(http, dest);
    if (!info) return media;
    ipp_attribute_t* attribute = library.findDestDefault(http, dest, info, "media");
    const char* name = attribute ? library.getString(attribute, 0, nullptr) : nullptr;
    cups_size_t size;
    bool found = name ? library.getMediaByName(http, dest, info, name, 0, &size) != 0
                      : library.getMediaDefault(http, dest, info, 0, &size) != 0;
    if (found && size.width > 0 && size.length > 0)
        media = {true, size.width, size.length, size.left, size.top, size.right, size.bottom};
    library.freeDestInfo(info);
    return media;
}

#endif

}  // namespace

namespace platform {

bool DefaultQueueName(std::string* name)
{
#ifdef LOOM_HAVE_CUPS
    auto call = Run(DEFAULT_QUEUE_TIME, [](const Cups& library, http_t* http, Call* call) {
        cups_dest_t* dest = library.getNamedDest(http, nullptr, nullptr);
        if (!dest) return false;
        call->text = dest->name ? dest->name : "";
        library.freeDests(1, dest);
        return !call->text.empty();
    });
    if (!call) return false;
    *name = call->text;
    return true;
#else
    (void)name;
    return false;
#endif
}

bool LookUpQueue(const std::string& queue, QueueMedia* media)
{
#ifdef LOOM_HAVE_CUPS
    auto call = Run(QUEUE_INFO_TIME, [queue](const Cups& library, http_t* http, Call* call) {
        cups_dest_t* dest = library.getNamedDest(http, queue.c_str(), nullptr);
        if (!dest) return false;
        call->media = DefaultMedia(library, http, dest);
        library.freeDests(1, dest);
        return true;
    });
    if (!call) return false;
    *media = call->media;
    return true;
#else
    (void)queue;
    (void)media;
    return false;
#endif
}

bool SubmitFile(const std::string& queue, const std::string& path, const std::string& title)
{
#ifdef LOOM_HAVE_CUPS
    auto call = Run(SUBMIT_TIME, [queue, path, title](const Cups& library, http_t* http, Call*) {
        return library.printFile(http, queue.c_str(), path.c_str(), title.c_str(), 0, nullptr) > 0;
    });
    return call != nullptr;
#else
    (void)queue;
    (void)path;
    (void)title;
    return false;
#endif
}

bool PrintSystemLoaded()
{
#ifdef LOOM_HAVE_CUPS
    return state().printSystem.libraryLoaded;
#else
    return false;
#endif
}

int PrintSystemCallsWaiting()
{
    return state().printSystem.callsWaiting;
}

}  // namespace platform
