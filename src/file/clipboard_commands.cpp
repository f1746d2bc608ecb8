// Copy and Paste: a draft goes to the clipboard as its pattern file's bytes under the
// private format, and comes back from that format or from text that reads as a pattern
// file.
#include "file/clipboard_commands.h"

#include <cstring>

#include "base/globals.h"
#include "drafts/draft_window_list.h"
#include "file/pattern_file.h"
#include "model/undo_history.h"
#include "model/weaving_data.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

const char NO_DRAFT[] = "The clipboard holds no draft";
const char CLIPBOARD_BUSY[] = "The clipboard could not be opened";

// A block holding these bytes, or none.
HGLOBAL BlockOf(const char* bytes, long length)
{
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(length));
    if (!block) return HGLOBAL();
    std::memcpy(GlobalLock(block), bytes, static_cast<size_t>(length));
    GlobalUnlock(block);
    return block;
}

// A clipboard block read as a pattern file into pasted; text ends at its zero byte.
bool ReadDraftBlock(HGLOBAL block, bool text, WeavingData* pasted)
{
    if (!block) return false;
    const DWORD size = GlobalSize(block);
    if (size == 0 || size > static_cast<DWORD>(PASTE_LIMIT)) return false;
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    const long length = static_cast<long>(text ? strnlen(bytes, size) : size);
    *pasted = WeavingData{};
    ResetDraft(HWND(), pasted, 0);
    const bool read = ReadPatternBytes(bytes, length, pasted);
    GlobalUnlock(block);
    return read;
}

// The clipboard's draft: the private format first, else plain text.
bool ReadClipboardDraft(WeavingData* pasted)
{
    bool read = ReadDraftBlock(GetClipboardData(DraftClipboardFormat()), false, pasted);
    if (!read) read = ReadDraftBlock(GetClipboardData(CF_TEXT), true, pasted);
    // Plain text that reads as a WIF file is to be tried here.
    return read;
}

}  // namespace

UINT DraftClipboardFormat()
{
    static UINT format = 0;
    if (!format) format = RegisterClipboardFormat(DRAFT_CLIPBOARD_FORMAT);
    return format;
}

void CopyDraft(HWND window)
{
    char bytes[PATTERN_BYTES_SIZE];
    const WeavingData* data = LockDraft(window);
    const long length = WritePatternBytes(data, bytes, sizeof bytes);
    UnlockDraft(window);
    if (length <= 0) return;  // the fixed layout always fits
    if (!OpenClipboard(frameWindow)) {
        MessageBox(frameWindow, CLIPBOARD_BUSY, appTitle, MB_ICONHAND | MB_OK);
        return;
    }
    EmptyClipboard();
    if (const HGLOBAL block = BlockOf(bytes, length)) SetClipboardData(DraftClipboardFormat(), block);
    // The WIF export's text (CF_TEXT) and the PNG export's picture join here.
    CloseClipboard();
}

void PasteDraft(HWND window)
{
    if (!OpenClipboard(frameWindow)) {
        MessageBox(frameWindow, CLIPBOARD_BUSY, appTitle, MB_ICONHAND | MB_OK);
        return;
    }
    WeavingData pasted;
    const bool read = ReadClipboardDraft(&pasted);
    CloseClipboard();
    if (!read) {
        MessageBox(frameWindow, NO_DRAFT, appTitle, MB_ICONHAND | MB_OK);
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
}

bool ClipboardHoldsDraft()
{
    return IsClipboardFormatAvailable(DraftClipboardFormat()) || IsClipboardFormatAvailable(CF_TEXT);
}
