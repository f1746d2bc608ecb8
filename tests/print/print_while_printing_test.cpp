// A Print chosen while a job runs (its abort procedure handles the queued command) is
// refused with the failure message; the running job keeps its dialog and ends cleanly.
#include <unistd.h>

#include <QApplication>
#include <QMdiArea>
#include <QWidget>
#include <filesystem>
#include <string>

#include "platform/testing.h"
#include "print/printing.h"
#include "shell/shell_fixture.h"

namespace {

// Top-level windows shown besides the frame (the one holding the MDI area).
int DialogsOnScreen()
{
    int shown = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->findChildren<QMdiArea*>().isEmpty()) ++shown;
    return shown;
}

class PrintWhilePrintingTest : public shell_test::ShellTest {
protected:
    std::filesystem::path output;

    void SetUp() override
    {
        ShellTest::SetUp();
        output = std::filesystem::temp_directory_path() /
                 ("loomwright-print-twice-" + std::to_string(::getpid()) + ".pdf");
        std::filesystem::remove(output);
        testing_hooks::SetProfileString("windows", "device", "Twice,FILE," + output.string());
    }

    void TearDown() override
    {
        testing_hooks::ClearProfileStrings();
        std::filesystem::remove(output);
        ShellTest::TearDown();
    }
};

TEST_F(PrintWhilePrintingTest, SecondPrintDuringAJobIsRefusedAndTheJobEndsCleanly)
{
    const HWND draft = ActiveDraft();
    ASSERT_TRUE(IsWindow(draft));
    // Both commands are queued; the second reaches the program inside the first job.
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_PRINT));
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_PRINT));
    testing_hooks::AnswerMessageBox(IDOK);
    Pump();

    EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
    int printingDialogs = 0;
    std::string message;
    for (const auto& shown : testing_hooks::DialogsShown()) {
        if (shown.kind == testing_hooks::DialogKind::Printing) ++printingDialogs;
        if (shown.kind == testing_hooks::DialogKind::MessageBox) message = shown.text;
    }
    EXPECT_EQ(printingDialogs, 1);
    EXPECT_EQ(message, "Could not print pattern");
    EXPECT_EQ(printingDialog, HWND());
    EXPECT_EQ(DialogsOnScreen(), 0);
    EXPECT_TRUE(IsWindowEnabled(draft));
    EXPECT_TRUE(std::filesystem::exists(output));

    // And the next Print, after the job, prints again.
    std::filesystem::remove(output);
    testing_hooks::ClearDialogRecords();
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_PRINT));
    Pump();
    EXPECT_TRUE(std::filesystem::exists(output));
    EXPECT_EQ(DialogsOnScreen(), 0);
}

// Exit queued behind a job: the printed draft goes once the job has ended, and so does
// the program; a New queued after the Exit keeps it running with the new draft.
TEST_F(PrintWhilePrintingTest, ExitDuringAJobEndsTheProgramOnceTheJobHasEnded)
{
    for (bool newAfterExit : {false, true}) {
        SCOPED_TRACE(newAfterExit ? "New after Exit" : "Exit alone");
        if (newAfterExit) {
            // The program of the first round has ended: start it afresh.
            TearDown();
            SetUp();
        }
        const HWND draft = ActiveDraft();
        ASSERT_TRUE(IsWindow(draft));
        std::filesystem::remove(output);
        ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_PRINT));
        ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_EXIT));
        if (newAfterExit) {
            ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_NEW));
        }
        Pump();

        EXPECT_TRUE(std::filesystem::exists(output)) << "the job was printed";
        EXPECT_FALSE(IsWindow(draft));
        EXPECT_EQ(testing_hooks::TakeQuitCode(), newAfterExit ? -1 : 0);
        EXPECT_EQ(Drafts().size(), newAfterExit ? 1u : 0u);
    }
}

}  // namespace
