// The MDI client's "Select Window" list, which "More windows..." opens: every child's
// title, OK and Cancel, a double-click choosing as OK does.
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include "platform/internal.h"
#include "platform/ui_internal.h"

namespace platform {

// Returns the zero-based index of the chosen title, or -1 when nothing was chosen.
int SelectWindowFromList(HWND owner, const std::vector<std::string>& titles, int current)
{
    std::string lines;
    for (const std::string& title : titles) {
        if (!lines.empty()) lines += '\n';
        lines += title;
    }
    // Recorded before a scripted answer is taken, so a test sees the titles even when no dialog is
    // shown.
    RecordDialog(DialogKind::SelectWindow, owner, lines, "Select Window", 0);
    DialogAnswer answer;
    // Scripted answers count from 1: with three titles, 3 gives index 2, while 0 and 4 give -1.
    if (TakeScriptedAnswer(DialogKind::SelectWindow, &answer))
        return answer.result > 0 && answer.result <= static_cast<int>(titles.size()) ? answer.result - 1 : -1;

    // QPointer turns null if the dialog is destroyed while RunModal runs; the list, its child,
    // would be gone as well, hence the test before currentRow.
    QPointer<QDialog> dialog = new QDialog;
    dialog->setWindowTitle(QStringLiteral("Select Window"));
    auto* list = new QListWidget(dialog);
    for (const std::string& title : titles) list->addItem(TextToQt(title));
    if (current >= 0 && current < list->count()) list->setCurrentRow(current);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, dialog, &QDialog::accept);
    WatchDialog(dialog, "Select Window");
    const int accepted = RunModal(dialog, owner);
    if (!dialog) return -1;
    const int chosen = list->currentRow();
    // The row is read before this, and deletion waits for the event loop.
    dialog->deleteLater();
    return accepted == QDialog::Accepted ? chosen : -1;
}

}  // namespace platform
