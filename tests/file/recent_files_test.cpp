// The File menu's recent files in the real program: opened, saved, opened again, a file
// that has gone, another program changing the list; and the labels the menu shows.
#include "file/recent_files.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../shell/shell_fixture.h"
#include "base/settings.h"
#include "platform/kernel.h"

using shell_test::ShellTest;

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

TEST(RecentFileLabel, NumbersShortensInTheMiddleAndDoublesAmpersands)
{
    const std::string forty(40, 'a');
    struct Case {
        std::string path;
        std::string label;
    };
    const Case cases[] = {
        {"/home/ann/twill.lmw", "&1 /home/ann/twill.lmw"},
        {"/" + forty.substr(1), "&1 /" + forty.substr(1)},  // 40 characters stay whole
        // 41: the first 18 and the last 19 characters around "...".
        {"/home/ann/drafts/2024/spring/overshot.lmw", "&1 /home/ann/drafts/2...spring/overshot.lmw"},
        // Characters, not bytes: 40 of them stay whole, each "ö" two bytes.
        {"/home/ann/Köpergewebe/öööööööööööööö.lmw", "&1 /home/ann/Köpergewebe/öööööööööööööö.lmw"},
        {"/home/ann/Köpergewebe/ööööööööööööööö.lmw", "&1 /home/ann/Köpergew...ööööööööööööööö.lmw"},
        {"/home/ann/Tom & Jerry.lmw", "&1 /home/ann/Tom && Jerry.lmw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char label[600];
        RecentFileLabel(1, c.path.c_str(), label, sizeof label);
        EXPECT_EQ(std::string(label), c.label);
    }
}

class RecentFilesTest : public ShellTest {
protected:
    fs::path folder;

    void SetUp() override
    {
        WritePrivateProfileString("Recent", nullptr, nullptr, SETTINGS_FILE);
        ShellTest::SetUp();
        folder = fs::temp_directory_path() / ("loomwright-recent-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        WritePrivateProfileString("Recent", nullptr, nullptr, SETTINGS_FILE);
        fs::remove_all(folder);
    }

    std::string Path(const char* name) const { return (folder / name).string(); }

    // Saves the active draft as a new file.
    void SaveAs(const std::string& path)
    {
        testing_hooks::AnswerSaveFile(path);
        Command(IDM_SAVE_AS);
        ASSERT_TRUE(fs::exists(path));
    }
    void Open(const std::string& path)
    {
        testing_hooks::AnswerOpenFile(path);
        Command(IDM_OPEN);
    }

    // The File menu as it shows when the weaver opens it.
    static Texts FileMenu()
    {
        SendMessage(frameWindow, WM_INITMENU, static_cast<WPARAM>(GetMenu(frameWindow).value), 0);
        return testing_hooks::MenuPopupTexts(frameWindow, 0);
    }
    // The File menu's recent entries: the items between Print Setup's separator and Exit's.
    static Texts Recent()
    {
        const Texts menu = FileMenu();
        Texts recent;
        size_t i = 0;
        while (i < menu.size() && menu[i] != "Print Se&tup...") ++i;
        for (i += 2; i + 2 < menu.size(); ++i) recent.push_back(menu[i]);
        return recent;
    }
};

TEST_F(RecentFilesTest, OpenAndSaveListTheFilesMostRecentFirst)
{
    const Texts empty = FileMenu();
    ASSERT_GE(empty.size(), 3u);
    EXPECT_EQ((Texts{empty.end() - 3, empty.end()}), (Texts{"Print Se&tup...", "-", "E&xit\tCtrl+Q"}))
        << "no list, no second separator";

    SaveAs(Path("a.lmw"));
    SaveAs(Path("b.lmw"));
    EXPECT_EQ(Recent(), (Texts{"&1 " + Path("b.lmw"), "&2 " + Path("a.lmw")}));
    const Texts menu = FileMenu();
    ASSERT_GE(menu.size(), 6u);
    EXPECT_EQ((Texts{menu.end() - 6, menu.end()}), (Texts{"Print Se&tup...", "-", "&1 " + Path("b.lmw"),
                                                          "&2 " + Path("a.lmw"), "-", "E&xit\tCtrl+Q"}));

    // Opened again, a file moves up; the fifth pushes the oldest out.
    Open(Path("a.lmw"));
    EXPECT_EQ(Recent(), (Texts{"&1 " + Path("a.lmw"), "&2 " + Path("b.lmw")}));
    SaveAs(Path("c.lmw"));
    SaveAs(Path("d.lmw"));
    SaveAs(Path("e.lmw"));
    EXPECT_EQ(Recent(), (Texts{"&1 " + Path("e.lmw"), "&2 " + Path("d.lmw"), "&3 " + Path("c.lmw"),
                               "&4 " + Path("a.lmw")}));
    char kept[256];
    GetPrivateProfileString("Recent", "File4", "", kept, sizeof kept, SETTINGS_FILE);
    EXPECT_EQ(std::string(kept), Path("a.lmw"));

    // Choosing an entry opens its file as Open would.
    const size_t before = Drafts().size();
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_RECENT_FIRST + 3));
    Pump();
    ASSERT_EQ(Drafts().size(), before + 1);
    EXPECT_EQ(testing_hooks::WindowTitle(ActiveDraft()), Path("a.lmw"));
    EXPECT_EQ(Recent()[0], "&1 " + Path("a.lmw"));
}

TEST_F(RecentFilesTest, AFileThatHasGoneGetsItsBoxAndLeavesTheList)
{
    SaveAs(Path("a.lmw"));
    SaveAs(Path("b.lmw"));
    fs::remove(Path("a.lmw"));
    EXPECT_EQ(Recent(), (Texts{"&1 " + Path("b.lmw"), "&2 " + Path("a.lmw")})) << "the menu as it opens";
    const size_t before = Drafts().size();
    testing_hooks::ClearDialogRecords();
    testing_hooks::AnswerMessageBox(IDOK);
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_RECENT_FIRST + 1));
    Pump();
    EXPECT_EQ(Drafts().size(), before);
    const auto& shown = testing_hooks::DialogsShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, testing_hooks::DialogKind::MessageBox);
    EXPECT_NE(shown[0].text.find("a.lmw"), std::string::npos) << shown[0].text;
    EXPECT_EQ(Recent(), (Texts{"&1 " + Path("b.lmw")}));

    // A file that is there but cannot be read stays: only a file that has gone leaves.
    fs::create_directories(Path("folder.lmw"));
    WritePrivateProfileSection("Recent", ("File1=" + Path("folder.lmw") + '\0').c_str(), SETTINGS_FILE);
    EXPECT_EQ(Recent(), (Texts{"&1 " + Path("folder.lmw")}));
    testing_hooks::AnswerMessageBox(IDOK);
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_RECENT_FIRST));
    Pump();
    EXPECT_EQ(Recent(), (Texts{"&1 " + Path("folder.lmw")}));
    EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
}

TEST_F(RecentFilesTest, AnotherProgramsListShowsWhenTheMenuNextOpens)
{
    SaveAs(Path("a.lmw"));
    EXPECT_EQ(Recent(), (Texts{"&1 " + Path("a.lmw")}));
    // Another program, running at once, writes its list (the last writer wins).
    const std::string theirs = "File1=" + Path("x.lmw") + '\0' + "File2=" + Path("a.lmw") + '\0';
    ASSERT_TRUE(WritePrivateProfileSection("Recent", theirs.c_str(), SETTINGS_FILE));
    EXPECT_EQ(Recent(), (Texts{"&1 " + Path("x.lmw"), "&2 " + Path("a.lmw")}));
    // This program's next file goes on top of that list, not of its own old one.
    SaveAs(Path("b.lmw"));
    EXPECT_EQ(Recent(), (Texts{"&1 " + Path("b.lmw"), "&2 " + Path("x.lmw"), "&3 " + Path("a.lmw")}));
    // Emptied by the other program: the list and its separator go.
    ASSERT_TRUE(WritePrivateProfileString("Recent", nullptr, nullptr, SETTINGS_FILE));
    const Texts menu = FileMenu();
    EXPECT_EQ((Texts{menu.end() - 3, menu.end()}), (Texts{"Print Se&tup...", "-", "E&xit\tCtrl+Q"}));
}

}  // namespace
