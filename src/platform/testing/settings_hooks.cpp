// The testing hooks of the system's side: settings a test sets, a tick count held still,
// an allocation made to fail, a printer's width, the print system's library and time
// limits, and what the cursor and the print system are doing.
#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <utility>

#include "platform/conversions.h"
#include "platform/print_system.h"
#include "platform/testing.h"
#include "platform/testing/hooks.h"
#include "platform/user.h"

namespace {

// Holds the values a test puts in place of the system's, which the layer reads back through the
// hook table. The setters install the table before they store anything, so they also work in a
// program that did not begin with StartTestApplication. A value stays in force until it is set
// again or cleared, except the failing allocation, which the first query uses up.
std::map<std::pair<std::string, std::string>, std::string> setValues;  // keys case-folded
bool tickCountFixed = false;
DWORD fixedTickCount = 0;
bool failNextAllocation = false;
int printerWidth = 0;
bool printSystemNamed = false;
std::string printSystemName;
int printSystemTimeLimit = 0;

using platform::Folded;

}  // namespace

namespace testing_internal {

bool ProfileString(const std::string& section, const std::string& key, std::string* value)
{
    // An exact lookup that folds nothing itself: it relies on the caller's folded names matching
    // those SetProfileString stored.
    auto found = setValues.find({section, key});
    if (found == setValues.end()) return false;
    *value = found->second;
    return true;
}

bool TickCount(DWORD* ticks)
{
    if (!tickCountFixed) return false;
    *ticks = fixedTickCount;
    return true;
}

bool FailAllocation()
{
    // Read and cleared in one call, so one request fails one allocation and the next succeeds
    // again.
    const bool fail = failNextAllocation;
    failNextAllocation = false;
    return fail;
}

int PrinterWidth()
{
    return printerWidth;
}

const char* PrintSystemLibrary()
{
    // The pointer leads into printSystemName, so it holds only until UseCupsLibrary assigns a new
    // name.
    return printSystemNamed ? printSystemName.c_str() : nullptr;
}

int PrintSystemTime(int milliseconds)
{
    // The limit can only shorten a wait: with 200 set, a call allowed 5000 ms gets 200, while one
    // allowed 50 keeps its 50.
    return printSystemTimeLimit > 0 ? std::min(milliseconds, printSystemTimeLimit) : milliseconds;
}

}  // namespace testing_internal

namespace testing_hooks {

void SetProfileString(const std::string& section, const std::string& key, const std::string& value)
{
    testing_internal::InstallHooks();
    // Both names are folded, so spellings that differ only in case share one entry and the later
    // value replaces the earlier.
    setValues[{Folded(section), Folded(key)}] = value;
}

void ClearProfileStrings()
{
    setValues.clear();
}

void SetTickCount(uint32_t ticks)
{
    testing_internal::InstallHooks();
    tickCountFixed = true;
    fixedTickCount = ticks;
}

void UseRealTickCount()
{
    tickCountFixed = false;
}

void FailNextLocalAlloc()
{
    testing_internal::InstallHooks();
    failNextAllocation = true;
}

void SetPrinterWidth(int pixels)
{
    testing_internal::InstallHooks();
    // A negative width counts as 0, which stands for the real printer's width.
    printerWidth = pixels > 0 ? pixels : 0;
}

void UseCupsLibrary(const std::string& name)
{
    testing_internal::InstallHooks();
    printSystemNamed = !name.empty();
    printSystemName = name;
}

void SetPrintSystemTimeLimit(int milliseconds)
{
    testing_internal::InstallHooks();
    printSystemTimeLimit = milliseconds > 0 ? milliseconds : 0;
}

bool CupsLibraryLoaded()
{
    return platform::PrintSystemLoaded();
}

int PrintSystemCallsWaiting()
{
    return platform::PrintSystemCallsWaiting();
}

HCURSOR CurrentCursor()
{
    return GetCursor();
}

}  // namespace testing_hooks
