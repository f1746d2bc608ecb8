// The pattern file: a text file of "*" comment lines and one decimal number per line,
// CR LF line ends. Reading goes into a scratch record, so a file that cannot be read
// leaves the draft as it was; writing goes to a temporary file renamed over the target,
// so a save that fails leaves the old file as it was.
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

#include "model/drawdown.h"
#include "platform/user.h"
#include "shell/globals.h"

FILE* patternFile = nullptr;

namespace {

const char OPEN_FAILED[] = "Unable to open pattern file for input";
const char READ_FAILED[] = "Error reading pattern file";
const char WRONG_VERSION[] = "File created by different version of program";
const char CREATE_FAILED[] = "Unable to create pattern file for some reason";
const char WRITE_FAILED[] = "Unable to write to pattern file";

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
long writeLimit = -1;  // test hook: fail once this many bytes are written
void (*writeWatcher)(long) = nullptr;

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

void WriteText(const char* text, size_t length)
{
    if (writeFailed) return;
    if (!patternFile) {
        FailWrite(EBADF);
        return;
    }
    if (writeWatcher) writeWatcher(bytesWritten);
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
// The reason of the failure, or null when the whole file was read.
const char* ReadSections(WeavingData* data)
{
    const int32_t version = ReadNumber();
    if (readFailed) return READ_FAILED;
    if (version != FILE_VERSION) return WRONG_VERSION;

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
    return readFailed ? READ_FAILED : nullptr;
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
    const int descriptor = open(folder, O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) return;
    fsync(descriptor);  // the new file is in place already; a failure here changes nothing
    close(descriptor);
}

// Closes and removes the temporary file of a save that failed, and tells the weaver.
bool AbandonSave(const char* reason, const char* path, const char* temporary, int code)
{
    if (patternFile) {
        std::fclose(patternFile);
        patternFile = nullptr;
    }
    if (temporary[0]) unlink(temporary);
    ReportPatternFileError(reason, path, code);
    return false;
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
    const char* path = data->fileName;
    char temporary[PATH_MAX + 16] = "";

    // A link is followed, so the file it names is the one replaced.
    char target[PATH_MAX];
    struct stat existing;
    if (!(lstat(path, &existing) == 0 && S_ISLNK(existing.st_mode) && realpath(path, target)))
        std::snprintf(target, sizeof target, "%s", path);
    const bool targetExists = stat(target, &existing) == 0;
    if (targetExists && S_ISDIR(existing.st_mode)) return AbandonSave(CREATE_FAILED, path, temporary, EISDIR);
    // A file the weaver may not write stays as it is, though its folder would allow a rename.
    if (targetExists && access(target, W_OK) != 0) return AbandonSave(CREATE_FAILED, path, temporary, errno);

    // The temporary name: the target's, cut so that the suffix still fits a name.
    const char* slash = std::strrchr(target, '/');
    const int folderLength = slash ? static_cast<int>(slash - target + 1) : 0;
    const int baseLength = std::min(static_cast<int>(std::strlen(target)) - folderLength, NAME_MAX - 8);
    std::snprintf(temporary, sizeof temporary, "%.*s%.*s.XXXXXX", folderLength, target, baseLength,
                  target + folderLength);
    const int descriptor = mkstemp(temporary);
    if (descriptor < 0) {
        const int code = errno;
        temporary[0] = '\0';
        return AbandonSave(CREATE_FAILED, path, temporary, code);
    }
    mode_t mode;
    if (targetExists) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    patternFile = fdopen(descriptor, "wb");
    if (!patternFile) {
        const int code = errno;
        close(descriptor);
        return AbandonSave(CREATE_FAILED, path, temporary, code);
    }
    if (fchmod(descriptor, mode) != 0) return AbandonSave(CREATE_FAILED, path, temporary, errno);

    writeFailed = false;
    writeErrorCode = 0;
    bytesWritten = 0;
    WriteLayout(data);
    if (!writeFailed && std::fflush(patternFile) != 0) FailWrite(errno);
    if (!writeFailed && fsync(descriptor) != 0) FailWrite(errno);
    if (!writeFailed && writeWatcher) writeWatcher(bytesWritten);
    if (writeFailed) return AbandonSave(WRITE_FAILED, path, temporary, writeErrorCode);
    const int closed = std::fclose(patternFile);
    patternFile = nullptr;
    if (closed != 0) return AbandonSave(WRITE_FAILED, path, temporary, errno);
    if (rename(temporary, target) != 0) return AbandonSave(WRITE_FAILED, path, temporary, errno);
    SyncFolder(target);

    data->haveFileName = 1;
    data->changed = 0;
    SetWindowText(window, data->fileName);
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

bool ReadPatternFile(HWND window, WeavingData* data)
{
    // The file is read into a copy reset as a new draft; the window is left alone (the
    // layer ignores a null window) until the whole file has been read.
    WeavingData scratch = *data;
    ResetDraft(HWND(), &scratch, data->haveFileName);

    patternFile = std::fopen(data->fileName, "rb");
    if (!patternFile) {
        ReportPatternFileError(OPEN_FAILED, data->fileName, errno);
        return false;
    }
    readFailed = false;
    readErrorCode = 0;
    atEndOfFile = false;
    const char* failure = ReadSections(&scratch);
    if (failure) {
        ReportPatternFileError(failure, data->fileName, failure == READ_FAILED ? readErrorCode : 0);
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
    return true;
}

void ReportPatternFileError(const char* reason, const char* path, int code)
{
    SetCursor(LoadCursor(HINSTANCE(), IDC_ARROW));
    if (patternFile) {
        std::fclose(patternFile);
        patternFile = nullptr;
    }
    char text[FILE_NAME_SIZE + PATH_MAX / 8 + 256];
    if (code)
        std::snprintf(text, sizeof text, "%s\n%s\n%s", reason, path, std::strerror(code));
    else
        std::snprintf(text, sizeof text, "%s\n%s", reason, path);
    MessageBox(frameWindow, text, appTitle, MB_ICONHAND | MB_OK);
}

void FailPatternWritesAfter(int bytes)
{
    writeLimit = bytes;
}

void WatchPatternWrites(void (*watcher)(long bytesWritten))
{
    writeWatcher = watcher;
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
    const long savedLimit = writeLimit;
    void (*const savedWatcher)(long) = writeWatcher;
    writeLimit = -1;
    writeWatcher = nullptr;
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
    writeLimit = savedLimit;
    writeWatcher = savedWatcher;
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
        read = ReadSections(data) == nullptr;
        std::fclose(patternFile);
    }
    patternFile = savedFile;
    return read;
}
