// Exporting a draft. Every type is made whole in memory first and then written as Save
// writes a pattern file, so that a failure leaves nothing behind; never over the pattern
// file of an open draft.
#include "print/draft_export.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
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
#include "platform/kernel.h"
#include "platform/user.h"
#include "print/printing.h"
#include "view/painting.h"

namespace {

const char EXPORT_FILTER[] =
    "Weaving Information File (*.WIF)\0*.wif\0PNG Picture (*.PNG)\0*.png\0PDF Document (*.PDF)\0*.pdf\0";
const char* const EXTENSIONS[] = {"", "wif", "png", "pdf"};
const char EXPORT_FAILED[] = "Unable to export draft";
const char OPEN_DRAFTS_FILE[] = "%s is the pattern file of an open draft. Choose another name.";
const char PICTURE_OVER_LINKS[] = "%s has other links; Loomwright will not write a picture over it in place.";
const char ALREADY_THERE[] = "%s already exists.\nDo you want to replace it?";
const char PATH_TOO_LONG[] = "The path is too long: at most %d characters can be used.\n\n%s";

// Puts the system's text for the error number in *reason and gives false.
bool Refuse(const char** reason, int code)
{
    *reason = std::strerror(code ? code : EIO);
    // The fixed false lets a caller fail in one expression, as in "printed || Refuse(reason,
    // EIO)". A code of 0 became EIO above, as the text for 0 would describe a success.
    return false;
}

}  // namespace

HBITMAP DraftPictureBitmap(const WeavingData* data, int16_t scale)
{
    const int16_t width = static_cast<int16_t>(PictureWidth(LayoutOf(data)) * scale);
    const int16_t height = static_cast<int16_t>(PictureHeight(LayoutOf(data)) * scale);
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
    // Encoded once: the encoding is most of the picture's time.
    const HGLOBAL block = bitmap ? BitmapPngBlock(bitmap) : HGLOBAL();
    const auto length = static_cast<int32_t>(block ? GlobalSize(block) : 0);
    png->reset(length > 0 ? new (std::nothrow) uint8_t[length] : nullptr);
    if (*png) {
        std::memcpy(png->get(), GlobalLock(block), static_cast<size_t>(length));
        GlobalUnlock(block);
    }
    if (block) GlobalFree(block);
    return *png ? length : 0;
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
                          BytesKind::Picture, reason);
}

// The page printing would print, as a PDF made in memory, written to path.
bool ExportPdf(const WeavingData* data, const char* title, const char* path, const char** reason)
{
    HDC printer = CreateDC("MEMORY", "PDF", nullptr, nullptr);
    if (!printer) return Refuse(reason, EIO);
    bool printed = false;
    if (ScaleToPrinter(printer, LayoutOf(data)) &&
        Escape(printer, STARTDOC, static_cast<int16_t>(std::strlen(title)), title, nullptr) > 0) {
        PaintDraft(data, printer);
        printed = Escape(printer, ENDDOC, 0, nullptr, nullptr) > 0;
    }
    const uint32_t length = printed ? GetDocumentBits(printer, 0, nullptr) : 0;
    std::unique_ptr<uint8_t[]> pdf(length ? new (std::nothrow) uint8_t[length] : nullptr);
    const bool made = pdf && GetDocumentBits(printer, length, pdf.get()) == length;
    DeleteDC(printer);
    if (!made) return Refuse(reason, printed ? ENOMEM : EIO);
    return WriteFileBytes(path, reinterpret_cast<const char*>(pdf.get()), length, BytesKind::Picture, reason);
}

// The type a name asks for by its extension (.wif, .png or .pdf, in any case); 0 for none.
int16_t TypeNamed(const char* path)
{
    const char* name = NameOf(path);
    const char* dot = std::strrchr(name, '.');
    if (!dot || dot == name) return 0;  // a name's leading dot starts no extension
    for (int16_t type = EXPORT_WIF; type <= EXPORT_PDF; ++type)
        if (strcasecmp(dot + 1, EXTENSIONS[type]) == 0) return type;
    return 0;
}

// The file to write and its type, from the name the dialog gave and the type chosen in
// it: a name ending in a type's extension is that type; any other gets the chosen type's
// extension added. False when the name would not fit.
bool SettleName(const char* typed, int16_t chosen, char* path, int16_t* type)
{
    *type = TypeNamed(typed);
    if (*type) return std::snprintf(path, FILE_NAME_SIZE, "%s", typed) < FILE_NAME_SIZE;
    *type = chosen;
    return std::snprintf(path, FILE_NAME_SIZE, "%s.%s", typed, EXTENSIONS[chosen]) < FILE_NAME_SIZE;
}

struct DraftFileSearch {
    struct stat target;
    bool targetExists;
    const char* path;
    bool found;
};

// Whether this draft's pattern file is the one sought: the file it last read or wrote,
// as its stamp knows it, or (when it has a file of its own) the file its name names now.
BOOL FindDraftWithFile(HWND window, LPARAM search)
{
    if (GetWindow(window, GW_OWNER)) return 1;  // a minimised draft's title window
    auto* sought = reinterpret_cast<DraftFileSearch*>(search);
    const FileStamp stamp = StoredFileStamp(window);
    if (sought->targetExists && (stamp.device || stamp.inode) && StampOf(sought->target) == stamp)
        sought->found = true;
    const WeavingData* data = LockDraft(window);
    if (data && data->haveFileName) {
        struct stat own;
        if (std::strcmp(data->fileName, sought->path) == 0 ||
            (sought->targetExists && stat(data->fileName, &own) == 0 && own.st_dev == sought->target.st_dev &&
             own.st_ino == sought->target.st_ino))
            sought->found = true;
    }
    if (data) UnlockDraft(window);
    return sought->found ? 0 : 1;
}

// True when the file at path, whatever name it goes by, is an open draft's pattern file.
bool IsOpenDraftsFile(const char* path)
{
    DraftFileSearch search{};
    search.targetExists = stat(path, &search.target) == 0;
    search.path = path;
    EnumChildWindows(clientWindow, reinterpret_cast<WNDENUMPROC>(FindDraftWithFile),
                     reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// One line of text about the file at path, in a box; the answer.
int16_t Tell(const char* format, const char* path, UINT style)
{
    char text[FILE_NAME_SIZE + 128];
    std::snprintf(text, sizeof text, format, path);
    return MessageBox(frameWindow, text, appTitle, style);
}

// The name and type the weaver settles on, asked for until the name is one Export may
// write (the question to replace a file comes here, once its name is settled); false
// when the weaver cancels.
bool AskForExportName(OPENFILENAME* settings, char* path, int16_t* type)
{
    for (;;) {
        if (!GetSaveFileName(settings)) return false;
        const int16_t chosen = settings->nFilterIndex >= EXPORT_WIF && settings->nFilterIndex <= EXPORT_PDF
                                   ? static_cast<int16_t>(settings->nFilterIndex)
                                   : EXPORT_WIF;
        if (!SettleName(settings->lpstrFile, chosen, path, type)) {
            char text[2 * FILE_NAME_SIZE + 96];
            std::snprintf(text, sizeof text, PATH_TOO_LONG, FILE_NAME_SIZE - 1, settings->lpstrFile);
            MessageBox(frameWindow, text, appTitle, MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        if (IsOpenDraftsFile(path)) {
            Tell(OPEN_DRAFTS_FILE, path, MB_ICONHAND | MB_OK);
            continue;
        }
        struct stat existing;
        if (lstat(path, &existing) == 0 &&
            Tell(ALREADY_THERE, path, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
            continue;
        return true;
    }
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
            exported = length ? WriteFileBytes(path, text, length, BytesKind::Text, &reason)
                              : Refuse(&reason, ENOBUFS);
            break;
        }
    }
    if (!exported && reason == HAS_OTHER_LINKS)
        Tell(PICTURE_OVER_LINKS, path, MB_ICONHAND | MB_OK);
    else if (!exported)
        ShowFileError(EXPORT_FAILED, path, reason);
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
    char name[FILE_NAME_SIZE];
    if (!named || !ReplaceExtension(data->fileName, EXTENSIONS[EXPORT_WIF], name))
        std::snprintf(name, sizeof name, "Untitled.%s", EXTENSIONS[EXPORT_WIF]);

    OPENFILENAME settings;
    InitFileDialog(frameWindow, &settings);
    settings.lpstrFilter = EXPORT_FILTER;
    settings.nFilterIndex = EXPORT_WIF;
    settings.lpstrDefExt = EXTENSIONS[EXPORT_WIF];
    settings.lpstrFile = name;
    settings.lpstrTitle = "Export Draft";
    // No replace question in the dialog: the name it gives may still get an extension.
    settings.Flags = OFN_HIDEREADONLY;
    char path[FILE_NAME_SIZE];
    int16_t type = EXPORT_WIF;
    if (AskForExportName(&settings, path, &type))
        ExportDraft(data, named ? data->fileName : nullptr, path, type);
    UnlockDraft(window);
    ReleaseDraftWindow(&hold);
}
