// The conversions of the command line: the draft is read into a record of its own, with
// no window, and written through the commands' own writers; their boxes go to standard
// error (RunWithoutDisplay).
#include "shell/conversions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/globals.h"
#include "base/layout.h"
#include "file/file_commands.h"
#include "file/pattern_file.h"
#include "file/wif_file.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "print/draft_export.h"
#include "print/draft_thumbnail.h"
#include "shell/command_line.h"

namespace {

constexpr int16_t SAVE_PATTERN = 0;  // OUT ends in .lmw: the draft saved as a pattern file

// The writer OUT's extension names (any case), or -1.
int16_t TypeOfName(const char* path)
{
    struct Extension {
        const char* text;
        int16_t type;
    };
    static const Extension EXTENSIONS[] = {
        {"png", EXPORT_PNG}, {"pdf", EXPORT_PDF}, {"wif", EXPORT_WIF}, {"lmw", SAVE_PATTERN}};
    const char* name = NameOf(path);
    const char* dot = std::strrchr(name, '.');
    if (!dot || dot == name) return -1;
    for (const Extension& extension : EXTENSIONS)
        if (strcasecmp(dot + 1, extension.text) == 0) return extension.type;
    return -1;
}

// The whole path of a name from the command line, as a draft's file name; false (after
// telling why, with reason) when it does not fit.
bool FullPathOf(const char* name, char* path, const char* reason)
{
    const DWORD length = GetFullPathName(name, FILE_NAME_SIZE, path, nullptr);
    if (length > 0 && length < FILE_NAME_SIZE) return true;
    ReportPatternFileError(reason, name, length ? ENAMETOOLONG : ENOENT);
    return false;
}

// The draft in the file at name; an export tells its import's adjustments on standard
// error, a thumbnail (made unasked, for a file manager) does not.
bool ReadDraft(const char* name, WeavingData* data, bool tellNotes)
{
    char path[FILE_NAME_SIZE];
    if (!FullPathOf(name, path, "Unable to open pattern file for input")) return false;
    WifImport import{};
    if (!ReadDraftPath(path, data, &import)) return false;
    for (const char* note = import.notes; tellNotes && *note;) {
        const size_t length = std::strcspn(note, "\n");
        std::fprintf(stderr, "loomwright: %s: %.*s\n", path, static_cast<int>(length), note);
        note += length + (note[length] ? 1 : 0);
    }
    return true;
}

int16_t Export(const char* out, const char* file)
{
    const int16_t type = TypeOfName(out);
    if (type < 0) {
        std::fprintf(stderr, "loomwright: the name \"%s\" ends in none of .png, .pdf, .wif, .lmw\n", out);
        return 2;
    }
    WeavingData data{};
    if (!ReadDraft(file, &data, true)) return 1;
    char path[FILE_NAME_SIZE];
    if (type == SAVE_PATTERN) {
        // As Save As writes it: the draft named after the file it goes to.
        if (!FullPathOf(out, path, "Unable to create pattern file for some reason")) return 1;
        std::memcpy(data.fileName, path, sizeof path);
        data.haveFileName = 1;
        return WritePatternFile(HWND(), &data) ? 0 : 1;
    }
    if (!FullPathOf(out, path, "Unable to export draft")) return 1;
    return ExportDraft(&data, data.fileName, path, type) ? 0 : 1;
}

int16_t Thumbnail(const char* size, const char* file, const char* out)
{
    char* end = nullptr;
    errno = 0;
    const long square = std::strtol(size, &end, 10);
    if (!*size || *end || errno || square < 1 || square > 100000 || *size == '+' || *size == '-') {
        std::fprintf(stderr, "loomwright: the size \"%s\" is not a whole number of pixels\n", size);
        return 2;
    }
    WeavingData data{};
    if (!ReadDraft(file, &data, false)) return 1;
    char path[FILE_NAME_SIZE];
    if (!FullPathOf(out, path, "Unable to write thumbnail")) return 1;
    std::unique_ptr<uint8_t[]> png;
    const int32_t length = DraftThumbnailPng(&data, static_cast<int32_t>(square), &png);
    const char* reason = std::strerror(ENOMEM);
    if (length > 0 && WriteFileBytes(path, reinterpret_cast<const char*>(png.get()),
                                     static_cast<size_t>(length), BytesKind::Picture, &reason))
        return 0;
    ShowFileError("Unable to write thumbnail", path, reason);
    return 1;
}

}  // namespace

int16_t ConvertDraftFile(HINSTANCE instance, int16_t request, const char* operands)
{
    RunWithoutDisplay();
    appInstance = instance;
    std::strcpy(appTitle, "Loomwright");
    ComputeLayout();
    const char* first = operands;
    const char* second = NextArgument(first);
    const char* third = NextArgument(second);
    if (request == EXPORT_DRAFT) return Export(first, second);
    return Thumbnail(first, second, third);
}
