// Recovery copies in the running program: when a changed draft's copy is written and when
// it goes, and what the next start offers back from a program that ended without saving
// (its copies put back under a dead program's name, as a killed program leaves them).
#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/program_folders.h"
#include "file/file_stamp.h"
#include "file/pattern_file.h"
#include "file/recovery_copies.h"
#include "shell/shell_fixture.h"
#include "support/file_bytes.h"
#include "support/ordinary_user.h"
#include "support/pattern_write_hooks.h"

namespace shell_test {
namespace {

const char DEAD_ID[] = "0000000000000001-1";  // a program that started long ago and is gone

std::string Folder()
{
    char folder[FOLDER_PATH_SIZE];
    EXPECT_TRUE(RecoveryFolder(folder, sizeof folder));
    return folder;
}

std::vector<std::string> FolderNames()
{
    std::vector<std::string> names;
    if (DIR* folder = opendir(Folder().c_str())) {
        while (const dirent* entry = readdir(folder))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        closedir(folder);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> CopyNames()
{
    std::vector<std::string> copies;
    for (const std::string& name : FolderNames())
        if (name.rfind("draft-", 0) == 0) copies.push_back(name);
    return copies;
}

std::string ReadFile(const std::string& path)
{
    return test_support::ReadBytes(path);
}
void WriteFile(const std::string& path, const std::string& bytes)
{
    test_support::WriteBytes(path, bytes);
}

std::string ScratchFolder()
{
    char made[] = "/tmp/loomwright-recovery-XXXXXX";
    EXPECT_TRUE(mkdtemp(made));
    return made;
}

class RecoveryTest : public ShellTest {
protected:
    void TearDown() override
    {
        ShellTest::TearDown();
        EndRecoveryCopies();
        // Nothing of one test is left for the next.
        for (const std::string& name : FolderNames()) unlink((Folder() + "/" + name).c_str());
    }

    // A click on a threading cell: heddle h onto shaft s.
    static void ClickThreading(HWND window, int h, int s)
    {
        PostMessage(window, WM_LBUTTONDOWN, 0, MAKELPARAM(21 + 12 * h, 26 + 12 * s));
        PostMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(21 + 12 * h, 26 + 12 * s));
        Pump();
    }

    // The copy's timer, come round now.
    static void TimerElapses(HWND window)
    {
        SendMessage(window, WM_TIMER, RECOVERY_TIMER, 0);
        Pump();
    }

    // The drafts' copies as a program killed now would leave them: read, the program
    // taken down (which removes them), then put back under the dead program's name.
    void KillProgramKeepingCopies()
    {
        std::vector<std::pair<std::string, std::string>> copies;
        for (const std::string& name : CopyNames()) {
            const size_t number = name.rfind('-');
            copies.push_back({name.substr(number), ReadFile(Folder() + "/" + name)});
        }
        ShellTest::TearDown();
        for (const auto& [number, bytes] : copies) WriteFile(Folder() + "/draft-" + DEAD_ID + number, bytes);
    }

    // Starts the program as SetUp does, the boxes of its start answered and recorded.
    static void StartAgain(std::vector<int16_t> answers)
    {
        testing_hooks::ClearAnswers();
        testing_hooks::ClearDialogRecords();
        for (int16_t answer : answers) testing_hooks::AnswerMessageBox(answer);
        ASSERT_TRUE(StartProgram(HINSTANCE(1), PreviousInstance(), SW_SHOWNORMAL));
        Pump();
        EXPECT_EQ(testing_hooks::PendingAnswers(), 0u) << "every box of the start answered";
    }

    static std::vector<testing_hooks::DialogRecord> Boxes()
    {
        std::vector<testing_hooks::DialogRecord> boxes;
        for (const auto& shown : testing_hooks::DialogsShown())
            if (shown.kind == testing_hooks::DialogKind::MessageBox) boxes.push_back(shown);
        return boxes;
    }
};

TEST_F(RecoveryTest, ChangedDraftIsCopiedWhenItsTimerComesRoundPrivatelyAndNamedByItsProgram)
{
    HWND window = ActiveDraft();
    ClickThreading(window, 0, 0);
    EXPECT_TRUE(CopyNames().empty()) << "nothing is written inside the click";
    ClickThreading(window, 1, 1);
    TimerElapses(window);
    const std::vector<std::string> copies = CopyNames();
    ASSERT_EQ(copies.size(), 1u);
    const std::string byProcess = std::string("-").append(std::to_string(getpid())).append("-");
    EXPECT_NE(copies[0].find(byProcess), std::string::npos) << copies[0];
    struct stat status;
    ASSERT_EQ(stat(Folder().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((Folder() + "/" + copies[0]).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const std::string copy = ReadFile(Folder() + "/" + copies[0]);
    EXPECT_EQ(copy.rfind("Loomwright recovery copy 1\n", 0), 0u);
    EXPECT_NE(copy.find("\ntitle Untitled\n"), std::string::npos);
    // A program holds its lock: its own copies are never offered to itself.
    const std::vector<std::string> names = FolderNames();
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.rfind("program-", 0) == 0; }),
              1);
}

// A drag edits too: cells changed only by the moves after a press that changed nothing
// start the copy's timer, as a click's change does.
TEST_F(RecoveryTest, ADragsCellsStartTheTimer)
{
    HWND window = ActiveDraft();
    ClickThreading(window, 0, 0);
    ClickThreading(window, 1, 0);
    TimerElapses(window);
    WithDraft(window, [](WeavingData* data) { data->changed = 0; });  // as saved
    SendMessage(window, WM_COMMAND, IDM_REDRAW_NOW, 0);               // an action: the copy goes
    Pump();
    ASSERT_FALSE(testing_hooks::HasTimer(window, RECOVERY_TIMER));
    // Ctrl on the empty heddle 2 clears nothing; the drag back over heddles 1 and 0 clears them.
    PostMessage(window, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(21 + 12 * 2, 26));
    Pump();
    EXPECT_FALSE(testing_hooks::HasTimer(window, RECOVERY_TIMER)) << "the press changed nothing";
    PostMessage(window, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(21, 26));
    Pump();
    EXPECT_EQ(Draft(window).shaft[0], -1);
    EXPECT_TRUE(testing_hooks::HasTimer(window, RECOVERY_TIMER));
    PostMessage(window, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(21, 26));
    Pump();
}

// Every way a draft stops holding unsaved work takes its copy away.
TEST_F(RecoveryTest, CopyGoesWhenTheDraftNoLongerHoldsUnsavedWork)
{
    const std::string scratch = ScratchFolder();
    struct Case {
        const char* name;
        std::function<void(HWND)> action;
    };
    const std::vector<Case> cases = {
        {"undo back to the saved content", [](HWND) { Command(IDM_UNDO); }},
        {"Save as",
         [&](HWND) {
             testing_hooks::AnswerSaveFile(scratch + "/saved.lmw");
             Command(IDM_SAVE_AS);
         }},
        {"Close answered No",
         [](HWND) {
             testing_hooks::AnswerMessageBox(IDNO);
             Command(IDM_CLOSE);
         }},
        {"Close answered Yes",
         [&](HWND) {
             testing_hooks::AnswerMessageBox(IDYES);
             testing_hooks::AnswerSaveFile(scratch + "/closed.lmw");
             Command(IDM_CLOSE);
         }},
        {"Revert",
         [&](HWND window) {
             // A draft with a file of its own, changed since.
             testing_hooks::AnswerSaveFile(scratch + "/reverted.lmw");
             Command(IDM_SAVE_AS);
             ClickThreading(window, 5, 5);
             TimerElapses(window);
             ASSERT_EQ(CopyNames().size(), 1u);
             testing_hooks::AnswerMessageBox(IDYES);
             Command(IDM_REVERT);
         }},
        {"Exit answered No",
         [](HWND) {
             testing_hooks::AnswerMessageBox(IDNO);
             Command(IDM_EXIT);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = NewDraft();
        ClickThreading(window, 3, 2);
        TimerElapses(window);
        ASSERT_EQ(CopyNames().size(), 1u);
        c.action(window);
        EXPECT_TRUE(CopyNames().empty());
        EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
        for (HWND draft : Drafts()) DestroyWindow(draft);
        Pump();
    }
    std::filesystem::remove_all(scratch);
}

TEST_F(RecoveryTest, EndOfSessionWithoutQuestionsWritesEveryChangedDraftAtOnce)
{
    HWND unchanged = ActiveDraft();
    HWND changed = NewDraft();
    ClickThreading(changed, 2, 2);
    SendMessage(frameWindow, WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(CopyNames().size(), 1u) << "the changed draft only, without waiting for its timer";
    (void)unchanged;
}

TEST_F(RecoveryTest, NormalEndLeavesNothing)
{
    HWND window = ActiveDraft();
    ClickThreading(window, 2, 2);
    TimerElapses(window);
    testing_hooks::AnswerMessageBox(IDNO);
    Command(IDM_EXIT);
    EndRecoveryCopies();
    EXPECT_TRUE(FolderNames().empty());
}

struct AnswerCase {
    int16_t answer;
    size_t draftsAfter;  // recovered, or the untitled draft
    bool copyLeftForNextStart;
};

// The draft as it was at its last copy: content, reverse side, name, the imported mark,
// its title and its file's stamp; changed, so that Save writes its file and Close asks.
TEST_F(RecoveryTest, StartOffersTheKilledProgramsDraftBackAndDoesWhatTheAnswerSays)
{
    const std::string scratch = ScratchFolder();
    const std::string path = scratch + "/twill %41\n2.lmw";  // a name a line cannot hold as it is
    for (const AnswerCase c :
         {AnswerCase{IDYES, 1, false}, AnswerCase{IDNO, 1, false}, AnswerCase{IDCANCEL, 1, true}}) {
        SCOPED_TRACE(c.answer);
        HWND window = ActiveDraft();
        testing_hooks::AnswerSaveFile(path);
        Command(IDM_SAVE_AS);
        ClickThreading(window, 4, 1);
        Command(IDM_REVERSE_SIDE);
        TimerElapses(window);
        const WeavingData before = Draft(window);
        const FileStamp stamp = StoredFileStamp(window);
        ASSERT_TRUE(before.changed);
        KillProgramKeepingCopies();

        StartAgain({c.answer});
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, "Loomwright ended before 1 draft was saved. Recover them?");
        EXPECT_EQ(Boxes()[0].caption, "Loomwright");
        EXPECT_EQ(Boxes()[0].style, MB_YESNOCANCEL | MB_ICONQUESTION);
        EXPECT_EQ(Boxes()[0].owner, frameWindow);
        ASSERT_EQ(Drafts().size(), c.draftsAfter);
        const std::vector<std::string> copies = CopyNames();
        if (c.answer == IDYES) {
            HWND recovered = Drafts()[0];
            const WeavingData after = Draft(recovered);
            EXPECT_EQ(std::memcmp(after.shaft, before.shaft, sizeof before.shaft), 0);
            EXPECT_EQ(std::memcmp(after.pattern, before.pattern, sizeof before.pattern), 0);
            EXPECT_EQ(after.inverse, 1);
            EXPECT_STREQ(after.fileName, path.c_str());
            EXPECT_EQ(after.haveFileName, 1);
            EXPECT_EQ(after.changed, 1);
            EXPECT_FALSE(IsImported(recovered));
            EXPECT_EQ(testing_hooks::WindowTitle(recovered), path);
            const FileStamp recoveredStamp = StoredFileStamp(recovered);
            EXPECT_EQ(std::memcmp(&stamp, &recoveredStamp, sizeof stamp), 0);
            // Taken over: the copy is this program's now, the dead one's lock gone.
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(copies[0].find(DEAD_ID), std::string::npos);
            for (const std::string& name : FolderNames())
                EXPECT_EQ(name.find(DEAD_ID), std::string::npos) << name;
            // Save writes the original file, with no question: it is as the draft knew it.
            testing_hooks::ClearDialogRecords();
            Command(IDM_SAVE);
            EXPECT_TRUE(Boxes().empty());
            char expected[PATTERN_BYTES_SIZE];
            const long length = WritePatternBytes(&before, expected, sizeof expected);
            EXPECT_EQ(ReadFile(path), std::string(expected, static_cast<size_t>(length)));
            EXPECT_TRUE(CopyNames().empty());
        } else {
            EXPECT_EQ(testing_hooks::WindowTitle(Drafts()[0]), "Untitled");
            EXPECT_EQ(copies.size(), c.copyLeftForNextStart ? 1u : 0u);
            if (c.copyLeftForNextStart) {
                ShellTest::TearDown();
                StartAgain({IDNO});
                EXPECT_EQ(Boxes().size(), 1u) << "offered again at the next start";
                EXPECT_TRUE(CopyNames().empty());
            }
        }
        EXPECT_TRUE(FolderNames().size() <= 1u) << "no dead program's lock is left";
        for (HWND draft : Drafts()) DestroyWindow(draft);
        NewDraft();
    }
    std::filesystem::remove_all(scratch);
}

// A draft of another loom size comes back at its size, in a window of its size.
TEST_F(RecoveryTest, ADraftOfAnotherSizeIsRecoveredAtItsSize)
{
    HWND window = ActiveDraft();
    RECT smallClient;
    GetClientRect(window, &smallClient);
    ClickThreading(window, 2, 1);
    WithDraft(window, [window](WeavingData* data) {
        data->shafts = 4;
        data->pedals = 6;
        data->connected[5][3] = 1;
        FitDraftWindow(window, data);
    });
    TimerElapses(window);
    const WeavingData before = Draft(window);
    ASSERT_EQ(before.shaft[2], 1);
    KillProgramKeepingCopies();

    StartAgain({IDYES});
    ASSERT_EQ(Drafts().size(), 1u);
    const HWND recovered = Drafts()[0];
    const WeavingData after = Draft(recovered);
    EXPECT_EQ(after.shafts, 4);
    EXPECT_EQ(after.pedals, 6);
    EXPECT_EQ(std::memcmp(after.shaft, before.shaft, sizeof before.shaft), 0);
    EXPECT_EQ(std::memcmp(after.connected, before.connected, sizeof before.connected), 0);
    RECT client;
    GetClientRect(recovered, &client);
    const DraftLayout& layout = LoomLayout(4, 6);
    EXPECT_EQ(client.right - smallClient.right, DraftWindowWidth(layout) - DraftWindowWidth(smallLoomLayout));
    EXPECT_EQ(client.bottom - smallClient.bottom,
              DraftWindowHeight(layout) - DraftWindowHeight(smallLoomLayout));
    for (HWND draft : Drafts()) DestroyWindow(draft);
    Pump();
}

TEST_F(RecoveryTest, RecoveredDraftsComeInTheOrderTheyWereMadeWithTheirTitlesAndMarks)
{
    HWND first = ActiveDraft();
    HWND second = NewDraft();
    HWND third = NewDraft();
    ClickThreading(first, 1, 1);
    ClickThreading(third, 3, 3);
    // An imported draft: no file of its own, a proposed one, its title.
    WithDraft(third, [](WeavingData* data) {
        std::snprintf(data->fileName, FILE_NAME_SIZE, "/tmp/from elsewhere.lmw");
        data->haveFileName = 0;
    });
    MarkImported(third, true);
    SetWindowText(third, "from elsewhere.wif (imported)");
    for (HWND window : {third, second, first}) TimerElapses(window);
    EXPECT_EQ(CopyNames().size(), 2u) << "the unchanged draft has none";
    KillProgramKeepingCopies();

    StartAgain({IDYES});
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Loomwright ended before 2 drafts were saved. Recover them?");
    std::vector<HWND> drafts = Drafts();
    ASSERT_EQ(drafts.size(), 2u) << "no untitled draft beside them";
    std::sort(drafts.begin(), drafts.end(), [](HWND a, HWND b) { return a.value < b.value; });  // as made
    EXPECT_EQ(testing_hooks::WindowTitle(drafts[0]), "Untitled");
    EXPECT_EQ(Draft(drafts[0]).shaft[1], 1);
    EXPECT_FALSE(IsImported(drafts[0]));
    EXPECT_EQ(testing_hooks::WindowTitle(drafts[1]), "from elsewhere.wif (imported)");
    EXPECT_TRUE(IsImported(drafts[1]));
    EXPECT_EQ(Draft(drafts[1]).haveFileName, 0);
    EXPECT_STREQ(Draft(drafts[1]).fileName, "/tmp/from elsewhere.lmw");
}

// A copy whose program still runs (it holds its lock) is never offered; once that program
// has gone, the next start offers it.
TEST_F(RecoveryTest, RunningProgramsCopiesAreNotOffered)
{
    HWND window = ActiveDraft();
    ClickThreading(window, 1, 1);
    TimerElapses(window);
    KillProgramKeepingCopies();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        const std::string lock = Folder() + "/program-" + DEAD_ID + ".lock";
        const int descriptor = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
        flock(descriptor, LOCK_EX);
        [[maybe_unused]] const ssize_t told = write(ready[1], "1", 1);
        pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    StartAgain({});
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(CopyNames().size(), 1u);
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    close(ready[0]);
    close(ready[1]);

    ShellTest::TearDown();
    StartAgain({IDNO});
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(CopyNames().empty());
}

TEST_F(RecoveryTest, CopyThatCannotBeReadIsNamedAndLeftWhileTheOthersAreOffered)
{
    HWND window = ActiveDraft();
    ClickThreading(window, 1, 1);
    TimerElapses(window);
    const std::string good = ReadFile(Folder() + "/" + CopyNames()[0]);
    KillProgramKeepingCopies();
    const std::string damaged = std::string("draft-") + DEAD_ID + "-7.copy";
    const std::string otherVersion = std::string("draft-") + DEAD_ID + "-8.copy";
    WriteFile(Folder() + "/" + damaged, good.substr(0, good.size() - 40) + good.substr(good.size() - 20));
    std::string later = good;
    later.replace(0, std::strlen("Loomwright recovery copy 1"), "Loomwright recovery copy 2");
    WriteFile(Folder() + "/" + otherVersion, later);

    StartAgain({IDOK, IDYES});
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Loomwright cannot read these recovery copies; they are left in " + Folder() +
                                 ":\n" + damaged + "\n" + otherVersion);
    EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[1].text, "Loomwright ended before 1 draft was saved. Recover them?");
    EXPECT_EQ(Drafts().size(), 1u);
    const std::vector<std::string> names = FolderNames();
    EXPECT_NE(std::find(names.begin(), names.end(), damaged), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), otherVersion), names.end());
}

long killAt = 0;

// A program killed at any point of writing a copy leaves the old copy or the new one.
TEST_F(RecoveryTest, CopyWriteKilledMidwayLeavesTheOldCopyOrTheNewOne)
{
    HWND window = ActiveDraft();
    ClickThreading(window, 1, 1);
    TimerElapses(window);
    const std::string copyPath = Folder() + "/" + CopyNames()[0];
    const std::string old = ReadFile(copyPath);
    ClickThreading(window, 2, 2);
    const std::vector<std::string> namesBefore = FolderNames();
    std::vector<std::string> left;
    // Before the first byte, and once the whole copy is synced but not yet in place.
    for (long at : {0L, 1L}) {
        SCOPED_TRACE(at);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            killAt = at;
            WatchPatternWrites([](long written) {
                if (written < killAt) return;
                if (patternFile) std::fflush(patternFile);
                raise(SIGKILL);
            });
            WriteRecoveryCopy(window);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        EXPECT_EQ(FolderNames(), namesBefore) << "no partial file beside the copy";
        left.push_back(ReadFile(copyPath));
    }
    TimerElapses(window);
    const std::string newCopy = ReadFile(copyPath);
    EXPECT_NE(newCopy, old);
    for (const std::string& now : left) EXPECT_TRUE(now == old || now == newCopy) << now.size() << " bytes";
}

// The folder refuses the copy: one box, once; the draft works on and the copy that was
// there stays.
TEST_F(RecoveryTest, FolderWithoutRightsShowsOneBoxAndKeepsWhatWasThere)
{
    if (geteuid() != 0) GTEST_SKIP() << "the folder's rights are taken by an ordinary user, which needs root";
    HWND window = ActiveDraft();
    ClickThreading(window, 1, 1);
    TimerElapses(window);
    const std::string copyPath = Folder() + "/" + CopyNames()[0];
    const std::string old = ReadFile(copyPath);
    testing_hooks::ClearDialogRecords();
    {
        test_support::OrdinaryUser user;
        testing_hooks::AnswerMessageBox(IDOK);
        ClickThreading(window, 2, 2);
        TimerElapses(window);
        ClickThreading(window, 3, 3);
        TimerElapses(window);
    }
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u) << "shown once a run";
    EXPECT_EQ(boxes[0].text, "Loomwright cannot keep recovery copies in " + Folder() +
                                 ": Permission denied. Save your drafts often.");
    EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[0].owner, frameWindow);
    EXPECT_EQ(ReadFile(copyPath), old);
    EXPECT_EQ(Draft(window).shaft[3], 3) << "the draft works on";
    TimerElapses(window);
    EXPECT_NE(ReadFile(copyPath), old) << "written again once the folder allows it";
}

// The child's checks on a really full disk; 0 when all held, 77 when none could be had.
int WriteCopyOntoFullTmpfs(HWND window, const std::string& copyPath, const std::string& old)
{
    if (unshare(CLONE_NEWNS) != 0) return 77;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    if (mount("tmpfs", Folder().c_str(), "tmpfs", 0, "size=16k,mode=0700") != 0) return 77;
    WriteFile(copyPath, old);
    EndRecoveryCopies();  // the lock is taken again in the new folder
    const int filler = open((Folder() + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
    if (filler < 0) return 77;
    char block[512] = {};
    while (write(filler, block, sizeof block) > 0) {
    }
    close(filler);
    testing_hooks::ClearDialogRecords();
    testing_hooks::AnswerMessageBox(IDOK);
    PostMessage(window, WM_LBUTTONDOWN, 0, MAKELPARAM(21 + 12 * 6, 26 + 12 * 6));
    PostMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(21 + 12 * 6, 26 + 12 * 6));
    testing_hooks::PumpProgramLoopUntilIdle(clientWindow, frameWindow, accelTable);
    SendMessage(window, WM_TIMER, RECOVERY_TIMER, 0);
    if (ReadFile(copyPath) != old) return 2;
    const auto& shown = testing_hooks::DialogsShown();
    if (shown.size() != 1 ||
        shown[0].text.find(": No space left on device. Save your drafts often.") == std::string::npos)
        return 3;
    WeavingData* data = LockDraft(window);
    const bool changed = data->changed && data->shaft[6] == 6;
    UnlockDraft(window);
    return changed ? 0 : 4;
}

TEST_F(RecoveryTest, FullDiskShowsOneBoxAndKeepsTheOldCopy)
{
    if (geteuid() != 0) GTEST_SKIP() << "a small tmpfs needs root";
    HWND window = ActiveDraft();
    ClickThreading(window, 1, 1);
    TimerElapses(window);
    const std::string copyName = CopyNames()[0];
    const std::string old = ReadFile(Folder() + "/" + copyName);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(WriteCopyOntoFullTmpfs(window, Folder() + "/" + copyName, old));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs could be mounted here";
    // 2: the old copy changed; 3: not the one box; 4: the draft lost its change.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace shell_test
