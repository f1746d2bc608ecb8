// Recovery copies: the timer of each changed draft, the copy's format, the program's lock,
// and the offer of orphaned copies at start-up.
#include "file/recovery_copies.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/draft_window_words.h"
#include "base/globals.h"
#include "base/program_folders.h"
#include "drafts/draft_window_list.h"
#include "file/file_stamp.h"
#include "file/pattern_file.h"
#include "model/drawdown.h"
#include "model/weaving_data.h"
#include "platform/user.h"

namespace {

constexpr char FIRST_LINE[] = "Loomwright recovery copy 1\n";
constexpr WORD TIMER_RUNNING = 1;
constexpr WORD COPY_ON_DISK = 2;
constexpr int TITLE_SIZE = FILE_NAME_SIZE + 16;
constexpr size_t COPY_SIZE = 3 * 3 * FILE_NAME_SIZE + 2 * sizeof(FileStamp) + PATTERN_BYTES_SIZE + 256;
constexpr size_t CHECK_LINE = 15;  // "check " and eight hex digits and the line's end
constexpr int ID_SIZE = 40;

bool keepCopies = true;
bool failureShown = false;
uint32_t lastDraftNumber = 0;

// The program's name in the folder: its start time (so that names sort in the order the
// programs started) and its process, which may come again after a restart of the system.
char programId[ID_SIZE];
// The lock on the program's lock file, and the folder it is in; -1 while none is held.
int lockDescriptor = -1;
char lockFolder[FOLDER_PATH_SIZE];

const char* ProgramId()
{
    if (!programId[0]) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const unsigned long long nanoseconds = static_cast<unsigned long long>(now.tv_sec) * 1000000000ull +
                                               static_cast<unsigned long long>(now.tv_nsec);
        std::snprintf(programId, sizeof programId, "%016llx-%d", nanoseconds, static_cast<int>(getpid()));
    }
    return programId;
}

uint32_t Fnv(const char* bytes, size_t length)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 16777619u;
    return hash;
}

uint32_t ReadLong(HWND window, int16_t offset)
{
    return GetWindowWord(window, offset) | (static_cast<uint32_t>(GetWindowWord(window, offset + 2)) << 16);
}

void WriteLong(HWND window, int16_t offset, uint32_t value)
{
    SetWindowWord(window, offset, static_cast<WORD>(value & 0xFFFF));
    SetWindowWord(window, offset + 2, static_cast<WORD>(value >> 16));
}

void SetRecoveryState(HWND window, WORD set, WORD clear)
{
    SetWindowWord(window, RECOVERY_WORD,
                  static_cast<WORD>((GetWindowWord(window, RECOVERY_WORD) | set) & ~clear));
}

bool PathIn(const char* folder, const char* name, char* path)
{
    const int written = std::snprintf(path, PATH_MAX, "%s/%s", folder, name);
    return written > 0 && written < PATH_MAX;
}

void CopyNameOf(const char* id, uint32_t number, char* name)
{
    std::snprintf(name, NAME_MAX, "draft-%s-%u.copy", id, number);
}

void LockNameOf(const char* id, char* name)
{
    std::snprintf(name, NAME_MAX, "program-%s.lock", id);
}

// Makes the folder and those above it that are missing, each readable by its owner only.
bool MakeFolder(const char* folder, int* code)
{
    char partial[FOLDER_PATH_SIZE];
    std::snprintf(partial, sizeof partial, "%s", folder);
    for (char* slash = std::strchr(partial + 1, '/');; slash = std::strchr(slash + 1, '/')) {
        if (slash) *slash = '\0';
        if (mkdir(partial, 0700) != 0 && errno != EEXIST) {
            *code = errno;
            return false;
        }
        if (!slash) break;
        *slash = '/';
    }
    struct stat status;
    if (stat(folder, &status) != 0 || !S_ISDIR(status.st_mode)) {
        *code = errno ? errno : ENOTDIR;
        return false;
    }
    return true;
}

void ReleaseLock()
{
    if (lockDescriptor < 0) return;
    close(lockDescriptor);
    lockDescriptor = -1;
    lockFolder[0] = '\0';
}

// The recovery folder, made when missing, with this program's lock taken in it: false,
// with the system's reason, when either cannot be had.
bool ReadyFolder(char* folder, const char** reason)
{
    if (!RecoveryFolder(folder, FOLDER_PATH_SIZE)) {
        *reason = "neither XDG_STATE_HOME nor HOME names a folder";
        return false;
    }
    if (lockDescriptor >= 0 && std::strcmp(folder, lockFolder) == 0) return true;
    ReleaseLock();
    int code = 0;
    if (!MakeFolder(folder, &code)) {
        *reason = std::strerror(code);
        return false;
    }
    char name[NAME_MAX];
    char path[PATH_MAX];
    LockNameOf(ProgramId(), name);
    if (!PathIn(folder, name, path)) {
        *reason = std::strerror(ENAMETOOLONG);
        return false;
    }
    const int descriptor = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0 || flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        *reason = std::strerror(errno);
        if (descriptor >= 0) close(descriptor);
        return false;
    }
    lockDescriptor = descriptor;
    std::snprintf(lockFolder, sizeof lockFolder, "%s", folder);
    return true;
}

void ShowFailureOnce(const char* folder, const char* reason)
{
    if (failureShown) return;
    failureShown = true;
    char text[FOLDER_PATH_SIZE + 256];
    std::snprintf(text, sizeof text,
                  "Loomwright cannot keep recovery copies in %s: %s. Save your drafts often.", folder,
                  reason);
    MessageBox(frameWindow, text, appTitle, MB_OK | MB_ICONEXCLAMATION);
}

// ---- The format ---------------------------------------------------------------------------

struct CopyWriter {
    char* bytes;
    size_t size;
    size_t length;
    bool full;
};

void Put(CopyWriter* w, const char* text, size_t length)
{
    if (w->full || w->length + length > w->size) {
        w->full = true;
        return;
    }
    std::memcpy(w->bytes + w->length, text, length);
    w->length += length;
}

void PutLine(CopyWriter* w, const char* key, const char* value)
{
    Put(w, key, std::strlen(key));
    Put(w, " ", 1);
    Put(w, value, std::strlen(value));
    Put(w, "\n", 1);
}

// A name or title as one line: bytes below 32, 127 and % as %XX.
void PutTextLine(CopyWriter* w, const char* key, const char* text)
{
    char escaped[3 * FILE_NAME_SIZE + 48];
    size_t at = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c && at + 4 < sizeof escaped;
         ++c) {
        if (*c < 32 || *c == 127 || *c == '%')
            at += static_cast<size_t>(std::snprintf(escaped + at, 4, "%%%02X", *c));
        else
            escaped[at++] = static_cast<char>(*c);
    }
    escaped[at] = '\0';
    PutLine(w, key, escaped);
}

// The whole copy of the draft in window into bytes; its length, or 0 when it did not fit.
size_t MakeCopy(HWND window, const WeavingData* data, char* bytes, size_t size)
{
    CopyWriter w{bytes, size, 0, false};
    Put(&w, FIRST_LINE, sizeof FIRST_LINE - 1);
    char value[64];
    std::snprintf(value, sizeof value, "%u", ReadLong(window, DRAFT_NUMBER_OFFSET));
    PutLine(&w, "number", value);
    PutTextLine(&w, "file-name", data->fileName);
    PutLine(&w, "have-file-name", data->haveFileName ? "1" : "0");
    PutLine(&w, "imported", IsImported(window) ? "1" : "0");
    char title[TITLE_SIZE];
    GetWindowText(window, title, static_cast<int16_t>(sizeof title));
    PutTextLine(&w, "title", title);
    const FileStamp stamp = StoredFileStamp(window);
    char hex[2 * sizeof stamp + 1];
    for (size_t i = 0; i < sizeof stamp; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", reinterpret_cast<const unsigned char*>(&stamp)[i]);
    PutLine(&w, "stamp", hex);
    char pattern[PATTERN_BYTES_SIZE];
    const long patternLength = WritePatternBytes(data, pattern, sizeof pattern);
    if (patternLength < 0) return 0;
    std::snprintf(value, sizeof value, "%ld", patternLength);
    PutLine(&w, "pattern-file", value);
    Put(&w, pattern, static_cast<size_t>(patternLength));
    std::snprintf(value, sizeof value, "%08x", Fnv(bytes, w.length));
    PutLine(&w, "check", value);
    return w.full ? 0 : w.length;
}

// What a copy gives back.
struct Recovered {
    std::string name;  // the copy's file name in the folder
    std::string id;    // its program's
    uint32_t number = 0;
    WeavingData data{};
    char title[TITLE_SIZE] = {};
    bool imported = false;
    FileStamp stamp{};
};

struct CopyReader {
    const char* at;
    const char* end;
};

// The value of the next line, which must have this key; false when it has not.
bool TakeLine(CopyReader* r, const char* key, std::string* value)
{
    const size_t keyLength = std::strlen(key);
    const char* lineEnd =
        static_cast<const char*>(std::memchr(r->at, '\n', static_cast<size_t>(r->end - r->at)));
    if (!lineEnd || static_cast<size_t>(lineEnd - r->at) <= keyLength ||
        std::strncmp(r->at, key, keyLength) != 0 || r->at[keyLength] != ' ')
        return false;
    value->assign(r->at + keyLength + 1, lineEnd);
    r->at = lineEnd + 1;
    return true;
}

bool TakeFlag(CopyReader* r, const char* key, int16_t* flag)
{
    std::string value;
    if (!TakeLine(r, key, &value) || (value != "0" && value != "1")) return false;
    *flag = value == "1" ? 1 : 0;
    return true;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A line written by PutTextLine, back into text (size bytes); false when it does not fit.
bool TakeText(CopyReader* r, const char* key, char* text, size_t size)
{
    std::string value;
    if (!TakeLine(r, key, &value)) return false;
    size_t at = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        if (at + 1 >= size) return false;
        if (value[i] != '%') {
            text[at++] = value[i];
            continue;
        }
        if (i + 2 >= value.size() || HexDigit(value[i + 1]) < 0 || HexDigit(value[i + 2]) < 0) return false;
        text[at++] = static_cast<char>(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2]));
        i += 2;
    }
    text[at] = '\0';
    return true;
}

bool TakeNumber(CopyReader* r, const char* key, unsigned long* number)
{
    std::string value;
    if (!TakeLine(r, key, &value) || value.empty() || value.size() > 9) return false;
    for (char c : value)
        if (c < '0' || c > '9') return false;
    *number = std::strtoul(value.c_str(), nullptr, 10);
    return true;
}

// Reads a whole copy: its check first, then every line in order and the pattern file.
bool ReadCopy(const char* bytes, size_t length, Recovered* copy)
{
    const size_t first = sizeof FIRST_LINE - 1;
    if (length < first + CHECK_LINE || std::memcmp(bytes, FIRST_LINE, first) != 0) return false;
    const char* check = bytes + length - CHECK_LINE;
    if (std::strncmp(check, "check ", 6) != 0 || check[CHECK_LINE - 1] != '\n') return false;
    char expected[9];
    std::snprintf(expected, sizeof expected, "%08x", Fnv(bytes, length - CHECK_LINE));
    if (std::memcmp(check + 6, expected, 8) != 0) return false;

    CopyReader r{bytes + first, check};
    unsigned long number = 0;
    unsigned long patternLength = 0;
    int16_t imported = 0;
    std::string stamp;
    WeavingData& data = copy->data;
    if (!TakeNumber(&r, "number", &number) ||
        !TakeText(&r, "file-name", data.fileName, sizeof data.fileName) ||
        !TakeFlag(&r, "have-file-name", &data.haveFileName) || !TakeFlag(&r, "imported", &imported) ||
        !TakeText(&r, "title", copy->title, sizeof copy->title) || !TakeLine(&r, "stamp", &stamp) ||
        stamp.size() != 2 * sizeof copy->stamp || !TakeNumber(&r, "pattern-file", &patternLength) ||
        patternLength != static_cast<unsigned long>(r.end - r.at))
        return false;
    for (size_t i = 0; i < sizeof copy->stamp; ++i) {
        const int high = HexDigit(stamp[2 * i]);
        const int low = HexDigit(stamp[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        reinterpret_cast<unsigned char*>(&copy->stamp)[i] = static_cast<unsigned char>(high * 16 + low);
    }
    WeavingData pattern{};
    ResetDraft(HWND(), &pattern, data.haveFileName);
    if (!ReadPatternBytes(r.at, static_cast<long>(patternLength), &pattern)) return false;
    std::memcpy(pattern.fileName, data.fileName, sizeof pattern.fileName);
    data = pattern;
    copy->imported = imported != 0;
    return true;
}

// ---- The draft's copy ------------------------------------------------------------------------

bool CopyPathOf(HWND window, const char* folder, char* path)
{
    char name[NAME_MAX];
    CopyNameOf(ProgramId(), ReadLong(window, DRAFT_NUMBER_OFFSET), name);
    return PathIn(folder, name, path);
}

void RemoveCopy(HWND window)
{
    if (GetWindowWord(window, RECOVERY_WORD) & TIMER_RUNNING) KillTimer(window, RECOVERY_TIMER);
    if ((GetWindowWord(window, RECOVERY_WORD) & COPY_ON_DISK) && lockDescriptor >= 0) {
        char path[PATH_MAX];
        if (CopyPathOf(window, lockFolder, path)) unlink(path);
    }
    SetWindowWord(window, RECOVERY_WORD, 0);
    WriteLong(window, COPY_CHECK_OFFSET, 0);
}

// Writes the copy now; false when it could not be, the weaver told once.
bool WriteCopyNow(HWND window, const WeavingData* data)
{
    char bytes[COPY_SIZE];
    const size_t length = MakeCopy(window, data, bytes, sizeof bytes);
    const uint32_t check = Fnv(bytes, length);
    const bool onDisk = GetWindowWord(window, RECOVERY_WORD) & COPY_ON_DISK;
    if (onDisk && ReadLong(window, COPY_CHECK_OFFSET) == check) return true;
    char folder[FOLDER_PATH_SIZE];
    const char* reason = nullptr;
    char path[PATH_MAX];
    if (!ReadyFolder(folder, &reason)) {
        ShowFailureOnce(folder, reason);
        return false;
    }
    if (!length || !CopyPathOf(window, folder, path)) {
        ShowFailureOnce(folder, std::strerror(length ? ENAMETOOLONG : EFBIG));
        return false;
    }
    if (!WritePrivateFileBytes(path, bytes, length, &reason)) {
        ShowFailureOnce(folder, reason);
        return false;
    }
    SetRecoveryState(window, COPY_ON_DISK, 0);
    WriteLong(window, COPY_CHECK_OFFSET, check);
    return true;
}

BOOL WriteDraftsCopy(HWND window, LPARAM)
{
    if (!GetWindow(window, GW_OWNER)) WriteRecoveryCopy(window);  // not a minimised draft's title
    return 1;
}

}  // namespace

void NumberDraftWindow(HWND window)
{
    WriteLong(window, DRAFT_NUMBER_OFFSET, ++lastDraftNumber);
}

void NoteDraftAction(HWND window)
{
    if (!keepCopies) return;
    const WeavingData* data = LockDraft(window);
    const bool changed = data->changed != 0;
    UnlockDraft(window);
    const WORD state = GetWindowWord(window, RECOVERY_WORD);
    if (!changed) {
        if (state) RemoveCopy(window);
        return;
    }
    if (state & TIMER_RUNNING) return;
    if (SetTimer(window, RECOVERY_TIMER, RECOVERY_DELAY, nullptr)) SetRecoveryState(window, TIMER_RUNNING, 0);
}

void WriteRecoveryCopy(HWND window)
{
    if (GetWindowWord(window, RECOVERY_WORD) & TIMER_RUNNING) {
        KillTimer(window, RECOVERY_TIMER);
        SetRecoveryState(window, 0, TIMER_RUNNING);
    }
    if (!keepCopies) return;
    const WeavingData* data = LockDraft(window);
    if (data->changed)
        WriteCopyNow(window, data);
    else
        RemoveCopy(window);
    UnlockDraft(window);
}

void WriteEveryRecoveryCopy()
{
    if (clientWindow) EnumChildWindows(clientWindow, WriteDraftsCopy, 0);
}

void DiscardRecoveryCopy(HWND window)
{
    RemoveCopy(window);
}

void KeepRecoveryCopies(bool keep)
{
    keepCopies = keep;
}

void EndRecoveryCopies()
{
    if (lockDescriptor < 0) return;
    // The lock file goes when none of this program's copies is left beside it.
    char prefix[NAME_MAX];
    std::snprintf(prefix, sizeof prefix, "draft-%s-", ProgramId());
    bool copiesLeft = false;
    if (DIR* folder = opendir(lockFolder)) {
        while (const dirent* entry = readdir(folder))
            if (std::strncmp(entry->d_name, prefix, std::strlen(prefix)) == 0) copiesLeft = true;
        closedir(folder);
    }
    char name[NAME_MAX];
    char path[PATH_MAX];
    LockNameOf(ProgramId(), name);
    if (!copiesLeft && PathIn(lockFolder, name, path)) unlink(path);
    ReleaseLock();
}

// ---- The offer at start-up ---------------------------------------------------------------------

namespace {

// A program's id from a name "PREFIX-ID-..." or "PREFIX-ID.lock": the start time in 16 hex
// digits, a dash, the process's number.
bool IdOf(const char* name, const char* prefix, std::string* id, const char** rest)
{
    const size_t prefixLength = std::strlen(prefix);
    if (std::strncmp(name, prefix, prefixLength) != 0) return false;
    const char* start = name + prefixLength;
    const char* c = start;
    for (int i = 0; i < 16; ++i, ++c)
        if (HexDigit(*c) < 0) return false;
    if (*c++ != '-') return false;
    if (*c < '0' || *c > '9') return false;
    while (*c >= '0' && *c <= '9') ++c;
    id->assign(start, c);
    *rest = c;
    return true;
}

// A copy's name: its program and number.
bool ParseCopyName(const char* name, std::string* id, uint32_t* number)
{
    const char* rest = nullptr;
    if (!IdOf(name, "draft-", id, &rest) || *rest++ != '-') return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(rest, &end, 10);
    if (end == rest || std::strcmp(end, ".copy") != 0 || value > 0xFFFFFFFFul) return false;
    *number = static_cast<uint32_t>(value);
    return true;
}

// The programs, other than this one, whose lock is free: each lock is held meanwhile, so
// that a program starting at the same time does not offer the same copies.
struct DeadProgram {
    std::string id;
    int descriptor;
};

bool LockOfDeadProgram(const char* folder, const std::string& id, std::vector<DeadProgram>* dead)
{
    for (const DeadProgram& program : *dead)
        if (program.id == id) return true;
    char name[NAME_MAX];
    char path[PATH_MAX];
    LockNameOf(id.c_str(), name);
    if (!PathIn(folder, name, path)) return false;
    const int descriptor = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) return false;
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        close(descriptor);
        return false;  // the program runs
    }
    dead->push_back({id, descriptor});
    return true;
}

// The whole file, when it is a regular one of a copy's size at most.
bool ReadCopyFile(const char* path, std::vector<char>* bytes)
{
    const int descriptor = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat status;
    bool read = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                status.st_size <= static_cast<off_t>(COPY_SIZE);
    if (read) {
        bytes->resize(static_cast<size_t>(status.st_size));
        size_t done = 0;
        while (read && done < bytes->size()) {
            const ssize_t n = ::read(descriptor, bytes->data() + done, bytes->size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                read = false;
            else
                done += static_cast<size_t>(n);
        }
    }
    close(descriptor);
    return read;
}

// The recovered draft in a new window, its copy made this program's; false when no window
// could be made.
bool OpenRecovered(const char* folder, Recovered* copy)
{
    HWND window = CreateDraftWindow();
    if (!window) return false;
    WeavingData* data = LockDraft(window);
    *data = copy->data;
    // The window is made for the small loom; a draft of another size takes its own.
    FitNewDraftWindow(window, data);
    if (data->autoRedraw) CalculatePattern(HWND(), data);
    data->changed = 1;  // Save writes to the original file, Close asks
    SetWindowText(window, copy->title);
    InvalidateRect(window, nullptr, FALSE);
    StoreFileStamp(window, copy->stamp);
    MarkImported(window, copy->imported);
    // Taken over under this program's name, so that a second end loses nothing either.
    char from[PATH_MAX];
    char to[PATH_MAX];
    const char* reason = nullptr;
    char readyFolder[FOLDER_PATH_SIZE];
    const bool taken = ReadyFolder(readyFolder, &reason) && PathIn(folder, copy->name.c_str(), from) &&
                       CopyPathOf(window, folder, to) && rename(from, to) == 0;
    if (taken) {
        SetRecoveryState(window, COPY_ON_DISK, 0);
        char bytes[COPY_SIZE];
        WriteLong(window, COPY_CHECK_OFFSET, Fnv(bytes, MakeCopy(window, data, bytes, sizeof bytes)));
    } else if (WriteCopyNow(window, data) && PathIn(folder, copy->name.c_str(), from)) {
        unlink(from);
    }
    UnlockDraft(window);
    return true;
}

// The copies and the programs' lock files in the folder, by name.
void ListFolder(const char* folder, std::vector<std::string>* copyNames, std::vector<std::string>* lockIds)
{
    DIR* listing = opendir(folder);
    if (!listing) return;  // no folder yet: nothing was ever kept
    while (const dirent* entry = readdir(listing)) {
        std::string id;
        uint32_t number = 0;
        const char* rest = nullptr;
        if (ParseCopyName(entry->d_name, &id, &number))
            copyNames->push_back(entry->d_name);
        else if (IdOf(entry->d_name, "program-", &id, &rest) && std::strcmp(rest, ".lock") == 0)
            lockIds->push_back(id);
    }
    closedir(listing);
}

// The copies of programs that have ended, read, in the order their drafts were made;
// those that cannot be read are named in *unreadable, one a line.
std::vector<Recovered> ReadOrphanedCopies(const char* folder, const std::vector<std::string>& copyNames,
                                          std::vector<DeadProgram>* dead, std::string* unreadable)
{
    std::vector<Recovered> copies;
    for (const std::string& name : copyNames) {
        Recovered copy;
        ParseCopyName(name.c_str(), &copy.id, &copy.number);
        if (copy.id == ProgramId() || !LockOfDeadProgram(folder, copy.id, dead)) continue;
        copy.name = name;
        char path[PATH_MAX];
        std::vector<char> bytes;
        if (!PathIn(folder, name.c_str(), path) || !ReadCopyFile(path, &bytes) ||
            !ReadCopy(bytes.data(), bytes.size(), &copy)) {
            *unreadable += "\n" + name;
            continue;
        }
        copies.push_back(std::move(copy));
    }
    std::sort(copies.begin(), copies.end(), [](const Recovered& a, const Recovered& b) {
        return a.id != b.id ? a.id < b.id : a.number < b.number;
    });
    return copies;
}

// The one question, and what its answer says done: the copies reopened (Yes), removed
// (No) or left for the next start (Cancel). The number reopened.
int16_t AskAndRecover(const char* folder, std::vector<Recovered>* copies)
{
    char question[128];
    if (copies->size() == 1)
        std::snprintf(question, sizeof question, "Loomwright ended before 1 draft was saved. Recover them?");
    else
        std::snprintf(question, sizeof question,
                      "Loomwright ended before %zu drafts were saved. Recover them?", copies->size());
    const int16_t answer = MessageBox(frameWindow, question, appTitle, MB_YESNOCANCEL | MB_ICONQUESTION);
    int16_t recovered = 0;
    for (Recovered& copy : *copies) {
        char path[PATH_MAX];
        if (answer == IDYES && OpenRecovered(folder, &copy))
            ++recovered;
        else if (answer == IDNO && PathIn(folder, copy.name.c_str(), path))
            unlink(path);
    }
    return recovered;
}

// The lock files of ended programs with no copy left go; then their locks.
void ReleaseDeadPrograms(const char* folder, const std::vector<std::string>& copyNames,
                         const std::vector<DeadProgram>& dead)
{
    for (const DeadProgram& program : dead) {
        bool copiesLeft = false;
        for (const std::string& name : copyNames) {
            std::string id;
            uint32_t number = 0;
            char path[PATH_MAX];
            struct stat status;
            if (ParseCopyName(name.c_str(), &id, &number) && id == program.id &&
                PathIn(folder, name.c_str(), path) && lstat(path, &status) == 0)
                copiesLeft = true;
        }
        char name[NAME_MAX];
        char path[PATH_MAX];
        LockNameOf(program.id.c_str(), name);
        if (!copiesLeft && PathIn(folder, name, path)) unlink(path);
        close(program.descriptor);
    }
}

}  // namespace

int16_t OfferRecoveredDrafts()
{
    failureShown = false;  // a run starts here: its first failure is shown
    if (!keepCopies) return 0;
    char folder[FOLDER_PATH_SIZE];
    if (!RecoveryFolder(folder, sizeof folder)) return 0;
    std::vector<std::string> copyNames;
    std::vector<std::string> lockIds;
    ListFolder(folder, &copyNames, &lockIds);

    std::vector<DeadProgram> dead;
    std::string unreadable;
    std::vector<Recovered> copies = ReadOrphanedCopies(folder, copyNames, &dead, &unreadable);
    // A program that ended with nothing kept leaves only its lock file: that goes too.
    for (const std::string& id : lockIds)
        if (id != ProgramId()) LockOfDeadProgram(folder, id, &dead);

    if (!unreadable.empty()) {
        std::string text = "Loomwright cannot read these recovery copies; they are left in ";
        text.append(folder).append(":").append(unreadable);
        MessageBox(frameWindow, text.c_str(), appTitle, MB_OK | MB_ICONEXCLAMATION);
    }
    const int16_t recovered = copies.empty() ? 0 : AskAndRecover(folder, &copies);
    ReleaseDeadPrograms(folder, copyNames, dead);
    return recovered;
}
