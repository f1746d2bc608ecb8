// MessageBox on QMessageBox. With an owner the box is application-modal and the owner's
// top-level window is disabled while it is open; with none the box is shown non-modal
// and the caller waits in a local loop, so the rest of the program stays usable.
#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>

#include "platform/internal.h"
#include "platform/ui_internal.h"
#include "platform/user.h"

namespace {

// Turns a Win32 style word into a QMessageBox and the pressed button back into an ID result.
// MessageBox records the call first, then takes a scripted answer, a displayless answer or a real
// box, in that order, so the first two build no widget. ButtonsOf serves both the displayless and
// the shown path, and its escape button stands in wherever no button was clicked.
constexpr UINT BUTTON_BITS = 0x000F;
constexpr UINT ICON_BITS = 0x00F0;

QMessageBox::Icon IconOf(UINT style)
{
    switch (style & ICON_BITS) {
        case MB_ICONHAND:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONASTERISK:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton escapeButton;  // NoButton: Esc does nothing
};

// Takes the low four style bits; a set not listed, MB_OK included, becomes a lone OK that Esc also
// presses. MB_DEFBUTTON2 counts for Yes/No only. Example: 0x0124 masks to 4, MB_YESNO, and its
// 0x0100 bit makes No the default.
ButtonSet ButtonsOf(UINT style)
{
    switch (style & BUTTON_BITS) {
        case MB_OKCANCEL:
            return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel};
        case MB_YESNOCANCEL:
            return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                    QMessageBox::Cancel};
        case MB_YESNO:
            // The second button first, for a question whose safe answer is No.
            return {QMessageBox::Yes | QMessageBox::No,
                    (style & MB_DEFBUTTON2) ? QMessageBox::No : QMessageBox::Yes, QMessageBox::NoButton};
        default:
            return {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
    }
}

// NoButton falls to 0, so a Yes/No box that ends without a click gives neither IDYES nor IDNO.
int16_t ResultOf(QMessageBox::StandardButton button)
{
    switch (button) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Cancel:
            return IDCANCEL;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            return 0;
    }
}

// A Yes/No box has no answer for Esc or the title-bar close; Qt would take No for both.
class NoEscape : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        // Only a close from the window system is spontaneous; a close() called by the program
        // still goes through.
        if (event->type() == QEvent::Close && event->spontaneous()) return true;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int16_t MessageBox(HWND owner, const char* text, const char* caption, UINT style)
{
    platform::EnsureApplication();
    const std::string shownText = text ? text : "";
    const std::string shownCaption = caption ? caption : "Error";
    platform::RecordDialog(platform::DialogKind::MessageBox, owner, shownText, shownCaption, style);
    platform::DialogAnswer answer;
    if (platform::TakeScriptedAnswer(platform::DialogKind::MessageBox, &answer)) return answer.result;
    if (platform::RunsWithoutDisplay()) {
        platform::WriteBoxToStandardError(shownText);
        // With nobody to ask, the box answers as Esc would: IDCANCEL where there is a Cancel, IDOK
        // for a lone OK. Yes/No has no escape button, so it answers IDNO.
        const QMessageBox::StandardButton escape = ButtonsOf(style).escapeButton;
        return escape == QMessageBox::NoButton ? IDNO : ResultOf(escape);
    }
    // Widgets need a QApplication; a plain QCoreApplication cannot show the box.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;

    const ButtonSet set = ButtonsOf(style);
    QPointer<QMessageBox> box = new QMessageBox(IconOf(style), platform::TextToQt(shownCaption),
                                                platform::TextToQt(shownText), set.buttons);
    // The box must outlive its closing, since the clicked button is read from it afterwards.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setDefaultButton(set.defaultButton);
    if (set.escapeButton != QMessageBox::NoButton)
        box->setEscapeButton(set.escapeButton);
    else
        box->installEventFilter(new NoEscape(box));
    platform::WatchDialog(box, shownCaption + ": " + shownText);

    if (owner && IsWindow(owner)) {
        platform::RunModal(box, owner);
    } else {
        box->setWindowModality(Qt::NonModal);
        QEventLoop wait;
        // Connected before show(), so a finish during showing is not missed.
        QObject::connect(box, &QDialog::finished, &wait, &QEventLoop::quit);
        box->show();
        box->raise();
        box->activateWindow();
        // A box already closed by now would send no further finished signal, and the loop would
        // wait forever.
        if (box->isVisible()) wait.exec();
    }
    // Code run by the nested loop may have deleted the box; the QPointer is then null.
    if (!box) return 0;
    QAbstractButton* clicked = box->clickedButton();
    int16_t result = clicked ? ResultOf(box->standardButton(clicked)) : ResultOf(set.escapeButton);
    // The box has no parent to delete it. The deletion is deferred, and GetMessage runs such
    // deletes at loop level 0.
    box->deleteLater();
    return result;
}
