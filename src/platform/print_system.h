// The print system (CUPS), for the printer DCs and the default printer setting. libcups
// is loaded on first use, and each call runs on a worker thread with a time limit while
// the calling thread goes on dispatching the program's messages, so a server that does
// not answer neither holds the program's start nor freezes it.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Time limits of the calls, in milliseconds; one job makes each once, 5 s in all.
constexpr int DEFAULT_QUEUE_TIME = 1000;
constexpr int QUEUE_INFO_TIME = 1500;
constexpr int SUBMIT_TIME = 2500;

// A queue's default paper, in hundredths of millimetres; found is false when the
// queue does not say.
struct QueueMedia {
    bool found = false;
    int width = 0;
    int length = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    std::string name;  // the print system's own name for it, for the job's "media"
};

// How a call ended: what the printer DCs tell the program when it failed.
enum class PrintAnswer { Done, Missing, NoAnswer, NotFound, NotAccepting, Refused };
struct PrintOutcome {
    PrintAnswer answer = PrintAnswer::Done;
    std::string words;  // Refused: the print system's own
};

// A paper a queue offers: its name as shown (localised by the print system) and size.
struct QueuePaper {
    std::string name;
    QueueMedia media;
};

// The user's default queue; false when there is none, libcups is missing or the
// server did not answer in time.
bool DefaultQueueName(std::string* name, PrintOutcome* outcome = nullptr);
// The queues the print system offers, in its order; false as above (within the
// default queue's time limit).
bool ListQueues(std::vector<std::string>* names, PrintOutcome* outcome = nullptr);
// The papers the queue offers and the name of its default one (empty when it names
// none); false when the queue is not there or as above.
bool ListQueuePapers(const std::string& queue, std::vector<QueuePaper>* papers, std::string* defaultPaper,
                     PrintOutcome* outcome = nullptr);
// Whether the queue exists and accepts jobs, with the paper of that name (its default
// media when paper is empty or not offered); false as above, or NotAccepting.
bool LookUpQueue(const std::string& queue, const std::string& paper, QueueMedia* media,
                 PrintOutcome* outcome = nullptr);
// Hands the finished file to the queue, on the paper of that name (none: the queue's
// default); false when refused or not done in time.
bool SubmitFile(const std::string& queue, const std::string& path, const std::string& title,
                const std::string& media = std::string(), PrintOutcome* outcome = nullptr);
// What GetPrintError reports: the outcome of the last call, or one the printer DCs set.
void RememberPrintOutcome(const PrintOutcome& outcome);
PrintOutcome LastPrintOutcome();
// For the test library: whether libcups is loaded now, and the calls whose caller is
// waiting for them.
bool PrintSystemLoaded();
int PrintSystemCallsWaiting();

}  // namespace platform
