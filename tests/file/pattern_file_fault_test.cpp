// Files that cannot be read or written: the weaver sees one box naming the reason, and
// neither the draft nor the file on disk loses anything.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>

#include "file/pattern_file_fixture.h"
#include "file/pattern_write_hooks.h"
#include "file/wif_file.h"
#include "support/ordinary_user.h"

namespace file_test {
namespace {

using test_support::ORDINARY_USER;
using test_support::OrdinaryUser;

// Each expected box is built from one of these reasons, the path and an errno code. NOT_REGULAR
// and TOO_LARGE serve as the extra detail in cases whose code is 0, where no system error exists
// to explain the refusal.
const char OPEN_FAILED[] = "Unable to open pattern file for input";
const char READ_FAILED[] = "Error reading pattern file";
const char WRONG_VERSION[] = "File created by different version of program";
const char CREATE_FAILED[] = "Unable to create pattern file for some reason";
const char WRITE_FAILED[] = "Unable to write to pattern file";
const char NOT_REGULAR[] = "not a regular file";
const char TOO_LARGE[] = "file too large";

// The save tests compare this text byte for byte, so one changed, added or lost byte in the file
// on disk fails them.
const std::string OLD_FILE = "*  an older save\r\n2\r\n";

// A failing case calls PrepareEditedDraft, takes a Snapshot, runs the read or save, then calls
// ExpectDraftUntouched with that snapshot. A snapshot taken before the preparation would not
// match, because the preparation itself changes the draft.
class PatternFileFaultTest : public PatternFileTest {
public:
    // A draft with unsaved edits and its own title: all of it must survive a failure.
    void PrepareEditedDraft(const std::string& path, int16_t haveFileName)
    {
        FillDraft();
        data->labelParts = 1;
        UseFile(path, haveFileName);
        SetWindowText(window, "Title before");
        // Empties the update region, so that a repaint requested by the failing call is the only
        // thing that can make it non-empty later.
        ValidateRect(window, nullptr);
        // Drops boxes recorded so far; otherwise an earlier case's box would be counted with the
        // one expected from this case.
        testing_hooks::ClearDialogRecords();
        // With the wait cursor set here, finding the arrow afterwards proves that the call under
        // test changed it.
        SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));  // as during a long command
    }

    // Checks the draft's contents as well as what the weaver would see: title, pending repaint and
    // cursor. The changed flag must still be 1, or the unsaved edits would pass for saved ones.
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

// One unreadable file and the box it must give. The file is made by makeFile inside the loop, just
// before its own read. A code of 0 means that the box carries no system error.
struct ReadFault {
    const char* name;
    std::function<std::string(PatternFileFaultTest*)> makeFile;  // the path to read
    const char* reason;
    int code;
    const char* detail = nullptr;  // the program's own reason, where the system has none
};

// Ends the whole run with a message if a read has not answered within a generous time:
// a file that blocks the reader would otherwise hang the suite rather than fail.
const char* hungCase = "";

// Runs as a signal handler, possibly in the middle of a blocked read, so it keeps to calls such as
// write and _exit that are allowed there. Stream output or a test assertion could deadlock on a
// lock the interrupted code holds.
void ReportHang(int)
{
    const char message[] = "the reader hung on a file: ";
    // The length leaves out the terminating null: sizeof counts it, write must not send it.
    write(2, message, sizeof message - 1);
    write(2, hungCase, std::strlen(hungCase));
    write(2, "\n", 1);
    _exit(1);
}

// Covers one read at a time. A process has a single alarm and hungCase is a single global, so
// guards cannot be nested. Only the pointer to the name is kept, so the text must outlive the
// guard.
struct HangGuard {
    explicit HangGuard(const char* name)
    {
        // Set before the alarm is armed, so the handler has the right name whenever it runs.
        hungCase = name;
        signal(SIGALRM, ReportHang);
        alarm(30);
    }
    ~HangGuard()
    {
        // The alarm is cancelled before the default action returns, because a SIGALRM arriving
        // under the default action would end the process without the message.
        alarm(0);
        signal(SIGALRM, SIG_DFL);
    }
};

// Every fault goes through the same steps: make the file, prepare an edited draft, read under a
// time limit, then check the single box, the untouched draft and the closed stream.
TEST_F(PatternFileFaultTest, FailedReadShowsOneBoxAndChangesNothing)
{
    const std::string full = GoldenFileText("new_draft.lmw");
    const std::vector<ReadFault> faults = {
        {"a missing file", [](PatternFileFaultTest* t) { return t->PathOf("missing.lmw"); }, OPEN_FAILED,
         ENOENT},
        {"version 1",
         [](PatternFileFaultTest* t) {
             // The version number follows a line starting with an asterisk here, while the next
             // case puts it first; both must be refused for the version and not as a damaged file.
             WriteBytes(t->PathOf("v1.lmw"), "*  File version:\r\n1\r\n8\r\n");
             return t->PathOf("v1.lmw");
         },
         WRONG_VERSION, 0},
        {"version 4",
         [](PatternFileFaultTest* t) {
             WriteBytes(t->PathOf("v4.lmw"), "4\r\n");
             return t->PathOf("v4.lmw");
         },
         WRONG_VERSION, 0},
        {"version 3 cut short in its header",
         [](PatternFileFaultTest* t) {
             // Version 3 itself must be accepted: the expected reason is the read error from the
             // missing header, not the version message.
             WriteBytes(t->PathOf("v3.lmw"), "3\r\n");
             return t->PathOf("v3.lmw");
         },
         READ_FAILED, 0},
        {"a file cut short",
         [full](PatternFileFaultTest* t) {
             // Half of a valid file has a good start, so the fault shows up only after part of the
             // draft has been read. This is the case that would reveal a reader filling the live
             // draft as it goes.
             WriteBytes(t->PathOf("short.lmw"), full.substr(0, full.size() / 2));
             return t->PathOf("short.lmw");
         },
         READ_FAILED, 0},
        // Only regular files are read, and none that could block or never end.
        {"a folder",
         [](PatternFileFaultTest* t) {
             // On Linux a folder can be opened for reading without an error and only the read
             // gives EISDIR. The case still expects the message for a failed open.
             std::filesystem::create_directory(t->PathOf("folder.lmw"));
             return t->PathOf("folder.lmw");
         },
         OPEN_FAILED, EISDIR},
        {"a FIFO without a writer",
         [](PatternFileFaultTest* t) {
             // A plain open of a FIFO for reading waits until a writer appears, and none ever does
             // here. The reader has to find out the file type without blocking.
             EXPECT_EQ(mkfifo(t->PathOf("pipe.lmw").c_str(), 0644), 0);
             return t->PathOf("pipe.lmw");
         },
         OPEN_FAILED, 0, NOT_REGULAR},
        {"a link to /dev/zero",
         [](PatternFileFaultTest* t) {
             // The link is followed, so the type of its target decides. Reading this device would
             // never reach an end of file.
             std::filesystem::create_symlink("/dev/zero", t->PathOf("zero.lmw"));
             return t->PathOf("zero.lmw");
         },
         OPEN_FAILED, 0, NOT_REGULAR},
        {"a 17 MB file that starts as a whole draft",
         [full](PatternFileFaultTest* t) {
             const std::string path = t->PathOf("large.lmw");
             WriteBytes(path, full);
             // Growing the file fills the rest with zero bytes: the valid draft stays at the front
             // and the size becomes 17 * 1024 * 1024 = 17825792 bytes. The size alone must cause
             // the refusal, even though the beginning would parse.
             std::filesystem::resize_file(path, 17 * 1024 * 1024);
             return path;
         },
         READ_FAILED, 0, TOO_LARGE},
    };
    for (const ReadFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        const std::string path = fault.makeFile(this);
        PrepareEditedDraft(path, 1);
        const std::vector<unsigned char> before = Snapshot();
        // Queues the answer in advance, so the box returns at once and does not wait for a user.
        testing_hooks::AnswerMessageBox(IDOK);
        {
            // The inner scope ends the time limit right after the read, so the checks below do not
            // run under it.
            HangGuard guard(fault.name);
            EXPECT_FALSE(ReadPatternFile(window, data));
        }
        ExpectOneErrorBox(fault.reason, path, fault.code, fault.detail);
        ExpectDraftUntouched(before);
        // The global stream must be closed and cleared on the failure path too, or a later read or
        // save would start with a stale one.
        EXPECT_EQ(patternFile, nullptr);
    }
}

// One situation in which a save must fail. The prepare step may also arm a write hook, so it has
// to run after the hooks are reset, and it runs twice per case, once for each value of
// haveFileName.
struct WriteFault {
    const char* name;
    // Root passes permission checks, so the EACCES cases would succeed if the save ran with root's
    // rights.
    bool ordinaryUser;  // saved with an ordinary user's rights, whom permissions bind
    // Makes the situation; returns the path to save to. An old file there is OLD_FILE.
    std::function<std::string(PatternFileFaultTest*)> prepare;
    const char* reason;
    int code;
    const char* detail = nullptr;
};

// linked.lmw and its second name other.lmw, holding the old file.
void MakeLinkedFile(PatternFileFaultTest* t)
{
    WriteBytes(t->PathOf("linked.lmw"), OLD_FILE);
    // The result is not checked because this runs repeatedly in one folder: from the second call
    // on, other.lmw already exists and link fails with EEXIST.
    link(t->PathOf("linked.lmw").c_str(), t->PathOf("other.lmw").c_str());
}

// Once the whole file is written and synced, another writer spoils its first byte.
std::string corruptedPath;
// The byte count at which CorruptWhenWritten strikes. It is set to the full file size, so that the
// damage comes after the last byte and only a check of the finished file can find it.
long corruptAt = 0;

// Uses a descriptor of its own and pwrite at offset 0, so the position of the stream doing the
// save does not move. The file keeps its length and differs in content alone.
void CorruptWhenWritten(long written)
{
    if (written != corruptAt) return;
    const int descriptor = open(corruptedPath.c_str(), O_WRONLY);
    if (descriptor < 0) return;
    EXPECT_EQ(pwrite(descriptor, "#", 1, 0), 1);
    close(descriptor);
}

TEST_F(PatternFileFaultTest, FailedSaveShowsOneBoxAndKeepsTheOldFileAndTheDraft)
{
    FillDraft();
    // A save of the filled draft produces exactly the golden file, so its size tells where the
    // last byte falls. The faults at the last byte and midway are derived from it.
    const long fileSize = static_cast<long>(GoldenFileText("filled_draft.lmw").size());
    const std::vector<WriteFault> faults = {
        {"a folder that is a plain file", false,
         [](PatternFileFaultTest* t) {
             WriteBytes(t->PathOf("plain"), OLD_FILE);
             return t->PathOf("plain") + "/draft.lmw";
         },
         CREATE_FAILED, ENOTDIR},
        {"a path that is a folder", false,
         [](PatternFileFaultTest* t) {
             // On the second pass the folder is already there; create_directory then returns false
             // and does not throw, so the step can be repeated.
             std::filesystem::create_directory(t->PathOf("drafts.lmw"));
             return t->PathOf("drafts.lmw");
         },
         CREATE_FAILED, EISDIR},
        {"a new file in a read-only folder", true,
         [](PatternFileFaultTest* t) {
             chmod(t->folder.c_str(), 0755);  // an ordinary user may look in the scratch folder
             std::filesystem::create_directory(t->PathOf("locked"));
             // Mode 0555 lets the user enter and list the folder but not create anything in it, so
             // both the draft and any temporary file beside it are refused.
             chmod(t->PathOf("locked").c_str(), 0555);
             return t->PathOf("locked/draft.lmw");
         },
         CREATE_FAILED, EACCES},
        {"a FIFO in the file's place", false,
         [](PatternFileFaultTest* t) {
             // Opening a FIFO for writing would block for lack of a reader, and replacing it would
             // destroy something that is not a draft. The save must refuse it by its type.
             mkfifo(t->PathOf("pipe.lmw").c_str(), 0644);
             return t->PathOf("pipe.lmw");
         },
         CREATE_FAILED, 0, NOT_REGULAR},
        {"a read-only file", true,
         [](PatternFileFaultTest* t) {
             chmod(t->folder.c_str(), 0755);
             WriteBytes(t->PathOf("kept.lmw"), OLD_FILE);
             chmod(t->PathOf("kept.lmw").c_str(), 0444);
             return t->PathOf("kept.lmw");
         },
         CREATE_FAILED, EACCES},
        {"a full disk at the first byte", false,
         [](PatternFileFaultTest* t) {
             WriteBytes(t->PathOf("full.lmw"), OLD_FILE);
             // No byte gets through, so the failure comes before any new content exists.
             FailPatternWritesAfter(0);
             return t->PathOf("full.lmw");
         },
         WRITE_FAILED, ENOSPC},
        {"a full disk at the last byte", false,
         [fileSize](PatternFileFaultTest* t) {
             WriteBytes(t->PathOf("full.lmw"), OLD_FILE);
             // All but one byte get through. A save that ignored the result of the final write or
             // flush would report success here.
             FailPatternWritesAfter(static_cast<int>(fileSize - 1));
             return t->PathOf("full.lmw");
         },
         WRITE_FAILED, ENOSPC},
        // A file with two links is written in place: the old content goes back.
        {"a hard-linked file on a disk full midway", false,
         [fileSize](PatternFileFaultTest* t) {
             MakeLinkedFile(t);
             // With two names the file itself is being overwritten when the space runs out, so
             // about half of the old content is already gone and has to be restored.
             FailPatternWritesAfter(static_cast<int>(fileSize / 2));
             return t->PathOf("linked.lmw");
         },
         WRITE_FAILED, ENOSPC},
        {"a hard-linked file whose check finds other bytes", false,
         [fileSize](PatternFileFaultTest* t) {
             MakeLinkedFile(t);
             corruptedPath = t->PathOf("linked.lmw");
             corruptAt = fileSize;
             WatchPatternWrites(CorruptWhenWritten);
             return t->PathOf("linked.lmw");
         },
         WRITE_FAILED, EIO},
    };
    for (const WriteFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Run with and without a file name, because a failed save must neither give the draft a
        // name nor take it away.
        for (int16_t haveFileName : {0, 1}) {
            // The hooks are global and outlive an iteration. They are switched off before prepare
            // runs, which may arm them again for this case.
            FailPatternWritesAfter(-1);
            WatchPatternWrites(nullptr);
            const std::string path = fault.prepare(this);
            // False for the folder, the FIFO and the paths where nothing exists; the checks on old
            // content are then left out.
            const bool oldFileThere = std::filesystem::is_regular_file(path);
            // Taken after prepare and before the save, so any extra name found later was left by
            // the save.
            const std::vector<std::string> namesBefore = FolderNames();
            PrepareEditedDraft(path, haveFileName);
            // The draft read the old file: after the failure it still knows it as its own.
            struct stat oldStatus {};
            StoreFileStamp(window, oldFileThere && stat(path.c_str(), &oldStatus) == 0 ? StampOf(oldStatus)
                                                                                       : FileStamp{});
            const std::vector<unsigned char> before = Snapshot();
            testing_hooks::AnswerMessageBox(IDOK);
            {
                // The other user's rights apply only within this scope; the checks below need the
                // original rights again.
                OrdinaryUser user(fault.ordinaryUser);
                EXPECT_FALSE(WritePatternFile(window, data));
            }
            ExpectOneErrorBox(fault.reason, path, fault.code, fault.detail);
            ExpectDraftUntouched(before);
            EXPECT_EQ(data->haveFileName, haveFileName);
            if (oldFileThere) {
                EXPECT_EQ(ReadBytes(path), OLD_FILE);
                // In the hard-linked cases the file has been written over and then put back, and
                // the stamp must match it even so. Otherwise the next save would treat the draft's
                // own file as changed by someone else.
                EXPECT_FALSE(FileChangedSinceStamp(window, path.c_str()))
                    << "the old file put back is the draft's";
            }
            // The second name exists only from the first hard-linked case on. It shares its
            // content with linked.lmw, so it must show the old text as well.
            if (std::filesystem::exists(PathOf("other.lmw"))) {
                EXPECT_EQ(ReadBytes(PathOf("other.lmw")), OLD_FILE);
            }
            EXPECT_TRUE(FolderNames() == namesBefore) << "a temporary file was left";
            const std::string parent = std::filesystem::path(path).parent_path();
            // Looks for leftovers in a subfolder. With locked/draft.lmw the parent is locked, no
            // old file was there, and 0 entries are expected. For plain/draft.lmw the parent is a
            // plain file, so the count is skipped.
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
    // Mode 0640 differs from the 0644 that a new file gets under the common mask 022, so a
    // replacement that lost the old permissions would show.
    chmod(path.c_str(), 0640);
    const std::string link = PathOf("link.lmw");
    std::filesystem::create_symlink(path, link);
    FillDraft();
    UseFile(link, 1);
    ASSERT_TRUE(WritePatternFile(window, data));
    // Renaming a new file onto the link's own path would have turned the link into a plain file
    // and left shared.lmw old.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(path), GoldenFileText("filled_draft.lmw"));
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_TRUE(FolderNames() == std::vector<std::string>({"link.lmw", "shared.lmw"}));

    // Fixes the mask so the expected mode does not depend on who runs the test: 0666 without the
    // bits of 022 gives 0644.
    const mode_t mask = umask(022);
    UseFile(PathOf("fresh.lmw"), 0);
    ASSERT_TRUE(WritePatternFile(window, data));
    umask(mask);
    ASSERT_EQ(stat(PathOf("fresh.lmw").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
}

// The watcher lambda captures nothing and reads its limit from here. The child sets it after the
// fork, so the parent's value stays 0.
long killAfterBytes = 0;

// A save process that dies at any point leaves the whole old file or the whole new one,
// and nothing else: its unfinished file has no name, or (where the file system has no
// unnamed files) a fixed one that the next save of the file removes.
TEST_F(PatternFileFaultTest, SaveKilledMidwayLeavesTheOldOrTheNewFileAndNothingElse)
{
    const std::string path = PathOf("draft.lmw");
    FillDraft();
    UseFile(path, 1);
    const std::string newFile = GoldenFileText("filled_draft.lmw");
    const long size = static_cast<long>(newFile.size());
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "an unnamed temporary file" : "a named temporary file");
        // Passing true makes the save use a named temporary file, so both ways of saving are
        // tested wherever unnamed files are available.
        AvoidUnnamedPatternFiles(!unnamed);
        // The points cover the first report, one byte, an early part, the middle, just before the
        // end, and the moment when all bytes are handed over but the save has not finished.
        for (long killAt : {0L, 1L, 300L, size / 2, size - 2, size}) {
            SCOPED_TRACE(killAt);
            WriteBytes(path, OLD_FILE);
            // The save runs in a child because SIGKILL cannot be caught. The child works on a copy
            // of the draft, so the parent's stays usable for the next round and for the final
            // save.
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                killAfterBytes = killAt;
                // What was handed over reaches the disk before the process dies.
                WatchPatternWrites([](long written) {
                    if (written < killAfterBytes) return;
                    // Bytes still in the stream's buffer would vanish with the process. Flushing
                    // them first leaves a truly half-written file behind.
                    if (patternFile) std::fflush(patternFile);
                    raise(SIGKILL);
                });
                testing_hooks::AnswerMessageBox(IDOK);
                WritePatternFile(window, data);
                // Reached only if the kill never came; the parent then sees a normal exit and its
                // signal check fails. It also keeps the child from carrying on with the remaining
                // tests.
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
            const std::string now = ReadBytes(path);
            EXPECT_TRUE(now == OLD_FILE || now == newFile) << "a mix of " << now.size() << " bytes";
            // A named temporary file may survive the kill, so the folder is checked here only in
            // the unnamed mode. In the named mode the save after the loop must clear it away.
            if (unnamed) {
                EXPECT_EQ(FolderNames(), std::vector<std::string>{"draft.lmw"})
                    << "the dead save left a file";
            }
        }
        ASSERT_TRUE(WritePatternFile(window, data));
        EXPECT_EQ(ReadBytes(path), newFile);
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"draft.lmw"}) << "the next save left a file";
    }
    // The last pass leaves the setting on, and as a global it would carry over into later tests.
    AvoidUnnamedPatternFiles(false);
}

// What a file reads back as, in one comparable form: the pattern file a save would write
// of the draft it reads as, or (for a WIF file) of the draft its import gives with the
// import's notes; "unreadable" when it is neither.
std::string ReadsAs(const std::string& path, bool wif)
{
    const std::string bytes = ReadBytes(path);
    WeavingData read{};
    if (wif) {
        WifImport import{};
        if (!ImportWif(bytes.data(), bytes.size(), &read, &import)) return "unreadable";
        char layout[PATTERN_BYTES_SIZE];
        const long length = WritePatternBytes(&read, layout, sizeof layout);
        // A negative length from the writer becomes an empty string, since converting it to size_t
        // would give a huge size. The import's notes are appended, so two files that differ only
        // in what the import reports still compare as different.
        return std::string(layout, static_cast<size_t>(std::max(length, 0L))) + import.notes;
    }
    std::snprintf(read.fileName, FILE_NAME_SIZE, "%s", path.c_str());
    // The answer is used up only if the read fails and shows a box. After a good read it is still
    // queued and is cleared, or it would answer some later box.
    testing_hooks::AnswerMessageBox(IDOK);
    if (!ReadPatternFile(HWND(), &read)) return "unreadable";
    testing_hooks::ClearAnswers();
    char layout[PATTERN_BYTES_SIZE];
    const long length = WritePatternBytes(&read, layout, sizeof layout);
    return std::string(layout, static_cast<size_t>(std::max(length, 0L)));
}

// Limits for the two watchers in the child: a negative killAtByte switches off killing by bytes,
// and a killAtStep of 0 stands for no step.
long killAtByte = -1;
int killAtStep = 0;

// A save in place (the file has a second name) killed at any moment, as the write hands
// over bytes or after any step of the write, leaves a file that reads as the old draft or
// the new one, for a pattern file and for WIF text, the new one shorter or longer.
TEST_F(PatternFileFaultTest, SaveInPlaceKilledAtAnyStepLeavesTheOldOrTheNewDraft)
{
    FillDraft();
    // Two drafts of different length are kept as copies, because the live draft is reset in
    // between. Each serves as the old or the new one in turn.
    const WeavingData full = *data;
    ResetDraft(window, data, 0);
    data->shaft[0] = 3;
    const WeavingData plain = *data;
    auto wifOf = [](const WeavingData& d) {
        char text[WIF_TEXT_SIZE];
        return std::string(text, ExportWif(&d, "draft.wif", text, sizeof text));
    };
    auto patternOf = [](const WeavingData& d) {
        char text[PATTERN_BYTES_SIZE];
        const long length = WritePatternBytes(&d, text, sizeof text);
        return std::string(text, static_cast<size_t>(std::max(length, 0L)));
    };
    for (bool wif : {false, true}) {
        for (bool shorter : {true, false}) {
            auto textOf = [&](const WeavingData& d) { return wif ? wifOf(d) : patternOf(d); };
            const bool fullIsLonger = textOf(full).size() > textOf(plain).size();
            // Picks the new draft so that its text has the wanted length. If the full draft is
            // longer, shorter = true gives plain and shorter = false gives full; if it were not
            // longer, the choice would be reversed.
            const WeavingData& newDraft = shorter == fullIsLonger ? plain : full;
            const std::string oldText = textOf(&newDraft == &full ? plain : full);
            const std::string newText = textOf(newDraft);
            ASSERT_EQ(newText.size() < oldText.size(), shorter);
            const std::string path = PathOf(wif ? "draft.wif" : "draft.lmw");
            WriteBytes(path, oldText);
            // Both texts are read back undisturbed first, to have the two acceptable results to
            // compare with after each kill.
            const std::string oldReading = ReadsAs(path, wif);
            WriteBytes(path, newText);
            const std::string newReading = ReadsAs(path, wif);
            ASSERT_NE(oldReading, "unreadable");
            // If both drafts read the same, the check after a kill would pass whatever the file
            // held.
            ASSERT_NE(oldReading, newReading);

            const long size = static_cast<long>(newText.size());
            // Each entry uses one of the two triggers: a byte count with step 0, or byte -1 with a
            // step of the write in place.
            struct Kill {
                long atByte;
                int atStep;
            };
            const Kill kills[] = {{0, 0},
                                  {1, 0},
                                  {300, 0},
                                  {size / 2, 0},
                                  {size - 2, 0},
                                  {size, 0},
                                  {-1, IN_PLACE_WRITTEN},
                                  {-1, IN_PLACE_SYNCED},
                                  {-1, IN_PLACE_CUT},
                                  {-1, IN_PLACE_CUT_SYNCED}};
            for (const Kill& kill : kills) {
                SCOPED_TRACE(std::string(wif ? "WIF" : "pattern file") +
                             (shorter ? ", shorter" : ", longer") + ", killed at byte " +
                             std::to_string(kill.atByte) + " step " + std::to_string(kill.atStep));
                // The second name is removed and made again for every kill, so each round starts
                // with the old text under exactly two names. The second link is what makes the
                // save write in place.
                std::filesystem::remove(PathOf("other"));
                WriteBytes(path, oldText);
                ASSERT_EQ(link(path.c_str(), PathOf("other").c_str()), 0);
                const pid_t child = fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    killAtByte = kill.atByte;
                    killAtStep = kill.atStep;
                    WatchPatternWrites([](long written) {
                        if (killAtByte < 0 || written < killAtByte) return;
                        if (patternFile) std::fflush(patternFile);
                        raise(SIGKILL);
                    });
                    WatchInPlaceSteps([](int step) {
                        if (step == killAtStep) raise(SIGKILL);
                    });
                    testing_hooks::AnswerMessageBox(IDOK);
                    if (wif) {
                        // WIF text goes straight to WriteFileBytes, as it is already exported; the
                        // pattern file takes the whole save path from the draft.
                        const char* reason = nullptr;
                        WriteFileBytes(path.c_str(), newText.data(), newText.size(), BytesKind::Text,
                                       &reason);
                    } else {
                        *data = newDraft;
                        // Must follow the assignment of the new draft, which overwrites the file
                        // name stored in the draft as well.
                        UseFile(path, 1);
                        WritePatternFile(window, data);
                    }
                    _exit(0);
                }
                int status = 0;
                ASSERT_EQ(waitpid(child, &status, 0), child);
                // Only a shorter text is cut to its length.
                const bool reached = kill.atStep < IN_PLACE_CUT || shorter;
                // A longer text has nothing to cut, so kills set for IN_PLACE_CUT and
                // IN_PLACE_CUT_SYNCED never fire and the child must end normally. The other eight
                // kills must fire for both lengths.
                EXPECT_EQ(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, reached) << "status " << status;
                // Compares what the file reads as, not its bytes: a shorter text killed at
                // IN_PLACE_WRITTEN has not been cut to its length yet, and still has to read as
                // one of the two drafts.
                const std::string reading = ReadsAs(path, wif);
                EXPECT_TRUE(reading == oldReading || reading == newReading)
                    << "a mix of " << ReadBytes(path).size() << " bytes";
                // Equal content under both names shows that the shared file was written, and that
                // no new file took the place of one name.
                EXPECT_EQ(ReadBytes(PathOf("other")), ReadBytes(path)) << "written in place";
            }
            std::filesystem::remove(PathOf("other"));
        }
    }
}

// ---- Saves the weaver's rights allow ----------------------------------------------------

constexpr uid_t OTHER_USER = 4321;

// One save that must succeed, with the traces it should leave. Paths in holders are relative to
// the scratch folder, and the first one is the file whose inode, mode and owner are compared.
struct RightsCase {
    const char* name;
    bool needsRoot;     // another user's files can only be made by root
    bool ordinaryUser;  // the save has an ordinary user's rights
    // Makes the situation, an old file holding OLD_FILE; returns the path to save to.
    std::function<std::string(PatternFileFaultTest*)> prepare;
    std::vector<const char*> holders;  // the names that must hold the new file
    bool inPlace;                      // the old file is written over, keeping its inode
    int owner;                         // its owner and group afterwards; -1 for the saver's
    int group;
};

// Every case saves once and must succeed; what differs is which way it took and what
// the file kept: its links, its inode, its owner, group and permissions.
TEST_F(PatternFileFaultTest, SaveWritesWhereverTheRightsAllowAndKeepsWhatTheFileWas)
{
    FillDraft();
    const std::string newFile = GoldenFileText("filled_draft.lmw");
    const bool root = geteuid() == 0;
    const std::vector<RightsCase> cases = {
        {"an ordinary file is replaced whole",
         false,
         false,
         [](PatternFileFaultTest* t) {
             WriteBytes(t->PathOf("draft.lmw"), OLD_FILE);
             return t->PathOf("draft.lmw");
         },
         {"draft.lmw"},
         false,
         -1,
         -1},
        {"a hard-linked file keeps both its names",
         false,
         false,
         [](PatternFileFaultTest* t) {
             WriteBytes(t->PathOf("draft.lmw"), OLD_FILE);
             link(t->PathOf("draft.lmw").c_str(), t->PathOf("other.lmw").c_str());
             return t->PathOf("draft.lmw");
         },
         {"draft.lmw", "other.lmw"},
         true,
         -1,
         -1},
        {"a writable file in a folder the weaver cannot write",
         false,
         true,
         [root](PatternFileFaultTest* t) {
             chmod(t->folder.c_str(), 0755);
             std::filesystem::create_directory(t->PathOf("locked"));
             WriteBytes(t->PathOf("locked/draft.lmw"), OLD_FILE);
             // As root, the file goes to the ordinary user while the folder stays root's, so the
             // user can write the file but create nothing beside it. Without root the same
             // situation comes from making the folder 0555.
             if (root) {
                 EXPECT_EQ(chown(t->PathOf("locked/draft.lmw").c_str(), ORDINARY_USER, ORDINARY_USER), 0);
             } else {
                 chmod(t->PathOf("locked").c_str(), 0555);
             }
             return t->PathOf("locked/draft.lmw");
         },
         {"locked/draft.lmw"},
         true,
         -1,
         -1},
        {"another user's file saved by root keeps its owner and group",
         true,
         false,
         [](PatternFileFaultTest* t) {
             WriteBytes(t->PathOf("draft.lmw"), OLD_FILE);
             // Root may give a new file to another user, so replacing it whole is still possible;
             // the replacement must be handed to OTHER_USER with the old mode.
             EXPECT_EQ(chown(t->PathOf("draft.lmw").c_str(), OTHER_USER, OTHER_USER), 0);
             chmod(t->PathOf("draft.lmw").c_str(), 0640);
             return t->PathOf("draft.lmw");
         },
         {"draft.lmw"},
         false,
         OTHER_USER,
         OTHER_USER},
        {"another user's file the weaver may write keeps its owner",
         true,
         true,
         [](PatternFileFaultTest* t) {
             chmod(t->folder.c_str(), 0755);
             std::filesystem::create_directory(t->PathOf("shared"));
             chmod(t->PathOf("shared").c_str(), 0777);
             WriteBytes(t->PathOf("shared/draft.lmw"), OLD_FILE);
             // The group and mode 0664 let the weaver write the file, and the open folder would
             // allow a replacement. But an ordinary user cannot give a new file to OTHER_USER, so
             // only writing in place keeps the owner.
             EXPECT_EQ(chown(t->PathOf("shared/draft.lmw").c_str(), OTHER_USER, ORDINARY_USER), 0);
             chmod(t->PathOf("shared/draft.lmw").c_str(), 0664);
             return t->PathOf("shared/draft.lmw");
         },
         {"shared/draft.lmw"},
         true,
         OTHER_USER,
         ORDINARY_USER},
        {"Save as onto a dangling link creates the file it names",
         false,
         false,
         [](PatternFileFaultTest* t) {
             // The relative target is resolved from the link's own folder, not from the working
             // directory, so made.lmw must appear beside the link.
             std::filesystem::create_symlink("made.lmw", t->PathOf("draft.lmw"));
             return t->PathOf("draft.lmw");
         },
         {"made.lmw"},
         false,
         -1,
         -1},
        {"a chain of links ends at the file saved",
         false,
         false,
         [](PatternFileFaultTest* t) {
             WriteBytes(t->PathOf("real.lmw"), OLD_FILE);
             std::filesystem::create_symlink(t->PathOf("real.lmw"), t->PathOf("middle.lmw"));
             // Mixes a relative link with an absolute one, so the save has to resolve each step
             // from where that link lies.
             std::filesystem::create_symlink("middle.lmw", t->PathOf("draft.lmw"));
             return t->PathOf("draft.lmw");
         },
         {"real.lmw"},
         false,
         -1,
         -1},
    };
    std::string skipped;  // cases only root can set up
    for (const RightsCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !root) {
            skipped += skipped.empty() ? c.name : std::string("; ") + c.name;
            continue;
        }
        std::error_code ignored;
        // Empties the scratch folder, because the cases reuse names such as draft.lmw, and a
        // leftover link or file would upset the name and link counts.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            std::filesystem::remove_all(entry.path(), ignored);
        const std::string path = c.prepare(this);
        const std::string holder = PathOf(c.holders[0]);
        const bool linkSaved = std::filesystem::is_symlink(path);
        struct stat before {};
        const bool existed = stat(holder.c_str(), &before) == 0;
        std::vector<std::string> namesAfter = AllNames();
        // For the dangling link the target is the one name the save may add. The list is sorted
        // again because the new name goes in at the end.
        if (!existed) namesAfter.push_back(c.holders[0]);
        std::sort(namesAfter.begin(), namesAfter.end());
        UseFile(path, 1);
        data->changed = 1;
        testing_hooks::ClearDialogRecords();
        {
            OrdinaryUser user(c.ordinaryUser);
            EXPECT_TRUE(WritePatternFile(window, data));
        }
        EXPECT_TRUE(testing_hooks::DialogsShown().empty());
        for (const char* name : c.holders) EXPECT_EQ(ReadBytes(PathOf(name)), newFile) << name;
        EXPECT_EQ(std::filesystem::is_symlink(path), linkSaved) << "the link stays a link";
        EXPECT_EQ(AllNames(), namesAfter) << "a file was left or lost";
        struct stat after {};
        ASSERT_EQ(stat(holder.c_str(), &after), 0);
        // The link count must equal the number of holders: 2 for the hard-linked file, 1
        // elsewhere. A replaced name or a leftover second link would change it.
        EXPECT_EQ(after.st_nlink, c.holders.size());
        if (existed) {
            // The same inode means the file was written over, another one that it was replaced.
            // The old file still exists while its replacement is made, so its inode number cannot
            // be reused for it.
            EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace) << "written in place";
            EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        }
        if (c.owner >= 0) {
            EXPECT_EQ(after.st_uid, static_cast<uid_t>(c.owner));
            EXPECT_EQ(after.st_gid, static_cast<gid_t>(c.group));
        }
    }
    // Comes after the loop because GTEST_SKIP leaves the test; the cases that need no root have
    // been checked by then.
    if (!skipped.empty())
        GTEST_SKIP() << "another user's files can only be made by root: skipped " << skipped;
}

// The child's checks on a really full file system; 0 when all held, 77 when it could not
// be set up.
int SaveOntoFullTmpfs(const std::string& mountPoint, WeavingData* data, HWND window)
{
    // Gives the child its own view of the mounts, so the small file system goes away with the
    // child and needs no unmounting.
    if (unshare(CLONE_NEWNS) != 0) return 77;
    // Has to come before the tmpfs mount: with shared propagation the new mount would also appear
    // outside the child.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    // With 4 KiB pages, 32k is 8 pages. The old file takes one, which leaves 7 pages, or 56 blocks
    // of 512 bytes, for the filler.
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=32k") != 0) return 77;
    const std::string path = mountPoint + "/draft.lmw";
    WriteBytes(path, OLD_FILE);
    const int filler = open((mountPoint + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    if (filler < 0) return 77;
    char block[512] = {};
    while (write(filler, block, sizeof block) > 0) {
    }
    // Checked before close, which could change errno. Any error but a full disk means that the
    // situation was not reached, so the test is skipped and not failed.
    if (errno != ENOSPC) return 77;
    close(filler);

    std::snprintf(data->fileName, FILE_NAME_SIZE, "%s", path.c_str());
    testing_hooks::ClearDialogRecords();
    testing_hooks::AnswerMessageBox(IDOK);
    // Failures are returned as numbers, because an assertion failing in the forked child would not
    // be counted in the parent; only the exit status gets across.
    if (WritePatternFile(window, data)) return 1;
    if (ReadBytes(path) != OLD_FILE) return 2;
    const auto& shown = testing_hooks::DialogsShown();
    if (shown.size() != 1 || shown[0].text != ErrorBoxText(WRITE_FAILED, path, ENOSPC)) return 3;
    // Two entries are expected, draft.lmw and filler; a third would be a temporary file left
    // behind.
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
    // Ends the child here with the result as its exit status, without running the fixture's
    // cleanup on the folder the parent still uses.
    if (child == 0) _exit(SaveOntoFullTmpfs(mountPoint, data, window));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // A machine may refuse the mount even to root, as containers often do. That says nothing about
    // saving, so it counts as a skip.
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs could be mounted here";
    // 1: reported success; 2: old file changed; 3: wrong box; 4: file left; 5: draft changed.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace file_test
