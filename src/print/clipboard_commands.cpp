// Copy and Paste: a draft goes to the clipboard in three forms at once (its pattern
// file's bytes under the private format, its WIF text as plain text, its PNG picture as
// an image, each made only when a program asks for it), and comes back from the private
// format or from text that is a pattern file as Save writes it, or WIF.
#include "print/clipboard_commands.h"

#include <cstring>
#include <memory>

#include "base/globals.h"
#include "drafts/draft_window_list.h"
#include "file/pattern_file.h"
#include "file/wif_file.h"
#include "model/drawdown.h"
#include "model/undo_history.h"
#include "model/weaving_data.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "print/draft_export.h"

namespace {

const char NO_DRAFT[] = "The clipboard holds no draft";
const char CLIPBOARD_BUSY[] = "The clipboard could not be opened";

// The draft last copied, whose forms are made when a program first asks for them; held
// until the clipboard no longer holds that copy.
WeavingData copiedDraft;
bool copiedDraftHeld = false;

// A block holding these bytes, or none.
HGLOBAL BlockOf(const char* bytes, long length)
{
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(length));
    if (!block) return HGLOBAL();
    std::memcpy(GlobalLock(block), bytes, static_cast<size_t>(length));
    GlobalUnlock(block);
    return block;
}

// A clipboard block's bytes, or none when there are none or too many to be a draft.
const char* BlockBytes(HGLOBAL block, long* length)
{
    if (!block) return nullptr;
    const DWORD size = GlobalSize(block);
    if (size == 0 || size > static_cast<DWORD>(PASTE_LIMIT)) return nullptr;
    *length = static_cast<long>(size);
    return static_cast<const char*>(GlobalLock(block));
}

// What the clipboard's draft turned out to be.
enum class Pasted { NoDraft, Draft, Refused };

// A block read into pasted: as a pattern file, or, for text, as WIF when it reads as WIF
// (its adjustments in import, its refusal in import->reason).
Pasted ReadDraftBlock(HGLOBAL block, bool text, WeavingData* pasted, WifImport* import)
{
    long length = 0;
    const char* bytes = BlockBytes(block, &length);
    if (!bytes) return Pasted::NoDraft;
    // Text is read whole, as Open reads a file, less the zero the clipboard ends it with.
    if (text && bytes[length - 1] == '\0') --length;
    *pasted = WeavingData{};
    ResetDraft(HWND(), pasted, 0);
    Pasted read;
    if (text && IsWifText(bytes, static_cast<size_t>(length))) {
        read =
            ImportWif(bytes, static_cast<size_t>(length), pasted, import) ? Pasted::Draft : Pasted::Refused;
        if (read == Pasted::Draft) CalculatePattern(HWND(), pasted);
    } else {
        read = IsSavedPatternText(bytes, length) && ReadPatternBytes(bytes, length, pasted) ? Pasted::Draft
                                                                                            : Pasted::NoDraft;
    }
    GlobalUnlock(block);
    return read;
}

// The clipboard's draft: the private format first, else plain text.
Pasted ReadClipboardDraft(WeavingData* pasted, WifImport* import)
{
    const Pasted read = ReadDraftBlock(GetClipboardData(DraftClipboardFormat()), false, pasted, import);
    if (read != Pasted::NoDraft) return read;
    return ReadDraftBlock(GetClipboardData(CF_TEXT), true, pasted, import);
}

}  // namespace

UINT DraftClipboardFormat()
{
    static UINT format = 0;
    if (!format) format = RegisterClipboardFormat(DRAFT_CLIPBOARD_FORMAT);
    return format;
}

UINT PictureClipboardFormat()
{
    static UINT format = 0;
    if (!format) format = RegisterClipboardFormat(PICTURE_CLIPBOARD_FORMAT);
    return format;
}

void CopyDraft(HWND window)
{
    if (!OpenClipboard(frameWindow)) {
        MessageBox(frameWindow, CLIPBOARD_BUSY, appTitle, MB_ICONHAND | MB_OK);
        return;
    }
    EmptyClipboard();  // the copy before goes (WM_DESTROYCLIPBOARD)
    copiedDraft = *LockDraft(window);
    UnlockDraft(window);
    copiedDraftHeld = true;
    // The three forms are offered at once and each made when a program first asks for
    // it (RenderClipboardFormat): the picture alone takes milliseconds.
    SetClipboardData(DraftClipboardFormat(), HGLOBAL());
    SetClipboardData(CF_TEXT, HGLOBAL());
    SetClipboardData(PictureClipboardFormat(), HGLOBAL());
    CloseClipboard();
}

void RenderClipboardFormat(UINT format)
{
    if (!copiedDraftHeld) return;
    const WeavingData* data = &copiedDraft;
    HGLOBAL block;
    if (format == DraftClipboardFormat()) {
        char bytes[PATTERN_BYTES_SIZE];
        const long length = WritePatternBytes(data, bytes, sizeof bytes);
        block = length > 0 ? BlockOf(bytes, length) : HGLOBAL();
    } else if (format == CF_TEXT) {
        char wif[WIF_TEXT_SIZE];
        const size_t length =
            ExportWif(data, data->haveFileName ? data->fileName : nullptr, wif, sizeof wif - 1);
        wif[length] = '\0';
        block = length ? BlockOf(wif, static_cast<long>(length) + 1) : HGLOBAL();
    } else if (format == PictureClipboardFormat()) {
        std::unique_ptr<uint8_t[]> png;
        const int32_t length = DraftPicturePng(data, &png);
        block = length ? BlockOf(reinterpret_cast<const char*>(png.get()), length) : HGLOBAL();
    } else {
        return;
    }
    if (block) SetClipboardData(format, block);
}

void ForgetCopiedDraft()
{
    copiedDraftHeld = false;
}

void PasteDraft(HWND window)
{
    // Paste is not greyed for its key (the clipboard is asked only now): with nothing
    // to paste the key does nothing, as a greyed item's key would.
    if (!ClipboardHoldsDraft()) return;
    if (!OpenClipboard(frameWindow)) {
        MessageBox(frameWindow, CLIPBOARD_BUSY, appTitle, MB_ICONHAND | MB_OK);
        return;
    }
    WeavingData pasted;
    WifImport import{};
    const Pasted read = ReadClipboardDraft(&pasted, &import);
    CloseClipboard();
    if (read != Pasted::Draft) {
        // A WIF draft the loom cannot hold says why, as Open says it.
        MessageBox(frameWindow, read == Pasted::Refused ? import.reason : NO_DRAFT, appTitle,
                   MB_ICONHAND | MB_OK);
        return;
    }
    if (!window) window = NewDraftWindow();
    if (!window) return;

    // The new draft's empty content is the first state of its history, the paste the
    // step after it. Only the content comes: the draft keeps its name and view settings.
    BeginDraftAction(window);
    DraftContent content;
    TakeDraftContent(&pasted, &content);
    WeavingData* data = LockDraft(window);
    DraftContent present;
    TakeDraftContent(data, &present);
    if (ContentPartsDiffering(&present, &content)) {
        PutDraftContent(window, data, &content);
        data->changed = 1;
    }
    UnlockDraft(window);
    RecordDraftAction(window, STEP_PASTE);
    // A WIF draft fitted to the loom: its adjustments, as Open lists them.
    if (import.notes[0]) MessageBox(frameWindow, import.notes, appTitle, MB_ICONINFORMATION | MB_OK);
}

bool ClipboardHoldsDraft()
{
    return IsClipboardFormatAvailable(DraftClipboardFormat()) || IsClipboardFormatAvailable(CF_TEXT);
}
