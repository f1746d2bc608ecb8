// The pattern file's lines: a text file of "*" comment lines and one decimal number per
// line, CR LF line ends, in the layout's order. The writer and the reader work on the open
// patternFile; the same bytes go to and come from memory for the clipboard. The writer
// keeps the first failure and skips later writes, so a save checks it once at the end.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "file/pattern_file.h"
#include "file/pattern_internal.h"
#include "file/pattern_write_hooks.h"

FILE* patternFile = nullptr;

PatternWriteHooks* patternWriteHooks = nullptr;

namespace pattern_file {

WriterState writer;

void FailWrite(int code)
{
    if (writer.failed) return;
    writer.failed = true;
    writer.errorCode = code;
}

void TellWatcher()
{
    if (patternWriteHooks && patternWriteHooks->watcher) patternWriteHooks->watcher(writer.written);
}

void WriteText(const char* text, size_t length)
{
    if (writer.failed) return;
    if (!patternFile) {
        FailWrite(EBADF);
        return;
    }
    TellWatcher();
    const long writeLimit = patternWriteHooks ? patternWriteHooks->failAfter : -1;
    size_t allowed = length;
    bool diskFull = false;
    if (writeLimit >= 0 && writer.written + static_cast<long>(length) > writeLimit) {
        allowed = static_cast<size_t>(writeLimit > writer.written ? writeLimit - writer.written : 0);
        diskFull = true;
    }
    if (allowed && std::fwrite(text, 1, allowed, patternFile) != allowed) {
        FailWrite(errno);
        return;
    }
    writer.written += static_cast<long>(allowed);
    if (diskFull) FailWrite(ENOSPC);
}

namespace {

const char WRONG_VERSION[] = "File created by different version of program";

constexpr int LINE_LIMIT = 255;  // a longer line is read as several lines
constexpr int CTRL_Z = 26;       // ends the file: nothing after it is read
constexpr int SPARE_FLAGS = 10;

// The reader's state for one file: a failure ends every loop over the counts at once.
bool readFailed = false;
int readErrorCode = 0;
bool atEndOfFile = false;

void FailRead(int code)
{
    if (readFailed) return;
    readFailed = true;
    readErrorCode = code;
}

void WriteNumbers(const int16_t* values, int count)
{
    for (int i = 0; i < count; ++i) WriteNumber(values[i]);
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
// True when the whole file was read; else *reason says why not. A version-2 file is
// read for the small loom whatever its counts say; a version-3 file must give a loom
// size and the draft's own numbers of heddles, rows and swatches.
bool ReadSections(WeavingData* data, const char** reason)
{
    const int32_t version = ReadNumber();
    if (readFailed || (version != FILE_VERSION && version != LOOM_SIZE_FILE_VERSION)) {
        *reason = readFailed ? READ_FAILED : WRONG_VERSION;
        return false;
    }

    const int32_t shafts = ReadNumber();
    const int32_t heddles = ReadNumber();
    const int32_t rows = ReadNumber();
    const int32_t pedals = ReadNumber();
    const int32_t swatches = ReadNumber();
    if (version == LOOM_SIZE_FILE_VERSION) {
        if (readFailed) {
            *reason = READ_FAILED;
            return false;
        }
        if (!IsLoomSize(shafts, pedals) || heddles != HEDDLES || rows != ROWS || swatches != SWATCHES) {
            *reason = WRONG_VERSION;
            return false;
        }
    }
    const int32_t loomShafts = version == FILE_VERSION ? SHAFTS : shafts;
    const int32_t loomPedals = version == FILE_VERSION ? PEDALS : pedals;
    data->shafts = static_cast<int16_t>(loomShafts);
    data->pedals = static_cast<int16_t>(loomPedals);
    data->inverse = ReadNumber();
    for (int i = 0; i < SPARE_FLAGS; ++i) ReadNumber();

    for (int32_t k = 0; k < heddles && !readFailed; ++k) {
        const int32_t value = ReadNumber();
        if (k < HEDDLES && InRange(value, 0, loomShafts - 1)) data->shaft[k] = static_cast<int16_t>(value);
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
        if (row < ROWS && InRange(value, 0, loomPedals - 1)) data->pedal[row] = static_cast<int16_t>(value);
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
                if (p < loomPedals && s < loomShafts) data->connected[p][s] = static_cast<int16_t>(value);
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

// The next number line, past comment and empty lines; 0 once the reading has failed.
int32_t NextNumber()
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

}  // namespace

void WriteLayout(const WeavingData* data)
{
    // A record of no loom size (one left zero-filled) is written for the small loom, as
    // every record was before drafts had their own size.
    const bool loomSize = IsLoomSize(data->shafts, data->pedals);
    const int shafts = loomSize ? data->shafts : SHAFTS;
    const int pedals = loomSize ? data->pedals : PEDALS;
    const bool smallLoom = shafts == SHAFTS && pedals == PEDALS;

    WriteLine("*  Weaving pattern file.");
    WriteLine("");
    WriteLine("*  File version:");
    WriteNumber(smallLoom ? FILE_VERSION : LOOM_SIZE_FILE_VERSION);
    WriteLine("*  Number of shafts:");
    WriteNumber(shafts);
    WriteLine("*  Number of heddles:");
    WriteNumber(HEDDLES);
    WriteLine("*  Number of rows:");
    WriteNumber(ROWS);
    WriteLine("*  Number of pedals:");
    WriteNumber(pedals);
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
    for (int p = 0; p < pedals; ++p) WriteNumbers(data->connected[p], shafts);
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

bool ReadLayout(WeavingData* data, const char** reason, int* code)
{
    readFailed = false;
    readErrorCode = 0;
    atEndOfFile = false;
    const bool read = ReadSections(data, reason);
    *code = readFailed ? readErrorCode : 0;
    return read;
}

}  // namespace pattern_file

void WriteNumber(int32_t value)
{
    char text[16];
    const std::to_chars_result end = std::to_chars(text, text + 12, value);
    end.ptr[0] = '\r';
    end.ptr[1] = '\n';
    pattern_file::WriteText(text, static_cast<size_t>(end.ptr + 2 - text));
}

void WriteLine(const char* text)
{
    const size_t length = std::strlen(text);
    if (length) pattern_file::WriteText(text, length);
    pattern_file::WriteText("\r\n", 2);
}

int32_t ReadNumber()
{
    return pattern_file::NextNumber();
}

long WritePatternBytes(const WeavingData* data, char* buffer, long size)
{
    if (size <= 0) return -1;
    // The writer's state is kept aside, so the bytes come out as a save writes them but
    // without the write hooks.
    FILE* const savedFile = patternFile;
    const pattern_file::WriterState savedWriter = pattern_file::writer;
    PatternWriteHooks* const savedHooks = patternWriteHooks;
    patternWriteHooks = nullptr;
    pattern_file::writer = pattern_file::WriterState{};

    long length = -1;
    patternFile = fmemopen(buffer, static_cast<size_t>(size), "wb");
    if (patternFile) {
        pattern_file::WriteLayout(data);
        if (!pattern_file::writer.failed && std::fflush(patternFile) != 0) pattern_file::FailWrite(errno);
        // The last byte is kept free: a full buffer means the bytes did not fit.
        const pattern_file::WriterState& written = pattern_file::writer;
        if (!written.failed && written.written < size) length = written.written;
        std::fclose(patternFile);
    }

    patternFile = savedFile;
    pattern_file::writer = savedWriter;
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
        const char* reason = nullptr;
        int code = 0;
        read = pattern_file::ReadLayout(data, &reason, &code);
        std::fclose(patternFile);
    }
    patternFile = savedFile;
    return read;
}

namespace {

// The next line at *at (its end, LF or CR LF, not included); false when none is left or
// the last line has no end.
bool NextLine(const char* bytes, long length, long* at, const char** line, long* lineLength)
{
    if (*at >= length) return false;
    const void* end = std::memchr(bytes + *at, '\n', static_cast<size_t>(length - *at));
    if (!end) return false;
    const long endAt = static_cast<const char*>(end) - bytes;
    *line = bytes + *at;
    *lineLength = endAt - *at;
    if (*lineLength > 0 && (*line)[*lineLength - 1] == '\r') --*lineLength;
    *at = endAt + 1;
    return true;
}

// A number as WriteNumber writes one: an optional minus, then digits without a leading
// zero, no more than a 16-bit value has.
bool IsWrittenNumber(const char* line, long length)
{
    long i = line[0] == '-' ? 1 : 0;
    const long digits = length - i;
    if (digits < 1 || digits > 5 || (line[i] == '0' && (digits > 1 || i == 1))) return false;
    for (; i < length; ++i)
        if (line[i] < '0' || line[i] > '9') return false;
    return true;
}

// The loom size a text declares as a save writes it: its first number lines, read as
// WriteNumber writes them, a version 3 and a loom size; else the small loom, whose text
// the comparison then holds it to.
void DeclaredLoomSize(const char* bytes, long length, int16_t* shafts, int16_t* pedals)
{
    *shafts = SHAFTS;
    *pedals = PEDALS;
    constexpr int HEADER_NUMBERS = 5;  // the version, shafts, heddles, rows and pedals
    int32_t numbers[HEADER_NUMBERS];
    int count = 0;
    long at = 0;
    const char* line = nullptr;
    long lineLength = 0;
    while (count < HEADER_NUMBERS && NextLine(bytes, length, &at, &line, &lineLength)) {
        if (lineLength == 0 || line[0] == '*') continue;
        if (!IsWrittenNumber(line, lineLength)) return;
        std::from_chars(line, line + lineLength, numbers[count++]);
    }
    if (count == HEADER_NUMBERS && numbers[0] == LOOM_SIZE_FILE_VERSION &&
        IsLoomSize(numbers[1], numbers[4])) {
        *shafts = static_cast<int16_t>(numbers[1]);
        *pedals = static_cast<int16_t>(numbers[4]);
    }
}

}  // namespace

bool IsSavedPatternText(const char* bytes, long length)
{
    // What a save writes for an empty draft of the text's loom size gives every line: the
    // comments and empty lines must be the same; a number must stand where a number stands.
    if (!bytes) return false;
    char expected[PATTERN_BYTES_SIZE];
    WeavingData empty{};
    DeclaredLoomSize(bytes, length, &empty.shafts, &empty.pedals);
    const long expectedLength = WritePatternBytes(&empty, expected, sizeof expected);
    if (expectedLength <= 0) return false;
    constexpr int COUNTS = 6;  // the file version and the five counts: the text's own size's
    int numbers = 0;
    long at = 0;
    long expectedAt = 0;
    const char* line = nullptr;
    const char* expectedLine = nullptr;
    long lineLength = 0;
    long expectedLineLength = 0;
    while (NextLine(expected, expectedLength, &expectedAt, &expectedLine, &expectedLineLength)) {
        if (!NextLine(bytes, length, &at, &line, &lineLength)) return false;
        const bool number = expectedLineLength > 0 && expectedLine[0] != '*';
        const bool same = lineLength == expectedLineLength &&
                          std::memcmp(line, expectedLine, static_cast<size_t>(lineLength)) == 0;
        if (!number || numbers++ < COUNTS) {
            if (!same) return false;
        } else if (!IsWrittenNumber(line, lineLength)) {
            return false;
        }
    }
    return at == length;
}
