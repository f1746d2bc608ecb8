// The Loom Size dialog through its real Qt dialog, as a weaver types into it: the counts
// it shows, a table of typed counts taken or refused, and the ways to leave it unchanged.
#include "drafts/loom_size_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/user.h"
#include "shell/shell_fixture.h"
#include "support/modal_dialogs.h"

namespace {

using test_support::ClickButton;

using Step = std::function<void(QDialog*)>;

// Also how AskWithSteps recognises the dialog, so a changed caption would keep the steps from
// running.
const char CAPTION[] = "Loom Size";
const char OUT_OF_RANGE[] = "Shafts and pedals are whole numbers from 2 to 32.";

// What AskLoomSize returned, and the two counts as it left them.
struct Asked {
    bool chosen = false;
    int16_t shafts = 0;
    int16_t pedals = 0;
};

// The edits are found by object name, which is the control's id in decimal. Gives null when the
// dialog has no such edit.
QLineEdit* Edit(QDialog* dialog, int16_t id)
{
    return dialog->findChild<QLineEdit*>(QString::number(id));
}

// A missing edit yields a text that matches no expected count, so the comparison fails with a
// readable message instead of dereferencing null.
std::string Text(QDialog* dialog, int16_t id)
{
    QLineEdit* edit = Edit(dialog, id);
    return edit ? edit->text().toStdString() : "(no edit)";
}

// Keys into whatever has the focus in the dialog, as the weaver's keyboard would.
void Key(QDialog* dialog, Qt::Key key)
{
    // Falls back to the dialog itself when none of its widgets has the focus.
    QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, key);
}

// Types over the focused edit's selected text (Backspace takes it away first).
void TypeOver(QDialog* dialog, const char* text)
{
    // Expects an edit to have the focus with its whole text selected, so that one Backspace
    // empties it. The separate key matters when text is "": nothing is typed after it, and the
    // edit is left empty.
    Key(dialog, Qt::Key_Backspace);
    QTest::keyClicks(dialog->focusWidget(), text);
}

// Asks over the frame with the weaver's steps, each run once the Loom Size dialog is the
// active modal window again (not while a box over it is open).
Asked AskWithSteps(int16_t shafts, int16_t pedals, const std::vector<Step>& steps)
{
    // Shared between the timer's lambda, which captures by value, and the check at the end, so
    // both see the same count of steps taken.
    auto next = std::make_shared<size_t>(0);
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [=]() {
        // A message box is a QDialog too and passes this cast. It is the caption test below that
        // keeps steps from running while a box is on top.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog->windowTitle() != CAPTION || *next >= steps.size())
            return;
        // The index moves on before the step's body runs, so no step is taken twice.
        steps[(*next)++](dialog);
    });
    // Has to run before AskLoomSize, which doesn't return until the dialog ends. The last step
    // must therefore close the dialog, since nothing happens once the steps are used up.
    timer->start();
    Asked asked;
    // The counts go in as the values to show and come back through the same pointers, so an
    // untouched field still holds what the caller passed.
    asked.shafts = shafts;
    asked.pedals = pedals;
    asked.chosen = AskLoomSize(frameWindow, &asked.shafts, &asked.pedals);
    delete timer;
    // Catches a dialog that closed too early, whose later steps, and the checks inside them, would
    // otherwise be skipped without notice.
    EXPECT_EQ(*next, steps.size()) << "the dialog ended before every step was taken";
    return asked;
}

class LoomSizeDialogTest : public shell_test::ShellTest {};

TEST_F(LoomSizeDialogTest, TheEditsShowTheCountsGivenTheShaftsSelectedToBeTypedOver)
{
    const struct {
        int16_t shafts, pedals;
        const char* shown[2];
    } cases[] = {{8, 8, {"8", "8"}}, {2, 32, {"2", "32"}}, {24, 10, {"24", "10"}}};
    for (const auto& c : cases) {
        // Capturing c by reference is fine, because the step runs inside AskWithSteps, before the
        // loop moves on.
        const Asked asked = AskWithSteps(c.shafts, c.pedals, {[&c](QDialog* dialog) {
                                             EXPECT_EQ(Text(dialog, IDC_SHAFTS), c.shown[0]);
                                             EXPECT_EQ(Text(dialog, IDC_PEDALS), c.shown[1]);
                                             QLineEdit* shafts = Edit(dialog, IDC_SHAFTS);
                                             ASSERT_TRUE(shafts);
                                             EXPECT_EQ(dialog->focusWidget(), shafts);
                                             // The whole text has to be selected, or typing a new
                                             // count would add to the old one instead of replacing
                                             // it.
                                             EXPECT_EQ(shafts->selectedText(), shafts->text());
                                             ClickButton(dialog, "Cancel");
                                         }});
        // Leaving by Cancel must report no choice and give the counts back as they were passed in.
        EXPECT_FALSE(asked.chosen);
        EXPECT_EQ(asked.shafts, c.shafts);
        EXPECT_EQ(asked.pedals, c.pedals);
    }
}

TEST_F(LoomSizeDialogTest, TheDialogHasItsCaptionLabelsAndButtons)
{
    AskWithSteps(8, 8, {[](QDialog* dialog) {
                     std::vector<std::string> labels;
                     for (QLabel* label : dialog->findChildren<QLabel*>()) {
                         labels.push_back(label->text().toStdString());
                         // A label's buddy is the widget that its mnemonic, such as Alt+S for
                         // "&Shafts:", moves the focus to. Without one the shortcut would do
                         // nothing.
                         EXPECT_TRUE(qobject_cast<QLineEdit*>(label->buddy())) << labels.back();
                     }
                     // QLabel::text() keeps the ampersand, so this checks the mnemonic letters as
                     // well as the words.
                     EXPECT_EQ(labels, (std::vector<std::string>{"&Shafts:", "&Pedals:"}));
                     std::vector<std::string> buttons;
                     for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                         buttons.push_back(button->text().toStdString());
                     EXPECT_EQ(buttons, (std::vector<std::string>{"OK", "Cancel"}));
                     ClickButton(dialog, "Cancel");
                 }});
    // Stops the test here when nothing was recorded, since front() on an empty list is undefined.
    ASSERT_FALSE(testing_hooks::DialogsShown().empty());
    EXPECT_EQ(testing_hooks::DialogsShown().front().caption, CAPTION);
    // The record joins the label texts with line breaks, in the dialog's order.
    EXPECT_EQ(testing_hooks::DialogsShown().front().text, "&Shafts:\n&Pedals:");
    EXPECT_EQ(testing_hooks::DialogsShown().front().owner, frameWindow);
}

// A count typed into one edit, then Enter: taken and written back, or refused with the
// box while the dialog stays open with that edit focused and its text selected.
TEST_F(LoomSizeDialogTest, TypedCountsAreTakenFromTwoToThirtyTwoAndOthersRefused)
{
    // Both sides of each limit are tried: 2 and 32 are taken, 1 and 33 refused. A blank before the
    // number is accepted but one after it is not, and fractions, signs and hexadecimal are
    // refused. With nothing typed, Enter takes the 8 already shown.
    const struct {
        int16_t field;
        const char* typed;  // null: nothing typed
        bool taken;
        int16_t shafts, pedals;  // written back when taken
    } cases[] = {
        {IDC_SHAFTS, "2", true, 2, 8},     {IDC_SHAFTS, "32", true, 32, 8},
        {IDC_SHAFTS, "16", true, 16, 8},   {IDC_SHAFTS, " 4", true, 4, 8},
        {IDC_PEDALS, "12", true, 8, 12},   {IDC_SHAFTS, nullptr, true, 8, 8},
        {IDC_SHAFTS, "1", false, 0, 0},    {IDC_SHAFTS, "33", false, 0, 0},
        {IDC_SHAFTS, "", false, 0, 0},     {IDC_SHAFTS, "abc", false, 0, 0},
        {IDC_SHAFTS, "4.5", false, 0, 0},  {IDC_SHAFTS, "-4", false, 0, 0},
        {IDC_SHAFTS, "0x10", false, 0, 0}, {IDC_SHAFTS, "4 ", false, 0, 0},
        {IDC_PEDALS, "0", false, 0, 0},    {IDC_PEDALS, "100", false, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.field == IDC_SHAFTS ? "shafts \"" : "pedals \"") +
                                  (c.typed ? c.typed : "(nothing)") + '"';
        // Drops the records of the previous case, so the boxes counted below belong to this one.
        testing_hooks::ClearDialogRecords();
        // Queued only for counts that will be refused, because an accepted one opens no box to use
        // up the answer.
        if (!c.taken) testing_hooks::AnswerMessageBox(IDOK);
        std::vector<Step> steps = {[&c](QDialog* dialog) {
            // The dialog opens with the shafts' edit focused, so one Tab reaches the pedals.
            if (c.field == IDC_PEDALS) Key(dialog, Qt::Key_Tab);
            EXPECT_EQ(dialog->focusWidget(), Edit(dialog, c.field));
            if (c.typed) TypeOver(dialog, c.typed);
            Key(dialog, Qt::Key_Return);
        }};
        if (!c.taken)
            steps.push_back([&c, label](QDialog* dialog) {
                QLineEdit* wrong = Edit(dialog, c.field);
                ASSERT_TRUE(wrong);
                // The refused text must still be there for correction. This compares with c.typed
                // directly, so a refused row in the table can't have a null text.
                EXPECT_EQ(wrong->text().toStdString(), c.typed) << label;
                EXPECT_EQ(dialog->focusWidget(), wrong) << label;
                EXPECT_EQ(wrong->selectedText(), wrong->text()) << label;
                const auto& shown = testing_hooks::DialogsShown();
                ASSERT_FALSE(shown.empty());
                EXPECT_EQ(testing_hooks::WindowTitle(shown.back().owner), CAPTION)
                    << "the box is over the dialog";
                // Leaves the dialog after the refusal, so the call returns with nothing chosen and
                // the counts still 8 and 8.
                Key(dialog, Qt::Key_Escape);
            });
        const Asked asked = AskWithSteps(8, 8, steps);
        EXPECT_EQ(asked.chosen, c.taken) << label;
        EXPECT_EQ(asked.shafts, c.taken ? c.shafts : 8) << label;
        EXPECT_EQ(asked.pedals, c.taken ? c.pedals : 8) << label;
        // The dialog itself is recorded as well, so the message boxes are picked out by kind
        // before they are counted.
        std::vector<testing_hooks::DialogRecord> boxes;
        for (const auto& record : testing_hooks::DialogsShown())
            if (record.kind == testing_hooks::DialogKind::MessageBox) boxes.push_back(record);
        // Must stop the case on a mismatch, since boxes[0] is read below.
        ASSERT_EQ(boxes.size(), c.taken ? 0u : 1u) << label;
        if (c.taken) continue;
        EXPECT_EQ(boxes[0].text, OUT_OF_RANGE) << label;
        EXPECT_EQ(boxes[0].caption, "Loomwright") << label;
        EXPECT_EQ(boxes[0].style, static_cast<uint32_t>(MB_OK | MB_ICONEXCLAMATION)) << label;
    }
}

// Through the real box: both counts wrong gives one box, about the shafts; after its OK
// the shafts' edit has the focus again with its text selected, and a good count is taken.
TEST_F(LoomSizeDialogTest, AfterTheRealBoxTheWrongEditIsFocusedAndCanBeTypedOver)
{
    int boxes = 0;
    const Asked asked =
        AskWithSteps(8, 8,
                     {[&boxes](QDialog* dialog) {
                          TypeOver(dialog, "40");
                          Key(dialog, Qt::Key_Tab);
                          TypeOver(dialog, "x");
                          // Set up before OK is clicked, because the click is what opens the box,
                          // and the box has to be answered before the step can go on.
                          test_support::WhenModalOpens<QMessageBox>([&boxes](QMessageBox* box) {
                              ++boxes;
                              EXPECT_EQ(box->text().toStdString(), OUT_OF_RANGE);
                              EXPECT_EQ(box->windowTitle().toStdString(), "Loomwright");
                              box->button(QMessageBox::Ok)->click();
                          });
                          ClickButton(dialog, "OK");
                      },
                      [](QDialog* dialog) {
                          EXPECT_EQ(dialog->focusWidget(), Edit(dialog, IDC_SHAFTS));
                          EXPECT_EQ(Edit(dialog, IDC_SHAFTS)->selectedText(), "40");
                          TypeOver(dialog, "20");
                          // Moving into a QLineEdit with Tab selects its text, so the refused "x"
                          // is replaced as a whole by "6".
                          Key(dialog, Qt::Key_Tab);
                          TypeOver(dialog, "6");
                          Key(dialog, Qt::Key_Return);
                      }});
    // Exactly one box: the wrong pedals must not bring up a second one, and the corrected counts
    // none.
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(asked.chosen);
    EXPECT_EQ(asked.shafts, 20);
    EXPECT_EQ(asked.pedals, 6);
}

TEST_F(LoomSizeDialogTest, CancelEscAndCloseLeaveTheCountsAlone)
{
    const struct {
        const char* way;
        Step leave;
    } cases[] = {
        {"Cancel", [](QDialog* dialog) { ClickButton(dialog, "Cancel"); }},
        {"Esc", [](QDialog* dialog) { Key(dialog, Qt::Key_Escape); }},
        {"close", [](QDialog* dialog) { dialog->close(); }},
    };
    for (const auto& c : cases) {
        // Types 12 and 4, both valid, so it is the way of leaving, not a refusal, that keeps them
        // from being written back over 6 and 10.
        const Asked asked = AskWithSteps(6, 10,
                                         {[](QDialog* dialog) {
                                              TypeOver(dialog, "12");
                                              Key(dialog, Qt::Key_Tab);
                                              TypeOver(dialog, "4");
                                          },
                                          c.leave});
        EXPECT_FALSE(asked.chosen) << c.way;
        EXPECT_EQ(asked.shafts, 6) << c.way;
        EXPECT_EQ(asked.pedals, 10) << c.way;
    }
}

}  // namespace
