// The system settings: what a program of this kind would read from WIN.INI. The only
// value the system itself offers is the default printer, taken from CUPS; tests set
// any value through the test seam.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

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

// Section "devices": every queue the print system offers. Without a key, their names
// each ending in a zero, the list ending in another; with one, "CUPS,name" for that
// queue. False when the print system cannot be asked.
bool DevicesSetting(const char* key, std::string* value)
{
    std::vector<std::string> names;
    if (!platform::ListQueues(&names)) return false;
    if (key) {
        for (const std::string& name : names)
            if (Folded(name) == Folded(key)) {
                *value = "CUPS," + name;
                return true;
            }
        return false;
    }
    value->clear();
    for (const std::string& name : names) value->append(name).push_back('\0');
    return true;
}

// A key list: whole names only, the list ended by a second zero within the buffer.
int16_t CopyKeyList(const std::string& list, char* buffer, int16_t size)
{
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    size_t count = 0;
    for (size_t start = 0; start < list.size();) {
        const size_t end = list.find('\0', start);
        if (end + 2 > static_cast<size_t>(size)) break;
        count = end + 1;
        start = end + 1;
    }
    std::memcpy(buffer, list.data(), count);
    buffer[count] = '\0';
    if (count == 0) buffer[1] = '\0';
    return static_cast<int16_t>(count);
}

}  // namespace

int16_t GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                         int16_t size)
{
    if (!buffer || size <= 0) return 0;
    if (Folded(section) == "devices") {
        std::string value = key ? (defaultValue ? defaultValue : "") : std::string();
        DevicesSetting(key, &value);
        if (!key) return CopyKeyList(value, buffer, size);
        size_t count = std::min(value.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, value.data(), count);
        buffer[count] = '\0';
        return static_cast<int16_t>(count);
    }
    std::string value = defaultValue ? defaultValue : "";
    const platform::TestHooks* hooks = platform::testHooks;
    const bool set =
        hooks && hooks->profileString && hooks->profileString(Folded(section), Folded(key), &value);
    if (Folded(section) == "windows" && Folded(key) == "device") {
        platform::RememberPrintOutcome({});
        if (!set) DefaultPrinterSetting(&value);
    }

    size_t count = std::min(value.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return static_cast<int16_t>(count);
}
