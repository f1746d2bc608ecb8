// The dialogs' EDIT control: its text set and read, GetDlgItemInt, EN_CHANGE for the
// weaver's typing only, the focus on opening, Tab and the labels' mnemonics, and Enter
// and Esc in a modal dialog with the typed text read in the procedure's OK.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "support/modal_dialogs.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// These three are global because the procedure is a plain function. openDialog matters most for
// the modal test: DialogBox gives no handle to its caller, so the procedure stores the one it
// receives in WM_INITDIALOG.
std::vector<Seen> editLog;
HWND openDialog;
std::string textAtOk;

// Fills the edits with 8 and 6, as a procedure shows its current values; OK reads the
// first edit's text before it ends the dialog.
BOOL EditDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    editLog.push_back({dialog, message, wParam, lParam});
    switch (message) {
        case WM_INITDIALOG:
            openDialog = dialog;
            SetDlgItemText(dialog, IDC_FIRST_EDIT, "8");
            SetDlgItemText(dialog, IDC_SECOND_EDIT, "6");
            return TRUE;
        case WM_COMMAND:
            // The edits' notifications are WM_COMMAND too, with the edit's id in wParam. They skip
            // this branch and are only logged, so typing never ends the dialog.
            if (wParam == IDOK || wParam == IDCANCEL) {
                char text[64];
                GetDlgItemText(dialog, IDC_FIRST_EDIT, text, sizeof text);
                if (wParam == IDOK) textAtOk = text;
                // The value given here is what DialogBox returns, which is how the modal test
                // tells OK from Cancel.
                EndDialog(dialog, static_cast<int16_t>(wParam));
            }
            return TRUE;
    }
    return FALSE;
}

// Finds a visible dialog by its title, or returns null; the cast passes over top-level widgets
// that are not dialogs.
QDialog* ShownDialog(const char* title)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* widget = qobject_cast<QDialog*>(top);
            widget && widget->isVisible() && widget->windowTitle() == title)
            return widget;
    return nullptr;
}

// Each edit carries its control id, written in decimal, as its Qt object name. A null dialog gives
// null, so a failed lookup can be passed straight in.
QLineEdit* EditOf(QWidget* dialog, int16_t id)
{
    return dialog ? dialog->findChild<QLineEdit*>(QString::number(id)) : nullptr;
}

class EditControlTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        editLog.clear();
        owner = NewChild("Owner");
        dialog = CreateDialog(HINSTANCE(1), MAKEINTRESOURCE(TEST_EDIT_DIALOG), owner, EditDialogProc);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // dialog and both edits without checking them again. TearDown still runs.
        ASSERT_TRUE(dialog);
        widget = ShownDialog("Edits");
        ASSERT_TRUE(widget);
        first = EditOf(widget, IDC_FIRST_EDIT);
        second = EditOf(widget, IDC_SECOND_EDIT);
        ASSERT_TRUE(first && second);
        // Lets the opening finish and then drops its messages, so that Notifications holds only
        // what the test itself causes.
        PumpDialog();
        editLog.clear();
    }
    void TearDown() override
    {
        if (IsWindow(dialog)) DestroyWindow(dialog);
        UiTest::TearDown();
    }
    void PumpDialog()
    {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            MSG msg;
            // IsDialogMessage has to see a message first, because it is what turns Tab, Enter, Esc
            // and the mnemonics into dialog actions. Only what it leaves alone is translated and
            // dispatched.
            while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE))
                if (!IsDialogMessage(dialog, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
        }
    }
    // The notifications the procedure saw, as id and code.
    std::vector<std::pair<WPARAM, int>> Notifications() const
    {
        std::vector<std::pair<WPARAM, int>> seen;
        // For a control's notification wParam is the control's id and the high word of lParam is
        // the code, such as EN_CHANGE.
        for (const Seen& message : editLog)
            if (message.message == WM_COMMAND) seen.emplace_back(message.wParam, HIWORD(message.lParam));
        return seen;
    }
    HWND owner;
    HWND dialog;
    QDialog* widget = nullptr;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
};

TEST_F(EditControlTest, TheDialogsRecordNamesEachLabelOnceThoughTheyShareAnId)
{
    ASSERT_FALSE(testing_hooks::DialogsShown().empty());
    EXPECT_EQ(testing_hooks::DialogsShown().back().text, "&Shafts:\n&Pedals:");
}

TEST_F(EditControlTest, TextIsSetAndReadBackCutToTheBuffer)
{
    SetDlgItemText(dialog, IDC_FIRST_EDIT, "Köper 2");  // ö is two bytes
    EXPECT_EQ(first->text(), QString::fromUtf8("Köper 2"));
    // The text is 8 bytes long and one byte of the buffer goes to the ending zero. Size 9
    // therefore holds it all and size 8 loses the 2. Size 3 has room for two bytes, but the second
    // would be half of ö, so only K is returned.
    const struct {
        int16_t size;
        const char* read;
    } cases[] = {
        {64, "Köper 2"}, {9, "Köper 2"}, {8, "Köper "}, {4, "Kö"}, {3, "K"}, {2, "K"}, {1, ""},
    };
    for (const auto& c : cases) {
        char buffer[64];
        // Filled with x so that a missing terminator shows as extra characters in the comparison.
        std::memset(buffer, 'x', sizeof buffer);
        const int16_t length = GetDlgItemText(dialog, IDC_FIRST_EDIT, buffer, c.size);
        EXPECT_STREQ(buffer, c.read) << "size " << c.size << " (never half a character)";
        // The returned length counts bytes, not characters, and leaves out the ending zero.
        EXPECT_EQ(length, static_cast<int16_t>(std::strlen(c.read))) << "size " << c.size;
    }
    // Starts out non-empty to show that a failed read still clears the buffer.
    char buffer[8] = "x";
    EXPECT_EQ(GetDlgItemText(dialog, 999, buffer, sizeof buffer), 0) << "no such control";
    EXPECT_STREQ(buffer, "");
}

TEST_F(EditControlTest, GetDlgItemIntTakesOnlyAWholeDecimalNumber)
{
    // Spaces may come before the number but not after it or behind the sign; a minus is accepted
    // only when signed, a plus not at all. The range is 16 bits: 65535 is read unsigned, while
    // 65536 is refused and does not wrap round to 0. Each refusal gives the value 0.
    const struct {
        const char* text;
        BOOL isSigned;
        bool translated;
        int value;
    } cases[] = {
        {"12", FALSE, true, 12},         {" 12", FALSE, true, 12},     {"   7", TRUE, true, 7},
        {"12 ", FALSE, false, 0},        {"1 2", FALSE, false, 0},     {"x", FALSE, false, 0},
        {"", FALSE, false, 0},           {" ", FALSE, false, 0},       {"-3", TRUE, true, -3},
        {" -3", TRUE, true, -3},         {"-3", FALSE, false, 0},      {"- 3", TRUE, false, 0},
        {"-", TRUE, false, 0},           {"+3", TRUE, false, 0},       {"4.5", FALSE, false, 0},
        {"0x10", FALSE, false, 0},       {"007", FALSE, true, 7},      {"65535", FALSE, true, 65535},
        {"65536", FALSE, false, 0},      {"32767", TRUE, true, 32767}, {"32768", TRUE, false, 0},
        {"-32768", TRUE, true, -32768},  {"-32769", TRUE, false, 0},   {"99999999999", FALSE, false, 0},
        {"99999999999", TRUE, false, 0},
    };
    for (const auto& c : cases) {
        SetDlgItemText(dialog, IDC_FIRST_EDIT, c.text);
        // Neither TRUE nor FALSE, so a call that never sets the flag fails the comparison.
        BOOL translated = 2;
        const UINT value = GetDlgItemInt(dialog, IDC_FIRST_EDIT, &translated, c.isSigned);
        EXPECT_EQ(translated, c.translated ? TRUE : FALSE) << '"' << c.text << "\" signed " << c.isSigned;
        // The result is unsigned even for a signed read; narrowing it to int16_t brings back the
        // sign, so that -3 compares as -3.
        const int read = c.isSigned ? static_cast<int16_t>(value) : static_cast<int>(value);
        EXPECT_EQ(read, c.value) << '"' << c.text << "\" signed " << c.isSigned;
    }
    // The edit still holds the last case, a number out of range, so 0 is the value expected.
    EXPECT_EQ(GetDlgItemInt(dialog, IDC_FIRST_EDIT, nullptr, FALSE), 0u) << "translated may be left out";
}

TEST_F(EditControlTest, TypedKeysNotifyEnChangeAndSetDlgItemTextDoesNot)
{
    SetDlgItemText(dialog, IDC_FIRST_EDIT, "12");
    PumpDialog();
    EXPECT_TRUE(Notifications().empty());

    QTest::keyClicks(first, "34");
    PumpDialog();
    const std::pair<WPARAM, int> change{static_cast<WPARAM>(IDC_FIRST_EDIT), EN_CHANGE};
    // One notification for each key typed: two keys, two entries. The text set from the program
    // before them added none.
    EXPECT_EQ(Notifications(), (std::vector<std::pair<WPARAM, int>>{change, change}));
    char text[16];
    GetDlgItemText(dialog, IDC_FIRST_EDIT, text, sizeof text);
    EXPECT_STREQ(text, "1234");
}

TEST_F(EditControlTest, OpeningFocusesTheFirstTabStopWithItsTextSelected)
{
    // The dialog's own focusWidget is asked here, which does not need the window to be active;
    // QApplication::focusWidget in the next test does.
    EXPECT_EQ(widget->focusWidget(), first);
    EXPECT_EQ(first->selectedText(), "8");
    QTest::keyClicks(first, "3");
    EXPECT_EQ(first->text(), "3") << "typing replaces the shown value";
}

TEST_F(EditControlTest, TabAndTheLabelsMnemonicsMoveTheFocusAndSelectTheText)
{
    // The application has a focus widget only while one of its windows is active, so the test
    // waits for that before looking.
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
    EXPECT_EQ(QApplication::focusWidget(), first);
    // Each step starts from the focus the one before it left: Tab goes from the first edit to the
    // second, Alt+S back to the first and Alt+P to the second again. The letters are those marked
    // with & in the labels.
    const struct {
        int key;
        int modifiers;
        QLineEdit* focused;
    } steps[] = {
        {Qt::Key_Tab, 0, second},
        {Qt::Key_S, Qt::AltModifier, first},
        {Qt::Key_P, Qt::AltModifier, second},
    };
    for (const auto& step : steps) {
        testing_hooks::KeyClick(dialog, step.key, step.modifiers);
        PumpDialog();
        EXPECT_EQ(QApplication::focusWidget(), step.focused) << "key " << step.key;
        EXPECT_EQ(step.focused->selectedText(), step.focused->text()) << "key " << step.key;
    }
    auto* label = widget->findChildren<QLabel*>().value(0);
    ASSERT_TRUE(label);
    // A label's mnemonic moves the focus to its buddy, so this link is what makes Alt+S reach the
    // edit.
    EXPECT_EQ(label->buddy(), first);
}

TEST_F(EditControlTest, LimitTextAndSetSelection)
{
    // The limit is passed in wParam and stays in force when the text is replaced on the next line.
    SendDlgItemMessage(dialog, IDC_FIRST_EDIT, EM_LIMITTEXT, 3, 0);
    SetDlgItemText(dialog, IDC_FIRST_EDIT, "");
    QTest::keyClicks(first, "12345");
    EXPECT_EQ(first->text(), "123") << "no more characters than the limit";

    // An end of -1 reaches to the end of the text, and an end past it is cut back: 2 to 99 in
    // "123" selects "3". A start of -1 selects nothing.
    const struct {
        int from, to;
        const char* selected;
    } cases[] = {{0, -1, "123"}, {1, -1, "23"}, {0, 2, "12"}, {1, 1, ""}, {2, 99, "3"}, {-1, 0, ""}};
    for (const auto& c : cases) {
        // Both positions travel in lParam as 16-bit words, the start in the low one and the end in
        // the high one.
        SendDlgItemMessage(dialog, IDC_FIRST_EDIT, EM_SETSEL, 0, MAKELPARAM(c.from, c.to));
        EXPECT_EQ(first->selectedText().toStdString(), c.selected) << c.from << ", " << c.to;
    }
    SendDlgItemMessage(dialog, IDC_FIRST_EDIT, EM_LIMITTEXT, 0, 0);
    // Everything is selected first, because otherwise the new digits would be added to the "123"
    // still there.
    SendDlgItemMessage(dialog, IDC_FIRST_EDIT, EM_SETSEL, 0, MAKELPARAM(0, -1));
    QTest::keyClicks(first, "12345");
    EXPECT_EQ(first->text(), "12345") << "0: no limit; the selection is typed over";
}

TEST_F(EditControlTest, SetDlgItemFocusSelectsTheEditsText)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
    // Besides moving the focus this selects the text, so that typing would replace the 6.
    EXPECT_TRUE(SetDlgItemFocus(dialog, IDC_SECOND_EDIT));
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(second->selectedText(), "6");
    EXPECT_FALSE(SetDlgItemFocus(dialog, 999));
}

// Enter presses the default button and Esc is Cancel; the procedure's OK reads what was typed.
TEST_F(EditControlTest, EnterIsOkWithTheTypedTextAndEscIsCancelInAModalDialog)
{
    // The modeless dialog from SetUp uses the same template and procedure; with it gone, the modal
    // dialog is the only one left.
    DestroyWindow(dialog);
    // Key_Return is the main key and Key_Enter the one on the keypad; both must press the default
    // button.
    const struct {
        int key;
        int16_t result;
    } cases[] = {{Qt::Key_Return, IDOK}, {Qt::Key_Enter, IDOK}, {Qt::Key_Escape, IDCANCEL}};
    for (const auto& c : cases) {
        // Set again for each key, so that Esc cannot pass or fail on the "21" left by the case
        // before it.
        textAtOk = "(none)";
        // Has to be arranged before DialogBox, which does not return until the dialog has ended;
        // the typing and the closing key happen inside its loop. Capturing c by reference works
        // because the call ends within the same round.
        test_support::WhenModalOpens<QDialog>([&c](QDialog* modal) {
            QLineEdit* edit = EditOf(modal, IDC_FIRST_EDIT);
            ASSERT_TRUE(edit);
            EXPECT_EQ(modal->focusWidget(), edit);
            // The 8 shown on opening is selected, so the typed digits replace it and OK reads
            // "21", not "821".
            QTest::keyClicks(edit, "21");
            testing_hooks::KeyClick(openDialog, c.key);
        });
        const int16_t result =
            DialogBox(HINSTANCE(1), MAKEINTRESOURCE(TEST_EDIT_DIALOG), owner, EditDialogProc);
        EXPECT_EQ(result, c.result) << "key " << c.key;
        EXPECT_EQ(textAtOk, c.result == IDOK ? "21" : "(none)") << "key " << c.key;
    }
}

}  // namespace
}  // namespace ui_test
