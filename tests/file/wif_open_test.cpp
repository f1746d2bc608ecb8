// Opening WIF files in the real program: the draft an import makes, the name it proposes
// to Save, the box of what was fitted, refusals, and the real Open dialog's filters.
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../shell/shell_fixture.h"
#include "base/layout.h"
#include "file/pattern_file.h"
#include "model/drawdown.h"
#include "platform/commdlg.h"
#include "platform/kernel.h"
#include "support/clipboard_text.h"
#include "support/file_bytes.h"
#include "support/modal_dialogs.h"
#include "support/scratch_folder.h"

using shell_test::ShellTest;
using testing_hooks::DialogKind;

using test_support::WhenModalOpens;

namespace {

namespace fs = std::filesystem;

// Four ends on shafts 1 to 4, a straight tie-up, picks on treadles 1 to 4, the reverse
// side, for a loom of 4 shafts and 4 treadles: a file that fits as it is, so nothing is
// noted, and opens as a 4-shaft, 4-pedal draft.
const char FITTING[] =
    "[WIF]\r\nVersion=1.1\r\n[WEAVING]\r\nShafts=4\r\nTreadles=4\r\nRising Shed=true\r\n"
    "[WARP]\r\nThreads=4\r\n[WEFT]\r\nThreads=4\r\n"
    "[THREADING]\r\n1=1\r\n2=2\r\n3=3\r\n4=4\r\n"
    "[TIEUP]\r\n1=1,2\r\n2=2,3\r\n3=3,4\r\n4=4,1\r\n"
    "[TREADLING]\r\n1=1\r\n2=2\r\n3=3\r\n4=4\r\n"
    "[PRIVATE LOOMWRIGHT]\r\nReverse Side=true\r\n";

// 40 ends with a sinking shed: two adjustments.
std::string Adjusted()
{
    // The counts in [WEAVING] are left out and the lines end in a bare LF, so this text also
    // covers a looser layout than FITTING has.
    std::string text = "[WIF]\nVersion=1.1\n[WEAVING]\nRising Shed=false\n[WARP]\nThreads=40\n[THREADING]\n";
    // Shafts cycle 1, 2, 3, 4: end 4 gives 1 + 3 % 4 = 4, end 5 gives 1 + 4 % 4 = 1, and end 40
    // lands on shaft 4. Ends 37 to 40 are the ones beyond the 36 heddles of a draft.
    for (int end = 1; end <= 40; ++end)
        text += std::to_string(end) + "=" + std::to_string(1 + (end - 1) % 4) + "\n";
    text += "[TIEUP]\n1=1\n2=2\n[TREADLING]\n1=1\n2=2\n";
    return text;
}

// Ends on 33 shafts, one more than the largest loom.
std::string ThirtyThreeShafts()
{
    // No Shafts entry is given, so the number 33 in the refusal can only come from the threading
    // itself.
    std::string text = "[WIF]\n[THREADING]\n";
    for (int end = 1; end <= 33; ++end) text += std::to_string(end) + "=" + std::to_string(end) + "\n";
    return text;
}

using test_support::WriteBytes;

using test_support::SetClipboardText;

using test_support::ReadBytes;

}  // namespace

// Each test gets its own scratch folder and drives the program through menu commands. Dialog
// answers are scripted before the command that needs them, and the recorded dialogs are checked
// afterwards.
class WifOpenTest : public ShellTest {
protected:
    // Must stay declared before folder, which is initialised from it; members are built in the
    // order of their declaration.
    test_support::ScratchFolder scratch{"wif-open"};
    const fs::path folder = scratch.path;

    // Copies the matching records in the order they were shown. They go back to the last
    // ClearDialogRecords, so a test that counts boxes for one step clears the records just before
    // that step.
    static std::vector<testing_hooks::DialogRecord> Shown(DialogKind kind)
    {
        std::vector<testing_hooks::DialogRecord> shown;
        for (const auto& record : testing_hooks::DialogsShown())
            if (record.kind == kind) shown.push_back(record);
        return shown;
    }

    // Opens the file through File > Open with a scripted answer (and one for the error
    // box when it is to fail); the new draft, if any.
    HWND Open(const fs::path& path, bool failing = false)
    {
        // The count before the command is what tells a new draft from a refusal: the active draft
        // alone would look the same when the old one simply stayed active.
        const size_t before = Drafts().size();
        // Both answers have to be waiting before the command runs, since the dialogs open while
        // Command is still at work.
        testing_hooks::AnswerOpenFile(path.string());
        if (failing) testing_hooks::AnswerMessageBox(IDOK);
        Command(IDM_OPEN);
        // A null handle means that no window was added, which the refusal test relies on.
        return Drafts().size() > before ? ActiveDraft() : HWND();
    }
};

// Each file holds the same FITTING bytes, so only the name differs from case to case and any
// difference in the result comes from the name.
TEST_F(WifOpenTest, AWifFileBecomesAnUnsavedDraftNamedAfterIt)
{
    // Whatever the name, the content decides; the proposed name ends in .lmw.
    struct Case {
        const char* name;
        const char* proposed;
    };
    // Only the last extension is replaced, so two.dots.txt keeps its first dot. A leading dot
    // starts a name and not an extension, so .hidden gains .lmw whole. For already.lmw the
    // proposed name is the same as that of the imported file.
    const Case cases[] = {
        {"rose.wif", "rose.lmw"},         {"ROSE.WIF", "ROSE.lmw"},   {"no-extension", "no-extension.lmw"},
        {"two.dots.txt", "two.dots.lmw"}, {".hidden", ".hidden.lmw"}, {"already.lmw", "already.lmw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the check further down that no box was shown would also count boxes from
        // earlier cases.
        testing_hooks::ClearDialogRecords();
        WriteBytes(folder / c.name, FITTING);
        HWND draft = Open(folder / c.name);
        ASSERT_TRUE(draft);
        EXPECT_EQ(testing_hooks::WindowTitle(draft), std::string(c.name) + " (imported)");
        const WeavingData data = Draft(draft);
        EXPECT_STREQ(data.fileName, (folder / c.proposed).c_str());
        // The name is filled in but flagged as not yet a real file. That pair is what makes Save
        // ask first, with the name as its proposal.
        EXPECT_EQ(data.haveFileName, 0);
        EXPECT_EQ(data.changed, 0);
        EXPECT_EQ(data.inverse, 1);
        // The file's 4 shafts and 4 treadles, the window fitted to them.
        EXPECT_EQ(data.shafts, 4);
        EXPECT_EQ(data.pedals, 4);
        // The outer size, frame included, is compared with the size worked out for a 4 by 4 loom,
        // so a window left at another loom's size fails here.
        int width = 0, height = 0;
        testing_hooks::WindowOuterSize(draft, &width, &height);
        EXPECT_EQ(width, DraftWindowWidth(LoomLayout(4, 4)));
        EXPECT_EQ(height, DraftWindowHeight(LoomLayout(4, 4)));
        // End 1 on shaft 1, the bottom row; pick 1 the bottom row on treadle 1.
        EXPECT_EQ(data.shaft[0], 3);
        // Shaft n is stored at index S - n, so with 4 shafts end 4 on shaft 4 is at 4 - 4 = 0. End
        // 5 is not in the file and stays at -1.
        EXPECT_EQ(data.shaft[3], 0);
        EXPECT_EQ(data.shaft[4], -1);
        EXPECT_EQ(data.pedal[ROWS - 1], 0);
        EXPECT_EQ(data.pedal[ROWS - 4], 3);
        // Treadle 1 is tied to shafts 1 and 2, stored at indexes 3 and 2. Index 1 is shaft 3,
        // which the file leaves untied.
        EXPECT_NE(data.connected[0][3], 0);
        EXPECT_NE(data.connected[0][2], 0);
        EXPECT_EQ(data.connected[0][1], 0);
        // The pattern is calculated: the same as a fresh calculation gives.
        WeavingData fresh = data;
        // The copy is emptied first, so cells carried over from the imported pattern cannot make
        // the comparison succeed.
        for (auto& column : fresh.pattern)
            for (int16_t& cell : column) cell = COLOUR_EMPTY;
        CalculatePattern(HWND(), &fresh);
        EXPECT_EQ(std::memcmp(fresh.pattern, data.pattern, sizeof data.pattern), 0);
        // Nothing noted, no box; the file itself is left as it was.
        EXPECT_TRUE(Shown(DialogKind::MessageBox).empty());
        EXPECT_EQ(ReadBytes(folder / c.name), FITTING);
        // The draft is unchanged, so no answer is scripted for a save question. Closing it here
        // keeps drafts from piling up over the cases.
        SendMessage(draft, WM_CLOSE, 0, 0);
        Pump();
    }
}

// The box is inspected while it is still open, because the order of window and box can't be seen
// once the command has returned.
TEST_F(WifOpenTest, WhatWasFittedIsListedInOneBoxOnceTheWindowIsThere)
{
    WriteBytes(folder / "wide.wif", Adjusted());
    std::string text, caption;
    size_t draftsMeanwhile = 0;
    std::string titleMeanwhile;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The hook is set before Open, as Open doesn't return until the box is closed. It only
    // collects values; they are checked afterwards, so a wrong value cannot keep the box from
    // being closed.
    WhenModalOpens<QMessageBox>([&](QMessageBox* box) {
        text = box->text().toStdString();
        caption = box->windowTitle().toStdString();
        icon = box->icon();
        draftsMeanwhile = Drafts().size();
        titleMeanwhile = testing_hooks::WindowTitle(ActiveDraft());
        // Ends the box's modal loop; without it the open command would wait for ever.
        box->accept();
    });
    HWND draft = Open(folder / "wide.wif");
    ASSERT_TRUE(draft);
    EXPECT_EQ(text, "Cropped to the first 36 of 40 ends.\nSinking shed turned into a rising one.");
    EXPECT_EQ(caption, "Loomwright");
    EXPECT_EQ(icon, QMessageBox::Information);
    // Two drafts: the one the test starts with and the imported one.
    EXPECT_EQ(draftsMeanwhile, 2u) << "the box comes after the window";
    EXPECT_EQ(titleMeanwhile, "wide.wif (imported)");
    const auto boxes = Shown(DialogKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, frameWindow);
    EXPECT_EQ(boxes[0].style, uint32_t{MB_ICONINFORMATION | MB_OK});
    // Cropping and turning the shed do not count as edits, so closing the import at once loses
    // nothing the weaver did.
    EXPECT_EQ(Draft(draft).changed, 0);
}

// Follows one import through its whole life: edited, close cancelled, save cancelled, saved under
// the proposed name, then saved again. The order matters, as each step starts from the state the
// one before left.
TEST_F(WifOpenTest, SaveProposesTheLmwNameAndNeverWritesTheWifFile)
{
    const fs::path wif = folder / "rose.wif";
    const fs::path lmw = folder / "rose.lmw";
    WriteBytes(wif, FITTING);
    HWND draft = Open(wif);
    ASSERT_TRUE(draft);

    // Revert stays greyed, changes or not; Save is there.
    WithDraft(draft, [](WeavingData* data) {
        // FITTING threads only heddles 0 to 3, so a thread on heddle 10 can come only from this
        // edit. Finding it in the saved file proves that the edited draft was written.
        data->shaft[10] = 2;
        data->changed = 1;
    });
    // The menu items are brought up to date by this message, so it has to come before their state
    // is read.
    SendMessage(frameWindow, WM_INITMENU, static_cast<WPARAM>(GetMenu(frameWindow)), 0);
    EXPECT_FALSE(testing_hooks::MenuItem(frameWindow, IDM_REVERT).enabled);
    EXPECT_TRUE(testing_hooks::MenuItem(frameWindow, IDM_SAVE).enabled);

    // The close question names the proposed file; Cancel keeps the draft.
    testing_hooks::ClearDialogRecords();
    testing_hooks::AnswerMessageBox(IDCANCEL);
    SendMessage(draft, WM_CLOSE, 0, 0);
    Pump();
    auto boxes = Shown(DialogKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Save changes to \"" + lmw.string() + "\" before closing?");
    ASSERT_TRUE(IsWindow(draft));

    // Save asks for a name, starting from the proposed one; a cancel keeps it.
    testing_hooks::ClearDialogRecords();
    // A cancelled dialog must leave the proposed name in place, so that the next Save can start
    // from it again.
    testing_hooks::CancelFileDialog(DialogKind::SaveFile);
    Command(IDM_SAVE);
    auto dialogs = Shown(DialogKind::SaveFile);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, lmw.string());
    EXPECT_EQ(dialogs[0].caption, "Save Weaving file as");
    EXPECT_STREQ(Draft(draft).fileName, lmw.c_str());

    // Saved under it, the draft is an ordinary one with a file of its own.
    testing_hooks::AnswerSaveFile(lmw.string());
    Command(IDM_SAVE);
    EXPECT_EQ(ReadBytes(wif), FITTING);
    // Reads the file back into a zeroed record, independent of the open draft. The reader takes
    // the path from the record, so name and flag are set first.
    WeavingData read{};
    std::snprintf(read.fileName, FILE_NAME_SIZE, "%s", lmw.c_str());
    read.haveFileName = 1;
    ASSERT_TRUE(ReadPatternFile(HWND(), &read));
    EXPECT_EQ(read.shaft[10], 2);
    EXPECT_EQ(read.inverse, 1);
    const WeavingData saved = Draft(draft);
    EXPECT_EQ(saved.haveFileName, 1);
    EXPECT_EQ(saved.changed, 0);
    EXPECT_EQ(testing_hooks::WindowTitle(draft), lmw.string());
    // The next Save writes the file without asking.
    testing_hooks::ClearDialogRecords();
    // Marks the draft changed once more without scripting an answer: a Save dialog here would be
    // recorded and fail the next check.
    WithDraft(draft, [](WeavingData* data) { data->changed = 1; });
    Command(IDM_SAVE);
    EXPECT_TRUE(Shown(DialogKind::SaveFile).empty());
    // Every answer scripted in this test has been used up, so no expected dialog was skipped.
    EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
}

// Three ways to fail: content that is refused, a directory in place of a file, and a name that
// doesn't exist. The last two carry the system's own error text as a third line.
TEST_F(WifOpenTest, ARefusedOrUnreadableFileShowsOneBoxAndMakesNoWindow)
{
    fs::create_directory(folder / "folder.wif");
    WriteBytes(folder / "wide.wif", ThirtyThreeShafts());
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"wide.wif", "This draft needs 33 shafts; Loomwright has 32\n" + (folder / "wide.wif").string()},
        {"folder.wif", "Unable to open pattern file for input\n" + (folder / "folder.wif").string() + "\n" +
                           std::strerror(EISDIR)},
        {"missing.wif", "Unable to open pattern file for input\n" + (folder / "missing.wif").string() + "\n" +
                            std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_hooks::ClearDialogRecords();
        // Handles are compared and not just their number, so a draft that was closed and replaced
        // by another would be noticed as well.
        const std::vector<HWND> before = Drafts();
        EXPECT_FALSE(Open(folder / c.name, true));
        EXPECT_EQ(Drafts(), before);
        const auto boxes = Shown(DialogKind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, "Loomwright");
        EXPECT_EQ(boxes[0].owner, frameWindow);
        EXPECT_EQ(boxes[0].style, uint32_t{MB_ICONHAND | MB_OK});
        // The scripted OK was taken by the one error box; a leftover would answer some box in the
        // next case.
        EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
    }
}

// The mirror image of the import tests: here the extension says WIF but the bytes are the
// program's own format, and the content wins again.
TEST_F(WifOpenTest, APatternFileNamedWifIsReadAsAPatternFile)
{
    HWND first = ActiveDraft();
    WithDraft(first, [&](WeavingData* data) {
        data->shaft[0] = 3;
        // WritePatternFile takes its target from fileName, so the draft is pointed at the .wif
        // name before it is written.
        std::snprintf(data->fileName, FILE_NAME_SIZE, "%s", (folder / "pattern.wif").c_str());
    });
    WeavingData data = Draft(first);
    ASSERT_TRUE(WritePatternFile(HWND(), &data));
    HWND opened = Open(folder / "pattern.wif");
    ASSERT_TRUE(opened);
    EXPECT_EQ(testing_hooks::WindowTitle(opened), (folder / "pattern.wif").string());
    const WeavingData read = Draft(opened);
    // A file of its own format opens as a saved draft: it has its file name, its full path as
    // title and no import note.
    EXPECT_EQ(read.haveFileName, 1);
    EXPECT_EQ(read.shaft[0], 3);
    EXPECT_TRUE(Shown(DialogKind::MessageBox).empty());
}

TEST_F(WifOpenTest, TheRealOpenDialogShowsAllDraftsFirstAndImports)
{
    WriteBytes(folder / "rose.wif", FITTING);
    QStringList filters;
    QString chosen;
    WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        chosen = dialog->selectedNameFilter();
        // The object name belongs to Qt's own widget dialog, so this works only while the program
        // doesn't show a native one.
        dialog->findChild<QLineEdit*>("fileNameEdit")
            ->setText(QString::fromStdString((folder / "rose.wif").string()));
        test_support::PressAccept(dialog);
    });
    // Goes through the keyboard shortcut and a real dialog, where the other tests send the command
    // and script the answer.
    testing_hooks::KeyClick(ActiveDraft(), Qt::Key_O, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(filters, (QStringList{"All Drafts (*.lmw *.wif)", "Weaving Files (*.lmw)",
                                    "Weaving Information Files (*.wif)", "All Files (*)"}));
    EXPECT_EQ(chosen, "All Drafts (*.lmw *.wif)");
    ASSERT_EQ(Drafts().size(), 2u);
    EXPECT_EQ(testing_hooks::WindowTitle(ActiveDraft()), "rose.wif (imported)");
}

// Files as other programs write them, with text before [WIF] or without the [WIF] line,
// open as WIF, and paste as WIF: File > Open and Paste ask one detector.
TEST_F(WifOpenTest, TextBeforeTheHeaderOrNoHeaderOpensAndPastesAsWif)
{
    // Cuts the first 20 characters, the [WIF] line and its version line, so the rest starts at
    // [WEAVING]. The headless case puts its own lines in front.
    const std::string afterHeader = std::string(FITTING).substr(std::strlen("[WIF]\r\nVersion=1.1\r\n"));
    struct Case {
        const char* name;
        std::string text;
        // The texts of the boxes expected, in order. Their number is also how many OK answers are
        // scripted for the open and again for the paste.
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"noted.wif", "Woven for the guild, 2019.\r\nVersion=1.1\r\n\r\n" + std::string(FITTING), {}},
        {"headless.wif",
         "Version=1.1\r\nSource Program=Another\r\n[CONTENTS]\r\nTHREADING=true\r\n" + afterHeader,
         {"The file has no [WIF] header; it was read as WIF."}},
    };
    // Shared by the opening and the paste, so both are held to the same result. The reverse side
    // is not part of it and is checked after opening only.
    auto expectTheDraft = [](const WeavingData& data) {
        EXPECT_EQ(data.shafts, 4);
        EXPECT_EQ(data.pedals, 4);
        EXPECT_EQ(data.shaft[0], 3);
        EXPECT_EQ(data.shaft[3], 0);
        EXPECT_EQ(data.pedal[ROWS - 1], 0);
        EXPECT_EQ(data.pedal[ROWS - 4], 3);
        EXPECT_NE(data.connected[0][3], 0);
    };
    auto boxesShown = [] {
        std::vector<std::string> texts;
        // A notice must be an information box; the style is checked here for each one while the
        // texts are gathered.
        for (const auto& record : Shown(DialogKind::MessageBox)) {
            EXPECT_EQ(record.style, uint32_t{MB_ICONINFORMATION | MB_OK});
            texts.push_back(record.text);
        }
        return texts;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(folder / c.name, c.text);
        testing_hooks::ClearDialogRecords();
        const size_t before = Drafts().size();
        testing_hooks::AnswerOpenFile((folder / c.name).string());
        for (size_t i = 0; i < c.boxes.size(); ++i) testing_hooks::AnswerMessageBox(IDOK);
        Command(IDM_OPEN);
        ASSERT_EQ(Drafts().size(), before + 1);
        HWND draft = ActiveDraft();
        EXPECT_EQ(testing_hooks::WindowTitle(draft), std::string(c.name) + " (imported)");
        expectTheDraft(Draft(draft));
        EXPECT_EQ(Draft(draft).inverse, 1);
        EXPECT_EQ(boxesShown(), c.boxes);

        // Empties the draft before the paste. Otherwise the threads left from opening the file
        // would satisfy the checks even if nothing were pasted.
        WithDraft(draft, [](WeavingData* data) { ResetDraft(HWND(), data, 0); });
        SetClipboardText(c.text);
        testing_hooks::ClearDialogRecords();
        for (size_t i = 0; i < c.boxes.size(); ++i) testing_hooks::AnswerMessageBox(IDOK);
        Command(IDM_PASTE);
        expectTheDraft(Draft(draft));
        EXPECT_EQ(boxesShown(), c.boxes);
        EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
    }
}
