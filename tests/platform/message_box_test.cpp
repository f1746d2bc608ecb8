// MessageBox: scripted answers and their records, real boxes with and without an owner.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ui_fixture.h"

namespace ui_test {
namespace {

// Tests MessageBox with queued answers and with real Qt boxes. A real box keeps its caller inside
// a nested loop, so those tests first arm a timer with WhenOpen and then call MessageBox; the
// timer fires in that loop, finds the box through OpenBox and presses a key or button, which lets
// the call return. Observations come back through locals captured by reference, which live longer
// than the call.
constexpr UINT WM_PING = WM_USER + 1;

// The open box showing this text.
QMessageBox* OpenBox(const char* text)
{
    // Top-level widgets include hidden ones, hence the visibility check. The text must match
    // exactly; Qt decodes the char string as UTF-8 for the comparison.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible() && box->text() == text)
            return box;
    return nullptr;
}

// Runs the action once the box is open (inside its own loop).
void WhenOpen(const char* text, std::function<void(QMessageBox*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    // Only the pointer to the text is captured, so the string must outlive the timer; callers pass
    // literals. If no box ever shows this text, the timer keeps polling and the action never runs.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text, action]() {
        if (QMessageBox* box = OpenBox(text)) {
            // Stops before running the action, because the action may open another box whose loop
            // would otherwise fire this timer again and repeat it.
            timer->stop();
            timer->deleteLater();
            action(box);
        }
    });
    timer->start();
}

using MessageBoxTest = UiTest;

TEST_F(MessageBoxTest, AScriptedAnswerIsReturnedAndWhatTheBoxShowedIsRecorded)
{
    testing_hooks::AnswerMessageBox(IDNO);
    EXPECT_EQ(MessageBox(frame, "Save changes?", "Caption", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(testing_hooks::DialogsShown().size(), 1u);
    const testing_hooks::DialogRecord& record = testing_hooks::DialogsShown()[0];
    EXPECT_EQ(record.kind, testing_hooks::DialogKind::MessageBox);
    EXPECT_EQ(record.owner, frame);
    EXPECT_EQ(record.text, "Save changes?");
    EXPECT_EQ(record.caption, "Caption");
    EXPECT_EQ(record.style, static_cast<uint32_t>(MB_YESNOCANCEL | MB_ICONQUESTION));
    // The answer was used up by the one call above.
    EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
}

TEST_F(MessageBoxTest, AnAnswerOfAnotherKindFailsLoudly)
{
    testing_hooks::AnswerColour(RGB(1, 2, 3));
    // The death test runs its statement in a child process, so the colour answer stays queued in
    // this one and must be cleared afterwards.
    EXPECT_DEATH(MessageBox(frame, "Text", "Caption", MB_OK), "message box.*colour dialog");
    testing_hooks::ClearAnswers();
}

TEST_F(MessageBoxTest, AnOwnedBoxDisablesTheOwnersWindowUntilAButtonIsPressed)
{
    const HWND child = NewChild("Owner");
    Pump();
    QWidget* main = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == "Ui test") main = widget;
    ASSERT_TRUE(main);
    QWidget* focused = main->focusWidget();
    ASSERT_TRUE(focused) << "the new child has the keyboard focus";
    // Starts as the opposite of what is expected, so the test fails if the callback never runs.
    bool frameEnabled = true;
    bool modal = false;
    WhenOpen("Revert?", [&](QMessageBox* box) {
        frameEnabled = IsWindowEnabled(frame);
        modal = QApplication::activeModalWidget() == box;
        box->button(QMessageBox::No)->click();
    });
    // The owner passed is the child, but it is the frame above it that gets disabled.
    EXPECT_EQ(MessageBox(child, "Revert?", "Caption", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_FALSE(frameEnabled) << "the owner's top-level window is disabled";
    EXPECT_TRUE(modal);
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_EQ(main->focusWidget(), focused) << "the keys go where they went before";
}

TEST_F(MessageBoxTest, EscGivesCancelWhereThereIsOneAndOkForAnOkBox)
{
    struct Case {
        UINT style;
        int16_t result;
    } cases[] = {{MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNOCANCEL, IDCANCEL}};
    for (const Case& c : cases) {
        WhenOpen("Esc", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        EXPECT_EQ(MessageBox(frame, "Esc", "Caption", c.style), c.result) << c.style;
    }
    // A Yes/No box has no Esc answer: it stays until a button is pressed.
    WhenOpen("Esc", [](QMessageBox* box) {
        QTest::keyClick(box, Qt::Key_Escape);
        // Gives Esc time to take effect before pressing Yes. With the box as context the call is
        // dropped if the box is gone, and a box closed by Esc would not return IDYES.
        QTimer::singleShot(20, box, [box]() {
            if (box->isVisible()) box->button(QMessageBox::Yes)->click();
        });
    });
    EXPECT_EQ(MessageBox(frame, "Esc", "Caption", MB_YESNO), IDYES);
}

// Enter takes the default button: the first, or No where the style asks for the second.
TEST_F(MessageBoxTest, EnterTakesTheDefaultButton)
{
    struct Case {
        UINT style;
        int16_t result;
    } cases[] = {
        {MB_OKCANCEL, IDOK}, {MB_YESNOCANCEL, IDYES}, {MB_YESNO, IDYES}, {MB_YESNO | MB_DEFBUTTON2, IDNO}};
    for (const Case& c : cases) {
        WhenOpen("Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
        EXPECT_EQ(MessageBox(frame, "Enter", "Caption", c.style), c.result) << c.style;
    }
}

TEST_F(MessageBoxTest, AnUnownedBoxLeavesTheProgramUsableAndMoreBoxesOpenOnTop)
{
    bool frameEnabled = false;
    bool pingSeenWhileOpen = false;
    int16_t innerResult = 0;
    // The callback runs inside the first box's loop and opens the second from there, so the calls
    // nest: Second must return before First can be closed.
    WhenOpen("First", [&](QMessageBox*) {
        frameEnabled = IsWindowEnabled(frame);
        EXPECT_FALSE(QApplication::activeModalWidget());
        // Posted before the second box opens, so it waits in the queue until that box's loop
        // dispatches it; the inner callback then looks for it in the log.
        PostMessage(frame, WM_PING, 0, 0);
        WhenOpen("Second", [&](QMessageBox* second) {
            pingSeenWhileOpen = !Messages(WM_PING).empty();
            EXPECT_TRUE(OpenBox("First")) << "the first box is still open under the second";
            second->button(QMessageBox::Ok)->click();
        });
        innerResult = MessageBox(HWND(), "Second", "Help", MB_OK);
        // Without this click the outer MessageBox call would not return.
        if (QMessageBox* first = OpenBox("First")) first->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(MessageBox(HWND(), "First", "Help", MB_OK), IDOK);
    EXPECT_EQ(innerResult, IDOK);
    EXPECT_TRUE(frameEnabled);
    EXPECT_TRUE(pingSeenWhileOpen) << "posted messages are dispatched while the box is open";
}

TEST_F(MessageBoxTest, TextAndCaptionAreShownAsUtf8)
{
    QString text, caption;
    // The two bytes C3 BC must arrive as the single character U+00FC. The escape ends at "n"
    // because that is no hex digit; a letter from a to f there would be read as part of it.
    WhenOpen("Cannot open /tmp/gr\xc3\xbcn.lmw", [&](QMessageBox* box) {
        text = box->text();
        caption = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(MessageBox(frame, "Cannot open /tmp/gr\xc3\xbcn.lmw", "gr\xc3\xbcn.lmw", MB_OK), IDOK);
    EXPECT_EQ(text, QStringLiteral("Cannot open /tmp/gr\u00fcn.lmw"));
    EXPECT_EQ(caption, QStringLiteral("gr\u00fcn.lmw"));
}

}  // namespace
}  // namespace ui_test
