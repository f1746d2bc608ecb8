// The system settings: what a program of this kind would read from WIN.INI. The only
// value the system itself offers is the default printer, taken from CUPS; tests set
// any value through the test seam.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/conversions.h"
#include "platform/kernel.h"
#include "platform/print_system.h"
#include "platform/test_seam.h"

namespace {

// Sections and keys are matched without regard to case, as in WIN.INI.
using platform::Folded;

// "queue,CUPS,queue" for the user's default CUPS destination; false when there is none
// or the print system does not answer in time.
bool DefaultPrinterSetting(std::string* setting)
{
    std::string name;
    if (!platform::DefaultQueueName(&name)) return false;
    *setting = name + ",CUPS," + name;
    return true;
}

}  // namespace

int16_t GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                         int16_t size)
{
    if (!buffer || size <= 0) return 0;
    std::string value = defaultValue ? defaultValue : "";
    const platform::TestHooks* hooks = platform::testHooks;
    const bool set =
        hooks && hooks->profileString && hooks->profileString(Folded(section), Folded(key), &value);
    if (!set && Folded(section) == "windows" && Folded(key) == "device") DefaultPrinterSetting(&value);

    size_t count = std::min(value.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return static_cast<int16_t>(count);
}
