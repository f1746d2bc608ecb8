// Saving: a pattern file, or bytes made elsewhere, go to an unnamed file in the target's
// folder that takes the target's place only when complete, so a save that fails or dies
// leaves the old file as it was; where that way would cost a link or the owner, or the
// folder takes no new file, text is written in place, padded with line ends so that a
// save killed at any step leaves the old text or the new, and its old content put back
// if the write fails. A picture, which no padding leaves whole, is never written in place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "file/file_stamp.h"
#include "file/pattern_file.h"
#include "file/pattern_internal.h"
#include "file/pattern_write_hooks.h"
#include "platform/user.h"

namespace pattern_file {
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
    BytesKind kind;      // a pattern file is text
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
    writer = WriterState{};
    if (content.data)
        WriteLayout(content.data);
    else
        WriteText(content.bytes, content.length);
    if (!writer.failed && std::fflush(patternFile) != 0) FailWrite(errno);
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

// The file as it now is holds exactly the text this save made.
bool HoldsExactly(int descriptor, const char* expected, size_t length)
{
    struct stat status;
    if (fstat(descriptor, &status) != 0 || status.st_size != static_cast<off_t>(length)) return false;
    char check[DRAFT_TEXT_SIZE];  // a pattern file is read back in one piece
    for (size_t done = 0; done < length;) {
        const size_t piece = std::min(sizeof check, length - done);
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
    if (!writer.failed && fsync(descriptor) != 0) FailWrite(errno);
    if (!writer.failed) TellWatcher();
    bool linked = named;
    if (!writer.failed && !named) {
        int code = 0;
        linked = LinkTemporary(descriptor, temporary, &code);
        if (!linked) FailWrite(code);
    }
    struct stat written;
    if (!writer.failed && fstat(descriptor, &written) != 0) FailWrite(errno);
    ClosePatternFile();
    if (!writer.failed && rename(temporary, target) != 0) FailWrite(errno);
    if (writer.failed) {
        if (linked) unlink(temporary);
        return Fail(failure, WRITE_FAILED, writer.errorCode);
    }
    SyncFolder(target);
    // The rename set the file's status-change time: the stamp is the file as it now stands.
    struct stat placed;
    if (stat(target, &placed) == 0 && placed.st_dev == written.st_dev && placed.st_ino == written.st_ino)
        written = placed;
    *stamp = StampOf(written);
    return true;
}

void TellInPlaceStep(bool watched, int step)
{
    if (watched && patternWriteHooks && patternWriteHooks->inPlaceStep) patternWriteHooks->inPlaceStep(step);
}

// Writes text over the open file, whose length is now present, so that a process killed
// at any step leaves a file that reads as before or as the text: the text, padded with
// line ends to the present length, in one write, synced; then cut to its own length and
// synced. False, with the error number in *code, when a step fails.
bool WritePaddedInPlace(int descriptor, const char* text, size_t length, size_t present, bool watched,
                        int* code)
{
    const size_t whole = std::max(length, present);
    std::unique_ptr<char[]> padded(new (std::nothrow) char[whole + 1]);
    if (!padded) return NoteError(code, ENOMEM);
    std::memcpy(padded.get(), text, length);
    // CR LF pairs to the end, after one LF when the count is odd.
    for (size_t i = length; i < whole; ++i) padded[i] = (whole - i) % 2 == 0 ? '\r' : '\n';
    errno = 0;
    if (!WriteAllAt(descriptor, padded.get(), whole)) return NoteError(code, errno ? errno : EIO);
    TellInPlaceStep(watched, IN_PLACE_WRITTEN);
    if (fsync(descriptor) != 0) return NoteError(code, errno);
    TellInPlaceStep(watched, IN_PLACE_SYNCED);
    if (whole == length) return true;
    if (ftruncate(descriptor, static_cast<off_t>(length)) != 0) return NoteError(code, errno);
    TellInPlaceStep(watched, IN_PLACE_CUT);
    if (fsync(descriptor) != 0) return NoteError(code, errno);
    TellInPlaceStep(watched, IN_PLACE_CUT_SYNCED);
    return true;
}

// Puts the old content back after a write in place that failed, the same careful way,
// with its times; true when it is back.
bool PutBack(int descriptor, const char* old, const struct stat& before)
{
    struct stat now;
    int code = 0;
    if (fstat(descriptor, &now) != 0 ||
        !WritePaddedInPlace(descriptor, old, static_cast<size_t>(before.st_size),
                            static_cast<size_t>(now.st_size), false, &code))
        return false;
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    return futimens(descriptor, times) == 0;
}

// The save in place: the old content kept in memory and the whole new content made in
// memory before the file is touched, then written over it, synced and read back; on any
// failure the old content is written back. When the old content is back and the draft's
// stamp (held) was of the file as it stood, *stamp is the file put back and *restamp true,
// so the draft knows its file again.
bool WriteInPlace(const Content& content, const char* target, const FileStamp& held, FileStamp* stamp,
                  bool* restamp, FileFailure* failure)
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

    char* made = nullptr;
    size_t madeLength = 0;
    patternFile = open_memstream(&made, &madeLength);
    if (!patternFile) {
        const int code = errno;
        close(descriptor);
        return Fail(failure, CREATE_FAILED, code);
    }
    WriteWholeLayout(content);
    ClosePatternFile();
    const std::unique_ptr<char, void (*)(void*)> madeText(made, std::free);
    if (!writer.failed && !made) FailWrite(ENOMEM);

    bool touched = false;
    if (!writer.failed) {
        touched = true;
        int code = 0;
        if (!WritePaddedInPlace(descriptor, made, madeLength, oldLength, true, &code)) FailWrite(code);
    }
    if (!writer.failed) TellWatcher();
    if (!writer.failed && !HoldsExactly(descriptor, made, madeLength)) FailWrite(EIO);
    struct stat written;
    if (!writer.failed && fstat(descriptor, &written) != 0) FailWrite(errno);
    if (writer.failed && touched && PutBack(descriptor, old.get(), before) && held == StampOf(before) &&
        fstat(descriptor, &written) == 0) {
        *stamp = StampOf(written);
        *restamp = true;
    }
    close(descriptor);
    if (writer.failed) return Fail(failure, WRITE_FAILED, writer.errorCode);
    *stamp = StampOf(written);
    return true;
}

// Which way the content goes to the file named by path, and the writing. held is the
// draft's stamp of its file, *restamp as WriteInPlace says.
bool SaveTo(const Content& content, const char* path, const FileStamp& held, FileStamp* stamp, bool* restamp,
            FileFailure* failure)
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

    // In place only where a new file would lose a link or the owner, or cannot be made;
    // a picture then keeps the old file, with the reason.
    const bool text = content.kind == BytesKind::Text;
    if (targetExists && existing.st_nlink > 1) {
        if (!text) return FailBecause(failure, CREATE_FAILED, HAS_OTHER_LINKS);
        return WriteInPlace(content, target, held, stamp, restamp, failure);
    }
    bool named = false;
    const int descriptor = CreateTemporary(target, temporary, content.mode, &named);
    if (descriptor < 0) {
        const int code = errno;
        if (text && targetExists && (code == EACCES || code == EPERM))
            return WriteInPlace(content, target, held, stamp, restamp, failure);
        return Fail(failure, CREATE_FAILED, code);
    }
    if (targetExists && !TakeOwnerAndMode(descriptor, existing)) {
        const int code = errno ? errno : EPERM;
        close(descriptor);
        if (named) unlink(temporary);
        if (!text) return Fail(failure, CREATE_FAILED, code);
        return WriteInPlace(content, target, held, stamp, restamp, failure);
    }
    return WriteReplacing(content, target, temporary, descriptor, named, stamp, failure);
}

// A save of bytes made elsewhere: the system's reason, or the text's, when it fails.
bool WriteBytesTo(const Content& content, const char* path, const char** reason)
{
    FileStamp stamp{};
    bool restamp = false;
    FileFailure failure{};
    if (SaveTo(content, path, FileStamp{}, &stamp, &restamp, &failure)) return true;
    *reason = failure.detail ? failure.detail : std::strerror(failure.code ? failure.code : EIO);
    return false;
}

}  // namespace
}  // namespace pattern_file

const char HAS_OTHER_LINKS[] = "the file has other links";

bool WritePatternFile(HWND window, WeavingData* data)
{
    FileStamp stamp{};
    bool restamp = false;
    pattern_file::FileFailure failure{};
    if (!pattern_file::SaveTo(pattern_file::Content{data, nullptr, 0, BytesKind::Text}, data->fileName,
                              StoredFileStamp(window), &stamp, &restamp, &failure)) {
        if (restamp) StoreFileStamp(window, stamp);
        pattern_file::ReportFileFailure(failure, data->fileName);
        return false;
    }
    data->haveFileName = 1;
    data->changed = 0;
    SetWindowText(window, data->fileName);
    StoreFileStamp(window, stamp);
    return true;
}

bool WriteFileBytes(const char* path, const char* bytes, size_t length, BytesKind kind, const char** reason)
{
    return pattern_file::WriteBytesTo(pattern_file::Content{nullptr, bytes, length, kind}, path, reason);
}

bool WritePrivateFileBytes(const char* path, const char* bytes, size_t length, const char** reason)
{
    return pattern_file::WriteBytesTo(pattern_file::Content{nullptr, bytes, length, BytesKind::Text, 0600},
                                      path, reason);
}
