// The clipboard on QClipboard: what is set between OpenClipboard and CloseClipboard is
// gathered in one QMimeData and handed to the system's clipboard at the close.
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "platform/state.h"
#include "platform/user.h"

namespace {

constexpr UINT FIRST_REGISTERED = 0xC000;

platform::ClipboardState& Clipboard()
{
    return platform::state().clipboard;
}

// The MIME type of a format, or empty for a format the layer does not carry.
QString MimeType(UINT format)
{
    if (format == CF_TEXT) return QStringLiteral("text/plain");
    const std::vector<std::string>& names = Clipboard().formatNames;
    if (format >= FIRST_REGISTERED && static_cast<size_t>(format - FIRST_REGISTERED) < names.size())
        return QString::fromStdString(names[format - FIRST_REGISTERED]);
    return QString();
}

const QMimeData* SystemData()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

void FreeBlocks(std::vector<HGLOBAL>& blocks)
{
    for (HGLOBAL block : blocks) GlobalFree(block);
    blocks.clear();
}

}  // namespace

BOOL OpenClipboard(HWND)
{
    if (Clipboard().open) return FALSE;
    Clipboard().open = true;
    return TRUE;
}

BOOL EmptyClipboard()
{
    platform::ClipboardState& clipboard = Clipboard();
    if (!clipboard.open) return FALSE;
    FreeBlocks(clipboard.givenBlocks);
    delete clipboard.pending;
    clipboard.pending = new QMimeData;
    return TRUE;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL data)
{
    const QString type = MimeType(format);
    platform::ClipboardState& clipboard = Clipboard();
    if (!clipboard.open || !data || type.isEmpty()) return HGLOBAL();
    QMimeData*& pending = clipboard.pending;
    if (!pending) {
        // Without EmptyClipboard the new form joins what the clipboard holds.
        pending = new QMimeData;
        if (const QMimeData* current = SystemData())
            for (const QString& held : current->formats()) pending->setData(held, current->data(held));
    }
    const char* bytes = static_cast<const char*>(GlobalLock(data));
    const DWORD size = GlobalSize(data);
    if (format == CF_TEXT)
        pending->setText(QString::fromUtf8(bytes, static_cast<qsizetype>(strnlen(bytes, size))));
    else
        pending->setData(type, QByteArray(bytes, static_cast<qsizetype>(size)));
    GlobalUnlock(data);
    clipboard.givenBlocks.push_back(data);
    return data;
}

HGLOBAL GetClipboardData(UINT format)
{
    const QString type = MimeType(format);
    const QMimeData* current = SystemData();
    if (!Clipboard().open || type.isEmpty() || !current) return HGLOBAL();
    QByteArray bytes;
    if (format == CF_TEXT) {
        if (!current->hasText()) return HGLOBAL();
        bytes = current->text().toUtf8();
        bytes.append('\0');
    } else {
        if (!current->hasFormat(type)) return HGLOBAL();
        bytes = current->data(type);
    }
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
    if (!block) return HGLOBAL();
    std::memcpy(GlobalLock(block), bytes.constData(), static_cast<size_t>(bytes.size()));
    GlobalUnlock(block);
    Clipboard().lentBlocks.push_back(block);
    return block;
}

BOOL CloseClipboard()
{
    platform::ClipboardState& clipboard = Clipboard();
    if (!clipboard.open) return FALSE;
    clipboard.open = false;
    FreeBlocks(clipboard.lentBlocks);
    if (clipboard.pending) {
        if (QClipboard* system = QGuiApplication::clipboard())
            system->setMimeData(clipboard.pending);  // the system's clipboard takes the data
        else
            delete clipboard.pending;
        clipboard.pending = nullptr;
    }
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    const QString type = MimeType(format);
    const QMimeData* current = SystemData();
    if (type.isEmpty() || !current) return FALSE;
    return (format == CF_TEXT ? current->hasText() : current->hasFormat(type)) ? TRUE : FALSE;
}

UINT RegisterClipboardFormat(const char* name)
{
    if (!name || !*name) return 0;
    std::vector<std::string>& names = Clipboard().formatNames;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<UINT>(FIRST_REGISTERED + i);
    if (names.size() >= 0x4000) return 0;
    names.emplace_back(name);
    return static_cast<UINT>(FIRST_REGISTERED + names.size() - 1);
}
