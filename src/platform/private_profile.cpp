// A program's own settings file in the form of WIN.INI, under the user's settings folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/conversions.h"
#include "platform/kernel.h"

namespace {

using platform::Folded;

// An absolute name is used as it stands. Any other goes under XDG_CONFIG_HOME, or under .config in
// HOME, so with HOME=/home/u the name "app.ini" becomes /home/u/.config/app.ini.
std::string SettingsPath(const char* fileName)
{
    const std::string name = fileName ? fileName : "";
    if (!name.empty() && name[0] == '/') return name;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask; otherwise the
    // file's place would depend on the working directory.
    if (config && config[0] == '/') return std::string(config) + "/" + name;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/" + name;
}

// A file that cannot be opened reads as no lines, so readers fall back to their defaults and
// writers start from an empty file.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        // Lines with CR LF endings lose the CR here, so a rewritten file ends its lines in LF
        // alone.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    // Text of blanks alone must return early: find_last_not_of would give npos too.
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The section a "[name]" line opens, or false for any other line.
bool SectionOf(const std::string& line, std::string* name)
{
    const std::string trimmed = Trimmed(line);
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') return false;
    *name = Folded(Trimmed(trimmed.substr(1, trimmed.size() - 2)));
    return true;
}

// The key of a "key=value" line, case-folded, or false for any other line.
bool KeyOf(const std::string& line, std::string* key, std::string* value)
{
    // The first equals sign divides the line, so "a=b=c" is key "a" with value "b=c".
    const size_t equals = line.find('=');
    // A line whose first non-blank character is a semicolon is a comment, even with an equals sign
    // in it.
    if (equals == std::string::npos || Trimmed(line).rfind(';', 0) == 0) return false;
    *key = Folded(Trimmed(line.substr(0, equals)));
    if (value) *value = Trimmed(line.substr(equals + 1));
    return !key->empty();
}

// The first match wins, also when the section appears more than once. KeyOf fills value for each
// key line it passes, so after false the value may hold another key's text and callers must not
// use it.
bool FindValue(const std::string& path, const char* section, const char* key, std::string* value)
{
    const std::string wantedSection = Folded(section), wantedKey = Folded(key);
    std::string current, lineKey;
    bool inSection = false;
    for (const std::string& line : ReadLines(path)) {
        if (SectionOf(line, &current)) {
            inSection = current == wantedSection;
        } else if (inSection && KeyOf(line, &lineKey, value) && lineKey == wantedKey) {
            return true;
        }
    }
    return false;
}

// Makes each folder above the file but not the last part: /home/u/.config/app.ini tries /home,
// /home/u and /home/u/.config. The search starts at 1 to pass over the root slash.
bool MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        // EEXIST is the usual case, as most of the path is there already.
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Replaces the file whole: a new file beside it, synced, renamed over it.
bool WriteWhole(const std::string& path, const std::vector<std::string>& lines)
{
    if (!MakeFolders(path)) return false;
    std::string text;
    for (const std::string& line : lines) text.append(line).append("\n");
    // The temporary file sits in the same folder because rename only works within one file system.
    // mkstemp overwrites the X's in place, so the string must be writable.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    bool written = true;
    // write may take only part of the text, so done moves on by what it took. An interrupted call
    // is tried again, while a result of zero counts as failure and cannot loop forever.
    for (size_t done = 0; written && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += static_cast<size_t>(n);
    }
    // The sync comes before the rename, so that after a crash the name does not lead to a file
    // whose contents never reached the disk.
    written = written && fchmod(fd, 0600) == 0 && fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is released even when writing
    // failed.
    written = close(fd) == 0 && written;
    // Until the rename succeeds the old file is untouched; on failure only the temporary one is
    // removed.
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

int16_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                int16_t size, const char* fileName)
{
    if (!buffer || size <= 0) return 0;
    std::string value;
    // The default replaces whatever FindValue left behind when it found nothing.
    if (!section || !key || !FindValue(SettingsPath(fileName), section, key, &value))
        value = defaultValue ? defaultValue : "";
    // One byte is kept for the terminator: with size 5, "abcdefg" is cut to "abcd" and 4 is
    // returned.
    const size_t count = std::min(value.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return static_cast<int16_t>(count);
}

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName)
{
    std::string value;
    if (!section || !key || !FindValue(SettingsPath(fileName), section, key, &value)) return defaultValue;
    // Only a digit, or a minus and a digit, starts a number: "-12abc" gives -12, while "+5", "abc"
    // and an empty value give the default.
    const char* digits = value.c_str() + (value[0] == '-' ? 1 : 0);
    if (*digits < '0' || *digits > '9') return defaultValue;
    return static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
}

// Copies the file's lines to kept with one change and writes them back. A null value removes the
// key, a null key the whole section. Lines that are not touched, comments included, stay in order.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName)
{
    if (!section) return FALSE;
    const std::string path = SettingsPath(fileName);
    const std::string wantedSection = Folded(section), wantedKey = Folded(key);
    std::vector<std::string> lines = ReadLines(path), kept;
    std::string current, lineKey;
    bool inSection = false, sectionFound = false, done = false;
    // done lets the key be written once at most: the first match is replaced, and later duplicates
    // are dropped, also those in a repeated section.
    const auto addKeyHere = [&] {
        if (!done && key && value) kept.push_back(std::string(key).append("=").append(value));
        done = true;
    };
    for (const std::string& line : lines) {
        if (SectionOf(line, &current)) {
            if (inSection) addKeyHere();  // the wanted section ends: a new key goes at its end
            inSection = current == wantedSection;
            sectionFound = sectionFound || inSection;
            if (inSection && !key) continue;  // the whole section goes
        } else if (inSection && (!key || (KeyOf(line, &lineKey, nullptr) && lineKey == wantedKey))) {
            if (key) addKeyHere();  // replaced in its place, or removed
            continue;
        }
        kept.push_back(line);
    }
    // The wanted section may be the last in the file, with no further header to end it.
    if (inSection) addKeyHere();
    // Only a real value creates a section; removing from one that is absent adds nothing. The
    // header keeps the caller's spelling, as folding serves comparison alone.
    if (!sectionFound && key && value) {
        kept.push_back(std::string("[").append(section).append("]"));
        addKeyHere();
    }
    return WriteWhole(path, kept) ? TRUE : FALSE;
}

// Replaces everything below the section's header with the given lines. The first header found
// stays as it was spelled, and a missing section is added at the end.
BOOL WritePrivateProfileSection(const char* section, const char* keysAndValues, const char* fileName)
{
    if (!section || !keysAndValues) return FALSE;
    const std::string path = SettingsPath(fileName);
    const std::string wantedSection = Folded(section);
    std::vector<std::string> kept, given;
    // The list is strings each ending in a zero, closed by an empty one: "a=1\0b=2\0\0" gives two
    // lines. An empty list leaves the header with nothing under it.
    for (const char* line = keysAndValues; *line; line += std::strlen(line) + 1) given.push_back(line);
    std::string current;
    bool inSection = false, written = false;
    for (const std::string& line : ReadLines(path)) {
        if (SectionOf(line, &current)) {
            inSection = current == wantedSection;
            if (inSection) {
                if (written) continue;  // a second header of the section goes with it
                kept.push_back(line);
                kept.insert(kept.end(), given.begin(), given.end());
                written = true;
                continue;
            }
        } else if (inSection) {
            continue;  // the section's old lines
        }
        kept.push_back(line);
    }
    if (!written) {
        kept.push_back(std::string("[").append(section).append("]"));
        kept.insert(kept.end(), given.begin(), given.end());
    }
    return WriteWhole(path, kept) ? TRUE : FALSE;
}
