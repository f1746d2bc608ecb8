// The file commands in the real program: every close path with each answer to its
// question, Save as, Revert, Open, and the real file dialogs behind Save and Open.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "../shell/shell_fixture.h"
#include "base/layout.h"
#include "file/file_stamp.h"
#include "file/pattern_file.h"
#include "platform/commdlg.h"
#include "support/modal_dialogs.h"
#include "support/pattern_write_hooks.h"
#include "support/scratch_folder.h"

using shell_test::ShellTest;
using test_support::PressAccept;
using test_support::WhenModalOpens;
using testing_hooks::DialogKind;
using testing_hooks::DialogsShown;

namespace {

// The record of a shown box is compared with these styles for equality, so a box with one flag
// more or less, or another icon, fails the test.
constexpr UINT SAVE_QUESTION = MB_ICONQUESTION | MB_YESNOCANCEL;
constexpr UINT ERROR_BOX = MB_ICONHAND | MB_OK;
constexpr UINT CHANGED_QUESTION = MB_YESNO | MB_ICONEXCLAMATION;
const char CHANGED_TEXT[] = "The file has changed since it was opened. Save anyway?";

// True for whatever stands at the path, a folder as well as a file, since F_OK asks about
// existence and not about the kind or the permissions.
bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// The first thread's shaft as the file holds it (the file is read into a record of
// the test's own, with no window).
int16_t ShaftInFile(const std::string& path)
{
    // The reader takes its path from the record itself, so the name and its flag are set first.
    // The result is -99 when the path is missing or the read fails, a number that no test here
    // threads, so "no such file" cannot be mistaken for a shaft. The existence test comes first,
    // so a missing path does not reach the reader.
    WeavingData read{};
    std::snprintf(read.fileName, FILE_NAME_SIZE, "%s", path.c_str());
    read.haveFileName = 1;
    if (!Exists(path) || !ReadPatternFile(HWND(), &read)) return -99;
    return read.shaft[0];
}

// The visible main window among Qt's top-level widgets, or null when there is none; a main window
// that exists but is hidden is passed over.
QMainWindow* FrameWidget()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<QMainWindow*>(top); frame && frame->isVisible()) return frame;
    return nullptr;
}

// Gives null when the frame, its MDI area or a current subwindow is lacking, so callers assert on
// it before use.
QMdiSubWindow* ActiveSubWindow()
{
    QMainWindow* frame = FrameWidget();
    auto* area = frame ? frame->findChild<QMdiArea*>() : nullptr;
    return area ? area->currentSubWindow() : nullptr;
}

}  // namespace

// Fixture for the file commands. A test queues its answers through testing_hooks, runs a command,
// pumps the events, and then checks three things: the dialogs recorded, the draft's record and the
// file on disk.
class FileCommandsTest : public ShellTest {
protected:
    test_support::ScratchFolder scratch{"files"};
    // Declared after scratch because its initialiser reads scratch.path, and members are
    // initialised in the order of their declaration.
    const std::string folder = scratch.path;

    void TearDown() override
    {
        // Write failures are switched off here as well as in the tests, since a failed ASSERT
        // leaves a test early and would otherwise leave them on for the next one.
        FailPatternWritesAfter(-1);
        ShellTest::TearDown();
    }

    std::string PathOf(const char* name) const { return folder + "/" + name; }

    // The draft with its first thread on the given shaft, saved under the name through
    // the Save-as command; the dialogs of the save are forgotten.
    static void SaveAs(HWND draft, int16_t shaft, const std::string& path)
    {
        // The record is set directly and marked changed, as an edit would leave it. The dialog's
        // answer must be queued before the command is sent, because the command runs the dialog.
        // The records are cleared last, so that index 0 in a test means the first dialog after
        // this set-up.
        WithDraft(draft, [&](WeavingData* data) {
            data->shaft[0] = shaft;
            data->changed = 1;
        });
        testing_hooks::AnswerSaveFile(path);
        SendMessage(draft, WM_COMMAND, IDM_SAVE_AS, 0);
        Pump();
        testing_hooks::ClearDialogRecords();
    }

    // Changes the record without a click or a command, so no dialog can come of it. Tests give
    // each edit its own shaft number and can then tell which version a file or a draft holds.
    static void Edit(HWND draft, int16_t shaft)
    {
        WithDraft(draft, [&](WeavingData* data) {
            data->shaft[0] = shaft;
            data->changed = 1;
        });
    }

    // Checks the dialog at a place in the order shown. An empty text accepts any wording, which is
    // used for error boxes whose reason depends on the system. A failed ASSERT here leaves this
    // helper but not the calling test.
    static void ExpectBox(size_t index, HWND owner, const std::string& text, UINT style)
    {
        ASSERT_LT(index, DialogsShown().size());
        const testing_hooks::DialogRecord& box = DialogsShown()[index];
        EXPECT_EQ(box.kind, DialogKind::MessageBox);
        EXPECT_EQ(box.owner, owner);
        if (!text.empty()) {
            EXPECT_EQ(box.text, text);
        }
        EXPECT_EQ(box.caption, "Loomwright");
        EXPECT_EQ(box.style, style);
    }

    // The record's text is the name the dialog opened with: "Untitled" for a draft with no file,
    // else the draft's whole path.
    static void ExpectSaveDialog(size_t index, const std::string& initialName)
    {
        ASSERT_LT(index, DialogsShown().size());
        const testing_hooks::DialogRecord& dialog = DialogsShown()[index];
        EXPECT_EQ(dialog.kind, DialogKind::SaveFile);
        EXPECT_EQ(dialog.owner, frameWindow);
        EXPECT_EQ(dialog.text, initialName);
        EXPECT_EQ(dialog.caption, "Save Weaving file as");
        EXPECT_EQ(dialog.style, OFN_OVERWRITEPROMPT);
    }
};

// ---- Every close path, with every answer ------------------------------------------------

namespace {

// The ways a weaver can close a draft. Close() turns each into a real menu choice, key press or
// widget close, so that the routes are tested and not just the handler behind them.
enum class Path { MenuClose, CtrlW, CtrlF4, SubWindowClose, CloseAll, CtrlQ, FrameClose };

struct PathCase {
    const char* name;
    Path path;
    bool endsProgram;  // the program ends when the draft goes
};

const PathCase PATHS[] = {
    {"CloseCommand", Path::MenuClose, false}, {"CtrlW", Path::CtrlW, false},
    {"CtrlF4", Path::CtrlF4, false},          {"SubWindowClose", Path::SubWindowClose, false},
    {"CloseAll", Path::CloseAll, false},      {"CtrlQ", Path::CtrlQ, true},
    {"FrameClose", Path::FrameClose, true},
};

// None also means that no Save-as dialog may appear, since the test counts the dialogs shown.
enum class SaveDialog { None, Chosen, Cancelled };

// One state of the draft together with the weaver's answers and the outcome. The test derives the
// expected dialogs from these fields, so a new row must agree with itself: a dialog is reached by
// a Yes on a draft without a file, and a draft that stays open must have been changed.
struct AnswerCase {
    const char* name;
    bool named;          // the draft has a file, saved with shaft 1 before the edit
    bool changed;        // edited to shaft 3 since
    int16_t reply;       // to the question
    SaveDialog dialog;   // the Save-as dialog's answer, when it is expected
    const char* chosen;  // the name chosen in it
    bool writeFails;     // every write fails, as on a full disk
    bool closes;
};

// The last two rows fail to write in different ways. YesWithAFileWriteFails uses the write hook on
// a good path, while YesUntitledIntoAMissingFolder names a folder that is not there and fails by
// itself with writeFails false. Both must leave the draft open after an error box.
const AnswerCase ANSWERS[] = {
    {"Unchanged", true, false, 0, SaveDialog::None, nullptr, false, true},
    {"No", true, true, IDNO, SaveDialog::None, nullptr, false, true},
    {"Cancel", true, true, IDCANCEL, SaveDialog::None, nullptr, false, false},
    {"YesWithAFile", true, true, IDYES, SaveDialog::None, nullptr, false, true},
    {"YesUntitledChosen", false, true, IDYES, SaveDialog::Chosen, "chosen.lmw", false, true},
    {"YesUntitledCancelled", false, true, IDYES, SaveDialog::Cancelled, nullptr, false, false},
    {"YesWithAFileWriteFails", true, true, IDYES, SaveDialog::None, nullptr, true, false},
    {"YesUntitledIntoAMissingFolder", false, true, IDYES, SaveDialog::Chosen, "missing/chosen.lmw", false,
     false},
};

// Failures name the case, not the bytes of the record.
void PrintTo(const PathCase& c, std::ostream* out)
{
    *out << c.name;
}
// Found by googletest through the argument's type, so it must stay in the same namespace as the
// struct.
void PrintTo(const AnswerCase& c, std::ostream* out)
{
    *out << c.name;
}

}  // namespace

class ClosePathTest : public FileCommandsTest,
                      public ::testing::WithParamInterface<std::tuple<PathCase, AnswerCase>> {
protected:
    // An ASSERT that fails here leaves this function before the pump, and the test carries on to
    // its own checks. The keys go to the draft window while the menu items go to the frame.
    static void Close(Path path, HWND draft)
    {
        switch (path) {
            case Path::MenuClose:
                ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_CLOSE));
                break;
            case Path::CtrlW:
                testing_hooks::KeyClick(draft, Qt::Key_W, Qt::ControlModifier);
                break;
            case Path::CtrlF4:
                testing_hooks::KeyClick(draft, Qt::Key_F4, Qt::ControlModifier);
                break;
            case Path::SubWindowClose:
                ASSERT_TRUE(ActiveSubWindow());
                ActiveSubWindow()->close();
                break;
            case Path::CloseAll:
                ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_CLOSE_ALL));
                break;
            case Path::CtrlQ:
                testing_hooks::KeyClick(draft, Qt::Key_Q, Qt::ControlModifier);
                break;
            case Path::FrameClose:
                ASSERT_TRUE(FrameWidget());
                FrameWidget()->close();
                break;
        }
        // Lets queued events run, so that the window is really gone, or the refusal complete,
        // before the test looks.
        Pump();
    }
};

TEST_P(ClosePathTest, AsksOnlyWhenChangedAndClosesOnlyWhenAllowed)
{
    // The first name is the whole PathCase, hence path.path for the route below.
    const auto& [path, c] = GetParam();
    HWND draft = ActiveDraft();
    ASSERT_TRUE(IsWindow(draft));
    const std::string named = PathOf("named.lmw");
    if (c.named) SaveAs(draft, 1, named);
    if (c.changed) Edit(draft, 3);
    // Copies taken before the close. The name flag and the title are compared with them if the
    // draft stays open.
    const WeavingData before = Draft(draft);
    const std::string title = testing_hooks::WindowTitle(draft);
    const std::string chosen = c.chosen ? PathOf(c.chosen) : "";

    // Answers are queued in the order the program asks for them: the question's reply first and
    // the error box's OK last. Both are message box answers, so swapping them would give OK to the
    // question.
    if (c.changed) testing_hooks::AnswerMessageBox(c.reply);
    if (c.dialog == SaveDialog::Chosen) testing_hooks::AnswerSaveFile(chosen);
    if (c.dialog == SaveDialog::Cancelled) testing_hooks::CancelFileDialog(DialogKind::SaveFile);
    // An error box is due when the hook fails the write, or when a name was chosen and the draft
    // still does not close. YesUntitledIntoAMissingFolder meets the second condition;
    // YesUntitledCancelled meets neither, since giving up the dialog is no error.
    const bool errorBox = c.writeFails || (c.dialog == SaveDialog::Chosen && !c.closes);
    if (errorBox) testing_hooks::AnswerMessageBox(IDOK);
    // Switched on after SaveAs above, whose own write has to succeed. With 0 the very first write
    // fails.
    if (c.writeFails) FailPatternWritesAfter(0);

    Close(path.path, draft);

    // One question at most, then the dialog and the failure report the answer led to.
    size_t expected = 0;
    // The count serves as the index of the next dialog, so order and number are checked together.
    // YesUntitledIntoAMissingFolder expects the question at 0, the Save-as dialog at 1 and the
    // error box at 2, which makes 3 in all; Unchanged expects 0.
    if (c.changed) {
        const std::string question =
            std::string("Save changes to \"") + (c.named ? named : "Untitled") + "\" before closing?";
        ExpectBox(expected++, frameWindow, question, SAVE_QUESTION);
    }
    // The rows that reach this dialog have no file, so it opens on "Untitled".
    if (c.dialog != SaveDialog::None) ExpectSaveDialog(expected++, "Untitled");
    if (errorBox) ExpectBox(expected++, frameWindow, "", ERROR_BOX);
    EXPECT_EQ(DialogsShown().size(), expected);
    // An answer left over means that a dialog the case counted on did not come.
    EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);

    ASSERT_EQ(IsWindow(draft), !c.closes);
    // The condition groups as (endsProgram and closes). Ctrl+Q answered No gives quit code 0,
    // Ctrl+Q answered Cancel gives -1 for no quit, and Ctrl+W gives -1 whatever the answer.
    EXPECT_EQ(testing_hooks::TakeQuitCode(), path.endsProgram && c.closes ? 0 : -1);
    if (!c.closes) {
        // Kept as it was: its edit, its name, its title.
        WeavingData kept = Draft(draft);
        // Shaft 3 holds for each row that stays open, because each of them was edited.
        EXPECT_EQ(kept.shaft[0], 3);
        EXPECT_EQ(kept.changed, 1);
        EXPECT_EQ(kept.haveFileName, before.haveFileName);
        EXPECT_STREQ(kept.fileName, c.named ? named.c_str() : "Untitled");
        EXPECT_EQ(testing_hooks::WindowTitle(draft), title);
    }
    // The file holds the edit only when Yes saved it; otherwise the saved version stands.
    const bool saved = c.reply == IDYES && c.closes;
    // YesWithAFileWriteFails has the reply Yes but does not close, so saved is false and the file
    // must still hold shaft 1: a failed write may not spoil the earlier version.
    if (c.named) {
        EXPECT_EQ(ShaftInFile(named), saved ? 3 : 1);
    }
    if (!chosen.empty()) {
        // For the missing folder this expects -99, that is, no file at the chosen path.
        EXPECT_EQ(ShaftInFile(chosen), saved ? 3 : -99);
    }
    // Nothing half-written is left behind.
    size_t files = 0;
    // Counts through subfolders too. YesWithAFile gives 1 + 0, YesUntitledChosen 0 + 1 and
    // YesUntitledCancelled 0 + 0, so a temporary file left by a failed write would make one too
    // many.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files += entry.is_regular_file();
    EXPECT_EQ(files, (c.named ? 1u : 0u) + (saved && !chosen.empty() ? 1u : 0u));
}

// Seven routes by eight answers give 56 tests, with names such as CtrlW_YesWithAFile. Googletest
// takes letters, digits and underscores in such names, so the name fields must keep to those.
INSTANTIATE_TEST_SUITE_P(EveryPathAndAnswer, ClosePathTest,
                         ::testing::Combine(::testing::ValuesIn(PATHS), ::testing::ValuesIn(ANSWERS)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST_F(FileCommandsTest, TheQuestionNamesAPathOfFullLengthWhole)
{
    HWND draft = ActiveDraft();
    // The slash and FILE_NAME_SIZE - 2 letters make FILE_NAME_SIZE - 1 characters, which leaves
    // one place for the closing null: the longest name the record can hold. No such file is
    // needed, as Cancel ends the matter before any write.
    const std::string longest = "/" + std::string(FILE_NAME_SIZE - 2, 'p');  // 255 characters
    MarkChanged(draft, longest.c_str());
    testing_hooks::AnswerMessageBox(IDCANCEL);
    SendMessage(draft, WM_CLOSE, 0, 0);
    Pump();
    ExpectBox(0, frameWindow, "Save changes to \"" + longest + "\" before closing?", SAVE_QUESTION);
    EXPECT_TRUE(IsWindow(draft));
}

// ---- Save as ------------------------------------------------------------------------------

TEST_F(FileCommandsTest, SaveAsOpensOnTheDraftsPathAndTakesTheNewName)
{
    HWND draft = ActiveDraft();
    const std::string first = PathOf("first.lmw");
    const std::string second = PathOf("second.lmw");
    SaveAs(draft, 1, first);

    // Cancelled: the draft keeps its name and title.
    testing_hooks::CancelFileDialog(DialogKind::SaveFile);
    // Nothing was edited since the set-up, so this also shows that Save as is offered for an
    // unchanged draft.
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_SAVE_AS));
    Pump();
    ExpectSaveDialog(0, first);
    EXPECT_STREQ(Draft(draft).fileName, first.c_str());
    EXPECT_EQ(testing_hooks::WindowTitle(draft), first);

    testing_hooks::ClearDialogRecords();
    Edit(draft, 2);
    testing_hooks::AnswerSaveFile(second);
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_SAVE_AS));
    Pump();
    // The dialog still opens on the first path: the cancelled attempt before it left the name
    // alone.
    ExpectSaveDialog(0, first);
    EXPECT_EQ(testing_hooks::WindowTitle(draft), second);
    WeavingData saved = Draft(draft);
    EXPECT_STREQ(saved.fileName, second.c_str());
    EXPECT_EQ(saved.haveFileName, 1);
    EXPECT_EQ(saved.changed, 0);
    // The edit went to the new file alone. The first file keeps shaft 1, so Save as does not write
    // to the old name on its way.
    EXPECT_EQ(ShaftInFile(second), 2);
    EXPECT_EQ(ShaftInFile(first), 1);
}

// ---- Revert to Saved -------------------------------------------------------------------------

namespace {

// What becomes of the draft's file between its save and the Revert. MadeAFolder leaves something
// at the path that exists but cannot be read as a file, which a mere test of existence would let
// through.
enum class FileFate { Kept, Deleted, MadeAFolder };

struct RevertCase {
    const char* name;
    int16_t reply;
    FileFate file;
    bool rereads;
};

// Both rows with an unreadable file answer Yes. With No the file would not be read, and the error
// box that the test expects for them would not come.
const RevertCase REVERTS[] = {
    {"YesRereads", IDYES, FileFate::Kept, true},
    {"NoKeeps", IDNO, FileFate::Kept, false},
    {"YesOnADeletedFile", IDYES, FileFate::Deleted, false},
    {"YesOnAFileMadeAFolder", IDYES, FileFate::MadeAFolder, false},
};

void PrintTo(const RevertCase& c, std::ostream* out)
{
    *out << c.name;
}

}  // namespace

class RevertTest : public FileCommandsTest, public ::testing::WithParamInterface<RevertCase> {};

TEST_P(RevertTest, AsksTheDraftAndRereadsOnlyWhatCanBeRead)
{
    const RevertCase& c = GetParam();
    HWND draft = ActiveDraft();
    const std::string path = PathOf("saved.lmw");
    SaveAs(draft, 1, path);
    Edit(draft, 3);
    // The file has to go before a folder can take its name, so MadeAFolder passes through both
    // lines.
    if (c.file != FileFate::Kept) std::filesystem::remove(path);
    if (c.file == FileFate::MadeAFolder) std::filesystem::create_directory(path);
    const WeavingData before = Draft(draft);
    const bool unreadable = c.file != FileFate::Kept;

    testing_hooks::AnswerMessageBox(c.reply);
    // This second answer is for the error box, which comes after the question.
    if (unreadable) testing_hooks::AnswerMessageBox(IDOK);
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_REVERT)) << "offered: a file and changes";
    Pump();

    // The question belongs to the draft window, but the error box that may follow it belongs to
    // the frame.
    ExpectBox(0, draft, "Revert to saved version?", MB_ICONQUESTION | MB_YESNO);
    if (unreadable) ExpectBox(1, frameWindow, "", ERROR_BOX);
    EXPECT_EQ(DialogsShown().size(), unreadable ? 2u : 1u);
    EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);

    const WeavingData after = Draft(draft);
    if (c.rereads) {
        EXPECT_EQ(after.shaft[0], 1);
        EXPECT_EQ(after.changed, 0);
        EXPECT_STREQ(after.fileName, path.c_str());
        EXPECT_EQ(after.haveFileName, 1);
    } else {
        // The whole record is compared, so a read that failed after filling in part of the draft
        // would show here. The changed flag must survive too, or the edit could be closed away
        // without a question.
        EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0) << "the draft exactly as it was";
        EXPECT_EQ(after.changed, 1);
    }
    EXPECT_EQ(testing_hooks::WindowTitle(draft), path);
}

INSTANTIATE_TEST_SUITE_P(EveryAnswerAndFile, RevertTest, ::testing::ValuesIn(REVERTS),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A file changed since the draft read or wrote it -----------------------------------------

namespace {

// The file's raw bytes, or an empty string when it cannot be opened, which is also what an empty
// file gives.
std::string Bytes(const std::string& path)
{
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
        std::fclose(file);
    }
    return bytes;
}

void PutBytes(const std::string& path, const std::string& bytes)
{
    // Opening with "wb" cuts an existing file to nothing and writes into the same inode.
    // RewrittenLonger therefore keeps the inode, while a path that was removed first gets a new
    // file.
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void SetTimes(const std::string& path, const struct timespec& modified)
{
    // The access time is set along with the modification time, both to the nanosecond. The call
    // itself moves the status-change time to now, which cannot be set by hand; PutTimeBack relies
    // on this.
    const struct timespec times[2] = {modified, modified};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The status of a path at the moment of construction. The word struct is needed before stat, since
// the function of the same name hides the type.
struct StatusOf {
    struct stat status {};
    explicit StatusOf(const std::string& path) { stat(path.c_str(), &status); }
};

struct ChangeCase {
    const char* name;
    // Done behind the program's back to the file of the draft window.
    std::function<void(const std::string& path, HWND draft)> change;
    // False for Deleted as well as for Untouched: with no file at the path there is nobody's work
    // to write over, so Save makes the file again without a question.
    bool asks;
};

// The bytes with one number changed, the length kept.
std::string OtherContentSameLength(std::string bytes)
{
    // The match starts at the carriage return, so 3 characters on is the digit: "-1" becomes "--".
    // The bytes must hold a line of just -1. The outcome need not be a readable pattern, because
    // after No it is compared as bytes and after Yes it is written over.
    bytes[bytes.find("\r\n-1\r\n") + 3] = '-';
    return bytes;
}

// Puts the file's modification time back to what it was, as touch -r does, once the
// clock has moved on from the file's status-change time before (which the system sets
// to now on each change, in steps coarser than a nanosecond).
void PutTimeBack(const std::string& path, const struct stat& before)
{
    // Each pass sets the modification time again and so renews the status-change time. The loop
    // ends once that time differs from the earlier one. Were the two equal, the file would carry
    // the very stamp it had, and the cases built on this could not tell a change from none.
    struct stat now {};
    do {
        SetTimes(path, before.st_mtim);
        stat(path.c_str(), &now);
    } while (now.st_ctim.tv_sec == before.st_ctim.tv_sec && now.st_ctim.tv_nsec == before.st_ctim.tv_nsec);
}

// Each keeps something of the file's stamp as it was, so each part of it counts.
const ChangeCase CHANGES[] = {
    {"Untouched", [](const std::string&, HWND) {}, false},
    {"RewrittenLonger", [](const std::string& path, HWND) { PutBytes(path, Bytes(path) + "*  more\r\n"); },
     true},
    {"SameBytesTouched",
     [](const std::string& path, HWND) {
         // Content, size and inode stay the same and the modification time moves by 10 seconds, so
         // the question must come even though no byte differs.
         struct timespec later = StatusOf(path).status.st_mtim;
         later.tv_sec += 10;
         SetTimes(path, later);
     },
     true},
    {"ReplacedBySameSizeAndTime",
     [](const std::string& path, HWND) {
         // The new content is prepared beside the file, given the old time, and then renamed over
         // it. A rename keeps the modification time, so size and time match the old file while the
         // inode is another.
         const struct timespec modified = StatusOf(path).status.st_mtim;
         PutBytes(path + ".new", OtherContentSameLength(Bytes(path)));
         SetTimes(path + ".new", modified);
         ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
     },
     true},
    // Written over in place, the same size, its modification time put back (touch -r,
    // cp -p, rsync --inplace -t): only the status-change time tells.
    {"RewrittenInPlaceWithItsTimePutBack",
     [](const std::string& path, HWND) {
         const struct stat before = StatusOf(path).status;
         const std::string bytes = OtherContentSameLength(Bytes(path));
         // Opened without O_TRUNC and written over from offset 0 with as many bytes as before, so
         // the inode and the size stay. The check at the end confirms that the case is the one
         // intended.
         const int descriptor = open(path.c_str(), O_WRONLY);
         ASSERT_GE(descriptor, 0);
         ASSERT_EQ(pwrite(descriptor, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
         close(descriptor);
         PutTimeBack(path, before);
         ASSERT_EQ(StatusOf(path).status.st_ino, before.st_ino);
     },
     true},
    // Deleted and made again, the same size and times, on the same inode number, which
    // ext4 gives back at once. Where the file system gave another number, the draft's
    // stamp is given that one, as though it had been the same.
    {"DeletedAndMadeAgainOnTheSameInode",
     [](const std::string& path, HWND draft) {
         // Status and bytes are both taken before the removal, since afterwards there is nothing
         // to read them from.
         const struct stat before = StatusOf(path).status;
         const std::string bytes = OtherContentSameLength(Bytes(path));
         ASSERT_EQ(std::remove(path.c_str()), 0);
         PutBytes(path, bytes);
         PutTimeBack(path, before);
         const struct stat now = StatusOf(path).status;
         if (now.st_ino != before.st_ino) {
             FileStamp stamp = StoredFileStamp(draft);
             // Makes sure that the stored stamp really describes the file that was removed. After
             // the inode is replaced the status-change time still differs, and that is what must
             // bring the question.
             ASSERT_EQ(stamp.inode, before.st_ino);
             stamp.inode = now.st_ino;
             StoreFileStamp(draft, stamp);
         }
     },
     true},
    {"Deleted", [](const std::string& path, HWND) { std::remove(path.c_str()); }, false},
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.name;
}

}  // namespace

// Each change is paired with both replies, 14 tests in all. For a change that asks nothing the
// reply goes unused, and the two runs are alike.
class ChangedFileTest : public FileCommandsTest,
                        public ::testing::WithParamInterface<std::tuple<ChangeCase, int16_t>> {};

TEST_P(ChangedFileTest, SaveAsksBeforeWritingOverAFileChangedSince)
{
    const auto& [c, reply] = GetParam();
    HWND draft = ActiveDraft();
    const std::string path = PathOf("draft.lmw");
    SaveAs(draft, 1, path);
    Edit(draft, 3);
    c.change(path, draft);
    // Taken after the change, so that No is measured against the other's version and not against
    // the draft's own save.
    const std::string behind = Bytes(path);

    if (c.asks) testing_hooks::AnswerMessageBox(reply);
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_SAVE));
    Pump();

    EXPECT_EQ(DialogsShown().size(), c.asks ? 1u : 0u);
    if (c.asks) ExpectBox(0, frameWindow, CHANGED_TEXT, CHANGED_QUESTION);
    // Deleted with the reply No counts as saved, since no question was put: the file is made again
    // with shaft 3.
    const bool saved = !c.asks || reply == IDYES;
    EXPECT_EQ(Draft(draft).changed, saved ? 0 : 1);
    if (saved) {
        EXPECT_EQ(ShaftInFile(path), 3);
    } else {
        EXPECT_EQ(Bytes(path), behind) << "No leaves the other's file as it is";
    }
    // Saved, the draft's stamp is the file it wrote: the next Save asks nothing.
    if (saved) {
        // Shaft 4 tells this second save from the first. The records are cleared because the first
        // save may have shown the question.
        testing_hooks::ClearDialogRecords();
        Edit(draft, 4);
        ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_SAVE));
        Pump();
        EXPECT_TRUE(DialogsShown().empty());
        EXPECT_EQ(ShaftInFile(path), 4);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryChangeAndAnswer, ChangedFileTest,
                         ::testing::Combine(::testing::ValuesIn(CHANGES), ::testing::Values(IDYES, IDNO)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == IDYES ? "_Yes" : "_No");
                         });

// Two windows on one file: the one that saves second is asked, whether the other read
// the file too or took it over with Save as; a Revert rereads and so settles it.
TEST_F(FileCommandsTest, TheSecondWindowToSaveAFileIsAsked)
{
    // The file's shaft goes 1, 2, 5, 7 through this test. The edits to 3 and 6 are the ones
    // refused with No, so neither may be found in the file.
    const std::string path = PathOf("shared.lmw");
    SaveAs(ActiveDraft(), 1, path);
    std::vector<HWND> opened;
    for (int i = 0; i < 2; ++i) {
        testing_hooks::AnswerOpenFile(path);
        ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_OPEN));
        Pump();
        opened.push_back(ActiveDraft());
    }
    const HWND first = opened[0];
    const HWND second = opened[1];
    // Clears the dialog records but must leave queued answers alone, as the test queues the reply
    // before calling this. The command goes straight to the given draft, whichever window is
    // active.
    auto save = [](HWND draft, int16_t shaft) {
        testing_hooks::ClearDialogRecords();
        Edit(draft, shaft);
        SendMessage(draft, WM_COMMAND, IDM_SAVE, 0);
        Pump();
    };

    // The first window's stamp still matches the file here. Its save changes the file, which makes
    // the stamp held by the second window out of date.
    save(first, 2);
    EXPECT_TRUE(DialogsShown().empty());
    EXPECT_EQ(ShaftInFile(path), 2);
    testing_hooks::AnswerMessageBox(IDNO);
    save(second, 3);
    ExpectBox(0, frameWindow, CHANGED_TEXT, CHANGED_QUESTION);
    EXPECT_EQ(ShaftInFile(path), 2) << "the first window's work stands";

    // Save as onto the file from another draft, then Save in the first window.
    SaveAs(ActiveDraft(), 5, path);
    testing_hooks::AnswerMessageBox(IDNO);
    save(first, 6);
    ExpectBox(0, frameWindow, CHANGED_TEXT, CHANGED_QUESTION);
    EXPECT_EQ(ShaftInFile(path), 5);

    // Reverted, the first window holds the file as it now is, and saves without a question.
    testing_hooks::AnswerMessageBox(IDYES);
    SendMessage(first, WM_COMMAND, IDM_REVERT, 0);
    Pump();
    EXPECT_EQ(Draft(first).shaft[0], 5);
    // The Revert question is cleared from the records inside save, so an empty list afterwards
    // speaks for the Save alone.
    save(first, 7);
    EXPECT_TRUE(DialogsShown().empty());
    EXPECT_EQ(ShaftInFile(path), 7);
}

// ---- Open ------------------------------------------------------------------------------------

TEST_F(FileCommandsTest, TheSameFileOpenedTwiceGivesTwoIndependentDrafts)
{
    const std::string path = PathOf("twice.lmw");
    SaveAs(ActiveDraft(), 4, path);
    std::vector<HWND> opened;
    for (int i = 0; i < 2; ++i) {
        testing_hooks::AnswerOpenFile(path);
        ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_OPEN));
        Pump();
        opened.push_back(ActiveDraft());
    }
    // The draft that wrote the file and the two opened from it.
    ASSERT_EQ(Drafts().size(), 3u);
    ASSERT_NE(opened[0], opened[1]);
    // The records start with the first Open, since SaveAs cleared its own.
    const testing_hooks::DialogRecord& dialog = DialogsShown().at(0);
    EXPECT_EQ(dialog.kind, DialogKind::OpenFile);
    EXPECT_EQ(dialog.owner, frameWindow);
    EXPECT_EQ(dialog.text, "*.lmw");
    EXPECT_EQ(dialog.caption, "File to Open");
    EXPECT_EQ(dialog.style, OFN_FILEMUSTEXIST);
    EXPECT_EQ(DialogsShown().size(), 2u) << "no warning about the second copy";
    for (HWND window : opened) {
        WeavingData read = Draft(window);
        EXPECT_EQ(read.shaft[0], 4);
        EXPECT_EQ(read.haveFileName, 1);
        EXPECT_EQ(read.changed, 0);
        EXPECT_STREQ(read.fileName, path.c_str());
        EXPECT_EQ(testing_hooks::WindowTitle(window), path);
    }
    // An edit in one copy must not reach the other, which shows that each window has a record of
    // its own.
    Edit(opened[0], 6);
    EXPECT_EQ(Draft(opened[1]).shaft[0], 4);
    EXPECT_EQ(Draft(opened[1]).changed, 0);
}

namespace {

// The client area's size, which follows the window's outer size.
std::pair<int, int> ClientSize(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    return {client.right - client.left, client.bottom - client.top};
}

}  // namespace

// A draft of another loom size opens in a window of its size, and Revert to a file of the
// small loom gives the window the small loom's size again.
TEST_F(FileCommandsTest, ADraftOfAnotherSizeOpensAndRevertsInAWindowOfItsSize)
{
    // The fixture's own draft gives the measure of a small-loom window, both for the differences
    // below and for the size after Revert.
    const HWND small = ActiveDraft();
    const auto [smallWidth, smallHeight] = ClientSize(small);
    const std::string path = PathOf("four_shafts.lmw");
    // A record with no window, reset first so that fields not named here hold proper values. With
    // 4 shafts and 6 pedals the indices run to 3 and 5, so shaft[0] = 3 and connected[5][3] sit at
    // the far edge of that loom.
    WeavingData saved{};
    ResetDraft(HWND(), &saved, 1);
    saved.shafts = 4;
    saved.pedals = 6;
    saved.shaft[0] = 3;
    saved.connected[5][3] = 1;
    std::snprintf(saved.fileName, FILE_NAME_SIZE, "%s", path.c_str());
    ASSERT_TRUE(WritePatternFile(HWND(), &saved));

    testing_hooks::AnswerOpenFile(path);
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_OPEN));
    Pump();
    const HWND opened = ActiveDraft();
    ASSERT_NE(opened, small);
    EXPECT_EQ(Draft(opened).shafts, 4);
    EXPECT_EQ(Draft(opened).pedals, 6);
    EXPECT_EQ(Draft(opened).connected[5][3], 1);
    const DraftLayout& layout = LoomLayout(4, 6);
    const auto [width, height] = ClientSize(opened);
    // Differences are compared instead of sizes: whatever the client area adds equally to both
    // windows cancels out, and what remains must be the difference between the two layouts.
    EXPECT_EQ(width - smallWidth, DraftWindowWidth(layout) - DraftWindowWidth(smallLoomLayout));
    EXPECT_EQ(height - smallHeight, DraftWindowHeight(layout) - DraftWindowHeight(smallLoomLayout));

    // The file is replaced behind the opened draft by one for the small loom. Only then is the
    // draft edited, so that it has a change to revert.
    WeavingData smallLoom = Draft(small);
    std::snprintf(smallLoom.fileName, FILE_NAME_SIZE, "%s", path.c_str());
    ASSERT_TRUE(WritePatternFile(HWND(), &smallLoom));
    Edit(opened, 1);
    testing_hooks::ClearDialogRecords();
    testing_hooks::AnswerMessageBox(IDYES);
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_REVERT));
    Pump();
    EXPECT_EQ(Draft(opened).shafts, SHAFTS);
    EXPECT_EQ(Draft(opened).pedals, PEDALS);
    EXPECT_EQ(ClientSize(opened), ClientSize(small));
    EXPECT_EQ(DialogsShown().size(), 1u);
}

TEST_F(FileCommandsTest, AFileThatCannotBeReadLeavesNoWindowAndOneErrorBox)
{
    HWND first = ActiveDraft();
    const std::string broken = PathOf("broken.lmw");
    FILE* file = std::fopen(broken.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not a draft\r\n", file);
    std::fclose(file);
    testing_hooks::AnswerOpenFile(broken);
    // The real box, so that the program runs behind it as it does for the weaver.
    std::vector<HWND> behind;
    // Set up before the menu choice, because that call does not come back until the box is closed.
    // No message box answer is queued, so a real QMessageBox opens.
    WhenModalOpens<QMessageBox>([&](QMessageBox* box) {
        behind = Drafts();
        box->button(QMessageBox::Ok)->click();
    });
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_OPEN));
    Pump();

    // The Open dialog is at 0 and the error box at 1.
    EXPECT_EQ(DialogsShown().size(), 2u);
    ExpectBox(1, frameWindow, "", ERROR_BOX);
    EXPECT_EQ(Drafts(), std::vector<HWND>{first});
    EXPECT_EQ(testing_hooks::WindowTitle(first), "Untitled");
    // No window is made for the file while the box tells why it could not be read.
    EXPECT_EQ(behind, std::vector<HWND>{first});
}

TEST_F(FileCommandsTest, AReadOnlyOpenIsUntitledAndAsksForANameToSave)
{
    const std::string path = PathOf("kept.lmw");
    SaveAs(ActiveDraft(), 5, path);
    // The second argument ticks "read only" in the answer.
    testing_hooks::AnswerOpenFile(path, true);
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_OPEN));
    Pump();
    HWND opened = ActiveDraft();
    EXPECT_EQ(testing_hooks::WindowTitle(opened), "Untitled");
    // The content is read as usual, shaft 5, but the path is not kept, so a Save has no file of
    // its own to write to.
    EXPECT_EQ(Draft(opened).haveFileName, 0);
    EXPECT_EQ(Draft(opened).shaft[0], 5);

    // Edited, its question names "Untitled"; Yes asks for a name rather than writing.
    Edit(opened, 6);
    testing_hooks::ClearDialogRecords();
    testing_hooks::AnswerMessageBox(IDYES);
    // Yes followed by a cancelled name saves nothing, so the close must be given up: the window is
    // still there below.
    testing_hooks::CancelFileDialog(DialogKind::SaveFile);
    SendMessage(opened, WM_CLOSE, 0, 0);
    Pump();
    ExpectBox(0, frameWindow, "Save changes to \"Untitled\" before closing?", SAVE_QUESTION);
    ExpectSaveDialog(1, "Untitled");
    ASSERT_TRUE(IsWindow(opened));

    // Save asks for a name in the same way.
    testing_hooks::ClearDialogRecords();
    testing_hooks::CancelFileDialog(DialogKind::SaveFile);
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_SAVE));
    Pump();
    EXPECT_EQ(DialogsShown().size(), 1u);
    ExpectSaveDialog(0, "Untitled");
    // After an edit to shaft 6, a close and a Save, the original is still as it was.
    EXPECT_EQ(ShaftInFile(path), 5);
}

// ---- The real dialogs ---------------------------------------------------------------------------

TEST_F(FileCommandsTest, SaveThroughTheRealDialogNamesAnUntitledDraft)
{
    HWND draft = ActiveDraft();
    Edit(draft, 2);
    std::string initialName;
    // The callback is set up before the key press, which runs the dialog's own loop. An ASSERT
    // failing inside it leaves the callback but not the test.
    WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(name);
        initialName = name->text().toStdString();
        // Typed without an extension, to see that one is added to the name, the window's title and
        // the record alike.
        name->setText(QString::fromStdString(PathOf("typed")));
        PressAccept(dialog);
    });
    testing_hooks::KeyClick(draft, Qt::Key_S, Qt::ControlModifier);
    Pump();

    const std::string path = PathOf("typed.lmw");  // the default extension added
    EXPECT_EQ(initialName, "Untitled");
    EXPECT_EQ(ShaftInFile(path), 2);
    EXPECT_EQ(testing_hooks::WindowTitle(draft), path);
    WeavingData saved = Draft(draft);
    EXPECT_STREQ(saved.fileName, path.c_str());
    EXPECT_EQ(saved.haveFileName, 1);
    EXPECT_EQ(saved.changed, 0);
}

TEST_F(FileCommandsTest, OpenThroughTheRealDialogWithReadOnlyTickedGivesAnUntitledDraft)
{
    const std::string path = PathOf("shared.lmw");
    SaveAs(ActiveDraft(), 7, path);
    bool ticked = false;
    WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
        auto* readOnly = dialog->findChild<QCheckBox*>("readOnly");
        ASSERT_TRUE(readOnly);
        readOnly->setChecked(true);
        ticked = true;
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(path));
        PressAccept(dialog);
    });
    testing_hooks::KeyClick(ActiveDraft(), Qt::Key_O, Qt::ControlModifier);
    Pump();

    // Shows that the callback ran to the tick; without it, an "Untitled" window below could not be
    // put down to the read-only box.
    ASSERT_TRUE(ticked);
    ASSERT_EQ(Drafts().size(), 2u);
    HWND opened = ActiveDraft();
    EXPECT_EQ(testing_hooks::WindowTitle(opened), "Untitled");
    WeavingData read = Draft(opened);
    EXPECT_EQ(read.haveFileName, 0);
    EXPECT_EQ(read.changed, 0);
    EXPECT_EQ(read.shaft[0], 7);
}

// ---- A close that arrives while a dialog on the draft is open ---------------------------------

namespace {

// The dialogs that can be open on a draft when a close arrives. The question before closing is
// among them, so a second close is tried on top of the first.
enum class Opener { CloseQuestion, RevertQuestion, SaveAsDialog, WriteErrorBox, ColourDialog, GapWarning };

struct NestedCloseCase {
    const char* name;
    Opener opener;
    const char* answer;  // the button pressed: "Yes", "No", "Cancel", "OK", or "" to reject
    bool draftStays;
    // For SaveAsChosen this stays 1: the edit goes to the other path, which the test checks apart.
    int16_t shaftInFile;  // the draft was saved with shaft 1 and edited to shaft 3 since
    int16_t shaftInDraft;
};

// RevertYes is the row where the draft's shaft goes back to 1, as the file is read again. In the
// rows where the draft goes, shaftInDraft is 0 and is not looked at.
const NestedCloseCase NESTED_CLOSES[] = {
    {"TwoClosesYes", Opener::CloseQuestion, "Yes", false, 3, 0},
    {"TwoClosesNo", Opener::CloseQuestion, "No", false, 1, 0},
    {"TwoClosesCancel", Opener::CloseQuestion, "Cancel", true, 1, 3},
    {"RevertYes", Opener::RevertQuestion, "Yes", true, 1, 1},
    {"RevertNo", Opener::RevertQuestion, "No", true, 1, 3},
    {"SaveAsChosen", Opener::SaveAsDialog, "OK", true, 1, 3},
    {"SaveAsCancelled", Opener::SaveAsDialog, "", true, 1, 3},
    {"WriteErrorBox", Opener::WriteErrorBox, "OK", true, 1, 3},
    {"ColourChosen", Opener::ColourDialog, "OK", true, 1, 3},
    {"ColourCancelled", Opener::ColourDialog, "", true, 1, 3},
    {"GapWarning", Opener::GapWarning, "OK", true, 1, 3},
};

void Answer(QDialog* dialog, const std::string& answer, const std::string& saveAsPath)
{
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        // Buttons are found by their label with the mnemonic mark taken out, so "&Yes" matches
        // "Yes". An empty answer is therefore not for message boxes; it rejects the other dialogs.
        for (QAbstractButton* button : box->buttons())
            if (button->text().remove('&') == QString::fromStdString(answer)) {
                button->click();
                return;
            }
        FAIL() << "no button " << answer;
    }
    if (answer.empty()) {
        // The file dialog is tried before the plain accept, because it is a QDialog too and needs
        // a name typed first.
        dialog->reject();
    } else if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
        files->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(saveAsPath));
        PressAccept(files);
    } else {
        dialog->accept();
    }
}

}  // namespace

class NestedCloseTest : public FileCommandsTest, public ::testing::WithParamInterface<NestedCloseCase> {};

// The weaver's close (a second click on the close box, say) reaches the program inside
// the dialog's own loop: that dialog is the one answer, so the close is refused, and the
// record under the dialog stays alive.
TEST_P(NestedCloseTest, IsRefusedAndTheDialogAloneDecides)
{
    const NestedCloseCase& c = GetParam();
    HWND draft = ActiveDraft();
    const std::string path = PathOf("held.lmw");
    const std::string otherPath = PathOf("other.lmw");
    SaveAs(draft, 1, path);
    Edit(draft, 3);

    // Posted, not sent: the message that opens the dialog and the close after it both wait in the
    // queue until Pump. A sent message would run the dialog here, before the callback that answers
    // it is in place.
    switch (c.opener) {
        case Opener::CloseQuestion:
            PostMessage(draft, WM_CLOSE, 0, 0);
            break;
        case Opener::RevertQuestion:
            PostMessage(frameWindow, WM_COMMAND, IDM_REVERT, 0);
            break;
        case Opener::SaveAsDialog:
            PostMessage(frameWindow, WM_COMMAND, IDM_SAVE_AS, 0);
            break;
        case Opener::WriteErrorBox:
            // Comes after SaveAs, so the file already holds shaft 1 and just the Save posted here
            // fails.
            FailPatternWritesAfter(0);
            PostMessage(frameWindow, WM_COMMAND, IDM_SAVE, 0);
            break;
        case Opener::ColourDialog: {
            // The Ctrl key with a click on a palette box opens the colour dialog. The 5 pixels
            // bring the click inside the box's edge.
            const RECT& box = smallLoomLayout.colourBoxes[2];
            PostMessage(draft, WM_LBUTTONDOWN, MK_CONTROL, MAKELPARAM(box.left + 5, box.top + 5));
            break;
        }
        case Opener::GapWarning: {
            // Cells are stored pedal by pedal, so this is pedal 0 in row 5.
            const RECT& cell = smallLoomLayout.pedallingCells[0 * ROWS + 5];
            PostMessage(draft, WM_LBUTTONDOWN, 0, MAKELPARAM(cell.left + 3, cell.top + 3));
            break;
        }
    }
    PostMessage(draft, WM_CLOSE, 0, 0);
    // A second dialog opened by the refused close would otherwise wait for ever.
    testing_hooks::SetDialogWatchdog(3000);
    bool answered = false;
    WhenModalOpens<QDialog>([&](QDialog* dialog) {
        testing_hooks::PumpUntilIdle();  // the queued close arrives while the dialog is open
        Answer(dialog, c.answer, otherPath);
        // Guards the checks below: if no dialog had opened, several of them would pass without
        // having tested anything.
        answered = true;
    });
    Pump();
    // The failure and the watchdog are switched off before the first ASSERT, which might leave the
    // test.
    FailPatternWritesAfter(-1);
    testing_hooks::SetDialogWatchdog(0);

    ASSERT_TRUE(answered);
    // The refused close shows nothing itself. In the TwoCloses rows this means that the second
    // close does not ask the question again.
    EXPECT_EQ(DialogsShown().size(), 1u) << "one question, one dialog";
    EXPECT_EQ(IsWindow(draft), c.draftStays ? TRUE : FALSE);
    EXPECT_EQ(ShaftInFile(path), c.shaftInFile);
    // A chosen name has the edit, shaft 3, in the other file, while the first file was checked
    // above to hold 1.
    if (c.opener == Opener::SaveAsDialog && c.answer[0]) {
        EXPECT_EQ(ShaftInFile(otherPath), 3);
    }
    if (c.draftStays) {
        EXPECT_EQ(Draft(draft).shaft[0], c.shaftInDraft);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, NestedCloseTest, ::testing::ValuesIn(NESTED_CLOSES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Every edit is a change to keep ----------------------------------------------------------

// A new draft with no pedalling keeps a blank pattern, and with automatic redraw off the
// pattern is not calculated at all: the edit alone must mark the draft changed, so that
// closing it asks.
TEST_F(FileCommandsTest, EveryKindOfEditMarksTheDraftChangedAndClosingAsks)
{
    auto centre = [](const RECT& r) {
        return POINT{static_cast<int16_t>((r.left + r.right) / 2),
                     static_cast<int16_t>((r.top + r.bottom) / 2)};
    };
    struct EditCase {
        const char* name;
        std::function<void(WeavingData*)> before;  // content the draft has, unchanged
        std::function<void(HWND)> edit;
    };
    // The returned function keeps a reference to the cell, so the cell must outlive it: pass a
    // member of a lasting layout, as below, and not a temporary RECT. The helper centre is copied
    // in for the same reason.
    auto click = [&](const RECT& cell, uint16_t keys = 0) {
        return [&cell, keys, centre](HWND draft) {
            POINT p = centre(cell);
            testing_hooks::Click(draft, p.x, p.y, keys);
        };
    };
    // Commands go to the frame, which passes them to the active draft; the draft made for each
    // round must therefore be the active one.
    auto command = [](UINT id) { return [id](HWND) { SendMessage(frameWindow, WM_COMMAND, id, 0); }; };
    auto nothing = [](WeavingData*) {};
    // Threads 0 and 1 on shafts 2 and 3. The case that clears a thread clicks cell 0 * SHAFTS + 2,
    // the one that is filled here.
    auto threaded = [](WeavingData* d) {
        d->shaft[0] = 2;
        d->shaft[1] = 3;
    };
    // Rows 19 and 18 on pedals 1 and 2, so cell 2 * ROWS + 18 in the clearing case is a filled
    // one.
    auto pedalled = [](WeavingData* d) {
        d->pedal[19] = 1;
        d->pedal[18] = 2;
    };
    const EditCase cases[] = {
        {"threading", nothing, click(smallLoomLayout.threadingCells[4 * SHAFTS + 2])},
        {"threading cleared", threaded, click(smallLoomLayout.threadingCells[0 * SHAFTS + 2], MK_CONTROL)},
        {"thread colour",
         [](WeavingData* d) {
             // The thread is already on the shaft that is clicked, so the click alters its colour
             // and not the threading. The row colour case does the same for a row.
             d->shaft[4] = 2;
             d->currentColour = 3;
         },
         click(smallLoomLayout.threadingCells[4 * SHAFTS + 2])},
        {"tie-up", nothing, click(smallLoomLayout.tieUpCells[1 * SHAFTS + 5])},
        {"pedalling", nothing, click(smallLoomLayout.pedallingCells[3 * ROWS + 19])},
        {"pedalling cleared", pedalled, click(smallLoomLayout.pedallingCells[2 * ROWS + 18], MK_CONTROL)},
        {"row colour",
         [](WeavingData* d) {
             d->pedal[19] = 3;
             d->currentColour = 4;
         },
         click(smallLoomLayout.pedallingCells[3 * ROWS + 19])},
        {"palette", nothing,
         [&](HWND draft) {
             // The answer is queued first, since the click opens the colour dialog. The helper
             // returns a function, which is called at once with the draft.
             testing_hooks::AnswerColour(RGB(1, 2, 3));
             click(smallLoomLayout.colourBoxes[6], MK_CONTROL)(draft);
         }},
        {"duplicate threading", threaded, command(IDM_DUPLICATE_THREADING)},
        {"duplicate pedalling", pedalled, command(IDM_DUPLICATE_PEDALLING)},
        {"clear threading", threaded, command(IDM_CLEAR_THREADING)},
        {"clear tie-up", [](WeavingData* d) { d->connected[0][0] = 1; }, command(IDM_CLEAR_TIEUP)},
        {"clear pedalling", pedalled, command(IDM_CLEAR_PEDALLING)},
        {"reverse side", nothing, command(IDM_REVERSE_SIDE)},
    };
    // Fourteen edits, each with redraw on and off, and each on a new draft, so that no change is
    // carried from one round to the next.
    for (int autoRedraw : {1, 0}) {
        for (const EditCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (autoRedraw ? ", automatic redraw" : ", redraw off"));
            HWND draft = NewDraft();
            WithDraft(draft, [&](WeavingData* data) {
                c.before(data);
                data->autoRedraw = autoRedraw;
                // Cleared after the starting content is put in, so that a set flag later can come
                // from the edit alone.
                data->changed = 0;
            });
            c.edit(draft);
            Pump();
            EXPECT_EQ(Draft(draft).changed, 1);
            // The palette case has shown a colour dialog by now; without this the count of 1 below
            // would include it.
            testing_hooks::ClearDialogRecords();
            testing_hooks::AnswerMessageBox(IDNO);
            SendMessage(frameWindow, WM_COMMAND, IDM_CLOSE, 0);
            Pump();
            EXPECT_EQ(DialogsShown().size(), 1u) << "closing asks";
            EXPECT_FALSE(IsWindow(draft));
            // Drops the reply if the question did not come, so that a failed round does not hand
            // its answer to the next.
            testing_hooks::ClearAnswers();
        }
    }
}
