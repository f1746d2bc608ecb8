// Files that cannot be read or written: the weaver sees one box naming the reason, and
// neither the draft nor the file on disk loses anything.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "file/pattern_file_fixture.h"

namespace file_test {
namespace {

const char OPEN_FAILED[] = "Unable to open pattern file for input";
const char READ_FAILED[] = "Error reading pattern file";
const char WRONG_VERSION[] = "File created by different version of program";
const char CREATE_FAILED[] = "Unable to create pattern file for some reason";
const char WRITE_FAILED[] = "Unable to write to pattern file";

const std::string OLD_FILE = "*  an older save\r\n2\r\n";

class PatternFileFaultTest : public PatternFileTest {
public:
    // A draft with unsaved edits and its own title: all of it must survive a failure.
    void PrepareEditedDraft(const std::string& path, int16_t haveFileName)
    {
        FillDraft();
        data->labelParts = 1;
        UseFile(path, haveFileName);
        SetWindowText(window, "Title before");
        ValidateRect(window, nullptr);
        testing_hooks::ClearDialogRecords();
        SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));  // as during a long command
    }

    void ExpectDraftUntouched(const std::vector<unsigned char>& before)
    {
        EXPECT_TRUE(Snapshot() == before) << "the draft changed";
        EXPECT_EQ(data->changed, 1);
        EXPECT_EQ(testing_hooks::WindowTitle(window), "Title before");
        EXPECT_TRUE(testing_hooks::UpdateRegion(window).empty());
        EXPECT_EQ(testing_hooks::CurrentCursor(), LoadCursor(HINSTANCE(), IDC_ARROW))
            << "the box needs the arrow";
    }
};

struct ReadFault {
    const char* name;
    std::function<std::string(PatternFileFaultTest*)> makeFile;  // the path to read
    const char* reason;
    int code;
};

TEST_F(PatternFileFaultTest, FailedReadShowsOneBoxAndChangesNothing)
{
    const std::string full = ExpectedFileText(*data);
    const std::vector<ReadFault> faults = {
        {"a missing file", [](PatternFileFaultTest* t) { return t->PathOf("missing.lmw"); }, OPEN_FAILED,
         ENOENT},
        {"version 1",
         [](PatternFileFaultTest* t) {
             WriteBytes(t->PathOf("v1.lmw"), "*  File version:\r\n1\r\n8\r\n");
             return t->PathOf("v1.lmw");
         },
         WRONG_VERSION, 0},
        {"version 3",
         [](PatternFileFaultTest* t) {
             WriteBytes(t->PathOf("v3.lmw"), "3\r\n");
             return t->PathOf("v3.lmw");
         },
         WRONG_VERSION, 0},
        {"a file cut short",
         [full](PatternFileFaultTest* t) {
             WriteBytes(t->PathOf("short.lmw"), full.substr(0, full.size() / 2));
             return t->PathOf("short.lmw");
         },
         READ_FAILED, 0},
        {"a folder",
         [](PatternFileFaultTest* t) {
             std::filesystem::create_directory(t->PathOf("folder.lmw"));
             return t->PathOf("folder.lmw");
         },
         READ_FAILED, EISDIR},
    };
    for (const ReadFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        const std::string path = fault.makeFile(this);
        PrepareEditedDraft(path, 1);
        const std::vector<unsigned char> before = Snapshot();
        testing_hooks::AnswerMessageBox(IDOK);
        EXPECT_FALSE(ReadPatternFile(window, data));
        ExpectOneErrorBox(fault.reason, path, fault.code);
        ExpectDraftUntouched(before);
        EXPECT_EQ(patternFile, nullptr);
    }
}

struct WriteFault {
    const char* name;
    bool needsPermissions;  // root ignores file permissions
    // Makes the situation; returns the path to save to. An old file there is OLD_FILE.
    std::function<std::string(PatternFileFaultTest*)> prepare;
    const char* reason;
    int code;
};

TEST_F(PatternFileFaultTest, FailedSaveShowsOneBoxAndKeepsTheOldFileAndTheDraft)
{
    FillDraft();
    const long fileSize = static_cast<long>(ExpectedFileText(*data).size());
    const std::vector<WriteFault> faults = {
        {"a folder that is a plain file", false,
         [](PatternFileFaultTest* t) {
             WriteBytes(t->PathOf("plain"), OLD_FILE);
             return t->PathOf("plain") + "/draft.lmw";
         },
         CREATE_FAILED, ENOTDIR},
        {"a path that is a folder", false,
         [](PatternFileFaultTest* t) {
             std::filesystem::create_directory(t->PathOf("drafts.lmw"));
             return t->PathOf("drafts.lmw");
         },
         CREATE_FAILED, EISDIR},
        {"a read-only folder", true,
         [](PatternFileFaultTest* t) {
             std::filesystem::create_directory(t->PathOf("locked"));
             WriteBytes(t->PathOf("locked/draft.lmw"), OLD_FILE);
             chmod(t->PathOf("locked").c_str(), 0555);
             return t->PathOf("locked/draft.lmw");
         },
         CREATE_FAILED, EACCES},
        {"a read-only file", true,
         [](PatternFileFaultTest* t) {
             WriteBytes(t->PathOf("kept.lmw"), OLD_FILE);
             chmod(t->PathOf("kept.lmw").c_str(), 0444);
             return t->PathOf("kept.lmw");
         },
         CREATE_FAILED, EACCES},
        {"a full disk at the first byte", false,
         [](PatternFileFaultTest* t) {
             WriteBytes(t->PathOf("full.lmw"), OLD_FILE);
             FailPatternWritesAfter(0);
             return t->PathOf("full.lmw");
         },
         WRITE_FAILED, ENOSPC},
        {"a full disk at the last byte", false,
         [fileSize](PatternFileFaultTest* t) {
             WriteBytes(t->PathOf("full.lmw"), OLD_FILE);
             FailPatternWritesAfter(static_cast<int>(fileSize - 1));
             return t->PathOf("full.lmw");
         },
         WRITE_FAILED, ENOSPC},
    };
    for (const WriteFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        if (fault.needsPermissions && geteuid() == 0) continue;
        for (int16_t haveFileName : {0, 1}) {
            FailPatternWritesAfter(-1);
            const std::string path = fault.prepare(this);
            const bool oldFileThere = std::filesystem::is_regular_file(path);
            const std::vector<std::string> namesBefore = FolderNames();
            PrepareEditedDraft(path, haveFileName);
            const std::vector<unsigned char> before = Snapshot();
            testing_hooks::AnswerMessageBox(IDOK);
            EXPECT_FALSE(WritePatternFile(window, data));
            ExpectOneErrorBox(fault.reason, path, fault.code);
            ExpectDraftUntouched(before);
            EXPECT_EQ(data->haveFileName, haveFileName);
            if (oldFileThere) {
                EXPECT_EQ(ReadBytes(path), OLD_FILE);
            }
            EXPECT_TRUE(FolderNames() == namesBefore) << "a temporary file was left";
            const std::string parent = std::filesystem::path(path).parent_path();
            if (std::filesystem::is_directory(parent) && parent != folder) {
                EXPECT_EQ(std::distance(std::filesystem::directory_iterator(parent),
                                        std::filesystem::directory_iterator()),
                          oldFileThere ? 1 : 0);
            }
        }
    }
}

// A save replaces the file whole: the same permissions, through a link onto the file it
// names, and a new file with the usual permissions.
TEST_F(PatternFileFaultTest, SaveKeepsPermissionsAndFollowsLinks)
{
    const std::string path = PathOf("shared.lmw");
    WriteBytes(path, OLD_FILE);
    chmod(path.c_str(), 0640);
    const std::string link = PathOf("link.lmw");
    std::filesystem::create_symlink(path, link);
    FillDraft();
    UseFile(link, 1);
    ASSERT_TRUE(WritePatternFile(window, data));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(path), ExpectedFileText(*data));
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_TRUE(FolderNames() == std::vector<std::string>({"link.lmw", "shared.lmw"}));

    const mode_t mask = umask(022);
    UseFile(PathOf("fresh.lmw"), 0);
    ASSERT_TRUE(WritePatternFile(window, data));
    umask(mask);
    ASSERT_EQ(stat(PathOf("fresh.lmw").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
}

long killAfterBytes = 0;

// A save process that dies at any point leaves the whole old file or the whole new one.
TEST_F(PatternFileFaultTest, SaveKilledMidwayLeavesTheOldOrTheNewFile)
{
    const std::string path = PathOf("draft.lmw");
    FillDraft();
    UseFile(path, 1);
    const std::string newFile = ExpectedFileText(*data);
    const long size = static_cast<long>(newFile.size());
    for (long killAt : {0L, 1L, 300L, size / 2, size - 2, size}) {
        SCOPED_TRACE(killAt);
        WriteBytes(path, OLD_FILE);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            killAfterBytes = killAt;
            // What was handed over reaches the disk before the process dies.
            WatchPatternWrites([](long written) {
                if (written < killAfterBytes) return;
                if (patternFile) std::fflush(patternFile);
                raise(SIGKILL);
            });
            testing_hooks::AnswerMessageBox(IDOK);
            WritePatternFile(window, data);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        const std::string now = ReadBytes(path);
        EXPECT_TRUE(now == OLD_FILE || now == newFile) << "a mix of " << now.size() << " bytes";
    }
}

// The child's checks on a really full file system; 0 when all held, 77 when it could not
// be set up.
int SaveOntoFullTmpfs(const std::string& mountPoint, WeavingData* data, HWND window)
{
    if (unshare(CLONE_NEWNS) != 0) return 77;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=32k") != 0) return 77;
    const std::string path = mountPoint + "/draft.lmw";
    WriteBytes(path, OLD_FILE);
    const int filler = open((mountPoint + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    if (filler < 0) return 77;
    char block[512] = {};
    while (write(filler, block, sizeof block) > 0) {
    }
    if (errno != ENOSPC) return 77;
    close(filler);

    std::snprintf(data->fileName, FILE_NAME_SIZE, "%s", path.c_str());
    testing_hooks::ClearDialogRecords();
    testing_hooks::AnswerMessageBox(IDOK);
    if (WritePatternFile(window, data)) return 1;
    if (ReadBytes(path) != OLD_FILE) return 2;
    const auto& shown = testing_hooks::DialogsShown();
    if (shown.size() != 1 || shown[0].text != ErrorBoxText(WRITE_FAILED, path, ENOSPC)) return 3;
    if (std::distance(std::filesystem::directory_iterator(mountPoint),
                      std::filesystem::directory_iterator()) != 2)
        return 4;
    if (data->changed != 1) return 5;
    return 0;
}

TEST_F(PatternFileFaultTest, SaveOntoAReallyFullDiskKeepsTheOldFile)
{
    if (geteuid() != 0) GTEST_SKIP() << "a small tmpfs needs root";
    const std::string mountPoint = PathOf("small");
    std::filesystem::create_directory(mountPoint);
    FillDraft();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(SaveOntoFullTmpfs(mountPoint, data, window));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs could be mounted here";
    // 1: reported success; 2: old file changed; 3: wrong box; 4: file left; 5: draft changed.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace file_test
