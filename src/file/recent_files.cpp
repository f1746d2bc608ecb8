// The recent files: read from the settings whenever they are shown or changed, so that
// another program's change is seen (the last writer wins), and written as one section.
#include "file/recent_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "file/file_commands.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

const char SECTION[] = "Recent";
constexpr int LABEL_SIZE = 2 * FILE_NAME_SIZE + 8;
const char ELLIPSIS[] = "...";

// What the menu shows now, so that it is rebuilt only when the list changed.
HMENU shownMenu;
int shownCount = 0;
char shownLabels[RECENT_FILES][LABEL_SIZE];

constexpr int KEY_SIZE = 16;

void KeyOf(int index, char* key)
{
    std::snprintf(key, KEY_SIZE, "File%d", index + 1);
}

void WriteRecentFiles(const RecentFiles& files)
{
    char section[RECENT_FILES * (FILE_NAME_SIZE + 8) + 1];
    size_t length = 0;
    for (int i = 0; i < files.count; ++i) {
        const int written =
            std::snprintf(section + length, sizeof section - length, "File%d=%s", i + 1, files.paths[i]);
        if (written < 0) return;
        length += static_cast<size_t>(written) + 1;  // past the line's zero
    }
    section[length] = '\0';
    WritePrivateProfileSection(SECTION, section, SETTINGS_FILE);
}

bool IsContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The number of characters (UTF-8 code points) in the text.
int CharacterCount(const char* text)
{
    int count = 0;
    for (; *text; ++text)
        if (!IsContinuationByte(*text)) ++count;
    return count;
}

// The byte where character number (from 0) starts.
size_t ByteOfCharacter(const char* text, int character)
{
    size_t byte = 0;
    for (int seen = -1; text[byte]; ++byte) {
        if (!IsContinuationByte(text[byte]) && ++seen == character) return byte;
    }
    return byte;
}

// Appends text to label, each "&" doubled.
void AppendEscaped(char* label, size_t* length, int size, const char* text, size_t bytes)
{
    for (size_t i = 0; i < bytes && *length + 2 < static_cast<size_t>(size); ++i) {
        if (text[i] == '&') label[(*length)++] = '&';
        label[(*length)++] = text[i];
    }
    label[*length] = '\0';
}

// The popup holding the item and the item's position there; false when there is none.
bool FindItem(HMENU menu, UINT id, HMENU* popup, int16_t* position)
{
    const int16_t popups = GetMenuItemCount(menu);
    for (int16_t i = 0; i < popups; ++i) {
        HMENU sub = GetSubMenu(menu, i);
        const int16_t items = sub ? GetMenuItemCount(sub) : 0;
        for (int16_t j = 0; j < items; ++j)
            if (GetMenuItemID(sub, j) == id) {
                *popup = sub;
                *position = j;
                return true;
            }
    }
    return false;
}

}  // namespace

void ReadRecentFiles(RecentFiles* files)
{
    files->count = 0;
    for (int i = 0; i < RECENT_FILES; ++i) {
        char key[KEY_SIZE];
        KeyOf(i, key);
        char* path = files->paths[files->count];
        GetPrivateProfileString(SECTION, key, "", path, FILE_NAME_SIZE, SETTINGS_FILE);
        if (path[0]) ++files->count;
    }
}

void AddRecentFile(const char* path)
{
    if (!path || !path[0]) return;
    RecentFiles old, files;
    ReadRecentFiles(&old);
    std::snprintf(files.paths[0], FILE_NAME_SIZE, "%s", path);
    files.count = 1;
    for (int i = 0; i < old.count && files.count < RECENT_FILES; ++i)
        if (std::strcmp(old.paths[i], path) != 0)
            std::memcpy(files.paths[files.count++], old.paths[i], FILE_NAME_SIZE);
    // Written only when it changes: opening the first file again leaves the settings as they are.
    bool same = files.count == old.count;
    for (int i = 0; same && i < files.count; ++i) same = std::strcmp(files.paths[i], old.paths[i]) == 0;
    if (!same) WriteRecentFiles(files);
}

void ForgetRecentFile(const char* path)
{
    RecentFiles old, files;
    ReadRecentFiles(&old);
    files.count = 0;
    for (int i = 0; i < old.count; ++i)
        if (std::strcmp(old.paths[i], path) != 0)
            std::memcpy(files.paths[files.count++], old.paths[i], FILE_NAME_SIZE);
    if (files.count != old.count) WriteRecentFiles(files);
}

void RecentFileLabel(int number, const char* path, char* label, int size)
{
    size_t length = static_cast<size_t>(std::snprintf(label, static_cast<size_t>(size), "&%d ", number));
    const int characters = CharacterCount(path);
    if (characters <= RECENT_LABEL_CHARACTERS) {
        AppendEscaped(label, &length, size, path, std::strlen(path));
        return;
    }
    // The start and the end of the path, the file's name among it, around "...".
    const int kept = RECENT_LABEL_CHARACTERS - static_cast<int>(sizeof ELLIPSIS - 1);
    const int head = kept / 2;
    const int tail = kept - head;
    AppendEscaped(label, &length, size, path, ByteOfCharacter(path, head));
    AppendEscaped(label, &length, size, ELLIPSIS, sizeof ELLIPSIS - 1);
    const size_t tailStart = ByteOfCharacter(path, characters - tail);
    AppendEscaped(label, &length, size, path + tailStart, std::strlen(path + tailStart));
}

void ShowRecentFiles(HMENU menu, UINT firstId, UINT beforeId)
{
    RecentFiles files;
    ReadRecentFiles(&files);
    char labels[RECENT_FILES][LABEL_SIZE];
    for (int i = 0; i < files.count; ++i) RecentFileLabel(i + 1, files.paths[i], labels[i], LABEL_SIZE);

    int present = 0;
    for (int i = 0; i < RECENT_FILES; ++i)
        if (GetMenuState(menu, firstId + static_cast<UINT>(i), MF_BYCOMMAND) != -1) ++present;
    bool same = menu == shownMenu && present == shownCount && files.count == shownCount;
    for (int i = 0; same && i < files.count; ++i) same = std::strcmp(labels[i], shownLabels[i]) == 0;
    if (same) return;

    for (int i = 0; i < RECENT_FILES; ++i) DeleteMenu(menu, firstId + static_cast<UINT>(i), MF_BYCOMMAND);
    HMENU popup;
    int16_t position = 0;
    // The separator the list put before Exit goes with it.
    if (present > 0 && FindItem(menu, beforeId, &popup, &position) && position > 0 &&
        GetMenuItemID(popup, static_cast<int16_t>(position - 1)) == 0)
        DeleteMenu(popup, static_cast<UINT>(position - 1), MF_BYPOSITION);
    for (int i = 0; i < files.count; ++i)
        InsertMenu(menu, beforeId, MF_BYCOMMAND | MF_STRING, firstId + static_cast<UINT>(i), labels[i]);
    if (files.count > 0) InsertMenu(menu, beforeId, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);

    shownMenu = menu;
    shownCount = files.count;
    for (int i = 0; i < files.count; ++i) std::snprintf(shownLabels[i], LABEL_SIZE, "%s", labels[i]);
}

void OpenRecentFile(int index)
{
    RecentFiles files;
    ReadRecentFiles(&files);
    if (index < 0 || index >= files.count) return;
    char path[FILE_NAME_SIZE];
    std::memcpy(path, files.paths[index], FILE_NAME_SIZE);
    if (OpenDraftPath(path, 1)) return;
    struct stat status;
    if (stat(path, &status) != 0 && (errno == ENOENT || errno == ENOTDIR)) ForgetRecentFile(path);
}
