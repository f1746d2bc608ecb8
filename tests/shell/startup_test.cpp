// Start-up, closing drafts, closing the frame and the end of the session.
#include <QtCore/qnamespace.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>

#include "drafts/draft_window_list.h"
#include "shell_fixture.h"

using shell_test::ShellTest;

// Drives the running program with window messages, menu commands and one key press, then checks
// which drafts are left, which boxes came up and whether a quit was posted. Every test starts from
// the fixture's single untitled draft and an empty dialog record. Answers to boxes are queued
// before the command that raises them, since the command runs to its end before it returns.
// Closing commands destroy windows, so handles are taken beforehand and tested with IsWindow
// afterwards. A quit code of -1 means that no quit was posted, 0 that the program ended normally.
TEST_F(ShellTest, StartsWithTheFrameAndOneUntitledNewDraft)
{
    EXPECT_EQ(testing_hooks::WindowTitle(frameWindow), "Loomwright");
    ASSERT_TRUE(IsWindow(clientWindow));
    EXPECT_EQ(GetParent(clientWindow), frameWindow);

    std::vector<HWND> drafts = Drafts();
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(testing_hooks::WindowTitle(drafts[0]), "Untitled");
    EXPECT_EQ(ActiveDraft(), drafts[0]);

    // A reset record: nothing to save, automatic redraw on.
    WeavingData draft = Draft(drafts[0]);
    EXPECT_EQ(draft.haveFileName, 0);
    EXPECT_EQ(draft.changed, 0);
    EXPECT_EQ(draft.autoRedraw, 1);
    // Shafts count from 0, so -1 marks a heddle that is not threaded.
    EXPECT_EQ(draft.shaft[0], -1);
    EXPECT_EQ(testing_hooks::TakeQuitCode(), -1);
}

// The window made for a draft, at start or by New: 617 by 436 pixels, its client area
// holding the whole picture, right to the colour marker's column and down to the labels
// under the tables.
TEST_F(ShellTest, EveryDraftWindowIs617By436AndShowsTheWholePicture)
{
    // A braced list is evaluated from left to right, so the start-up draft is read while it is
    // still the only one, before New puts another in front of it.
    const std::vector<HWND> windows = {Drafts().at(0), NewDraft()};
    for (HWND window : windows) {
        int width = 0;
        int height = 0;
        testing_hooks::WindowOuterSize(window, &width, &height);
        EXPECT_EQ(width, 617);
        EXPECT_EQ(height, 436);
        RECT client;
        GetClientRect(window, &client);
        EXPECT_GE(client.right, 607) << "the marker column ends at 607";
        EXPECT_GE(client.bottom, 386) << "the labels end at 386";
    }
}

TEST_F(ShellTest, ClosingTheLastDraftKeepsTheProgramRunning)
{
    HWND draft = Drafts().at(0);
    SendMessage(draft, WM_CLOSE, 0, 0);  // unchanged: no question
    Pump();
    EXPECT_FALSE(IsWindow(draft));
    EXPECT_TRUE(Drafts().empty());
    EXPECT_TRUE(testing_hooks::DialogsShown().empty());
    EXPECT_TRUE(IsWindow(frameWindow));
    EXPECT_EQ(testing_hooks::TakeQuitCode(), -1);

    // New and Open still work on the empty frame.
    HWND next = NewDraft();
    EXPECT_TRUE(IsWindow(next));
    EXPECT_EQ(Drafts().size(), 1u);
    testing_hooks::CancelFileDialog(testing_hooks::DialogKind::OpenFile);
    Command(IDM_OPEN);
    // The count can be exactly one because closing the unchanged draft and making a new one
    // recorded no dialog.
    ASSERT_EQ(testing_hooks::DialogsShown().size(), 1u);
    EXPECT_EQ(testing_hooks::DialogsShown()[0].kind, testing_hooks::DialogKind::OpenFile);
    EXPECT_EQ(Drafts().size(), 1u);
}

TEST_F(ShellTest, CloseAllAsksEachChangedDraftOnceAndDestroysThoseLetGo)
{
    // Drafts() lists the front window first, so at(0) is the start-up draft only as long as no
    // other has been made.
    HWND first = Drafts().at(0);
    HWND second = NewDraft();
    HWND unchanged = NewDraft();
    HWND fourth = NewDraft();
    MarkChanged(first, "first.lmw");
    MarkChanged(second, "second.lmw");
    MarkChanged(fourth, "fourth.lmw");
    // Three answers for three changed drafts; the unchanged one must use none. They are taken in
    // the order the boxes appear, so Cancel goes to the second box, whichever draft that is.
    testing_hooks::AnswerMessageBox(IDNO);
    testing_hooks::AnswerMessageBox(IDCANCEL);
    testing_hooks::AnswerMessageBox(IDNO);

    Command(IDM_CLOSE_ALL);

    const auto& shown = testing_hooks::DialogsShown();
    // Must stop the test when it fails, as shown[1] is read below. Three boxes also show that
    // Cancel on the second did not keep the third draft from being asked.
    ASSERT_EQ(shown.size(), 3u);
    for (const auto& box : shown) {
        EXPECT_EQ(box.owner, frameWindow);
        EXPECT_EQ(box.caption, "Loomwright");
        EXPECT_EQ(box.style, MB_ICONQUESTION | MB_YESNOCANCEL);
    }
    // The draft answered Cancel is the only one left, whichever order they were asked in.
    HWND kept = nullptr;
    const std::pair<HWND, const char*> named[] = {
        {first, "first.lmw"}, {second, "second.lmw"}, {fourth, "fourth.lmw"}};
    // With exactly three boxes in all, finding each question once rules out a repeated or a
    // missing one.
    for (const auto& [draft, name] : named) {
        std::string question = std::string("Save changes to \"") + name + "\" before closing?";
        EXPECT_EQ(
            std::count_if(shown.begin(), shown.end(), [&](const auto& box) { return box.text == question; }),
            1);
        if (shown[1].text == question) kept = draft;
    }
    // If no question matched the second box, kept is still null and this comparison fails too.
    EXPECT_EQ(Drafts(), std::vector<HWND>{kept});
    EXPECT_FALSE(IsWindow(unchanged));
    EXPECT_TRUE(IsWindow(frameWindow));
    EXPECT_EQ(testing_hooks::TakeQuitCode(), -1);
}

// Resident memory in kilobytes.
long ResidentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    // The first two fields of statm are the total and the resident size, both in pages. They stay
    // 0 if the file cannot be read, and the memory test then fails, as 0 is not less than 0.
    long size = 0, resident = 0;
    statm >> size >> resident;
    // With pages of 4096 bytes, 2500 resident pages give 2500 * 4 = 10000 KB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The sanitizers' allocator keeps freed memory itself (GCC and clang name it differently).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED_HEAP = true;
#elif defined(__has_feature)
constexpr bool SANITIZED_HEAP = __has_feature(address_sanitizer);
#else
constexpr bool SANITIZED_HEAP = false;
#endif

TEST_F(ShellTest, CloseAllHandsTheMemoryOfTheClosedDraftsBack)
{
    if (SANITIZED_HEAP) GTEST_SKIP() << "the sanitizer's allocator keeps freed memory itself";
    // Work still queued is done first, so that its memory counts in the starting figure and not as
    // the drafts'.
    Pump();
    const long start = ResidentKilobytes();
    // Sent directly and not through Command, which would run the message loop after each of the
    // 200.
    for (int i = 0; i < 200; ++i) SendMessage(frameWindow, WM_COMMAND, IDM_NEW, 0);
    Pump();
    // The 200 new drafts and the one from start-up.
    ASSERT_EQ(Drafts().size(), 201u);
    const long open = ResidentKilobytes();
    Command(IDM_CLOSE_ALL);
    ASSERT_TRUE(Drafts().empty());
    // If the start was 100000 KB and the open drafts brought it to 180000 KB, this must be below
    // 110000 KB: an eighth of the 80000 KB growth may stay.
    const long closed = ResidentKilobytes();
    // Kept without the trim: about a third of what the drafts took.
    EXPECT_LT(closed - start, (open - start) / 8)
        << "start " << start << " KB, open " << open << " KB, closed " << closed << " KB";
}

TEST_F(ShellTest, ExitWithNoDraftEndsAtOnceWithExitCodeZero)
{
    SendMessage(Drafts().at(0), WM_CLOSE, 0, 0);
    Pump();
    Command(IDM_EXIT);
    EXPECT_TRUE(testing_hooks::DialogsShown().empty());
    EXPECT_EQ(testing_hooks::TakeQuitCode(), 0);
}

TEST_F(ShellTest, ExitClosesUnchangedDraftsWithoutAQuestion)
{
    NewDraft();
    Command(IDM_EXIT);
    EXPECT_TRUE(testing_hooks::DialogsShown().empty());
    EXPECT_TRUE(Drafts().empty());
    EXPECT_EQ(testing_hooks::TakeQuitCode(), 0);
}

TEST_F(ShellTest, ExitAnsweredCancelKeepsTheProgramRunning)
{
    HWND changed = Drafts().at(0);
    HWND plain = NewDraft();
    MarkChanged(changed, "kept.lmw");
    testing_hooks::AnswerMessageBox(IDCANCEL);

    SendMessage(frameWindow, WM_CLOSE, 0, 0);  // as the frame's system menu does
    Pump();

    EXPECT_EQ(testing_hooks::DialogsShown().size(), 1u);
    // Closing is not all or nothing: the unchanged draft is gone although the exit was refused.
    EXPECT_EQ(Drafts(), std::vector<HWND>{changed});
    EXPECT_FALSE(IsWindow(plain));
    EXPECT_TRUE(IsWindow(frameWindow));
    EXPECT_EQ(testing_hooks::TakeQuitCode(), -1);
}

TEST_F(ShellTest, ExitWithAnUntitledDraftWhoseSaveIsCancelledKeepsRunning)
{
    HWND draft = Drafts().at(0);
    // Only the changed mark is set, not a file name as MarkChanged would, so answering Yes has to
    // go through the save dialog.
    WithDraft(draft, [](WeavingData* data) { data->changed = 1; });
    testing_hooks::AnswerMessageBox(IDYES);
    testing_hooks::CancelFileDialog(testing_hooks::DialogKind::SaveFile);

    Command(IDM_EXIT);

    const auto& shown = testing_hooks::DialogsShown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Save changes to \"Untitled\" before closing?");
    EXPECT_EQ(shown[1].kind, testing_hooks::DialogKind::SaveFile);
    EXPECT_EQ(shown[1].text, "Untitled");
    EXPECT_TRUE(IsWindow(draft));
    // The cancelled save must leave the mark set, or the next close would drop the work without
    // asking.
    EXPECT_EQ(Draft(draft).changed, 1);
    EXPECT_EQ(testing_hooks::TakeQuitCode(), -1);
}

TEST_F(ShellTest, SessionEndIsAllowedOnlyWhenNoDraftIsLeft)
{
    NewDraft();
    // 1 lets the session end and 0 refuses. Answering the message is itself what closes the
    // drafts.
    EXPECT_EQ(SendMessage(frameWindow, WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_TRUE(Drafts().empty());
    EXPECT_TRUE(testing_hooks::DialogsShown().empty());

    HWND changed = NewDraft();
    HWND plain = NewDraft();
    MarkChanged(changed, "refuses.lmw");
    testing_hooks::AnswerMessageBox(IDCANCEL);
    EXPECT_EQ(SendMessage(frameWindow, WM_QUERYENDSESSION, 0, 0), 0);
    EXPECT_EQ(Drafts(), std::vector<HWND>{changed});
    EXPECT_FALSE(IsWindow(plain));
    // Neither case ends the program by itself.
    Pump();
    EXPECT_EQ(testing_hooks::TakeQuitCode(), -1);
}

TEST_F(ShellTest, TheEndOfTheDesktopSessionAsksOncePerChangedDraft)
{
    struct Case {
        int16_t answer;
        bool ends;
    };
    for (const Case c : {Case{IDCANCEL, false}, Case{IDNO, true}}) {
        SCOPED_TRACE(c.answer);
        // The start-up draft, changed; Cancel keeps it for the second case.
        ASSERT_EQ(Drafts().size(), 1u);
        MarkChanged(Drafts()[0], "asked.lmw");
        // The first case's box would otherwise still be in the record and break the count of one
        // in the second.
        testing_hooks::ClearDialogRecords();
        testing_hooks::AnswerMessageBox(c.answer);
        EXPECT_EQ(testing_hooks::EndSession(), c.ends);
        ASSERT_EQ(testing_hooks::DialogsShown().size(), 1u) << "one question, not one per handler";
        EXPECT_EQ(testing_hooks::DialogsShown()[0].text, "Save changes to \"asked.lmw\" before closing?");
        EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
        EXPECT_EQ(Drafts().size(), c.ends ? 0u : 1u);
        Pump();
        EXPECT_EQ(testing_hooks::TakeQuitCode(), -1);
    }
}

TEST_F(ShellTest, ANewDraftThatCannotBeMadeIsReportedAndNothingElseHappens)
{
    // Set just before the command, so that the allocation that fails is one made for the new
    // draft.
    testing_hooks::FailNextLocalAlloc();
    testing_hooks::AnswerMessageBox(IDOK);
    Command(IDM_NEW);
    EXPECT_EQ(Drafts().size(), 1u);
    ASSERT_EQ(testing_hooks::DialogsShown().size(), 1u);
    EXPECT_EQ(testing_hooks::DialogsShown()[0].text, "Could not open a new draft window");
    EXPECT_EQ(testing_hooks::DialogsShown()[0].owner, frameWindow);
}

TEST_F(ShellTest, ChoosingADraftFromTheWindowListActivatesIt)
{
    HWND first = Drafts().at(0);
    HWND second = NewDraft();
    // Unless the second draft is active here, choosing the first would prove nothing.
    ASSERT_EQ(ActiveDraft(), second);
    // The list numbers drafts from FIRST_CHILD_ID in the order they were made.
    EXPECT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, FIRST_CHILD_ID));
    Pump();
    EXPECT_EQ(ActiveDraft(), first);
    // Activating the first draft changed the front-to-back order but not the numbering, so the
    // second draft is still at + 1.
    EXPECT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, FIRST_CHILD_ID + 1));
    Pump();
    EXPECT_EQ(ActiveDraft(), second);
}

TEST_F(ShellTest, TheMessageLoopEndsWithTheQuitMessagesCode)
{
    // Ctrl+Q as the weaver would type it, then the real loop until WM_QUIT.
    testing_hooks::KeyClick(Drafts().at(0), Qt::Key_Q, Qt::ControlModifier);
    // The loop takes WM_QUIT itself and returns its code, so the code is checked here and not
    // through TakeQuitCode.
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_TRUE(Drafts().empty());
    EXPECT_TRUE(testing_hooks::DialogsShown().empty());
}
