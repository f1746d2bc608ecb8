// GetOpenFileName and GetSaveFileName on Qt's own QFileDialog.
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QPointer>
#include <QRegularExpression>
#include <cstring>

#include "platform/commdlg.h"
#include "platform/internal.h"
#include "platform/ui_internal.h"
#include "platform/user.h"

namespace {

// "Description (pattern)" for each pair of the filter list; "*.*" is shown as "*" and a
// description's own bracketed pattern is replaced by the one that is in force.
QStringList FiltersOf(const char* list)
{
    QStringList filters;
    if (!list) return filters;
    const char* cursor = list;
    // An empty description ends the list. The pair "Drafts (*.wif)" and "*.wif;*.lmw" becomes
    // "Drafts (*.wif *.lmw)".
    while (*cursor) {
        QString description = platform::TextToQt(cursor);
        cursor += std::strlen(cursor) + 1;
        QString pattern = platform::TextToQt(cursor);
        // At an empty pattern the cursor stays on the terminator, which ends the loop, so a list
        // lacking its last pattern is not read past its end. That filter then shows all files.
        if (*cursor) cursor += std::strlen(cursor) + 1;
        pattern.replace(';', ' ');
        // To Qt "*.*" demands a dot in the name, which would hide files without an extension.
        pattern.replace("*.*", "*");
        if (pattern.trimmed().isEmpty()) pattern = "*";
        description.remove(QRegularExpression("\\s*\\([^()]*\\)\\s*$"));
        filters.push_back(description + " (" + pattern.simplified() + ")");
    }
    return filters;
}

// The extension of a filter's first pattern when it is a plain "*.ext"; empty otherwise.
QString FilterExtension(const QString& filter)
{
    // The extension must be followed by a space or the closing bracket: "Drafts (*.wif *.lmw)"
    // gives wif, while "(*)" and "(*.tar.gz)" give nothing.
    static const QRegularExpression first(QStringLiteral("\\(\\*\\.([A-Za-z0-9_]+)[ )]"));
    const QRegularExpressionMatch match = first.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The filter shown first: nFilterIndex counts from 1; any other value means the first.
int ShownFilter(const OPENFILENAME* settings, int count)
{
    return settings->nFilterIndex >= 1 && settings->nFilterIndex <= static_cast<DWORD>(count)
               ? static_cast<int>(settings->nFilterIndex) - 1
               : 0;
}

bool HasWildcard(const QString& name)
{
    return name.contains('*') || name.contains('?');
}

// The chosen path goes into lpstrFile whole, or not at all.
bool StorePath(OPENFILENAME* settings, const std::string& path)
{
    // Zero is tested before the subtraction, because nMaxFile is unsigned and 0 - 1 would wrap to
    // a huge limit. A buffer of 80 takes a path of up to 79 bytes and its terminator.
    if (!settings->lpstrFile || settings->nMaxFile == 0 || path.size() > settings->nMaxFile - 1) {
        return false;
    }
    std::memcpy(settings->lpstrFile, path.c_str(), path.size() + 1);
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    settings->nFileOffset = static_cast<UINT>(nameStart);
    const size_t dot = path.rfind('.');
    // For "/work/draft.wif" the name starts at 6 and the extension at 12. A dot in a directory
    // does not count: "/a.b/draft" gives 10, the offset of the terminator.
    settings->nFileExtension =
        static_cast<UINT>(dot != std::string::npos && dot >= nameStart ? dot + 1 : path.size());
    if (settings->lpstrFileTitle && settings->nMaxFileTitle > 0) {
        const std::string title = path.substr(nameStart);
        // A title that does not fit leaves lpstrFileTitle as it was, and the call still succeeds.
        if (title.size() < settings->nMaxFileTitle)
            std::memcpy(settings->lpstrFileTitle, title.c_str(), title.size() + 1);
    }
    return true;
}

std::string TooLongText(const OPENFILENAME* settings, const std::string& path)
{
    return "The path is too long: at most " +
           std::to_string(settings->nMaxFile ? settings->nMaxFile - 1 : 0) + " characters can be used.\n\n" +
           path;
}

// A scripted answer stands for the weaver's choice in the dialog, and is stored as theirs.
BOOL TakeAnswer(OPENFILENAME* settings, const platform::DialogAnswer& answer, int filterCount,
                bool offerReadOnly, const std::string& title)
{
    if (!answer.result) return FALSE;
    // The filter the weaver chose comes back in nFilterIndex, as from the real dialog.
    if (filterCount > 0)
        settings->nFilterIndex =
            answer.filterIndex >= 1 && answer.filterIndex <= static_cast<uint32_t>(filterCount)
                ? answer.filterIndex
                : static_cast<DWORD>(ShownFilter(settings, filterCount) + 1);
    if (!StorePath(settings, answer.path)) {
        // As the real dialog does, but the refusal is only recorded, not shown.
        platform::RecordDialog(platform::DialogKind::MessageBox, settings->hwndOwner,
                               TooLongText(settings, answer.path), title, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    settings->Flags &= ~OFN_READONLY;
    if (offerReadOnly && answer.readOnly) settings->Flags |= OFN_READONLY;
    return TRUE;
}

// The filters, the first one shown, and the default extension following the chosen filter.
void ShowFilters(QFileDialog* dialog, const OPENFILENAME* settings, const QStringList& filters)
{
    const bool hasDefaultExtension = settings->lpstrDefExt && *settings->lpstrDefExt;
    if (hasDefaultExtension) dialog->setDefaultSuffix(platform::TextToQt(settings->lpstrDefExt));
    if (filters.isEmpty()) return;
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters[ShownFilter(settings, static_cast<int>(filters.size()))]);
    // A name typed without an extension gets the chosen filter's; the dialog itself
    // changes the extension of the name in its field as the filter changes.
    if (!hasDefaultExtension) return;
    auto useExtensionOf = [dialog](const QString& filter) {
        const QString extension = FilterExtension(filter);
        if (!extension.isEmpty()) dialog->setDefaultSuffix(extension);
    };
    if (settings->nFilterIndex >= 1) useExtensionOf(dialog->selectedNameFilter());
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, useExtensionOf);
}

// The folder shown first and the name in the field: the initial name's folder when it has
// one, else lpstrInitialDir, else the current folder.
void ShowInitialFile(QFileDialog* dialog, const OPENFILENAME* settings, const std::string& initial)
{
    QString directory =
        settings->lpstrInitialDir ? platform::TextToQt(settings->lpstrInitialDir) : QDir::currentPath();
    const QString initialName = platform::TextToQt(initial);
    if (!initialName.isEmpty() && !HasWildcard(initialName)) {
        const QFileInfo info(initialName);
        if (initialName.contains('/')) directory = info.absolutePath();
        dialog->setDirectory(directory);
        dialog->selectFile(info.fileName());
    } else {
        dialog->setDirectory(directory);
    }
}

// The "Read only" box under the dialog's fields; null when the layout has no room for it.
QCheckBox* AddReadOnlyBox(QFileDialog* dialog, const OPENFILENAME* settings)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
    if (!grid) return nullptr;
    auto* readOnly = new QCheckBox(QStringLiteral("Read only"), dialog);
    readOnly->setObjectName(QStringLiteral("readOnly"));
    readOnly->setChecked(settings->Flags & OFN_READONLY);
    grid->addWidget(readOnly, grid->rowCount(), 0, 1, grid->columnCount());
    return readOnly;
}

BOOL RunFileDialog(OPENFILENAME* settings, bool save)
{
    const platform::DialogKind kind = save ? platform::DialogKind::SaveFile : platform::DialogKind::OpenFile;
    const std::string initial = settings->lpstrFile ? settings->lpstrFile : "";
    const std::string title = settings->lpstrTitle ? settings->lpstrTitle : (save ? "Save As" : "Open");
    platform::RecordDialog(kind, settings->hwndOwner, initial, title, settings->Flags);
    const bool offerReadOnly = !save && !(settings->Flags & OFN_HIDEREADONLY);

    const QStringList filters = FiltersOf(settings->lpstrFilter);
    platform::DialogAnswer answer;
    if (platform::TakeScriptedAnswer(kind, &answer))
        return TakeAnswer(settings, answer, static_cast<int>(filters.size()), offerReadOnly, title);

    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, platform::TextToQt(title));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(!save && (settings->Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                       : QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !(settings->Flags & OFN_OVERWRITEPROMPT));
    // Weavers' files come from systems that ignore case: DRAFT.LMW is a *.lmw file.
    dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
    ShowFilters(dialog, settings, filters);
    ShowInitialFile(dialog, settings, initial);
    QCheckBox* readOnly = offerReadOnly ? AddReadOnlyBox(dialog, settings) : nullptr;

    platform::WatchDialog(dialog, title);
    const int accepted = platform::RunModal(dialog, settings->hwndOwner);
    if (!dialog) return FALSE;
    const QStringList chosen = dialog->selectedFiles();
    const bool ticked = readOnly && readOnly->isChecked();
    const int chosenFilter = static_cast<int>(filters.indexOf(dialog->selectedNameFilter()));
    dialog->deleteLater();
    if (accepted != QDialog::Accepted || chosen.isEmpty()) return FALSE;
    const std::string path = platform::TextFromQt(QDir::cleanPath(chosen.first()));
    if (!StorePath(settings, path)) {
        MessageBox(settings->hwndOwner, TooLongText(settings, path).c_str(), title.c_str(),
                   MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    settings->Flags &= ~OFN_READONLY;
    if (ticked) settings->Flags |= OFN_READONLY;
    if (!filters.isEmpty())
        settings->nFilterIndex = static_cast<DWORD>(chosenFilter >= 0 ? chosenFilter + 1 : 1);
    return TRUE;
}

}  // namespace

// A null settings pointer gives FALSE, with nothing recorded and no scripted answer used up.
BOOL GetOpenFileName(OPENFILENAME* settings)
{
    return settings ? RunFileDialog(settings, false) : FALSE;
}

BOOL GetSaveFileName(OPENFILENAME* settings)
{
    return settings ? RunFileDialog(settings, true) : FALSE;
}
