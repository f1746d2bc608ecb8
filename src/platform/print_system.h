// The print system (CUPS), for the printer DCs and the default printer setting. libcups
// is loaded on first use, and each call runs on a worker thread with a time limit while
// the calling thread goes on dispatching the program's messages, so a server that does
// not answer neither holds the program's start nor freezes it.
#pragma once

#include <string>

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
};

// The user's default queue; false when there is none, libcups is missing or the
// server did not answer in time.
bool DefaultQueueName(std::string* name);
// Whether the queue exists, with its default media; false as above.
bool LookUpQueue(const std::string& queue, QueueMedia* media);
// Hands the finished file to the queue; false when refused or not done in time.
bool SubmitFile(const std::string& queue, const std::string& path, const std::string& title);
// For the test library: whether libcups is loaded now, and the calls whose caller is
// waiting for them.
bool PrintSystemLoaded();
int PrintSystemCallsWaiting();

}  // namespace platform
