// The pattern file: a text file of "*" comment lines and one decimal number per line,
// CR LF line ends. Reading takes only a regular file of sane size, into a scratch record,
// so a file that cannot be read leaves the draft as it was. Writing goes to an unnamed
// file in the target's folder that takes the target's place only when complete, so a
// save that fails or dies leaves the old file as it was; where that way would cost a
// link or the owner, or the folder takes no new file, the file is written in place and
// its old content put back if the write fails.
#include "file/pattern_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "base/globals.h"
#include "file/file_stamp.h"
#include "file/pattern_write_hooks.h"
#include "model/drawdown.h"
#include "platform/user.h"

FILE* patternFile = nullptr;

PatternWriteHooks* patternWriteHooks = nullptr;

namespace {

const char OPEN_FAILED[] = "Unable to open pattern file for input";
const char READ_FAILED[] = "Error reading pattern file";
const char WRONG_VERSION[] = "File created by different version of program";
const char CREATE_FAILED[] = "Unable to create pattern file for some reason";
const char WRITE_FAILED[] = "Unable to write to pattern file";
const char NOT_REGULAR[] = "not a regular file";
const char TOO_LARGE[] = "file too large";

// A pattern file is under 4 KB whatever the draft holds; anything this big is not one,
// and is refused before it is read (or, to be written in place, kept in memory).
constexpr off_t LARGEST_FILE = 16 * 1024 * 1024;
constexpr int LINK_HOPS = 40;  // as the system's own limit on links followed

constexpr int LINE_LIMIT = 255;  // a longer line is read as several lines
constexpr int CTRL_Z = 26;       // ends the file: nothing after it is read
constexpr int SPARE_FLAGS = 10;

// The reader's state for one file: a failure ends every loop over the counts at once.
bool readFailed = false;
int readErrorCode = 0;
bool atEndOfFile = false;

// The writer's state for one file: the first failure is kept, later writes are skipped.
bool writeFailed = false;
int writeErrorCode = 0;
long bytesWritten = 0;
// What this save has handed over, to check a file written in place against.
char writtenCopy[8192];

void FailRead(int code)
{
    if (readFailed) return;
    readFailed = true;
    readErrorCode = code;
}

void FailWrite(int code)
{
    if (writeFailed) return;
    writeFailed = true;
    writeErrorCode = code;
}

// Tells a test's watcher (the seam) how far the write has come.
void TellWatcher()
{
    if (patternWriteHooks && patternWriteHooks->watcher) patternWriteHooks->watcher(bytesWritten);
}

void WriteText(const char* text, size_t length)
{
    if (writeFailed) return;
    if (!patternFile) {
        FailWrite(EBADF);
        return;
    }
    TellWatcher();
    const long writeLimit = patternWriteHooks ? patternWriteHooks->failAfter : -1;
    size_t allowed = length;
    bool diskFull = false;
    if (writeLimit >= 0 && bytesWritten + static_cast<long>(length) > writeLimit) {
        allowed = static_cast<size_t>(writeLimit > bytesWritten ? writeLimit - bytesWritten : 0);
        diskFull = true;
    }
    if (allowed && std::fwrite(text, 1, allowed, patternFile) != allowed) {
        FailWrite(errno);
        return;
    }
    if (bytesWritten + static_cast<long>(allowed) <= static_cast<long>(sizeof writtenCopy))
        std::memcpy(writtenCopy + bytesWritten, text, allowed);
    bytesWritten += static_cast<long>(allowed);
    if (diskFull) FailWrite(ENOSPC);
}

void WriteNumbers(const int16_t* values, int count)
{
    for (int i = 0; i < count; ++i) WriteNumber(values[i]);
}

// The 254 lines of a pattern file, in order.
void WriteLayout(const WeavingData* data)
{
    WriteLine("*  Weaving pattern file.");
    WriteLine("");
    WriteLine("*  File version:");
    WriteNumber(FILE_VERSION);
    WriteLine("*  Number of shafts:");
    WriteNumber(SHAFTS);
    WriteLine("*  Number of heddles:");
    WriteNumber(HEDDLES);
    WriteLine("*  Number of rows:");
    WriteNumber(ROWS);
    WriteLine("*  Number of pedals:");
    WriteNumber(PEDALS);
    WriteLine("*  Number of colour swatches:");
    WriteNumber(SWATCHES);
    WriteLine("*  Inverse flag:");
    WriteNumber(data->inverse);
    WriteLine("*  Spare flags:");
    for (int i = 0; i < SPARE_FLAGS; ++i) WriteNumber(0);
    WriteLine("");

    WriteLine("*  Which shaft each heddle is on:");
    WriteLine("");
    WriteNumbers(data->shaft, HEDDLES);
    WriteLine("");
    WriteLine("*  Colour for each thread in each heddle:");
    WriteLine("");
    WriteNumbers(data->threadColour, HEDDLES);
    WriteLine("");

    // Pedalling and row colours go bottom row first, the order the weaver enters them.
    WriteLine("*  Which pedal is pressed for each row:");
    WriteLine("");
    for (int row = ROWS - 1; row >= 0; --row) WriteNumber(data->pedal[row]);
    WriteLine("");
    WriteLine("*  Colour used in each pedalling row:");
    WriteLine("");
    for (int row = ROWS - 1; row >= 0; --row) WriteNumber(data->rowColour[row]);
    WriteLine("");

    WriteLine("*  Which pedal is connected to which shaft:");
    WriteLine("");
    for (const auto& pedalTies : data->connected) WriteNumbers(pedalTies, SHAFTS);
    WriteLine("");

    WriteLine("*  RGB component of each palette entry:");
    WriteLine("");
    for (int k = 0; k < SWATCHES; ++k) {
        for (int c = 0; c < 3; ++c) WriteNumber(static_cast<uint16_t>(data->palette[k][c]));
    }
    WriteLine("");
    WriteLine("*  -- End of pattern details file --");
    WriteLine("");
}

// The number on one line: leading spaces, one optional sign, then digits, accumulated in
// 32 bits without an overflow test (wrapping, as the file's own writer never overflows).
int32_t ConvertNumber(const char* line, int length)
{
    int i = 0;
    while (i < length && line[i] == ' ') ++i;
    bool negative = false;
    if (i < length && (line[i] == '+' || line[i] == '-')) {
        negative = line[i] == '-';
        ++i;
    }
    uint32_t value = 0;
    while (i < length && line[i] >= '0' && line[i] <= '9') {
        value = value * 10u + static_cast<uint32_t>(line[i] - '0');
        ++i;
    }
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

bool InRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

// Every section in the order of the layout; stops at once when a number is missing.
// True when the whole file was read; else *reason says why not.
bool ReadSections(WeavingData* data, const char** reason)
{
    const int32_t version = ReadNumber();
    if (readFailed || version != FILE_VERSION) {
        *reason = readFailed ? READ_FAILED : WRONG_VERSION;
        return false;
    }

    const int32_t shafts = ReadNumber();
    const int32_t heddles = ReadNumber();
    const int32_t rows = ReadNumber();
    const int32_t pedals = ReadNumber();
    const int32_t swatches = ReadNumber();
    data->inverse = ReadNumber();
    for (int i = 0; i < SPARE_FLAGS; ++i) ReadNumber();

    for (int32_t k = 0; k < heddles && !readFailed; ++k) {
        const int32_t value = ReadNumber();
        if (k < HEDDLES && InRange(value, 0, SHAFTS - 1)) data->shaft[k] = static_cast<int16_t>(value);
    }
    for (int32_t k = 0; k < heddles && !readFailed; ++k) {
        const int32_t value = ReadNumber();
        if (k < HEDDLES && InRange(value, 0, SWATCHES - 1))
            data->threadColour[k] = static_cast<int16_t>(value);
    }
    // Pedalling is filled from row rows - 1 upwards: the bottom row comes first.
    for (int32_t k = 0; k < rows && !readFailed; ++k) {
        const int32_t value = ReadNumber();
        const int32_t row = rows - 1 - k;
        if (row < ROWS && InRange(value, 0, PEDALS - 1)) data->pedal[row] = static_cast<int16_t>(value);
    }
    for (int32_t k = 0; k < rows && !readFailed; ++k) {
        const int32_t value = ReadNumber();
        const int32_t row = rows - 1 - k;
        if (row < ROWS && InRange(value, 0, SWATCHES - 1)) data->rowColour[row] = static_cast<int16_t>(value);
    }
    // With no shafts per pedal there is nothing to read, however many pedals.
    if (shafts > 0) {
        for (int32_t p = 0; p < pedals && !readFailed; ++p) {
            for (int32_t s = 0; s < shafts && !readFailed; ++s) {
                const int32_t value = ReadNumber();
                if (p < PEDALS && s < SHAFTS) data->connected[p][s] = static_cast<int16_t>(value);
            }
        }
    }
    for (int32_t k = 0; k < swatches && !readFailed; ++k) {
        int32_t components[3];
        for (int32_t& component : components) component = ReadNumber();
        if (k < SWATCHES) {
            for (int c = 0; c < 3; ++c) data->palette[k][c] = static_cast<int16_t>(components[c]);
        }
    }
    if (readFailed) *reason = READ_FAILED;
    return !readFailed;
}

// The folder part of a path ("." when it has none), into a buffer of PATH_MAX.
void FolderOf(const char* path, char* folder)
{
    const char* slash = std::strrchr(path, '/');
    if (!slash) {
        std::strcpy(folder, ".");
    } else if (slash == path) {
        std::strcpy(folder, "/");
    } else {
        std::snprintf(folder, PATH_MAX, "%.*s", static_cast<int>(slash - path), path);
    }
}

// Makes the data written so far durable: a rename after a crash then finds either the
// whole old file or the whole new one.
void SyncFolder(const char* path)
{
    char folder[PATH_MAX];
    FolderOf(path, folder);
    const int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);  // the new file is in place already; a failure here changes nothing
    close(descriptor);
}

// Why a save or a read failed: the reason, and the system's error number or a text.
struct FileFailure {
    const char* reason;
    int code;
    const char* detail;
};

// Each notes why in *failure and gives false, for the caller to return.
bool Fail(FileFailure* failure, const char* reason, int code)
{
    *failure = FileFailure{reason, code, nullptr};
    return false;
}

bool FailBecause(FileFailure* failure, const char* reason, const char* detail)
{
    *failure = FileFailure{reason, 0, detail};
    return false;
}

bool NoteError(int* code, int value)
{
    *code = value;
    return false;
}

// What a save writes: a draft as a pattern file, or bytes made elsewhere (an export).
struct Content {
    const WeavingData* data;  // null for bytes
    const char* bytes;
    size_t length;
};

void Report(const FileFailure& failure, const char* path)
{
    const char* detail = failure.detail;
    if (!detail && failure.code) detail = std::strerror(failure.code);
    ShowFileError(failure.reason, path, detail);
}

// Follows the links of path to the file they end at, into target (PATH_MAX): a save
// writes that file and leaves the links, and Save as onto a dangling link creates the
// file it names. False, with the error number in *code, when they cannot be followed.
bool ResolveLinks(const char* path, char* target, int* code)
{
    if (std::snprintf(target, PATH_MAX, "%s", path) >= PATH_MAX) return NoteError(code, ENAMETOOLONG);
    for (int hops = 0;; ++hops) {
        struct stat status;
        if (lstat(target, &status) != 0 || !S_ISLNK(status.st_mode)) return true;
        if (hops == LINK_HOPS) return NoteError(code, ELOOP);
        char link[PATH_MAX];
        const ssize_t length = readlink(target, link, sizeof link - 1);
        if (length < 0) return NoteError(code, errno);
        link[length] = '\0';
        char folder[PATH_MAX];
        FolderOf(target, folder);
        // A relative link is read from the folder that holds it.
        const int written = link[0] == '/' ? std::snprintf(target, PATH_MAX, "%s", link)
                                           : std::snprintf(target, PATH_MAX, "%s/%s", folder, link);
        if (written >= PATH_MAX) return NoteError(code, ENAMETOOLONG);
    }
}

// The fixed name a save gives its file between complete and in place, beside the target
// and hidden, so that the next save of the target removes one that a crash left.
void TemporaryNameOf(const char* target, char* temporary)
{
    const char* slash = std::strrchr(target, '/');
    const int folderLength = slash ? static_cast<int>(slash - target + 1) : 0;
    const int baseLength = std::min(static_cast<int>(std::strlen(target)) - folderLength, NAME_MAX - 8);
    std::snprintf(temporary, PATH_MAX, "%.*s.%.*s.saving", folderLength, target, baseLength,
                  target + folderLength);
}

// A new file in the target's folder, without a name (so a save that dies leaves nothing)
// unless the file system has no unnamed files; then under the temporary name.
int CreateTemporary(const char* target, const char* temporary, bool* named)
{
    *named = false;
    if (!patternWriteHooks || !patternWriteHooks->namedTemporaryOnly) {
        char folder[PATH_MAX];
        FolderOf(target, folder);
        const int descriptor = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        // Without support the system answers one of these; any other error is the folder's.
        if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return descriptor;
    }
    *named = true;
    return open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// Gives the complete unnamed file the temporary name; false, with the error number in
// *code, when it cannot.
bool LinkTemporary(int descriptor, const char* temporary, int* code)
{
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", descriptor);
    if (linkat(AT_FDCWD, self, AT_FDCWD, temporary, AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != ENOENT) return NoteError(code, errno);
    // No /proc: the descriptor itself, where the system allows that.
    return linkat(descriptor, "", AT_FDCWD, temporary, AT_EMPTY_PATH) == 0 || NoteError(code, errno);
}

// The replacing file gets the old one's owner, group and permissions, so that a save
// by root leaves another user's file that user's. False when the system refuses.
bool TakeOwnerAndMode(int descriptor, const struct stat& existing)
{
    struct stat made;
    if (fstat(descriptor, &made) != 0) return false;
    if ((made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
        fchown(descriptor, existing.st_uid, existing.st_gid) != 0)
        return false;
    return fchmod(descriptor, existing.st_mode & 07777) == 0;
}

// Resets the writer and writes the whole content to the open patternFile, flushed.
void WriteWholeLayout(const Content& content)
{
    writeFailed = false;
    writeErrorCode = 0;
    bytesWritten = 0;
    if (content.data)
        WriteLayout(content.data);
    else
        WriteText(content.bytes, content.length);
    if (!writeFailed && std::fflush(patternFile) != 0) FailWrite(errno);
}

// Closes the open patternFile; a failure to close is a failure of the write.
void ClosePatternFile()
{
    if (!patternFile) return;
    const int closed = std::fclose(patternFile);
    patternFile = nullptr;
    if (closed != 0) FailWrite(errno);
}

bool WriteAllAt(int descriptor, const char* bytes, size_t length)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t n = pwrite(descriptor, bytes + done, length - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ReadAllAt(int descriptor, char* bytes, size_t length)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t n = pread(descriptor, bytes + done, length - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The file as it now is holds exactly what this save handed over: the copy kept of a
// pattern file, or the bytes themselves.
bool WrittenAsHandedOver(int descriptor, const Content& content)
{
    struct stat status;
    if (fstat(descriptor, &status) != 0 || status.st_size != bytesWritten) return false;
    if (content.data && bytesWritten > static_cast<long>(sizeof writtenCopy)) return false;
    const char* expected = content.data ? writtenCopy : content.bytes;
    char check[sizeof writtenCopy];
    for (size_t done = 0; done < static_cast<size_t>(bytesWritten);) {
        const size_t piece = std::min(sizeof check, static_cast<size_t>(bytesWritten) - done);
        const ssize_t n = pread(descriptor, check, piece, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || std::memcmp(check, expected + done, static_cast<size_t>(n)) != 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The normal save: a new file, complete and synced, renamed over the target. The stamp
// of the file written goes to *stamp.
bool WriteReplacing(const Content& content, const char* target, const char* temporary, int descriptor,
                    bool named, FileStamp* stamp, FileFailure* failure)
{
    patternFile = fdopen(descriptor, "wb");
    if (!patternFile) {
        const int code = errno;
        close(descriptor);
        if (named) unlink(temporary);
        return Fail(failure, CREATE_FAILED, code);
    }
    WriteWholeLayout(content);
    if (!writeFailed && fsync(descriptor) != 0) FailWrite(errno);
    if (!writeFailed) TellWatcher();
    bool linked = named;
    if (!writeFailed && !named) {
        int code = 0;
        linked = LinkTemporary(descriptor, temporary, &code);
        if (!linked) FailWrite(code);
    }
    struct stat written;
    if (!writeFailed && fstat(descriptor, &written) != 0) FailWrite(errno);
    ClosePatternFile();
    if (!writeFailed && rename(temporary, target) != 0) FailWrite(errno);
    if (writeFailed) {
        if (linked) unlink(temporary);
        return Fail(failure, WRITE_FAILED, writeErrorCode);
    }
    SyncFolder(target);
    *stamp = StampOf(written);
    return true;
}

// Puts the old content back after a write in place that failed, with its time, so that
// the draft's stamp of the file still holds.
void PutBack(int descriptor, const char* old, const struct stat& before)
{
    const size_t length = static_cast<size_t>(before.st_size);
    if (!WriteAllAt(descriptor, old, length) || ftruncate(descriptor, before.st_size) != 0) return;
    fsync(descriptor);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    futimens(descriptor, times);
}

// The save in place: the old content kept in memory, the whole new content written over
// it, synced and read back; on any failure the old content is written back.
bool WriteInPlace(const Content& content, const char* target, FileStamp* stamp, FileFailure* failure)
{
    const int descriptor = open(target, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return Fail(failure, CREATE_FAILED, errno);
    struct stat before;
    if (fstat(descriptor, &before) != 0) {
        const int code = errno;
        close(descriptor);
        return Fail(failure, CREATE_FAILED, code);
    }
    if (!S_ISREG(before.st_mode)) {
        close(descriptor);
        return FailBecause(failure, CREATE_FAILED, NOT_REGULAR);
    }
    if (before.st_size > LARGEST_FILE) {
        close(descriptor);
        return FailBecause(failure, CREATE_FAILED, TOO_LARGE);
    }
    const size_t oldLength = static_cast<size_t>(before.st_size);
    std::unique_ptr<char[]> old(new (std::nothrow) char[oldLength + 1]);
    if (!old || !ReadAllAt(descriptor, old.get(), oldLength)) {
        const int code = old ? (errno ? errno : EIO) : ENOMEM;
        close(descriptor);
        return Fail(failure, CREATE_FAILED, code);
    }

    // The stream writes through a copy of the descriptor, so that closing it leaves the
    // descriptor open to put the old content back.
    const int copy = dup(descriptor);
    patternFile = copy >= 0 ? fdopen(copy, "wb") : nullptr;
    if (!patternFile) {
        const int code = errno;
        if (copy >= 0) close(copy);
        close(descriptor);
        return Fail(failure, CREATE_FAILED, code);
    }
    WriteWholeLayout(content);
    ClosePatternFile();
    if (!writeFailed && ftruncate(descriptor, bytesWritten) != 0) FailWrite(errno);
    if (!writeFailed && fsync(descriptor) != 0) FailWrite(errno);
    if (!writeFailed) TellWatcher();
    if (!writeFailed && !WrittenAsHandedOver(descriptor, content)) FailWrite(EIO);
    struct stat written;
    if (!writeFailed && fstat(descriptor, &written) != 0) FailWrite(errno);
    if (writeFailed) PutBack(descriptor, old.get(), before);
    close(descriptor);
    if (writeFailed) return Fail(failure, WRITE_FAILED, writeErrorCode);
    *stamp = StampOf(written);
    return true;
}

// Which way the content goes to the file named by path, and the writing.
bool SaveTo(const Content& content, const char* path, FileStamp* stamp, FileFailure* failure)
{
    char target[PATH_MAX];
    int linkCode = 0;
    if (!ResolveLinks(path, target, &linkCode)) return Fail(failure, CREATE_FAILED, linkCode);
    char temporary[PATH_MAX];
    TemporaryNameOf(target, temporary);
    unlink(temporary);  // left by a save that died before its rename

    struct stat existing;
    const bool targetExists = stat(target, &existing) == 0;
    if (!targetExists && errno != ENOENT) return Fail(failure, CREATE_FAILED, errno);
    if (targetExists && S_ISDIR(existing.st_mode)) return Fail(failure, CREATE_FAILED, EISDIR);
    if (targetExists && !S_ISREG(existing.st_mode)) return FailBecause(failure, CREATE_FAILED, NOT_REGULAR);
    // A file the weaver may not write stays as it is, though its folder would allow a rename.
    if (targetExists && faccessat(AT_FDCWD, target, W_OK, AT_EACCESS) != 0)
        return Fail(failure, CREATE_FAILED, errno);

    // In place only where a new file would lose a link or the owner, or cannot be made.
    if (targetExists && existing.st_nlink > 1) return WriteInPlace(content, target, stamp, failure);
    bool named = false;
    const int descriptor = CreateTemporary(target, temporary, &named);
    if (descriptor < 0) {
        const int code = errno;
        if (targetExists && (code == EACCES || code == EPERM))
            return WriteInPlace(content, target, stamp, failure);
        return Fail(failure, CREATE_FAILED, code);
    }
    if (targetExists && !TakeOwnerAndMode(descriptor, existing)) {
        close(descriptor);
        if (named) unlink(temporary);
        return WriteInPlace(content, target, stamp, failure);
    }
    return WriteReplacing(content, target, temporary, descriptor, named, stamp, failure);
}

// Only a regular file is read: a FIFO or a device could block the program or never end.
bool RegularOnly(const struct stat& status, FileFailure* failure)
{
    if (S_ISDIR(status.st_mode)) return Fail(failure, OPEN_FAILED, EISDIR);
    if (!S_ISREG(status.st_mode)) return FailBecause(failure, OPEN_FAILED, NOT_REGULAR);
    return true;
}

// Opens a regular file of sane size into patternFile; status gets the file as opened.
// The path is looked at before it is opened, and opened without waiting, so that not
// even a FIFO put there meanwhile can block.
bool OpenForReading(const char* path, struct stat* status, FileFailure* failure)
{
    if (stat(path, status) != 0) return Fail(failure, OPEN_FAILED, errno);
    if (!RegularOnly(*status, failure)) return false;
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return Fail(failure, OPEN_FAILED, errno);
    bool opened =
        fstat(descriptor, status) == 0 ? RegularOnly(*status, failure) : Fail(failure, OPEN_FAILED, errno);
    if (opened && status->st_size > LARGEST_FILE) opened = FailBecause(failure, READ_FAILED, TOO_LARGE);
    if (opened && !(patternFile = fdopen(descriptor, "rb"))) opened = Fail(failure, OPEN_FAILED, errno);
    if (!opened) close(descriptor);
    return opened;
}

}  // namespace

void WriteNumber(int32_t value)
{
    char text[16];
    const std::to_chars_result end = std::to_chars(text, text + 12, value);
    end.ptr[0] = '\r';
    end.ptr[1] = '\n';
    WriteText(text, static_cast<size_t>(end.ptr + 2 - text));
}

void WriteLine(const char* text)
{
    const size_t length = std::strlen(text);
    if (length) WriteText(text, length);
    WriteText("\r\n", 2);
}

bool WritePatternFile(HWND window, WeavingData* data)
{
    FileStamp stamp{};
    FileFailure failure{};
    if (!SaveTo(Content{data, nullptr, 0}, data->fileName, &stamp, &failure)) {
        Report(failure, data->fileName);
        return false;
    }
    data->haveFileName = 1;
    data->changed = 0;
    SetWindowText(window, data->fileName);
    StoreFileStamp(window, stamp);
    return true;
}

int32_t ReadNumber()
{
    char line[LINE_LIMIT];
    for (;;) {
        if (readFailed) return 0;
        if (!patternFile) {
            FailRead(EBADF);
            return 0;
        }
        int length = 0;
        while (length < LINE_LIMIT && !atEndOfFile) {
            const int c = getc(patternFile);
            if (c == EOF) {
                if (std::ferror(patternFile)) {
                    FailRead(errno);
                    return 0;
                }
                atEndOfFile = true;
            } else if (c == CTRL_Z) {
                atEndOfFile = true;
            } else if (c < 32) {
                break;  // any control character ends the line
            } else {
                line[length++] = static_cast<char>(c);
            }
        }
        if (length > 0 && line[0] != '*') return ConvertNumber(line, length);
        // The file ended before the number its counts announced.
        if (atEndOfFile) {
            FailRead(0);
            return 0;
        }
    }
}

bool ReadPatternFile(HWND window, WeavingData* data, FileStamp* stamp)
{
    // The file is read into a copy reset as a new draft; the window is left alone (the
    // layer ignores a null window) until the whole file has been read.
    WeavingData scratch = *data;
    ResetDraft(HWND(), &scratch, data->haveFileName);

    struct stat status;
    FileFailure failure{};
    if (!OpenForReading(data->fileName, &status, &failure)) {
        Report(failure, data->fileName);
        return false;
    }
    readFailed = false;
    readErrorCode = 0;
    atEndOfFile = false;
    const char* reason = nullptr;
    if (!ReadSections(&scratch, &reason)) {
        ReportPatternFileError(reason, data->fileName, reason == READ_FAILED ? readErrorCode : 0);
        return false;
    }
    std::fclose(patternFile);
    patternFile = nullptr;

    // The file read whole: it replaces the draft, and the pattern is calculated afresh.
    *data = scratch;
    SetWindowText(window, data->haveFileName ? data->fileName : "Untitled");
    if (data->autoRedraw) CalculatePattern(window, data);
    InvalidateRect(window, nullptr, FALSE);
    data->changed = 0;  // last, so the calculation does not leave the draft marked changed
    StoreFileStamp(window, StampOf(status));
    if (stamp) *stamp = StampOf(status);
    return true;
}

bool WriteFileBytes(const char* path, const char* bytes, size_t length, const char** reason)
{
    FileStamp stamp{};
    FileFailure failure{};
    if (SaveTo(Content{nullptr, bytes, length}, path, &stamp, &failure)) return true;
    *reason = failure.detail ? failure.detail : std::strerror(failure.code ? failure.code : EIO);
    return false;
}

bool ReadWholeFile(const char* path, std::unique_ptr<char[]>* bytes, size_t* size)
{
    struct stat status;
    FileFailure failure{};
    if (!OpenForReading(path, &status, &failure)) {
        Report(failure, path);
        return false;
    }
    const size_t length = static_cast<size_t>(status.st_size);
    std::unique_ptr<char[]> block(new (std::nothrow) char[length + 1]);
    if (!block) {
        ReportPatternFileError(READ_FAILED, path, ENOMEM);
        return false;
    }
    const size_t read = std::fread(block.get(), 1, length, patternFile);
    if (read != length && std::ferror(patternFile)) {
        ReportPatternFileError(READ_FAILED, path, errno ? errno : EIO);
        return false;
    }
    std::fclose(patternFile);
    patternFile = nullptr;
    block[read] = '\0';
    *bytes = std::move(block);
    *size = read;
    return true;
}

void ShowFileError(const char* reason, const char* path, const char* detail)
{
    SetCursor(LoadCursor(HINSTANCE(), IDC_ARROW));
    if (patternFile) {
        std::fclose(patternFile);
        patternFile = nullptr;
    }
    char text[FILE_NAME_SIZE + PATH_MAX / 8 + 256];
    if (detail)
        std::snprintf(text, sizeof text, "%s\n%s\n%s", reason, path, detail);
    else
        std::snprintf(text, sizeof text, "%s\n%s", reason, path);
    MessageBox(frameWindow, text, appTitle, MB_ICONHAND | MB_OK);
}

void ReportPatternFileError(const char* reason, const char* path, int code)
{
    ShowFileError(reason, path, code ? std::strerror(code) : nullptr);
}

long WritePatternBytes(const WeavingData* data, char* buffer, long size)
{
    if (size <= 0) return -1;
    // The writer's state is kept aside, so the bytes come out as a save writes them but
    // without the write hooks.
    FILE* const savedFile = patternFile;
    const bool savedFailed = writeFailed;
    const int savedCode = writeErrorCode;
    const long savedWritten = bytesWritten;
    PatternWriteHooks* const savedHooks = patternWriteHooks;
    patternWriteHooks = nullptr;
    writeFailed = false;
    writeErrorCode = 0;
    bytesWritten = 0;

    long length = -1;
    patternFile = fmemopen(buffer, static_cast<size_t>(size), "wb");
    if (patternFile) {
        WriteLayout(data);
        if (!writeFailed && std::fflush(patternFile) != 0) FailWrite(errno);
        // The last byte is kept free: a full buffer means the bytes did not fit.
        if (!writeFailed && bytesWritten < size) length = bytesWritten;
        std::fclose(patternFile);
    }

    patternFile = savedFile;
    writeFailed = savedFailed;
    writeErrorCode = savedCode;
    bytesWritten = savedWritten;
    patternWriteHooks = savedHooks;
    return length;
}

bool ReadPatternBytes(const char* bytes, long length, WeavingData* data)
{
    if (length <= 0) return false;
    FILE* const savedFile = patternFile;
    patternFile = fmemopen(const_cast<char*>(bytes), static_cast<size_t>(length), "rb");
    bool read = false;
    if (patternFile) {
        readFailed = false;
        readErrorCode = 0;
        atEndOfFile = false;
        const char* reason = nullptr;
        read = ReadSections(data, &reason);
        std::fclose(patternFile);
    }
    patternFile = savedFile;
    return read;
}
