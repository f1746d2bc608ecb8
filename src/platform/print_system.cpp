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
#include <vector>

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
    decltype(&::cupsGetDests2) getDests;
    decltype(&::cupsGetOption) getOption;
    decltype(&::cupsGetDestMediaCount) getMediaCount;
    decltype(&::cupsGetDestMediaByIndex) getMediaByIndex;
    decltype(&::cupsLocalizeDestMedia) localizeMedia;
    decltype(&::cupsLastError) lastError;
    decltype(&::cupsLastErrorString) lastErrorString;
    decltype(&::pwgMediaForPWG) mediaForName;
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
        Find(library, "cupsPrintFile2", &cups.printFile) && Find(library, "cupsGetDests2", &cups.getDests) &&
        Find(library, "cupsGetOption", &cups.getOption) &&
        Find(library, "cupsGetDestMediaCount", &cups.getMediaCount) &&
        Find(library, "cupsGetDestMediaByIndex", &cups.getMediaByIndex) &&
        Find(library, "cupsLocalizeDestMedia", &cups.localizeMedia) &&
        Find(library, "cupsLastError", &cups.lastError) &&
        Find(library, "cupsLastErrorString", &cups.lastErrorString) &&
        Find(library, "pwgMediaForPWG", &cups.mediaForName);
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
    bool connected = false;
    bool late = false;  // the work ended only when libcups gave up waiting
    // Why the work failed: what it found itself, else the print system's words.
    platform::PrintAnswer failure = platform::PrintAnswer::Refused;
    std::string words;
    std::string text;
    std::vector<std::string> names;
    std::vector<platform::QueuePaper> papers;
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
        call->connected = true;
        library.setTimeout(http, 0.25, KeepWaiting, call.get());
        call->ok = call->work(library, http, call.get());
        call->late = Clock::now() >= call->cupsDeadline;
        // libcups keeps its last error for each thread: it is read here, on the worker.
        if (!call->ok) {
            if (call->failure == platform::PrintAnswer::Refused &&
                library.lastError() == IPP_STATUS_ERROR_NOT_FOUND)
                call->failure = platform::PrintAnswer::NotFound;
            else if (call->failure == platform::PrintAnswer::Refused &&
                     library.lastError() == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS)
                call->failure = platform::PrintAnswer::NotAccepting;
            const char* words = library.lastErrorString();
            call->words = words ? words : "";
        }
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

// How the call ended, for the caller's outcome: a server that could not be reached or
// was silent until libcups gave up counts as one that did not answer.
platform::PrintOutcome OutcomeOf(const Call& call)
{
    if (!call.done.load(std::memory_order_acquire) || !call.connected)
        return {platform::PrintAnswer::NoAnswer, std::string()};
    if (call.ok) return {platform::PrintAnswer::Done, std::string()};
    if (call.late) return {platform::PrintAnswer::NoAnswer, std::string()};
    return {call.failure, call.words};
}

// Runs the work on a worker thread within the time limit (which a test may shorten
// through the seam): the finished call, or none when libcups is missing, the work
// failed or it did not end in time (*outcome says which, when asked).
std::shared_ptr<Call> Run(int milliseconds, std::function<bool(const Cups&, http_t*, Call*)> work,
                          platform::PrintOutcome* outcome)
{
    const Cups* library = Library();
    if (!library) {
        platform::RememberPrintOutcome({platform::PrintAnswer::Missing, std::string()});
        if (outcome) *outcome = {platform::PrintAnswer::Missing, std::string()};
        return nullptr;
    }
    const platform::TestHooks* hooks = platform::testHooks;
    if (hooks && hooks->printSystemTime) milliseconds = hooks->printSystemTime(milliseconds);
    auto call = std::make_shared<Call>();
    call->cups = *library;
    call->deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    call->cupsDeadline = call->deadline - std::chrono::milliseconds(milliseconds / 8);
    call->work = std::move(work);
    std::thread(RunOnWorker, call).detach();
    Wait(*call);
    const platform::PrintOutcome ended = OutcomeOf(*call);
    platform::RememberPrintOutcome(ended);
    if (outcome) *outcome = ended;
    if (!call->done.load(std::memory_order_acquire) || !call->ok) return nullptr;
    return call;
}

platform::QueueMedia MediaOf(const cups_size_t& size)
{
    if (size.width <= 0 || size.length <= 0) return platform::QueueMedia{};
    // The queue's papers carry "_borderless" where they have no margins; a job names the size.
    std::string name = size.media;
    const std::string variant = "_borderless";
    if (name.size() > variant.size() &&
        name.compare(name.size() - variant.size(), variant.size(), variant) == 0)
        name.resize(name.size() - variant.size());
    return {true, size.width, size.length, size.left, size.top, size.right, size.bottom, name};
}

bool Borderless(const cups_size_t& size)
{
    return size.left <= 0 && size.top <= 0 && size.right <= 0 && size.bottom <= 0;
}

// A paper's name as the print system's standard sizes know it ("A4", "Letter"), else as
// it shows the size ("215 x 305 mm"), with "(Borderless)" only where a size comes both
// ways.
struct NamedSize {
    std::string name;
    cups_size_t size;
};

// The papers the queue offers, each name once, in the print system's order.
std::vector<NamedSize> NamedSizesOf(const Cups& library, http_t* http, cups_dest_t* dest, cups_dinfo_t* info)
{
    std::vector<NamedSize> sizes;
    const int count = library.getMediaCount(http, dest, info, 0);
    for (int i = 0; i < count; ++i) {
        cups_size_t size;
        if (!library.getMediaByIndex(http, dest, info, i, 0, &size)) continue;
        // The size's own name, without the "_borderless" that the queue's papers carry.
        std::string key = size.media;
        const std::string variant = "_borderless";
        if (key.size() > variant.size() &&
            key.compare(key.size() - variant.size(), variant.size(), variant) == 0)
            key.resize(key.size() - variant.size());
        const pwg_media_t* standard =
            key.rfind("custom_", 0) == 0 ? nullptr : library.mediaForName(key.c_str());
        std::string name;
        if (standard && standard->ppd) {
            name = standard->ppd;
        } else {
            const char* shown = library.localizeMedia(http, dest, info, 0, &size);
            name = shown && *shown ? shown : size.media;
            const std::string suffix = " (Borderless)";
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                name.resize(name.size() - suffix.size());
        }
        sizes.push_back({name, size});
    }
    for (NamedSize& one : sizes) {
        bool twice = false;
        for (const NamedSize& other : sizes)
            twice = twice || (&other != &one && other.name == one.name &&
                              Borderless(other.size) != Borderless(one.size));
        if (twice && Borderless(one.size)) one.name += " (Borderless)";
    }
    std::vector<NamedSize> once;
    for (const NamedSize& one : sizes) {
        bool seen = false;
        for (const NamedSize& kept : once) seen = seen || kept.name == one.name;
        if (!seen) once.push_back(one);
    }
    return once;
}

std::vector<platform::QueuePaper> PapersOf(const Cups& library, http_t* http, cups_dest_t* dest,
                                           cups_dinfo_t* info)
{
    std::vector<platform::QueuePaper> papers;
    for (const NamedSize& one : NamedSizesOf(library, http, dest, info))
        papers.push_back({one.name, MediaOf(one.size)});
    return papers;
}

// The queue's own default paper ("media-default"); cupsGetDestMediaDefault would give
// the locale's paper instead, which the queue would then scale to its own.
bool DefaultSize(const Cups& library, http_t* http, cups_dest_t* dest, cups_dinfo_t* info, cups_size_t* size)
{
    ipp_attribute_t* attribute = library.findDestDefault(http, dest, info, "media");
    const char* name = attribute ? library.getString(attribute, 0, nullptr) : nullptr;
    return name && *name ? library.getMediaByName(http, dest, info, name, 0, size) != 0
                         : library.getMediaDefault(http, dest, info, 0, size) != 0;
}

// The paper shown under this name, else the queue's default one.
platform::QueueMedia ChosenMedia(const Cups& library, http_t* http, cups_dest_t* dest,
                                 const std::string& paper)
{
    platform::QueueMedia media;
    cups_dinfo_t* info = library.copyDestInfo(http, dest);
    if (!info) return media;
    bool named = false;
    if (!paper.empty())
        for (const platform::QueuePaper& offered : PapersOf(library, http, dest, info))
            if (offered.name == paper) {
                media = offered.media;
                named = true;
                break;
            }
    cups_size_t size;
    if (!named && DefaultSize(library, http, dest, info, &size)) media = MediaOf(size);
    library.freeDestInfo(info);
    return media;
}

#endif

}  // namespace

namespace platform {

#ifndef LOOM_HAVE_CUPS
namespace {
bool Missing(PrintOutcome* outcome)
{
    RememberPrintOutcome({PrintAnswer::Missing, std::string()});
    if (outcome) *outcome = {PrintAnswer::Missing, std::string()};
    return false;
}
}  // namespace
#endif

bool DefaultQueueName(std::string* name, PrintOutcome* outcome)
{
#ifdef LOOM_HAVE_CUPS
    auto call = Run(
        DEFAULT_QUEUE_TIME,
        [](const Cups& library, http_t* http, Call* call) {
            cups_dest_t* dest = library.getNamedDest(http, nullptr, nullptr);
            if (!dest) {
                call->failure = PrintAnswer::NotFound;
                return false;
            }
            call->text = dest->name ? dest->name : "";
            library.freeDests(1, dest);
            if (call->text.empty()) call->failure = PrintAnswer::NotFound;
            return !call->text.empty();
        },
        outcome);
    if (!call) return false;
    *name = call->text;
    return true;
#else
    (void)name;
    return Missing(outcome);
#endif
}

bool ListQueues(std::vector<std::string>* names, PrintOutcome* outcome)
{
#ifdef LOOM_HAVE_CUPS
    auto call = Run(
        DEFAULT_QUEUE_TIME,
        [](const Cups& library, http_t* http, Call* call) {
            cups_dest_t* dests = nullptr;
            const int count = library.getDests(http, &dests);
            // Instances ("queue/copies") are the user's own presets of a queue, not queues.
            for (int i = 0; i < count; ++i)
                if (dests[i].name && !dests[i].instance) call->names.push_back(dests[i].name);
            library.freeDests(count, dests);
            // None at all is an answer too ("not found"), unless libcups gave up waiting.
            const ipp_status_t status = library.lastError();
            return count > 0 ||
                   (Clock::now() < call->cupsDeadline &&
                    (status < IPP_STATUS_REDIRECTION_OTHER_SITE || status == IPP_STATUS_ERROR_NOT_FOUND));
        },
        outcome);
    if (!call) return false;
    *names = call->names;
    return true;
#else
    (void)names;
    return Missing(outcome);
#endif
}

bool ListQueuePapers(const std::string& queue, std::vector<QueuePaper>* papers, std::string* defaultPaper,
                     PrintOutcome* outcome)
{
#ifdef LOOM_HAVE_CUPS
    auto call = Run(
        QUEUE_INFO_TIME,
        [queue](const Cups& library, http_t* http, Call* call) {
            cups_dest_t* dest = library.getNamedDest(http, queue.c_str(), nullptr);
            if (!dest) {
                call->failure = PrintAnswer::NotFound;
                return false;
            }
            if (cups_dinfo_t* info = library.copyDestInfo(http, dest)) {
                const std::vector<NamedSize> sizes = NamedSizesOf(library, http, dest, info);
                for (const NamedSize& one : sizes) call->papers.push_back({one.name, MediaOf(one.size)});
                // The default is named as the list names the same size.
                cups_size_t size;
                if (DefaultSize(library, http, dest, info, &size))
                    for (const NamedSize& one : sizes)
                        if (call->text.empty() && std::string(one.size.media) == size.media &&
                            Borderless(one.size) == Borderless(size))
                            call->text = one.name;
                if (call->text.empty() && DefaultSize(library, http, dest, info, &size))
                    for (const NamedSize& one : sizes)
                        if (call->text.empty() && std::string(one.size.media) == size.media)
                            call->text = one.name;
                library.freeDestInfo(info);
            }
            library.freeDests(1, dest);
            return true;
        },
        outcome);
    if (!call) return false;
    *papers = call->papers;
    *defaultPaper = call->text;
    return true;
#else
    (void)queue;
    (void)papers;
    (void)defaultPaper;
    return Missing(outcome);
#endif
}

bool LookUpQueue(const std::string& queue, const std::string& paper, QueueMedia* media, PrintOutcome* outcome)
{
#ifdef LOOM_HAVE_CUPS
    auto call = Run(
        QUEUE_INFO_TIME,
        [queue, paper](const Cups& library, http_t* http, Call* call) {
            cups_dest_t* dest = library.getNamedDest(http, queue.c_str(), nullptr);
            if (!dest) {
                call->failure = PrintAnswer::NotFound;
                return false;
            }
            const char* accepting =
                library.getOption("printer-is-accepting-jobs", dest->num_options, dest->options);
            const bool refuses = accepting && std::string(accepting) == "false";
            if (!refuses) call->media = ChosenMedia(library, http, dest, paper);
            library.freeDests(1, dest);
            if (refuses) call->failure = PrintAnswer::NotAccepting;
            return !refuses;
        },
        outcome);
    if (!call) return false;
    *media = call->media;
    return true;
#else
    (void)queue;
    (void)paper;
    (void)media;
    return Missing(outcome);
#endif
}

bool SubmitFile(const std::string& queue, const std::string& path, const std::string& title,
                const std::string& media, PrintOutcome* outcome)
{
#ifdef LOOM_HAVE_CUPS
    auto call = Run(
        SUBMIT_TIME,
        [queue, path, title, media](const Cups& library, http_t* http, Call*) {
            cups_option_t option{const_cast<char*>("media"), const_cast<char*>(media.c_str())};
            return library.printFile(http, queue.c_str(), path.c_str(), title.c_str(), media.empty() ? 0 : 1,
                                     media.empty() ? nullptr : &option) > 0;
        },
        outcome);
    return call != nullptr;
#else
    (void)queue;
    (void)path;
    (void)title;
    (void)media;
    return Missing(outcome);
#endif
}

void RememberPrintOutcome(const PrintOutcome& outcome)
{
    PrintSystemState& system = state().printSystem;
    system.lastAnswer = static_cast<int>(outcome.answer);
    system.lastWords = outcome.words;
}

PrintOutcome LastPrintOutcome()
{
    const PrintSystemState& system = state().printSystem;
    return {static_cast<PrintAnswer>(system.lastAnswer), system.lastWords};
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
