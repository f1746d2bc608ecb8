// The file commands as the menu and the close paths reach them: Open, Save, Save as,
// Revert and the question before a changed draft closes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../shell/shell_fixture.h"

using shell_test::ShellTest;

class FileCommandsTest : public ShellTest {
protected:
    std::string folder;

    void SetUp() override
    {
        ShellTest::SetUp();
        char pattern[] = "/tmp/loomwright-shell-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }

    void TearDown() override
    {
        ShellTest::TearDown();
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    std::string PathOf(const char* name) const { return folder + "/" + name; }

    static bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

    // A saved draft with one thread, as a file to open.
    std::string SavedDraft(const char* name)
    {
        HWND draft = ActiveDraft();
        WithDraft(draft, [](WeavingData* data) { data->shaft[0] = 3; });
        testing_hooks::AnswerSaveFile(PathOf(name));
        Command(IDM_SAVE_AS);
        testing_hooks::ClearDialogRecords();
        return PathOf(name);
    }
};

TEST_F(FileCommandsTest, ClosingAChangedUntitledDraftSavesItUnderTheChosenName)
{
    HWND draft = ActiveDraft();
    WithDraft(draft, [](WeavingData* data) { data->changed = 1; });
    testing_hooks::AnswerMessageBox(IDYES);
    testing_hooks::AnswerSaveFile(PathOf("new.lmw"));

    Command(IDM_CLOSE);

    const auto& shown = testing_hooks::DialogsShown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Save changes to \"Untitled\" before closing?");
    EXPECT_EQ(shown[1].caption, "Save Weaving file as");
    EXPECT_EQ(shown[1].text, "Untitled");
    EXPECT_FALSE(IsWindow(draft));
    EXPECT_TRUE(Exists(PathOf("new.lmw")));
}

TEST_F(FileCommandsTest, OpenedDraftSavesAtOnceAndRevertsToItsFile)
{
    std::string path = SavedDraft("woven.lmw");
    testing_hooks::AnswerOpenFile(path);
    Command(IDM_OPEN);
    HWND opened = ActiveDraft();
    ASSERT_EQ(Drafts().size(), 2u);
    EXPECT_EQ(testing_hooks::WindowTitle(opened), path);
    WeavingData read = Draft(opened);
    EXPECT_EQ(read.haveFileName, 1);
    EXPECT_EQ(read.changed, 0);
    EXPECT_EQ(read.shaft[0], 3);

    // Revert answered Yes reads the file again over the edit.
    WithDraft(opened, [](WeavingData* data) {
        data->shaft[0] = 5;
        data->changed = 1;
    });
    testing_hooks::ClearDialogRecords();
    testing_hooks::AnswerMessageBox(IDYES);
    Command(IDM_REVERT);
    ASSERT_EQ(testing_hooks::DialogsShown().size(), 1u);
    EXPECT_EQ(testing_hooks::DialogsShown()[0].text, "Revert to saved version?");
    EXPECT_EQ(testing_hooks::DialogsShown()[0].owner, opened);
    EXPECT_EQ(Draft(opened).shaft[0], 3);
    EXPECT_EQ(Draft(opened).changed, 0);

    // A changed draft with a file is written without a dialog when closing says Yes.
    testing_hooks::ClearDialogRecords();
    WithDraft(opened, [](WeavingData* data) {
        data->shaft[0] = 6;
        data->changed = 1;
    });
    testing_hooks::AnswerMessageBox(IDYES);
    SendMessage(opened, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(testing_hooks::DialogsShown().size(), 1u);
    EXPECT_FALSE(IsWindow(opened));
    testing_hooks::AnswerOpenFile(path);
    Command(IDM_OPEN);
    EXPECT_EQ(Draft(ActiveDraft()).shaft[0], 6);
}

TEST_F(FileCommandsTest, ReadOnlyOpenIsUntitledAndSaveAsksForAName)
{
    std::string path = SavedDraft("kept.lmw");
    testing_hooks::AnswerOpenFile(path, true);
    Command(IDM_OPEN);
    HWND opened = ActiveDraft();
    EXPECT_EQ(testing_hooks::WindowTitle(opened), "Untitled");
    EXPECT_EQ(Draft(opened).haveFileName, 0);

    testing_hooks::ClearDialogRecords();
    testing_hooks::CancelFileDialog(testing_hooks::DialogKind::SaveFile);
    Command(IDM_SAVE);
    ASSERT_EQ(testing_hooks::DialogsShown().size(), 1u);
    EXPECT_EQ(testing_hooks::DialogsShown()[0].kind, testing_hooks::DialogKind::SaveFile);
    EXPECT_EQ(testing_hooks::DialogsShown()[0].text, "Untitled");
}

TEST_F(FileCommandsTest, FailuresLeaveNoEmptyWindowAndKeepTheDraftsName)
{
    // A file that cannot be read: the weaver is told, and no window stays behind.
    std::string broken = PathOf("broken.lmw");
    FILE* file = std::fopen(broken.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not a draft\r\n", file);
    std::fclose(file);
    testing_hooks::AnswerOpenFile(broken);
    testing_hooks::AnswerMessageBox(IDOK);
    Command(IDM_OPEN);
    EXPECT_EQ(Drafts().size(), 1u);
    EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);

    // A save that cannot be written: the draft keeps its old name and stays open.
    HWND draft = ActiveDraft();
    WithDraft(draft, [](WeavingData* data) { data->changed = 1; });
    testing_hooks::AnswerMessageBox(IDYES);
    testing_hooks::AnswerSaveFile(PathOf("missing-folder/draft.lmw"));
    testing_hooks::AnswerMessageBox(IDOK);
    Command(IDM_CLOSE);
    EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
    EXPECT_TRUE(IsWindow(draft));
    WeavingData kept = Draft(draft);
    EXPECT_STREQ(kept.fileName, "Untitled");
    EXPECT_EQ(kept.haveFileName, 0);
    EXPECT_EQ(kept.changed, 1);
}
