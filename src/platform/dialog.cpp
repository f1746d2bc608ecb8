// Modeless dialogs from the program's dialog templates: a QDialog with push buttons and
// static texts placed in dialog units, a window record of its own, and IsDialogMessage
// for Enter and Esc.
#include <strings.h>

#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QWindow>
#include <cstring>

#include "platform/internal.h"
#include "platform/resources.h"
#include "platform/ui_internal.h"
#include "platform/user.h"

using platform::FindWindowRecord;
using platform::Window;
using platform::WindowKind;

namespace {

constexpr const char* DIALOG_CLASS = "#32770";
constexpr int BN_CLICKED = 0;

struct DialogData : platform::KindData {
    static constexpr WindowKind KIND = WindowKind::Dialog;
    DLGPROC procedure = nullptr;
    int16_t defaultId = IDOK;  // the button Enter presses
};

DialogData* DataOf(HWND dialog)
{
    return platform::KindDataOf<DialogData>(FindWindowRecord(dialog));
}

bool IsEnterOrEscape(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Enter and Esc go to the queue as the dialog's key messages, so that IsDialogMessage
// turns them into commands; Qt's own handling (reject, default button) is kept out.
class DialogWidget : public QDialog {
public:
    explicit DialogWidget(HWND window) : window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (IsEnterOrEscape(key)) {
                platform::PostKeyEvent(window_, key, event->type() == QEvent::KeyPress);
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (IsEnterOrEscape(event))
            platform::PostKeyEvent(window_, event, true);
        else
            QDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        platform::CloseUnlessGreyed(window_, platform::CloseDelivery::Post);
    }

private:
    HWND window_;
};

LRESULT DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogData* data = DataOf(dialog);
    const DLGPROC procedure = data ? data->procedure : nullptr;
    if (procedure) {
        const BOOL handled = procedure(dialog, message, wParam, lParam);
        if (handled) return handled;
    }
    switch (message) {
        case WM_CLOSE:
            // A dialog is not destroyed by its close: it is told its Cancel was pressed.
            if (IsWindow(dialog)) SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(0, BN_CLICKED));
            return 0;
        case WM_INITDIALOG:
        case WM_COMMAND:
            return 0;
    }
    return DefWindowProc(dialog, message, wParam, lParam);
}

// Dialog units: x in quarters and y in eighths of the font's average character.
struct DialogUnits {
    int baseX = 4;
    int baseY = 8;
    int x(int units) const { return units * baseX / 4; }
    int y(int units) const { return units * baseY / 8; }
};

DialogUnits UnitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    DialogUnits units;
    const int alphabet =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    units.baseX = std::max(1, (alphabet / 26 + 1) / 2);
    units.baseY = std::max(1, metrics.height());
    return units;
}

bool IsClass(const char* name, const char* wanted)
{
    return name && strcasecmp(name, wanted) == 0;
}

// The template's push buttons and static texts, placed in dialog units; the default push
// button is the one Enter presses. The static texts, one a line, go to *staticTexts.
void AddControls(DialogWidget* widget, HWND dialog, const DLGTEMPLATE& form, const DialogUnits& units,
                 DialogData* data, std::string* staticTexts)
{
    for (int16_t i = 0; i < form.itemCount && form.items; ++i) {
        const DLGITEMTEMPLATE& item = form.items[i];
        const QRect place(units.x(item.x), units.y(item.y), units.x(item.cx), units.y(item.cy));
        const QString text = platform::TextToQt(item.text);
        QWidget* control = nullptr;
        if (IsClass(item.className, "BUTTON")) {
            auto* button = new QPushButton(text, widget);
            button->setAutoDefault(false);
            const int16_t id = item.id;
            if ((item.style & 0x0F) == BS_DEFPUSHBUTTON) {
                data->defaultId = id;
                button->setDefault(true);
            }
            // A click reaches the procedure through the queue, as a Windows button's would.
            QObject::connect(button, &QPushButton::clicked, button, [dialog, id]() {
                if (IsWindow(dialog))
                    PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(0, BN_CLICKED));
            });
            control = button;
        } else if (IsClass(item.className, "STATIC")) {
            auto* label = new QLabel(text, widget);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            control = label;
            if (!staticTexts->empty()) *staticTexts += '\n';
            *staticTexts += item.text ? item.text : "";
        }
        if (!control) continue;
        control->setObjectName(QString::number(item.id));
        control->setGeometry(place);
        control->setVisible(item.style & WS_VISIBLE);
        control->installEventFilter(widget);
    }
}

// Placed in dialog units from the top left of the parent's client area, and kept above
// the parent's window.
void PlaceOverParent(QWidget* widget, HWND parent, const DLGTEMPLATE& form, const DialogUnits& units)
{
    Window* owner = FindWindowRecord(parent);
    if (!owner) return;
    QWidget* anchor = owner->canvas ? static_cast<QWidget*>(owner->canvas) : owner->outer.data();
    if (anchor) widget->move(anchor->mapToGlobal(QPoint(units.x(form.x), units.y(form.y))));
    widget->winId();
    if (anchor && anchor->window()->windowHandle() && widget->windowHandle())
        widget->windowHandle()->setTransientParent(anchor->window()->windowHandle());
}

}  // namespace

void platform::RegisterDialogClass()
{
    RegisterSpecialClass(DIALOG_CLASS, DialogWindowProc, WidgetMaker());
}

HWND CreateDialog(HINSTANCE, const char* templateName, HWND parent, DLGPROC procedure)
{
    const DialogResource* resource = platform::FindDialogResource(templateName);
    if (!resource || !resource->dialog) return HWND();
    const DLGTEMPLATE& form = *resource->dialog;

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(form.pointSize > 0 ? form.pointSize : 8);
    const DialogUnits units = UnitsOf(font);
    std::string staticTexts;

    auto maker = [&](Window* window, const CREATESTRUCT&) {
        auto* widget = new DialogWidget(window->handle);
        widget->setFont(font);
        widget->setWindowTitle(platform::TextToQt(window->text));
        widget->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        widget->setModal(false);
        widget->setFixedSize(units.x(form.cx), units.y(form.cy));
        widget->installEventFilter(widget);
        auto data = std::make_unique<DialogData>();
        data->procedure = procedure;
        AddControls(widget, window->handle, form, units, data.get(), &staticTexts);
        PlaceOverParent(widget, parent, form, units);
        platform::SetKindData(window, std::move(data));
        window->outer = widget;
        return true;
    };

    const HWND dialog =
        platform::CreateWindowWith(DIALOG_CLASS, form.caption, form.style & ~WS_VISIBLE, form.x, form.y,
                                   form.cx, form.cy, parent, HMENU(), nullptr, maker);
    if (!dialog) return HWND();
    SendMessage(dialog, WM_INITDIALOG, 0, 0);
    if (!IsWindow(dialog)) return HWND();
    if (form.style & WS_VISIBLE) {
        ShowWindow(dialog, SW_SHOW);
        if (Window* record = FindWindowRecord(dialog); record && record->outer) {
            record->outer->raise();
            record->outer->activateWindow();
        }
    }
    char caption[256];
    GetWindowText(dialog, caption, sizeof caption);
    platform::RecordDialog(platform::DialogKind::Printing, parent, staticTexts, caption, form.style);
    // A scripted answer of this kind stands for a click queued on the button it names.
    platform::DialogAnswer answer;
    if (platform::NextAnswerIs(platform::DialogKind::Printing) &&
        platform::TakeScriptedAnswer(platform::DialogKind::Printing, &answer) && answer.result)
        PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(answer.result), MAKELPARAM(0, BN_CLICKED));
    return dialog;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg)
{
    DialogData* data = DataOf(dialog);
    if (!data || !msg || msg->hwnd != dialog) return FALSE;
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) {
        const int16_t id = msg->wParam == VK_ESCAPE ? IDCANCEL : data->defaultId;
        SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(0, BN_CLICKED));
        return TRUE;
    }
    if (msg->message == WM_KEYUP && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) return TRUE;
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}
