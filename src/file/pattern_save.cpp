// Saving: a pattern file, or bytes made elsewhere, go to an unnamed file in the target's
// folder that takes the target's place only when complete, so a save that fails or dies
// leaves the old file as it was; where that way would cost a link or the owner, or the
// folder takes no new file, the file is written in place and its old content put back
// if the write fails.
#include "file/pattern_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "file/file_stamp.h"
#include "file/pattern_internal.h"
#include "file/pattern_write_hooks.h"
#include "platform/user.h"

using pattern_file::bytesWritten;
using pattern_file::Fail;
using pattern_file::FailBecause;
using pattern_file::FailWrite;
using pattern_file::FileFailure;
using pattern_file::LARGEST_FILE;
using pattern_file::NOT_REGULAR;
using pattern_file::TellWatcher;
using pattern_file::TOO_LARGE;
using pattern_file::writeErrorCode;
using pattern_file::writeFailed;
using pattern_file::WriteLayout;
using pattern_file::WriteText;
using pattern_file::writtenCopy;

namespace {

const char CREATE_FAILED[] = "Unable to create pattern file for some reason";
const char WRITE_FAILED[] = "Unable to write to pattern file";

constexpr int LINK_HOPS = 40;  // as the system's own limit on links followed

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
    mode_t mode = 0666;  // of a new file, before the umask
};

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
int CreateTemporary(const char* target, const char* temporary, mode_t mode, bool* named)
{
    *named = false;
    if (!patternWriteHooks || !patternWriteHooks->namedTemporaryOnly) {
        char folder[PATH_MAX];
        FolderOf(target, folder);
        const int descriptor = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        // Without support the system answers one of these; any other error is the folder's.
        if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return descriptor;
    }
    *named = true;
    return open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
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
    const int descriptor = CreateTemporary(target, temporary, content.mode, &named);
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

}  // namespace

bool WritePatternFile(HWND window, WeavingData* data)
{
    FileStamp stamp{};
    FileFailure failure{};
    if (!SaveTo(Content{data, nullptr, 0}, data->fileName, &stamp, &failure)) {
        pattern_file::ReportFileFailure(failure, data->fileName);
        return false;
    }
    data->haveFileName = 1;
    data->changed = 0;
    SetWindowText(window, data->fileName);
    StoreFileStamp(window, stamp);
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

bool WritePrivateFileBytes(const char* path, const char* bytes, size_t length, const char** reason)
{
    FileStamp stamp{};
    FileFailure failure{};
    if (SaveTo(Content{nullptr, bytes, length, 0600}, path, &stamp, &failure)) return true;
    *reason = failure.detail ? failure.detail : std::strerror(failure.code ? failure.code : EIO);
    return false;
}
