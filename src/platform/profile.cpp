// The system settings: what a program of this kind would read from WIN.INI. The only
// value the system itself offers is the default printer, taken from CUPS; tests set
// any value through the testing hooks.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "platform/kernel.h"
#include "platform/print_system.h"
#include "platform/testing.h"

namespace {

// Sections and keys are matched without regard to case, as in WIN.INI.
std::string Folded(const char* text)
{
    std::string folded = text ? text : "";
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return folded;
}

std::map<std::pair<std::string, std::string>, std::string>& SetValues()
{
    static std::map<std::pair<std::string, std::string>, std::string> values;
    return values;
}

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
    auto found = SetValues().find({Folded(section), Folded(key)});
    if (found != SetValues().end())
        value = found->second;
    else if (Folded(section) == "windows" && Folded(key) == "device")
        DefaultPrinterSetting(&value);

    size_t count = std::min(value.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return static_cast<int16_t>(count);
}

namespace testing_hooks {

void SetProfileString(const std::string& section, const std::string& key, const std::string& value)
{
    SetValues()[{Folded(section.c_str()), Folded(key.c_str())}] = value;
}

void ClearProfileStrings()
{
    SetValues().clear();
}

}  // namespace testing_hooks
