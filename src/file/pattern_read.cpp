// Reading pattern files: only a regular file of sane size, read into a scratch record, so
// a file that cannot be read leaves the draft as it was; and the message box that tells
// the weaver why a file operation failed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "base/globals.h"
#include "file/file_stamp.h"
#include "file/pattern_file.h"
#include "file/pattern_internal.h"
#include "model/drawdown.h"
#include "platform/user.h"

namespace pattern_file {
namespace {

const char OPEN_FAILED[] = "Unable to open pattern file for input";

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

void ReportFileFailure(const FileFailure& failure, const char* path)
{
    const char* detail = failure.detail;
    if (!detail && failure.code) detail = std::strerror(failure.code);
    ShowFileError(failure.reason, path, detail);
}

// Opens path as the patternFile, or tells the weaver why it could not.
bool OpenOrTell(const char* path, struct stat* status)
{
    FileFailure failure{};
    if (OpenForReading(path, status, &failure)) return true;
    ReportFileFailure(failure, path);
    return false;
}

}  // namespace pattern_file

bool ReadPatternFile(HWND window, WeavingData* data, FileStamp* stamp)
{
    // The file is read into a copy reset as a new draft; the window is left alone (the
    // layer ignores a null window) until the whole file has been read.
    WeavingData scratch = *data;
    ResetDraft(HWND(), &scratch, data->haveFileName);

    struct stat status;
    if (!pattern_file::OpenOrTell(data->fileName, &status)) return false;
    const char* reason = nullptr;
    int code = 0;
    if (!pattern_file::ReadLayout(&scratch, &reason, &code)) {
        ReportPatternFileError(reason, data->fileName, code);
        return false;
    }
    std::fclose(patternFile);
    patternFile = nullptr;

    // The file read whole: it replaces the draft, and the pattern is calculated afresh. A
    // draft of another loom size takes its window to its own size, painted afresh.
    const bool resized = scratch.shafts != data->shafts || scratch.pedals != data->pedals;
    *data = scratch;
    SetWindowText(window, data->haveFileName ? data->fileName : "Untitled");
    if (data->autoRedraw) CalculatePattern(window, data);
    if (resized) FitDraftWindow(window, data);
    InvalidateRect(window, nullptr, resized ? TRUE : FALSE);
    data->changed = 0;  // last, so the calculation does not leave the draft marked changed
    StoreFileStamp(window, StampOf(status));
    if (stamp) *stamp = StampOf(status);
    return true;
}

bool ReadWholeFile(const char* path, std::unique_ptr<char[]>* bytes, size_t* size)
{
    struct stat status;
    if (!pattern_file::OpenOrTell(path, &status)) return false;
    const size_t length = static_cast<size_t>(status.st_size);
    std::unique_ptr<char[]> block(new (std::nothrow) char[length + 1]);
    if (!block) {
        ReportPatternFileError(pattern_file::READ_FAILED, path, ENOMEM);
        return false;
    }
    const size_t read = std::fread(block.get(), 1, length, patternFile);
    if (read != length && std::ferror(patternFile)) {
        ReportPatternFileError(pattern_file::READ_FAILED, path, errno ? errno : EIO);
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
