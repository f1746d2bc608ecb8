// The settings and state folders, looked up in one place.
#include "base/program_folders.h"

#include <cstdio>
#include <cstdlib>

namespace {

// base: $variable when it is an absolute path, else $HOME/fallback; then the rest.
bool FolderUnder(const char* variable, const char* fallback, const char* rest, char* path, size_t size)
{
    const char* base = std::getenv(variable);
    int written;
    if (base && base[0] == '/') {
        written = std::snprintf(path, size, "%s/%s", base, rest);
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return false;
        written = std::snprintf(path, size, "%s/%s/%s", home, fallback, rest);
    }
    return written > 0 && static_cast<size_t>(written) < size;
}

}  // namespace

bool SettingsFolder(char* path, size_t size)
{
    return FolderUnder("XDG_CONFIG_HOME", ".config", "loomwright", path, size);
}

bool RecoveryFolder(char* path, size_t size)
{
    return FolderUnder("XDG_STATE_HOME", ".local/state", "loomwright/recovery", path, size);
}
