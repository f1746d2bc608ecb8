// Dialogs from the program's dialog templates: a QDialog with push buttons, radio
// buttons, group boxes, static texts, edits, list boxes and drop-down lists placed in
// dialog units, and a window record of its own. CreateDialog makes a modeless one, whose
// Enter and Esc IsDialogMessage turns into commands; DialogBox runs one modally until its
// procedure calls EndDialog.
#include <strings.h>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/resources.h"
#include "platform/ui_internal.h"
#include "platform/user.h"

using platform::FindWindowRecord;
using platform::Window;
using platform::WindowKind;

namespace {

constexpr const char* DIALOG_CLASS = "#32770";
constexpr DWORD BUTTON_KIND = 0x0F;  // the button style's kind bits

struct DialogData : platform::KindData {
    static constexpr WindowKind KIND = WindowKind::Dialog;
    DLGPROC procedure = nullptr;
    int16_t defaultId = IDOK;  // the button Enter presses
    bool modal = false;        // run by DialogBox: Enter and Esc are its own
    bool ended = false;        // EndDialog was called
    int16_t result = 0;
    std::map<int16_t, QPointer<QWidget>> controls;  // by the template's ids
    std::vector<QPointer<QWidget>> items;           // by the template's order (ids may repeat, as -1)
    std::vector<QPointer<QWidget>> tabStops;        // the WS_TABSTOP controls, in the template's order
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

    // Installed on the dialog and on its controls, so Enter and Esc are caught wherever the focus
    // is. Returning true stops the event there, before a button or QDialog can act on it.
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
        case WM_KEYDOWN:
            // A modal dialog's own loop does what IsDialogMessage does for a modeless one.
            if (data && data->modal && (wParam == VK_ESCAPE || wParam == VK_RETURN)) {
                const int16_t id = wParam == VK_ESCAPE ? IDCANCEL : data->defaultId;
                SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(0, BN_CLICKED));
                return 0;
            }
            break;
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
    // Multiplying before dividing keeps the precision: with baseX 7, 50 units are 350 / 4 = 87
    // pixels, where dividing first would give 84.
    int x(int units) const { return units * baseX / 4; }
    int y(int units) const { return units * baseY / 8; }
};

DialogUnits UnitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    DialogUnits units;
    const int alphabet =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Averages the 52 letters with rounding: an advance of 340 gives 340 / 26 = 13, then 14 / 2 =
    // 7. The minimum of 1 keeps controls from shrinking to nothing.
    units.baseX = std::max(1, (alphabet / 26 + 1) / 2);
    units.baseY = std::max(1, metrics.height());
    return units;
}

bool IsClass(const char* name, const char* wanted)
{
    return name && strcasecmp(name, wanted) == 0;
}

// A control's notification reaches the procedure through the queue, as a Windows
// control's WM_COMMAND would.
void Notify(HWND dialog, int16_t id, int code)
{
    if (IsWindow(dialog)) PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(0, code));
}

// The focus moves to the control, and an edit's whole text is selected so that typing
// replaces it, as the dialog manager does.
void FocusControl(QWidget* control)
{
    control->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
}

// A static text's mnemonic ("&Shafts:") gives the focus to the control after it in the
// template, when that is not another static text or a group box.
void BuddyLabels(const DLGTEMPLATE& form, const std::vector<QWidget*>& made)
{
    for (int16_t i = 0; i + 1 < form.itemCount && form.items; ++i) {
        auto* label = qobject_cast<QLabel*>(made[i]);
        if (!label || !label->text().contains(QLatin1Char('&'))) continue;
        const DLGITEMTEMPLATE& next = form.items[i + 1];
        const bool takesFocus =
            !IsClass(next.className, "STATIC") &&
            !(IsClass(next.className, "BUTTON") && (next.style & BUTTON_KIND) == BS_GROUPBOX);
        if (takesFocus && made[i + 1]) label->setBuddy(made[i + 1]);
    }
}

// The template's controls, placed in dialog units; the default push button is the one
// Enter presses. Radio buttons choose one of their group, which starts at WS_GROUP or
// after any other control.
void AddControls(DialogWidget* widget, HWND dialog, const DLGTEMPLATE& form, const DialogUnits& units,
                 DialogData* data)
{
    QButtonGroup* radios = nullptr;
    std::vector<QWidget*> made(static_cast<size_t>(std::max<int16_t>(form.itemCount, 0)), nullptr);
    data->items.assign(made.size(), nullptr);
    for (int16_t i = 0; i < form.itemCount && form.items; ++i) {
        const DLGITEMTEMPLATE& item = form.items[i];
        const QRect place(units.x(item.x), units.y(item.y), units.x(item.cx), units.y(item.cy));
        const QString text = platform::TextToQt(item.text);
        const int16_t id = item.id;
        const DWORD kind = item.style & BUTTON_KIND;
        QWidget* control = nullptr;
        bool radio = false;
        if (IsClass(item.className, "BUTTON") && kind == BS_GROUPBOX) {
            control = new QGroupBox(text, widget);
        } else if (IsClass(item.className, "BUTTON") && kind == BS_AUTORADIOBUTTON) {
            auto* button = new QRadioButton(text, widget);
            if (!radios || (item.style & WS_GROUP)) radios = new QButtonGroup(widget);
            radios->addButton(button);
            radio = true;
            QObject::connect(button, &QRadioButton::clicked, button,
                             [dialog, id]() { Notify(dialog, id, BN_CLICKED); });
            control = button;
        } else if (IsClass(item.className, "BUTTON")) {
            auto* button = new QPushButton(text, widget);
            button->setAutoDefault(false);
            if (kind == BS_DEFPUSHBUTTON) {
                data->defaultId = id;
                button->setDefault(true);
            }
            QObject::connect(button, &QPushButton::clicked, button,
                             [dialog, id]() { Notify(dialog, id, BN_CLICKED); });
            control = button;
        } else if (IsClass(item.className, "STATIC")) {
            auto* label = new QLabel(text, widget);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(true);
            control = label;
        } else if (IsClass(item.className, "EDIT")) {
            auto* edit = new QLineEdit(text, widget);
            edit->setFrame(item.style & WS_BORDER);
            // Only the weaver's typing notifies: textEdited does not come for setText.
            QObject::connect(edit, &QLineEdit::textEdited, edit,
                             [dialog, id](const QString&) { Notify(dialog, id, EN_CHANGE); });
            control = edit;
        } else if (IsClass(item.className, "LISTBOX")) {
            auto* list = new QListWidget(widget);
            // Only the weaver's choices notify: the procedure's own are made with signals blocked.
            if (item.style & LBS_NOTIFY)
                QObject::connect(list, &QListWidget::currentRowChanged, list,
                                 [dialog, id](int) { Notify(dialog, id, LBN_SELCHANGE); });
            control = list;
        } else if (IsClass(item.className, "COMBOBOX")) {
            auto* box = new QComboBox(widget);
            QObject::connect(box, QOverload<int>::of(&QComboBox::activated), box,
                             [dialog, id](int) { Notify(dialog, id, CBN_SELCHANGE); });
            control = box;
        }
        if (!control) continue;
        if (!radio) radios = nullptr;
        made[i] = control;
        data->items[i] = control;
        if (item.style & WS_TABSTOP) data->tabStops.push_back(control);
        data->controls[id] = control;
        control->setObjectName(QString::number(item.id));
        control->setGeometry(place);
        control->setVisible(item.style & WS_VISIBLE);
        control->setEnabled(!(item.style & WS_DISABLED));
        control->installEventFilter(widget);
    }
    if (form.items) BuddyLabels(form, made);
}

// The texts the dialog shows in its static controls now, one a line, for the tests.
std::string StaticTexts(const DLGTEMPLATE& form, const DialogData& data)
{
    std::string texts;
    for (size_t i = 0; i < data.items.size() && form.items; ++i) {
        auto* label = qobject_cast<QLabel*>(data.items[i].data());
        if (!label || !IsClass(form.items[i].className, "STATIC") || label->text().isEmpty()) continue;
        if (!texts.empty()) texts += '\n';
        texts += label->text().toStdString();
    }
    return texts;
}

// What the control shows as its text: an edit's, a static text's or a button's.
std::string ControlText(const QWidget* control)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) return platform::TextFromQt(edit->text());
    if (auto* label = qobject_cast<const QLabel*>(control)) return platform::TextFromQt(label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return platform::TextFromQt(button->text());
    return std::string();
}

QWidget* ControlOf(HWND dialog, int16_t id)
{
    DialogData* data = DataOf(dialog);
    if (!data) return nullptr;
    auto found = data->controls.find(id);
    return found == data->controls.end() ? nullptr : found->second.data();
}

// A list box's or drop-down list's messages, on either kind.
LRESULT ListMessage(QListWidget* list, QComboBox* box, UINT message, WPARAM wParam, LPARAM lParam)
{
    const QSignalBlocker quietList(list);
    const QSignalBlocker quietBox(box);
    const int count = list ? list->count() : box->count();
    const int index = static_cast<int16_t>(wParam);
    const auto text = [](LPARAM value) { return platform::TextToQt(reinterpret_cast<const char*>(value)); };
    const bool isList = list != nullptr;
    if (message == (isList ? LB_RESETCONTENT : CB_RESETCONTENT)) {
        if (list) list->clear();
        if (box) box->clear();
        return 0;
    }
    if (message == (isList ? LB_ADDSTRING : CB_ADDSTRING)) {
        if (list) list->addItem(text(lParam));
        if (box) box->addItem(text(lParam));
        return count;
    }
    if (message == (isList ? LB_GETCOUNT : CB_GETCOUNT)) return count;
    if (message == (isList ? LB_GETCURSEL : CB_GETCURSEL)) {
        const int current = list ? list->currentRow() : box->currentIndex();
        return current >= 0 && current < count ? current : LB_ERR;
    }
    if (message == (isList ? LB_SETCURSEL : CB_SETCURSEL)) {
        if (index < -1 || index >= count) return LB_ERR;
        if (list) list->setCurrentRow(index);
        if (box) box->setCurrentIndex(index);
        return index < 0 ? LB_ERR : index;
    }
    if (message == (isList ? LB_GETTEXT : CB_GETLBTEXT)) {
        if (index < 0 || index >= count || !lParam) return LB_ERR;
        const QByteArray bytes = (list ? list->item(index)->text() : box->itemText(index)).toUtf8();
        std::memcpy(reinterpret_cast<char*>(lParam), bytes.constData(),
                    static_cast<size_t>(bytes.size()) + 1);
        return bytes.size();
    }
    return 0;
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

// Makes the dialog of the template, not yet shown, and sends it WM_INITDIALOG; none when
// there is no such template or the procedure destroyed it.
HWND MakeDialog(const char* templateName, HWND parent, DLGPROC procedure, bool modal,
                const DLGTEMPLATE** made)
{
    const DialogResource* resource = platform::FindDialogResource(templateName);
    if (!resource || !resource->dialog) return HWND();
    const DLGTEMPLATE& form = *resource->dialog;
    *made = &form;

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(form.pointSize > 0 ? form.pointSize : 8);
    const DialogUnits units = UnitsOf(font);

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
        data->modal = modal;
        AddControls(widget, window->handle, form, units, data.get());
        PlaceOverParent(widget, parent, form, units);
        platform::SetKindData(window, std::move(data));
        window->outer = widget;
        return true;
    };

    const HWND dialog =
        platform::CreateWindowWith(DIALOG_CLASS, form.caption, form.style & ~WS_VISIBLE, form.x, form.y,
                                   form.cx, form.cy, parent, HMENU(), nullptr, maker);
    if (!dialog) return HWND();
    const LRESULT focusFirst = SendMessage(dialog, WM_INITDIALOG, 0, 0);
    if (!IsWindow(dialog)) return HWND();
    // TRUE from the procedure: the first tab stop takes the focus (FALSE: it set the focus).
    if (DialogData* data = DataOf(dialog); data && focusFirst)
        for (const QPointer<QWidget>& control : data->tabStops)
            if (control && !control->isHidden() && control->isEnabled()) {
                FocusControl(control);
                break;
            }
    return dialog;
}

}  // namespace

void platform::RegisterDialogClass()
{
    RegisterSpecialClass(DIALOG_CLASS, DialogWindowProc, WidgetMaker());
}

HWND CreateDialog(HINSTANCE, const char* templateName, HWND parent, DLGPROC procedure)
{
    const DLGTEMPLATE* made = nullptr;
    const HWND dialog = MakeDialog(templateName, parent, procedure, false, &made);
    if (!dialog) return HWND();
    const DLGTEMPLATE& form = *made;
    const std::string staticTexts = DataOf(dialog) ? StaticTexts(form, *DataOf(dialog)) : std::string();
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

// TRUE means the message has been dealt with here, dispatching included, so the caller's loop must
// not dispatch it again.
BOOL IsDialogMessage(HWND dialog, MSG* msg)
{
    DialogData* data = DataOf(dialog);
    if (!data || !msg || msg->hwnd != dialog) return FALSE;
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) {
        // Enter presses the default button whichever control has the focus.
        const int16_t id = msg->wParam == VK_ESCAPE ? IDCANCEL : data->defaultId;
        SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(0, BN_CLICKED));
        return TRUE;
    }
    // The releases of both keys are swallowed, as their presses have already become commands.
    if (msg->message == WM_KEYUP && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) return TRUE;
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

int16_t DialogBox(HINSTANCE, const char* templateName, HWND parent, DLGPROC procedure)
{
    const DLGTEMPLATE* made = nullptr;
    const HWND dialog = MakeDialog(templateName, parent, procedure, true, &made);
    if (!dialog) return -1;
    DialogData* data = DataOf(dialog);
    Window* record = FindWindowRecord(dialog);
    auto* widget = record ? qobject_cast<QDialog*>(record->outer.data()) : nullptr;
    if (!data || !widget) {
        DestroyWindow(dialog);
        return -1;
    }
    char caption[256];
    GetWindowText(dialog, caption, sizeof caption);
    platform::RecordDialog(platform::DialogKind::Dialog, parent, StaticTexts(*made, *data), caption,
                           made->style);
    // A scripted answer stands for a click on the button it names, once the dialog runs.
    platform::DialogAnswer answer;
    if (platform::NextAnswerIs(platform::DialogKind::Dialog) &&
        platform::TakeScriptedAnswer(platform::DialogKind::Dialog, &answer))
        PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(answer.result), MAKELPARAM(0, BN_CLICKED));
    if (!data->ended) {
        platform::WatchDialog(widget, caption);
        platform::RunModal(widget, parent);
        // Closed from outside (the tests' watchdog): as Cancel.
        data = IsWindow(dialog) ? DataOf(dialog) : nullptr;
        if (data && !data->ended) {
            data->ended = true;
            data->result = IDCANCEL;
        }
    }
    const int16_t result = data ? data->result : static_cast<int16_t>(IDCANCEL);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return result;
}

BOOL EndDialog(HWND dialog, int16_t result)
{
    DialogData* data = DataOf(dialog);
    if (!data) return FALSE;
    data->ended = true;
    data->result = result;
    Window* record = FindWindowRecord(dialog);
    if (auto* widget = record ? qobject_cast<QDialog*>(record->outer.data()) : nullptr) widget->done(result);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int16_t id, UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* control = ControlOf(dialog, id);
    if (!control) return 0;
    if (auto* list = qobject_cast<QListWidget*>(control))
        return ListMessage(list, nullptr, message, wParam, lParam);
    if (auto* box = qobject_cast<QComboBox*>(control))
        return ListMessage(nullptr, box, message, wParam, lParam);
    if (auto* button = qobject_cast<QAbstractButton*>(control); button && message != WM_GETTEXT) {
        if (message == BM_GETCHECK) return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        if (message == BM_SETCHECK) {
            const QSignalBlocker quiet(button);
            button->setChecked(wParam == BST_CHECKED);
        }
        return 0;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (message == EM_SETSEL) {
            const int length = static_cast<int>(edit->text().size());
            const int first = static_cast<int16_t>(LOWORD(lParam));
            const int last = static_cast<int16_t>(HIWORD(lParam));
            const int from = std::clamp(first, 0, length);
            const int to = last < 0 ? length : std::clamp(last, from, length);
            if (first < 0)
                edit->deselect();
            else
                edit->setSelection(from, to - from);
            return TRUE;
        }
        if (message == EM_LIMITTEXT) {
            edit->setMaxLength(wParam ? wParam : 32767);
            return 0;
        }
    }
    if (message == WM_SETTEXT) {
        const QString text = platform::TextToQt(reinterpret_cast<const char*>(lParam));
        if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(text);
        return TRUE;
    }
    if (message == WM_GETTEXT) {
        // At most wParam - 1 bytes, cut at a whole character, and the ending zero.
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0) return 0;
        const std::string text = ControlText(control);
        size_t count = std::min(text.size(), static_cast<size_t>(wParam - 1));
        while (count > 0 && count < text.size() && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80)
            --count;
        std::memcpy(buffer, text.data(), count);
        buffer[count] = '\0';
        return static_cast<LRESULT>(count);
    }
    return 0;
}

void SetDlgItemText(HWND dialog, int16_t id, const char* text)
{
    SendDlgItemMessage(dialog, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int16_t GetDlgItemText(HWND dialog, int16_t id, char* buffer, int16_t size)
{
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    return static_cast<int16_t>(SendDlgItemMessage(dialog, id, WM_GETTEXT, static_cast<WPARAM>(size),
                                                   reinterpret_cast<LPARAM>(buffer)));
}

UINT GetDlgItemInt(HWND dialog, int16_t id, BOOL* translated, BOOL isSigned)
{
    if (translated) *translated = FALSE;
    QWidget* control = ControlOf(dialog, id);
    if (!control) return 0;
    const std::string text = ControlText(control);
    size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    const bool negative = isSigned && at < text.size() && text[at] == '-';
    if (negative) ++at;
    const long most = isSigned ? (negative ? 32768L : 32767L) : 65535L;
    long value = 0;
    const size_t digits = at;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return 0;
        value = value * 10 + (text[at] - '0');
        if (value > most) return 0;
    }
    if (at == digits) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(negative ? -value : value);
}

BOOL SetDlgItemFocus(HWND dialog, int16_t id)
{
    QWidget* control = ControlOf(dialog, id);
    if (!control || !control->isEnabled()) return FALSE;
    FocusControl(control);
    return TRUE;
}

BOOL CheckRadioButton(HWND dialog, int16_t first, int16_t last, int16_t check)
{
    if (!DataOf(dialog)) return FALSE;
    for (int16_t id = first; id <= last; ++id)
        SendDlgItemMessage(dialog, id, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int16_t id)
{
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}
