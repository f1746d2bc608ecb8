// Exporting a draft. Every type is made whole in memory first and then written as Save
// writes a pattern file, so that a failure leaves nothing behind.
#include "print/draft_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "base/globals.h"
#include "drafts/draft_window_list.h"
#include "file/file_commands.h"
#include "file/file_stamp.h"
#include "file/pattern_file.h"
#include "file/wif_file.h"
#include "platform/commdlg.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "print/printing.h"
#include "view/painting.h"

namespace {

const char EXPORT_FILTER[] =
    "Weaving Information File (*.WIF)\0*.wif\0PNG Picture (*.PNG)\0*.png\0PDF Document (*.PDF)\0*.pdf\0";
const char* const EXTENSIONS[] = {"", "wif", "png", "pdf"};
const char EXPORT_FAILED[] = "Unable to export draft";

// Puts the system's text for the error number in *reason and gives false.
bool Refuse(const char** reason, int code)
{
    *reason = std::strerror(code ? code : EIO);
    return false;
}

}  // namespace

HBITMAP DraftPictureBitmap(const WeavingData* data, int16_t scale)
{
    const int16_t width = static_cast<int16_t>(PictureWidth() * scale);
    const int16_t height = static_cast<int16_t>(PictureHeight() * scale);
    HDC dc = CreateCompatibleDC(HDC());
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    if (!dc || !bitmap) {
        if (dc) DeleteDC(dc);
        return HBITMAP();
    }
    SelectObject(dc, bitmap);
    RECT whole;
    SetRect(&whole, 0, 0, width, height);
    FillRect(dc, &whole, GetStockObject(WHITE_BRUSH));
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 1, 1);
    SetViewportExt(dc, scale, scale);
    PaintDraft(data, dc);
    DeleteDC(dc);
    return bitmap;
}

int32_t BitmapPng(HBITMAP bitmap, std::unique_ptr<uint8_t[]>* png)
{
    const int32_t length = bitmap ? WriteBitmapPng(bitmap, nullptr, 0) : 0;
    png->reset(length > 0 ? new (std::nothrow) uint8_t[length] : nullptr);
    return *png && WriteBitmapPng(bitmap, png->get(), length) == length ? length : 0;
}

int32_t DraftPicturePng(const WeavingData* data, std::unique_ptr<uint8_t[]>* png)
{
    HBITMAP bitmap = DraftPictureBitmap(data, PICTURE_SCALE);
    const int32_t length = BitmapPng(bitmap, png);
    if (bitmap) DeleteObject(bitmap);
    return length;
}

namespace {

// The picture as PNG bytes written to path; false with *reason when not.
bool ExportPng(const WeavingData* data, const char* path, const char** reason)
{
    std::unique_ptr<uint8_t[]> png;
    const int32_t length = DraftPicturePng(data, &png);
    if (!length) return Refuse(reason, ENOMEM);
    return WriteFileBytes(path, reinterpret_cast<const char*>(png.get()), static_cast<size_t>(length),
                          reason);
}

// The page printing would print, through the printer whose port is a file: into page.
bool PrintToFile(const WeavingData* data, const char* title, const char* page, const char** reason)
{
    HDC printer = CreateDC("FILE", "PDF", page, nullptr);
    if (!printer) return Refuse(reason, EIO);
    bool printed = false;
    if (ScaleToPrinter(printer) &&
        Escape(printer, STARTDOC, static_cast<int16_t>(std::strlen(title)), title, nullptr) > 0) {
        PaintDraft(data, printer);
        printed = Escape(printer, ENDDOC, 0, nullptr, nullptr) > 0;
    }
    DeleteDC(printer);
    return printed || Refuse(reason, EIO);
}

// The whole of a file of the program's own making.
bool ReadOwnFile(const char* path, std::unique_ptr<char[]>* bytes, size_t* length)
{
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat status;
    bool read = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    if (read) {
        *length = static_cast<size_t>(status.st_size);
        bytes->reset(new (std::nothrow) char[*length + 1]);
        read = *bytes != nullptr;
        for (size_t done = 0; read && done < *length;) {
            const ssize_t n = ::read(descriptor, bytes->get() + done, *length - done);
            if (n < 0 && errno == EINTR) continue;
            read = n > 0;
            if (read) done += static_cast<size_t>(n);
        }
    }
    const int code = errno;
    close(descriptor);
    errno = code;
    return read;
}

// The printed page as a PDF: made in the temporary folder, then written to path.
bool ExportPdf(const WeavingData* data, const char* title, const char* path, const char** reason)
{
    const char* folder = std::getenv("TMPDIR");
    char page[PATH_MAX];
    std::snprintf(page, sizeof page, "%s/loomwright-export-XXXXXX.pdf", folder && *folder ? folder : "/tmp");
    const int descriptor = mkstemps(page, 4);
    if (descriptor < 0) return Refuse(reason, errno);
    close(descriptor);
    bool exported = PrintToFile(data, title, page, reason);
    if (exported) {
        std::unique_ptr<char[]> bytes;
        size_t length = 0;
        exported = ReadOwnFile(page, &bytes, &length) ? WriteFileBytes(path, bytes.get(), length, reason)
                                                      : Refuse(reason, errno);
    }
    unlink(page);
    return exported;
}

// A typed name without an extension gets the type's.
void AddExtension(char* path, const char* extension)
{
    if (std::strchr(NameOf(path), '.')) return;
    char made[FILE_NAME_SIZE];
    if (std::snprintf(made, sizeof made, "%s.%s", path, extension) < FILE_NAME_SIZE)
        std::memcpy(path, made, std::strlen(made) + 1);
}

}  // namespace

bool ExportDraft(const WeavingData* data, const char* fileName, const char* path, int16_t type)
{
    const char* title = fileName && *fileName ? NameOf(fileName) : "Untitled";
    const char* reason = nullptr;
    bool exported = false;
    switch (type) {
        case EXPORT_PNG:
            exported = ExportPng(data, path, &reason);
            break;
        case EXPORT_PDF:
            exported = ExportPdf(data, title, path, &reason);
            break;
        default: {
            char text[WIF_TEXT_SIZE];
            const size_t length = ExportWif(data, fileName, text, sizeof text);
            exported = length ? WriteFileBytes(path, text, length, &reason) : Refuse(&reason, ENOBUFS);
            break;
        }
    }
    if (!exported) ShowFileError(EXPORT_FAILED, path, reason);
    return exported;
}

void ExportDraftWindow(HWND window)
{
    DraftHold hold;
    HoldDraftWindow(&hold, window, HOLD_FOR_DIALOG);
    const WeavingData* data = LockDraft(window);
    // The export is named after the draft, in the draft's folder: a weaver exporting
    // rose.lmw expects rose.wif beside it.
    const bool named = data->haveFileName || IsImported(window);
    char path[FILE_NAME_SIZE];
    if (!named || !ReplaceExtension(data->fileName, EXTENSIONS[EXPORT_WIF], path))
        std::snprintf(path, sizeof path, "Untitled.%s", EXTENSIONS[EXPORT_WIF]);

    OPENFILENAME settings;
    InitFileDialog(frameWindow, &settings);
    settings.lpstrFilter = EXPORT_FILTER;
    settings.nFilterIndex = EXPORT_WIF;
    settings.lpstrDefExt = EXTENSIONS[EXPORT_WIF];
    settings.lpstrFile = path;
    settings.lpstrTitle = "Export Draft";
    settings.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    if (GetSaveFileName(&settings)) {
        const int16_t type = settings.nFilterIndex >= EXPORT_WIF && settings.nFilterIndex <= EXPORT_PDF
                                 ? static_cast<int16_t>(settings.nFilterIndex)
                                 : EXPORT_WIF;
        AddExtension(path, EXTENSIONS[type]);
        ExportDraft(data, named ? data->fileName : nullptr, path, type);
    }
    UnlockDraft(window);
    ReleaseDraftWindow(&hold);
}
