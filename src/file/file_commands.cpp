// Opening, saving, reverting and closing drafts, and the question before changes go.
#include "file/file_commands.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/globals.h"
#include "drafts/draft_window_list.h"
#include "file/file_stamp.h"
#include "file/pattern_file.h"
#include "file/recent_files.h"
#include "file/wif_file.h"
#include "model/drawdown.h"
#include "platform/user.h"

namespace {

// Pairs of description and pattern, each terminated, the list ended by an empty string.
const char FILE_FILTER[] = "Weaving Files (*.LMW)\0*.lmw\0All Files (*.*)\0*.*\0";
// Open reads WIF files too, and shows both kinds at first.
const char OPEN_FILTER[] =
    "All Drafts (*.LMW, *.WIF)\0*.lmw;*.wif\0Weaving Files (*.LMW)\0*.lmw\0"
    "Weaving Information Files (*.WIF)\0*.wif\0All Files (*.*)\0*.*\0";

void CopyFileName(char* target, const char* source)
{
    std::snprintf(target, FILE_NAME_SIZE, "%s", source);
}

// Save writes over the draft's file only as the draft last read or wrote it, unless the
// weaver, told that another window or program has changed it since, says so.
bool MayWriteOver(HWND window, const char* path)
{
    if (!FileChangedSinceStamp(window, path)) return true;
    return MessageBox(frameWindow, "The file has changed since it was opened. Save anyway?", appTitle,
                      MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

// The name an imported draft proposes to be saved under: the imported file's path ending
// in ".lmw"; "Untitled" when that would not fit.
void ProposedNameOf(const char* path, char* name)
{
    if (!ReplaceExtension(path, "lmw", name)) CopyFileName(name, "Untitled");
}

// The name Save and the save question start from: the draft's file, the name an import
// proposes, or "Untitled" (put into fileName, as the save dialog starts from it).
void NameBeforeSaving(HWND window, WeavingData* data)
{
    if (!data->haveFileName && !IsImported(window)) CopyFileName(data->fileName, "Untitled");
}

// A WIF file's draft fitted to the loom into *scratch, as an import leaves it; false when
// it is refused (after telling why).
bool ImportDraftBytes(const char* path, const char* bytes, size_t size, WeavingData* scratch,
                      WifImport* result)
{
    if (!ImportWif(bytes, size, scratch, result)) {
        ShowFileError(result->reason, path, nullptr);
        return false;
    }
    // The draft has no file of its own until it is saved as one.
    ProposedNameOf(path, scratch->fileName);
    scratch->haveFileName = 0;
    CalculatePattern(HWND(), scratch);
    scratch->changed = 0;
    return true;
}

// A WIF file in a new draft window, fitted to the loom; the adjustments made are listed
// in one box once the window is there. None when it is refused (after telling why).
HWND ImportDraftFile(const char* path, const char* bytes, size_t size)
{
    WeavingData scratch{};
    WifImport result{};
    if (!ImportDraftBytes(path, bytes, size, &scratch, &result)) return HWND();

    HWND window = CreateDraftWindow();
    if (!window) return HWND();
    WeavingData* data = LockDraft(window);
    *data = scratch;
    // The window was made for the small loom; the draft may be of another size.
    FitNewDraftWindow(window, data);
    char title[FILE_NAME_SIZE + 16];
    std::snprintf(title, sizeof title, "%s (imported)", NameOf(path));
    SetWindowText(window, title);
    InvalidateRect(window, nullptr, FALSE);
    UnlockDraft(window);
    MarkImported(window, true);
    if (result.notes[0]) MessageBox(frameWindow, result.notes, appTitle, MB_ICONINFORMATION | MB_OK);
    return window;
}

}  // namespace

const char* NameOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool ReplaceExtension(const char* path, const char* extension, char* result)
{
    const char* base = NameOf(path);
    const char* dot = std::strrchr(base, '.');
    // A name's leading dot (".draft") starts no extension.
    const int keep = static_cast<int>(dot && dot != base ? dot - path : std::strlen(path));
    char made[FILE_NAME_SIZE];
    if (std::snprintf(made, sizeof made, "%.*s.%s", keep, path, extension) >= FILE_NAME_SIZE) return false;
    CopyFileName(result, made);
    return true;
}

void InitFileDialog(HWND owner, OPENFILENAME* settings)
{
    *settings = OPENFILENAME{};
    settings->lStructSize = sizeof *settings;
    settings->hwndOwner = owner;
    settings->hInstance = nullptr;
    settings->lpstrFilter = FILE_FILTER;
    settings->lpstrCustomFilter = nullptr;
    settings->nMaxCustFilter = 0;
    settings->nFilterIndex = 0;
    settings->nMaxFile = FILE_NAME_SIZE;
    settings->lpstrFileTitle = nullptr;
    settings->nMaxFileTitle = 512;
    settings->lpstrInitialDir = nullptr;
    settings->nFileOffset = 0;
    settings->nFileExtension = 0;
    settings->lpstrDefExt = "lmw";
    settings->lCustData = 0;
    settings->lpfnHook = nullptr;
    settings->lpTemplateName = nullptr;
}

void OpenDraftFile()
{
    char path[FILE_NAME_SIZE] = "*.lmw";
    OPENFILENAME settings;
    InitFileDialog(frameWindow, &settings);
    settings.lpstrFilter = OPEN_FILTER;
    settings.nFilterIndex = 1;
    settings.lpstrFile = path;
    settings.lpstrTitle = "File to Open";
    settings.Flags = OFN_FILEMUSTEXIST;
    if (!GetOpenFileName(&settings)) return;
    // A draft opened read-only has no file to save to: Save asks for a name.
    OpenDraftPath(path, (settings.Flags & OFN_READONLY) ? 0 : 1);
}

namespace {

HWND OpenDraftWindow(const char* path, int16_t haveFileName)
{
    // The file is read before any window is made, so a file that cannot be read leaves
    // nothing behind its error box. A WIF file is imported, whatever its name; any other
    // file is read as a pattern file.
    {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
        if (!ReadWholeFile(path, &bytes, &size)) return HWND();
        if (IsWifText(bytes.get(), size)) return ImportDraftFile(path, bytes.get(), size);
    }
    WeavingData scratch{};
    CopyFileName(scratch.fileName, path);
    scratch.haveFileName = haveFileName;
    FileStamp stamp{};
    if (!ReadPatternFile(HWND(), &scratch, &stamp)) return HWND();

    HWND window = CreateDraftWindow();
    if (!window) return HWND();
    WeavingData* data = LockDraft(window);
    *data = scratch;
    // The window is made for the small loom; a draft of another size takes its own.
    FitNewDraftWindow(window, data);
    SetWindowText(window, data->haveFileName ? data->fileName : "Untitled");
    InvalidateRect(window, nullptr, FALSE);
    UnlockDraft(window);
    StoreFileStamp(window, stamp);
    return window;
}

}  // namespace

HWND OpenDraftPath(const char* path, int16_t haveFileName)
{
    HWND window = OpenDraftWindow(path, haveFileName);
    if (window) AddRecentFile(path);
    return window;
}

bool ReadDraftPath(const char* path, WeavingData* data, WifImport* import)
{
    *data = WeavingData{};
    *import = WifImport{};
    {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
        if (!ReadWholeFile(path, &bytes, &size)) return false;
        if (IsWifText(bytes.get(), size)) return ImportDraftBytes(path, bytes.get(), size, data, import);
    }
    CopyFileName(data->fileName, path);
    data->haveFileName = 1;
    return ReadPatternFile(HWND(), data);
}

int16_t SaveDraft(HWND window, WeavingData* data, int16_t haveName)
{
    char previousName[FILE_NAME_SIZE];
    CopyFileName(previousName, data->fileName);
    if (!haveName) {
        NameBeforeSaving(window, data);
        OPENFILENAME settings;
        InitFileDialog(frameWindow, &settings);
        settings.lpstrFile = data->fileName;  // the dialog writes the chosen path here
        settings.lpstrTitle = "Save Weaving file as";
        settings.Flags = OFN_OVERWRITEPROMPT;
        if (!GetSaveFileName(&settings)) return 0;
    } else if (!MayWriteOver(window, data->fileName)) {
        return 0;
    }
    if (!WritePatternFile(window, data)) {
        // Nothing was written: the draft keeps the name of the file that holds it.
        CopyFileName(data->fileName, previousName);
        return 0;
    }
    MarkImported(window, false);  // the draft has a file of its own now
    AddRecentFile(data->fileName);
    return 1;
}

// The save commands, the revert and the close questions show dialogs on the locked
// record: the draft is held meanwhile, and released only once the record is unlocked.
void SaveCommand(HWND window)
{
    DraftHold hold;
    HoldDraftWindow(&hold, window, HOLD_FOR_DIALOG);
    WeavingData* data = LockDraft(window);
    SaveDraft(window, data, data->haveFileName);
    UnlockDraft(window);
    ReleaseDraftWindow(&hold);
}

void SaveAsCommand(HWND window)
{
    DraftHold hold;
    HoldDraftWindow(&hold, window, HOLD_FOR_DIALOG);
    WeavingData* data = LockDraft(window);
    SaveDraft(window, data, 0);
    UnlockDraft(window);
    ReleaseDraftWindow(&hold);
}

int16_t AskToSave(HWND window, WeavingData* data, const char* verb)
{
    if (!data->changed) return 1;
    NameBeforeSaving(window, data);

    char question[FILE_NAME_SIZE + 64];
    std::snprintf(question, sizeof question, "Save changes to \"%s\" before %s?", data->fileName, verb);
    switch (MessageBox(frameWindow, question, appTitle, MB_ICONQUESTION | MB_YESNOCANCEL)) {
        case IDYES:
            return SaveDraft(window, data, data->haveFileName);
        case IDNO:
            return 1;
        default:  // Cancel, or a box that could not be shown
            return 0;
    }
}

void RevertDraft(HWND window)
{
    DraftHold hold;
    HoldDraftWindow(&hold, window, HOLD_FOR_DIALOG);
    WeavingData* data = LockDraft(window);
    if (MessageBox(window, "Revert to saved version?", appTitle, MB_ICONQUESTION | MB_YESNO) == IDYES)
        ReadPatternFile(window, data);
    UnlockDraft(window);
    ReleaseDraftWindow(&hold);
}

namespace {

// The save question of a close, with the draft held while it is open; true when the
// draft may close.
bool AskBeforeClosing(HWND window)
{
    DraftHold hold;
    HoldDraftWindow(&hold, window, HOLD_FOR_DIALOG);
    WeavingData* data = LockDraft(window);
    const bool mayClose = AskToSave(window, data, "closing") != 0;
    UnlockDraft(window);
    ReleaseDraftWindow(&hold);
    return mayClose;
}

}  // namespace

void CloseDraftWindow(HWND window)
{
    // A close while a dialog on the draft is open is refused: that dialog is the one
    // answer. A draft already going needs no second question.
    if (IsDraftWindowAsking(window) || IsDraftWindowGoing(window)) return;
    if (AskBeforeClosing(window) && IsWindow(window)) DestroyDraftWindow(window);
}

int16_t QueryCloseDraft(HWND window)
{
    if (IsDraftWindowAsking(window)) return 0;
    if (IsDraftWindowGoing(window)) return 1;
    return AskBeforeClosing(window) ? 1 : 0;
}
