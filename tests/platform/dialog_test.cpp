// Modeless dialogs from a template: creation, Enter and Esc through IsDialogMessage,
// button clicks, and a greyed system Close.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "ui_fixture.h"

namespace ui_test {
namespace {

// Global because the dialog procedure is a plain function and cannot reach the fixture; SetUp
// empties it for each test.
std::vector<Seen> dialogLog;

// Logs each message before answering it. The title it sets during WM_INITDIALOG is what the tests
// later use to find the dialog's widget. Commands are reported as handled but do nothing, so the
// dialog stays open after Enter, Esc or a click.
BOOL TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    dialogLog.push_back({dialog, message, wParam, lParam});
    if (message == WM_INITDIALOG) {
        SetWindowText(dialog, "Renamed");
        return TRUE;
    }
    return message == WM_COMMAND;
}

class DialogTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Emptied before the dialog is created, because WM_INITDIALOG arrives during CreateDialog
        // and the first test looks for it.
        dialogLog.clear();
        owner = NewChild("Owner");
        dialog = CreateDialog(HINSTANCE(1), MAKEINTRESOURCE(TEST_DIALOG), owner, TestDialogProc);
    }
    void TearDown() override
    {
        // A test may have destroyed the dialog itself.
        if (IsWindow(dialog)) DestroyWindow(dialog);
        UiTest::TearDown();
    }
    // The program's own loop for a dialog: IsDialogMessage first, then the usual.
    void PumpDialog()
    {
        // Qt events can post messages, and dispatching those can raise further Qt events, so the
        // two are drained in turn several times over.
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            MSG msg;
            while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE))
                if (!IsDialogMessage(dialog, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
        }
    }
    // Returns the wParam of each WM_COMMAND, in order of arrival. The tests compare the whole
    // list, so a command sent twice fails as well as one that is missing.
    std::vector<WPARAM> Commands() const
    {
        std::vector<WPARAM> ids;
        for (const Seen& seen : dialogLog)
            if (seen.message == WM_COMMAND) ids.push_back(seen.wParam);
        return ids;
    }
    HWND owner;
    HWND dialog;
};

TEST_F(DialogTest, ShowsAtOnceWithItsItemsAfterInitDialog)
{
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(IsWindowVisible(dialog));
    ASSERT_FALSE(dialogLog.empty());
    bool initialised = false;
    // WM_INITDIALOG may stand anywhere in the log, as other messages can come before it.
    for (const Seen& seen : dialogLog) initialised = initialised || seen.message == WM_INITDIALOG;
    EXPECT_TRUE(initialised);
    EXPECT_EQ(testing_hooks::WindowTitle(dialog), "Renamed");
    EXPECT_EQ(GetParent(dialog), owner);
    ASSERT_FALSE(testing_hooks::DialogsShown().empty());
    EXPECT_EQ(testing_hooks::DialogsShown().back().kind, testing_hooks::DialogKind::Printing);
    EXPECT_EQ(testing_hooks::DialogsShown().back().text, "Now working...");
    // The record holds the caption as the procedure left it, not the one from the template.
    EXPECT_EQ(testing_hooks::DialogsShown().back().caption, "Renamed");
}

TEST_F(DialogTest, EnterAndEscReachTheProcedureAsCommands)
{
    ASSERT_TRUE(dialog);
    testing_hooks::KeyClick(dialog, Qt::Key_Escape);
    PumpDialog();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{static_cast<WPARAM>(IDCANCEL)});
    // Cleared between the keys, so that the second comparison sees the command from Enter alone.
    dialogLog.clear();
    testing_hooks::KeyClick(dialog, Qt::Key_Return);
    PumpDialog();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{static_cast<WPARAM>(IDOK)})
        << "no default button: Enter is IDOK";
    EXPECT_TRUE(IsWindow(dialog)) << "the procedure decides what a command does";
}

TEST_F(DialogTest, AClickOnTheButtonReachesTheProcedure)
{
    ASSERT_TRUE(dialog);
    QPushButton* cancel = nullptr;
    // The widget is found by the title the procedure gave it; hidden top-level windows are passed
    // over.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == "Renamed") cancel = top->findChild<QPushButton*>();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->text(), "Cancel");
    QTest::mouseClick(cancel, Qt::LeftButton);
    PumpDialog();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{static_cast<WPARAM>(IDCANCEL)});
}

TEST_F(DialogTest, TitleBarCloseIsCancelUnlessTheSystemMenusCloseIsGreyed)
{
    ASSERT_TRUE(dialog);
    QWidget* widget = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == "Renamed") widget = top;
    ASSERT_TRUE(widget);
    // QWidget::close sends the same close event as the title bar's button. It is turned into a
    // command and the dialog stays, which lets the test close it a second time below.
    widget->close();
    PumpDialog();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{static_cast<WPARAM>(IDCANCEL)});
    dialogLog.clear();

    // Once the item is grey, a close request must neither send IDCANCEL nor hide the dialog.
    EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_GRAYED);
    widget->close();
    PumpDialog();
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(IsWindowVisible(dialog));
}

TEST_F(DialogTest, AScriptedAnswerIsAClickQueuedOnItsButton)
{
    // The answer is taken when a dialog is created, so the one from SetUp has to go and a new one
    // be made after the script is set.
    DestroyWindow(dialog);
    testing_hooks::DialogAnswer answer;
    answer.kind = testing_hooks::DialogKind::Printing;
    answer.result = IDCANCEL;
    testing_hooks::ScriptAnswer(answer);
    dialog = CreateDialog(HINSTANCE(1), MAKEINTRESOURCE(TEST_DIALOG), owner, TestDialogProc);
    // Creation has already used up the answer, but its click is still queued. Clearing the log
    // here loses nothing, since the command arrives only with PumpDialog.
    EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
    dialogLog.clear();
    PumpDialog();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{static_cast<WPARAM>(IDCANCEL)});
}

TEST_F(DialogTest, DestroyingTheActiveDialogActivatesItsOwnersWindow)
{
    PumpDialog();
    // Activation can come a little after the events are pumped, so the test gives it a moment.
    QTest::qWait(20);
    QWidget* dialogWidget = QApplication::activeWindow();
    ASSERT_TRUE(dialogWidget);
    // Makes sure the dialog is active to begin with; otherwise the owner's window could be active
    // at the end without the activation having moved.
    ASSERT_TRUE(dialogWidget->inherits("QDialog"));
    QWidget* frame = nullptr;  // the window that holds the dialog's owner
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QMainWindow") && widget->isVisible()) frame = widget;
    ASSERT_TRUE(frame);
    DestroyWindow(dialog);
    PumpDialog();
    QTest::qWait(20);
    // As a window manager would: the owner's window takes the activation back.
    EXPECT_EQ(QApplication::activeWindow(), frame);
}

}  // namespace
}  // namespace ui_test
