// The clipboard on QClipboard: what is set between OpenClipboard and CloseClipboard is
// gathered in one QMimeData and handed to the system's clipboard at the close. A form
// offered without data is made when a program first asks for it, by the owner's
// WM_RENDERFORMAT, and kept with the rest. Under X another program's clipboard is read
// on the layer's own connection (x11_selection.cpp), so that no wait passes 1 s; what it
// offers is asked once after each change, which QClipboard's change signal tells.
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "platform/state.h"
#include "platform/user.h"
#include "platform/x11_selection.h"

namespace {

constexpr UINT FIRST_REGISTERED = 0xC000;
constexpr int WAIT_LIMIT_MS = 1000;         // for any answer from another program
constexpr size_t FOREIGN_LIMIT = 16 << 20;  // bytes taken from another program at most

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

UINT FormatOf(const QString& type)
{
    if (type == QLatin1String("text/plain")) return CF_TEXT;
    const std::vector<std::string>& names = Clipboard().formatNames;
    const std::string name = type.toStdString();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<UINT>(FIRST_REGISTERED + i);
    return 0;
}

void TellOwnerItIsGone()
{
    platform::ClipboardState& clipboard = Clipboard();
    const HWND owner = clipboard.owner;
    clipboard.owner = HWND();
    if (IsWindow(owner)) SendMessage(owner, WM_DESTROYCLIPBOARD, 0, 0);
}

}  // namespace

namespace platform {

// The data the program put on the clipboard: the forms set, and those offered to be
// made by the owner when a program first asks for them.
class ClipboardData : public QMimeData {
public:
    ~ClipboardData() override
    {
        // Replaced by another program's data (Qt deletes ours then), or by our own.
        if (Clipboard().held != this) return;
        Clipboard().held = nullptr;
        TellOwnerItIsGone();
    }
    void Offer(const QString& type)
    {
        if (!offered.contains(type)) offered.append(type);
    }
    // The forms of other, offers and all, without making any.
    void CopyFrom(const ClipboardData& other)
    {
        for (const QString& type : other.QMimeData::formats()) setData(type, other.QMimeData::data(type));
        for (const QString& type : other.offered)
            if (!other.QMimeData::hasFormat(type)) Offer(type);
    }
    QStringList formats() const override
    {
        QStringList all = QMimeData::formats();
        for (const QString& type : offered)
            if (!all.contains(type)) all.append(type);
        return all;
    }
    bool hasFormat(const QString& type) const override
    {
        return offered.contains(type) || QMimeData::hasFormat(type);
    }

    // Offers no program asked for yet: they are asked all at once.
    bool Unmade() const
    {
        for (const QString& type : offered)
            if (!asked.contains(type)) return true;
        return false;
    }
    void AskedAll() const { asked = offered; }

protected:
    QVariant retrieveData(const QString& type, QMetaType preferred) const override
    {
        if (offered.contains(type) && !asked.contains(type)) {
            asked.append(type);  // asked once: a form the owner does not make stays empty
            Render(type);
        }
        return QMimeData::retrieveData(type, preferred);
    }

private:
    void Render(const QString& type) const
    {
        ClipboardState& clipboard = Clipboard();
        const UINT format = FormatOf(type);
        if (!format || !IsWindow(clipboard.owner) || clipboard.held != this) return;
        ClipboardData* const outer = clipboard.rendering;
        clipboard.rendering = const_cast<ClipboardData*>(this);
        SendMessage(clipboard.owner, WM_RENDERFORMAT, format, 0);
        clipboard.rendering = outer;
    }

    QStringList offered;
    mutable QStringList asked;
};

}  // namespace platform

namespace {

}  // namespace

namespace platform {

void RenderClipboardBeforeOwnerGoes(HWND window)
{
    ClipboardState& clipboard = Clipboard();
    if (!clipboard.held || clipboard.owner != window || !IsWindow(window) || !clipboard.held->Unmade())
        return;
    ClipboardData* const outer = clipboard.rendering;
    clipboard.rendering = clipboard.held;
    SendMessage(window, WM_RENDERALLFORMATS, 0, 0);
    clipboard.rendering = outer;
    if (clipboard.held) clipboard.held->AskedAll();
    clipboard.owner = HWND();
}

}  // namespace platform

namespace {

QClipboard* System()
{
    QClipboard* system = QGuiApplication::clipboard();
    platform::ClipboardState& clipboard = Clipboard();
    if (system && !clipboard.watching) {
        clipboard.watching = true;
        // Whatever another program offered before is forgotten at each change.
        QObject::connect(system, &QClipboard::changed, system, [](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard) Clipboard().foreign = platform::ForeignClipboard{};
        });
    }
    return system;
}

// Whether the clipboard is another program's, read over X: Qt's own reading could wait
// 5 s for it. Elsewhere (our own data, other platforms) Qt's data is read.
bool ReadsOverX(QClipboard* system)
{
    int& overX = Clipboard().readsOverX;
    if (overX < 0) overX = QGuiApplication::platformName() == QLatin1String("xcb") ? 1 : 0;
    return overX == 1 && !system->ownsClipboard();
}

// The X targets that carry a format, in the order they are tried.
std::vector<std::string> TargetsOf(UINT format, const QString& type)
{
    if (format == CF_TEXT) return {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT"};
    return {type.toStdString()};
}

// What another program offers, asked once after each change; null when it did not
// answer in time (it then counts as holding nothing until the clipboard changes).
const std::vector<std::string>* ForeignTargets()
{
    platform::ForeignClipboard& foreign = Clipboard().foreign;
    if (!foreign.known && !foreign.silent) {
        foreign.known = true;
        if (platform::ReadClipboardTargets(WAIT_LIMIT_MS, &foreign.targets) ==
            platform::SelectionAnswer::Silent)
            foreign.silent = true;
    }
    return foreign.silent ? nullptr : &foreign.targets;
}

bool Offers(const std::vector<std::string>& targets, const std::string& target)
{
    for (const std::string& offered : targets)
        if (offered == target) return true;
    return false;
}

bool ForeignHolds(UINT format, const QString& type)
{
    const std::vector<std::string>* targets = ForeignTargets();
    if (!targets) return false;
    for (const std::string& target : TargetsOf(format, type))
        if (Offers(*targets, target)) return true;
    return false;
}

bool ReadForeign(UINT format, const QString& type, std::string* bytes)
{
    const std::vector<std::string>* targets = ForeignTargets();
    if (!targets) return false;
    for (const std::string& target : TargetsOf(format, type)) {
        if (!Offers(*targets, target)) continue;
        const platform::SelectionAnswer answer =
            platform::ReadClipboardSelection(target.c_str(), WAIT_LIMIT_MS, FOREIGN_LIMIT, bytes);
        if (answer == platform::SelectionAnswer::Data) return true;
        if (answer == platform::SelectionAnswer::Silent) {
            Clipboard().foreign.silent = true;
            return false;
        }
    }
    return false;
}

// The bytes of one form as they are (text too: no conversion, nothing cut at a zero).
bool ReadForm(UINT format, const QString& type, std::string* bytes)
{
    QClipboard* system = System();
    if (!system) return false;
    if (ReadsOverX(system)) return ReadForeign(format, type, bytes);
    const QMimeData* current = system->mimeData();
    if (!current || !current->hasFormat(type)) return false;
    const QByteArray data = current->data(type);
    bytes->assign(data.constData(), static_cast<size_t>(data.size()));
    return true;
}

void FreeBlocks(std::vector<HGLOBAL>& blocks)
{
    for (HGLOBAL block : blocks) GlobalFree(block);
    blocks.clear();
}

}  // namespace

BOOL OpenClipboard(HWND owner)
{
    if (Clipboard().open) return FALSE;
    Clipboard().open = true;
    Clipboard().opener = owner;
    return TRUE;
}

BOOL EmptyClipboard()
{
    platform::ClipboardState& clipboard = Clipboard();
    if (!clipboard.open) return FALSE;
    FreeBlocks(clipboard.givenBlocks);
    if (clipboard.held) {
        clipboard.held = nullptr;
        TellOwnerItIsGone();
    }
    delete clipboard.pending;
    clipboard.pending = new platform::ClipboardData;
    clipboard.owner = clipboard.opener;
    return TRUE;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL data)
{
    const QString type = MimeType(format);
    platform::ClipboardState& clipboard = Clipboard();
    platform::ClipboardData* target = clipboard.rendering;  // a WM_RENDERFORMAT's answer
    if (!target) {
        if (!clipboard.open || type.isEmpty()) return HGLOBAL();
        if (!clipboard.pending) {
            // Without EmptyClipboard the new form joins what the clipboard holds.
            clipboard.pending = new platform::ClipboardData;
            QClipboard* system = System();
            if (clipboard.held) {
                clipboard.pending->CopyFrom(*clipboard.held);
            } else if (system && !ReadsOverX(system)) {
                if (const QMimeData* current = system->mimeData())
                    for (const QString& held : current->formats())
                        clipboard.pending->setData(held, current->data(held));
            }
        }
        target = clipboard.pending;
    }
    if (type.isEmpty()) return HGLOBAL();
    if (!data) {
        if (target == clipboard.pending) target->Offer(type);
        return HGLOBAL();
    }
    const char* bytes = static_cast<const char*>(GlobalLock(data));
    const DWORD size = GlobalSize(data);
    if (format == CF_TEXT)
        target->setText(QString::fromUtf8(bytes, static_cast<qsizetype>(strnlen(bytes, size))));
    else
        target->setData(type, QByteArray(bytes, static_cast<qsizetype>(size)));
    GlobalUnlock(data);
    clipboard.givenBlocks.push_back(data);
    return data;
}

HGLOBAL GetClipboardData(UINT format)
{
    const QString type = MimeType(format);
    if (!Clipboard().open || type.isEmpty()) return HGLOBAL();
    std::string bytes;
    if (!ReadForm(format, type, &bytes)) return HGLOBAL();
    if (format == CF_TEXT) bytes.push_back('\0');
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
    if (!block) return HGLOBAL();
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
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
        if (QClipboard* system = System()) {
            // The system's clipboard takes the data, and deletes what it held.
            clipboard.held = clipboard.pending;
            system->setMimeData(clipboard.pending);
        } else {
            delete clipboard.pending;
        }
        clipboard.pending = nullptr;
    }
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    const QString type = MimeType(format);
    QClipboard* system = System();
    if (type.isEmpty() || !system) return FALSE;
    if (ReadsOverX(system)) return ForeignHolds(format, type) ? TRUE : FALSE;
    const QMimeData* current = system->mimeData();
    return current && current->hasFormat(type) ? TRUE : FALSE;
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
