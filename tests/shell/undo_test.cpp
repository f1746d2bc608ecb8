// Undo and Redo in the real program: every kind of action undone and redone exactly, a
// long seeded run against snapshots kept here, and `changed` around the save point.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/layout.h"
#include "file/pattern_file.h"
#include "model/drawdown.h"
#include "model/undo_history.h"
#include "platform/kernel.h"
#include "print/clipboard_commands.h"
#include "shell_fixture.h"
#include "support/regions.h"
#include "support/scratch_folder.h"

using shell_test::ShellTest;

namespace {

// Cell centres from the layout's formulas.
POINT ThreadingPoint(int heddle, int shaft)
{
    // Cells are 12 pixels apart, so heddle 2 on shaft 6 gives 21 + 24 = 45 across and 26 + 72 = 98
    // down.
    return {static_cast<int16_t>(21 + 12 * heddle), static_cast<int16_t>(26 + 12 * shaft)};
}
POINT TieUpPoint(int pedal, int shaft)
{
    // The height follows the same formula as in the threading, so a shaft's row lies level in both
    // parts.
    return {static_cast<int16_t>(462 + 12 * pedal), static_cast<int16_t>(26 + 12 * shaft)};
}
POINT PedallingPoint(int pedal, int row)
{
    // Pedals have the same x here as in the tie-up. Pedal 2 in row 14 gives 486 across and 131 +
    // 168 = 299 down.
    return {static_cast<int16_t>(462 + 12 * pedal), static_cast<int16_t>(131 + 12 * row)};
}
POINT ColourBoxPoint(int swatch)
{
    return {579, static_cast<int16_t>(137 + 24 * swatch)};
}

// SendMessage returns only once the message is handled, so the draft's record can be read right
// after a click. Painting is left for a later Pump. The keys go with the button press alone.
void Click(HWND draft, POINT point, WPARAM keys = 0)
{
    SendMessage(draft, WM_LBUTTONDOWN, keys, MAKELPARAM(point.x, point.y));
    SendMessage(draft, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
}

// The command goes to the frame and names no draft, so a test must have the draft it means active
// first.
void Send(UINT command)
{
    SendMessage(frameWindow, WM_COMMAND, command, 0);
}

// Threads, pedals, ties and colours enough for every action to change something.
void RichDraft(WeavingData* data)
{
    // Heddles 0 to 5 get shafts 0 1 2 3 0 1 and colours 1 2 3 1 2 3.
    for (int h = 0; h < 6; ++h) {
        data->shaft[h] = static_cast<int16_t>(h % 4);
        data->threadColour[h] = static_cast<int16_t>(1 + h % 3);
    }
    // Row 15 gets pedal 15 % 4 = 3, and row 14 above it is left alone, so a click there extends
    // the pedalling without a gap.
    for (int r = 15; r < ROWS; ++r) {
        data->pedal[r] = static_cast<int16_t>(r % 4);
        data->rowColour[r] = 5;
    }
    for (int p = 0; p < 4; ++p) data->connected[p][p] = 1;
    // This differs from the thread colours 1 to 3 and the row colour 5 set above.
    data->currentColour = 7;
    data->changed = 1;
    // The fields were set directly, so the pattern has to be worked out here. Otherwise the first
    // action's recalculation would mix with the change under test.
    CalculatePattern(HWND(), data);
}

// Every field of the record but the current colour, which is no content and not undone.
std::string Differences(const WeavingData& a, const WeavingData& b)
{
    std::string text;
    // Adds the field's name when its bytes differ, so an empty result means equal and a failed
    // check prints which fields are off, such as " shaft pattern".
    auto field = [&](const char* name, const void* x, const void* y, size_t size) {
        if (std::memcmp(x, y, size) != 0) text += std::string(" ") + name;
    };
    field("shaft", a.shaft, b.shaft, sizeof a.shaft);
    field("threadColour", a.threadColour, b.threadColour, sizeof a.threadColour);
    field("pedal", a.pedal, b.pedal, sizeof a.pedal);
    field("rowColour", a.rowColour, b.rowColour, sizeof a.rowColour);
    field("connected", a.connected, b.connected, sizeof a.connected);
    field("pattern", a.pattern, b.pattern, sizeof a.pattern);
    field("palette", a.palette, b.palette, sizeof a.palette);
    // The whole buffer is compared, so bytes left behind the terminating zero count as a
    // difference too.
    field("fileName", a.fileName, b.fileName, sizeof a.fileName);
    field("haveFileName", &a.haveFileName, &b.haveFileName, sizeof a.haveFileName);
    field("changed", &a.changed, &b.changed, sizeof a.changed);
    field("markerShown", &a.markerShown, &b.markerShown, sizeof a.markerShown);
    field("inverse", &a.inverse, &b.inverse, sizeof a.inverse);
    field("autoRedraw", &a.autoRedraw, &b.autoRedraw, sizeof a.autoRedraw);
    field("labelParts", &a.labelParts, &b.labelParts, sizeof a.labelParts);
    return text;
}

class UndoTest : public ShellTest {
protected:
    test_support::ScratchFolder scratch{"undo"};
    // Initialised from scratch, so it must stay declared after it.
    const std::string folder = scratch.path;

    // A new draft set up directly, before any action, so its history starts here.
    HWND FreshDraft(const std::function<void(WeavingData*)>& setUp)
    {
        const HWND draft = NewDraft();
        WithDraft(draft, setUp);
        Pump();
        return draft;
    }

    // The draft's record written to a file of the folder, without touching the draft.
    std::string WriteFile(const char* name, const WeavingData& content)
    {
        // The name is set in a copy because the caller's record is const and must keep its own
        // name.
        WeavingData copy = content;
        std::snprintf(copy.fileName, FILE_NAME_SIZE, "%s/%s", folder.c_str(), name);
        // The ASSERT macros need a function returning void, so a failed write is reported here and
        // the test goes on.
        EXPECT_TRUE(WritePatternFile(HWND(), &copy));
        return copy.fileName;
    }

    static std::vector<RECT> Region(HWND draft) { return testing_hooks::UpdateRegion(draft); }

    // As the platform does before a popup opens.
    static void OpenMenu()
    {
        SendMessage(frameWindow, WM_INITMENU, static_cast<WPARAM>(GetMenu(frameWindow)), 0);
    }

    // The clipboard holding a draft in the private format, as Copy leaves it.
    static void PutOnClipboard(const WeavingData& data)
    {
        char bytes[PATTERN_BYTES_SIZE];
        const long length = WritePatternBytes(&data, bytes, sizeof bytes);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_GT(length, 0);
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(length));
        std::memcpy(GlobalLock(block), bytes, static_cast<size_t>(length));
        GlobalUnlock(block);
        ASSERT_TRUE(OpenClipboard(HWND()));
        EmptyClipboard();
        // Once set, the block belongs to the clipboard, so it is not freed here.
        SetClipboardData(DraftClipboardFormat(), block);
        CloseClipboard();
    }
};

}  // namespace

// Each case runs on a draft of its own: act, undo, compare with the record before, redo, compare
// with the record after. The menu texts and the repainted areas are checked on the way.
TEST_F(UndoTest, EveryKindOfActionUndoesAndRedoesExactly)
{
    // What Revert reads and Paste takes: the rich draft with its first heddle on another
    // shaft and one tie more, so both change the threading and the tie-up.
    WeavingData other{};
    ResetDraft(HWND(), &other, 0);
    RichDraft(&other);
    other.shaft[0] = 7;
    other.connected[6][6] = 1;
    const std::string file = WriteFile("other.lmw", other);

    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        std::vector<RECT> areas;  // what its undo and its redo repaint; none: the whole client
        const char* undoText;
        const char* redoText;  // once it is undone
    };
    // The cells are chosen to suit RichDraft. Heddle 2 is on shaft 2, so a click on shaft 6
    // changes it; pedal 1 is tied to shaft 1, so the tie at shaft 3 is new; row 14 is the row just
    // above the pedalled ones. A change to RichDraft can turn a case into one that changes
    // nothing.
    const std::vector<Case> cases = {
        {"threading click",
         [](HWND d) { Click(d, ThreadingPoint(2, 6)); },
         {smallLoomLayout.threadingArea, smallLoomLayout.patternArea},
         "&Undo threading\tCtrl+Z",
         "&Redo threading\tCtrl+Y"},
        {"threading Ctrl-click",
         [](HWND d) { Click(d, ThreadingPoint(1, 0), MK_CONTROL); },
         {smallLoomLayout.threadingArea, smallLoomLayout.patternArea},
         "&Undo threading\tCtrl+Z",
         "&Redo threading\tCtrl+Y"},
        {"tie-up click",
         [](HWND d) { Click(d, TieUpPoint(1, 3)); },
         {smallLoomLayout.tieUpArea, smallLoomLayout.patternArea},
         "&Undo tie-up\tCtrl+Z",
         "&Redo tie-up\tCtrl+Y"},
        {"pedalling click",
         [](HWND d) { Click(d, PedallingPoint(2, 14)); },
         {smallLoomLayout.pedallingArea, smallLoomLayout.patternArea},
         "&Undo pedalling\tCtrl+Z",
         "&Redo pedalling\tCtrl+Y"},
        {"pedalling Ctrl-click",
         [](HWND d) { Click(d, PedallingPoint(3, 15), MK_CONTROL); },
         {smallLoomLayout.pedallingArea, smallLoomLayout.patternArea},
         "&Undo pedalling\tCtrl+Z",
         "&Redo pedalling\tCtrl+Y"},
        {"colour dialog",
         [](HWND d) {
             // The answer is queued first because the dialog opens while the click is still being
             // handled.
             testing_hooks::AnswerColour(RGB(10, 20, 30));
             Click(d, ColourBoxPoint(2), MK_CONTROL);
         },
         {},
         "&Undo colour\tCtrl+Z",
         "&Redo colour\tCtrl+Y"},
        {"Duplicate threading right",
         [](HWND) { Send(IDM_DUPLICATE_THREADING); },
         {smallLoomLayout.threadingArea, smallLoomLayout.patternArea},
         "&Undo Duplicate threading right\tCtrl+Z",
         "&Redo Duplicate threading right\tCtrl+Y"},
        {"Duplicate pedalling up",
         [](HWND) { Send(IDM_DUPLICATE_PEDALLING); },
         {smallLoomLayout.pedallingArea, smallLoomLayout.patternArea},
         "&Undo Duplicate pedalling up\tCtrl+Z",
         "&Redo Duplicate pedalling up\tCtrl+Y"},
        {"Clear threading",
         [](HWND) { Send(IDM_CLEAR_THREADING); },
         {smallLoomLayout.threadingArea, smallLoomLayout.patternArea},
         "&Undo Clear threading\tCtrl+Z",
         "&Redo Clear threading\tCtrl+Y"},
        {"Clear tie-up",
         [](HWND) { Send(IDM_CLEAR_TIEUP); },
         {smallLoomLayout.tieUpArea, smallLoomLayout.patternArea},
         "&Undo Clear tie-up\tCtrl+Z",
         "&Redo Clear tie-up\tCtrl+Y"},
        {"Clear pedalling",
         [](HWND) { Send(IDM_CLEAR_PEDALLING); },
         {smallLoomLayout.pedallingArea, smallLoomLayout.patternArea},
         "&Undo Clear pedalling\tCtrl+Z",
         "&Redo Clear pedalling\tCtrl+Y"},
        {"Revert",
         [](HWND) {
             // The file differs from the draft in one heddle and one tie, so the pedalling area is
             // not among those expected to repaint. The same holds for Paste.
             testing_hooks::AnswerMessageBox(IDYES);
             Send(IDM_REVERT);
         },
         {smallLoomLayout.threadingArea, smallLoomLayout.tieUpArea, smallLoomLayout.patternArea},
         "&Undo Revert\tCtrl+Z",
         "&Redo Revert\tCtrl+Y"},
        {"Paste",
         [](HWND) { Send(IDM_PASTE); },
         {smallLoomLayout.threadingArea, smallLoomLayout.tieUpArea, smallLoomLayout.patternArea},
         "&Undo Paste\tCtrl+Z",
         "&Redo Paste\tCtrl+Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutOnClipboard(other);
        const HWND draft = FreshDraft([&](WeavingData* data) {
            RichDraft(data);
            // The draft names the file but holds the plain rich content, which gives Revert
            // something to change.
            std::snprintf(data->fileName, FILE_NAME_SIZE, "%s", file.c_str());
            data->haveFileName = 1;
        });
        RECT client;
        GetClientRect(draft, &client);
        const std::vector<RECT> areas = c.areas.empty() ? std::vector<RECT>{client} : c.areas;

        const WeavingData before = Draft(draft);
        c.act(draft);
        Pump();
        const WeavingData after = Draft(draft);
        // Without this an action that did nothing would pass the undo and redo checks below.
        ASSERT_NE(Differences(before, after), "") << "the action changed nothing";
        // An answer left over means the expected dialog never opened, and it would be taken by a
        // later case's dialog.
        EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
        OpenMenu();
        EXPECT_EQ(testing_hooks::MenuItem(frameWindow, IDM_UNDO).text, c.undoText);

        // Empties the update region of what the action and its painting left, so what is read next
        // comes from Undo alone. The region must be read before Pump, since painting empties it.
        ValidateRect(draft, nullptr);
        Send(IDM_UNDO);
        EXPECT_TRUE(test_support::SameCoverage(Region(draft), areas)) << "after undo";
        EXPECT_EQ(Differences(Draft(draft), before), "") << "after undo";
        Pump();
        OpenMenu();
        // Greyed after a single Undo: the action made exactly one step.
        EXPECT_FALSE(testing_hooks::MenuItem(frameWindow, IDM_UNDO).enabled);
        EXPECT_EQ(testing_hooks::MenuItem(frameWindow, IDM_REDO).text, c.redoText);

        ValidateRect(draft, nullptr);
        Send(IDM_REDO);
        EXPECT_TRUE(test_support::SameCoverage(Region(draft), areas)) << "after redo";
        EXPECT_EQ(Differences(Draft(draft), after), "") << "after redo";
        Pump();

        // Marked as unchanged so that closing puts no question, for which no answer is queued.
        WithDraft(draft, [](WeavingData* data) { data->changed = 0; });
        SendMessage(draft, WM_CLOSE, 0, 0);
        Pump();
    }
    // The drafts of the cases are all closed again, leaving the one the program started with.
    EXPECT_TRUE(Drafts().size() == 1u);
}

// A long run of clicks and commands with Undo and Redo among them, each checked against
// the snapshots kept here; then Undo back to the oldest kept state.
TEST_F(UndoTest, SeededRunMatchesTheSnapshotsAndUndoesBackToTheStart)
{
    using Content = DraftContent;
    const HWND draft = FreshDraft([](WeavingData* data) { RichDraft(data); });
    auto contentNow = [&]() {
        Content content;
        WithDraft(draft, [&](WeavingData* data) { TakeDraftContent(data, &content); });
        return content;
    };
    auto same = [](const Content& a, const Content& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // snapshots[at] is the present state. Those before it are what Undo can reach, those after it
    // what Redo can reach.
    std::vector<Content> snapshots{contentNow()};
    size_t at = 0;
    // The fixed seed gives the same numbers on every run, so a failure can be repeated from its
    // action number.
    std::mt19937 random(14);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    for (int action = 0; action < 10000; ++action) {
        // Out of 100: 18 Undo, 10 Redo, 22 threading, 12 tie-up, 16 pedalling, 4 colour dialog, 4
        // swatch click and 14 commands.
        const int pick = below(100);
        const WeavingData d = Draft(draft);
        if (pick < 18) {
            Send(IDM_UNDO);
            // At the oldest state the command is still sent and must change nothing, so the index
            // stays too. Redo is treated likewise at the newest.
            if (at > 0) --at;
        } else if (pick < 28) {
            Send(IDM_REDO);
            if (at + 1 < snapshots.size()) ++at;
        } else {
            if (pick < 50) {
                Click(draft, ThreadingPoint(below(HEDDLES), below(SHAFTS)), below(4) ? 0 : MK_CONTROL);
            } else if (pick < 62) {
                Click(draft, TieUpPoint(below(PEDALS), below(SHAFTS)));
            } else if (pick < 78) {
                // Only clicks that keep the pedalling without gaps: no warning box.
                int lowestEmpty = ROWS - 1;
                while (lowestEmpty >= 0 && d.pedal[lowestEmpty] != -1) --lowestEmpty;
                // With rows 15 and below pedalled, lowestEmpty is 14: two times in three row 14 is
                // filled, otherwise row 15, the top pedalled one, is Ctrl-clicked. When every row
                // is full lowestEmpty is -1 and row 0 is Ctrl-clicked. When all are empty there
                // may be no click.
                if (below(3) && lowestEmpty >= 0)
                    Click(draft, PedallingPoint(below(PEDALS), lowestEmpty));
                else if (lowestEmpty + 1 < ROWS)
                    Click(draft, PedallingPoint(0, lowestEmpty + 1), MK_CONTROL);
            } else if (pick < 82) {
                testing_hooks::AnswerColour(RGB(below(256), below(256), below(256)));
                Click(draft, ColourBoxPoint(below(SWATCHES)), MK_CONTROL);
            } else if (pick < 86) {
                Click(draft, ColourBoxPoint(below(SWATCHES)));
            } else {
                static const UINT COMMANDS[] = {
                    IDM_DUPLICATE_THREADING, IDM_DUPLICATE_PEDALLING, IDM_CLEAR_THREADING, IDM_CLEAR_TIEUP,
                    IDM_CLEAR_PEDALLING,     IDM_REVERSE_SIDE,        IDM_AUTO_REDRAW,     IDM_REDRAW_NOW};
                // The 8 must match the number of commands in the table.
                Send(COMMANDS[below(8)]);
            }
            const Content now = contentNow();
            // Whether an action changed anything is read from the draft, not predicted. One
            // without effect must add no step and leave Redo as it was.
            if (!same(now, snapshots[at])) {
                // A new action drops the states Redo could reach: with five snapshots and at = 2,
                // three stay, the new one becomes the fourth and at becomes 3.
                snapshots.resize(at + 1);
                snapshots.push_back(now);
                // UNDO_STEPS steps join one state more than that, hence the + 1. Beyond it the
                // oldest goes, and at is set only afterwards because erasing shifts the indices.
                if (snapshots.size() > UNDO_STEPS + 1) snapshots.erase(snapshots.begin());
                at = snapshots.size() - 1;
            }
        }
        ASSERT_EQ(testing_hooks::PendingAnswers(), 0u) << "action " << action;
        // This tests Undo and Redo above all; after another action the snapshot was just taken or
        // just found equal.
        ASSERT_TRUE(same(contentNow(), snapshots[at])) << "action " << action << " (pick " << pick << ")";
        const WeavingData a = Draft(draft);
        // With automatic redraw off the pattern may lag behind the threading and pedalling, so it
        // is compared with a fresh calculation only when it is on.
        if (a.autoRedraw) {
            WeavingData fresh = a;
            CalculatePattern(HWND(), &fresh);
            ASSERT_EQ(std::memcmp(fresh.pattern, a.pattern, sizeof a.pattern), 0) << "action " << action;
        }
        if (action % 500 == 0) Pump();
    }
    while (at > 0) {
        Send(IDM_UNDO);
        --at;
        ASSERT_TRUE(same(contentNow(), snapshots[at])) << "undoing back, " << at << " steps left";
    }
    OpenMenu();
    EXPECT_FALSE(testing_hooks::MenuItem(frameWindow, IDM_UNDO).enabled);
    // The frame gets the command although its menu item is greyed, and the oldest state must stay.
    Send(IDM_UNDO);
    EXPECT_TRUE(same(contentNow(), snapshots[0]));
}

// `changed` is 0 exactly where the draft is as saved: at the save point, not past it.
TEST_F(UndoTest, ChangedFollowsTheSavePointAndClosingAsksOnlyAwayFromIt)
{
    const HWND draft = FreshDraft([](WeavingData* data) { RichDraft(data); });
    Click(draft, ThreadingPoint(10, 1));
    testing_hooks::AnswerSaveFile(folder + "/saved.lmw");
    Send(IDM_SAVE);
    Pump();
    ASSERT_EQ(Draft(draft).changed, 0);
    Click(draft, TieUpPoint(1, 3));  // edits that change the pattern, so they mark the draft changed
    Click(draft, ThreadingPoint(11, 2));
    ASSERT_EQ(Draft(draft).changed, 1);

    struct Move {
        UINT command;
        int16_t changed;
    };
    // Back past the save point to the start (where a further Undo does nothing), then
    // forward to the end and back to the save point.
    const Move moves[] = {{IDM_UNDO, 1}, {IDM_UNDO, 0}, {IDM_UNDO, 1}, {IDM_UNDO, 1}, {IDM_REDO, 0},
                          {IDM_REDO, 1}, {IDM_REDO, 1}, {IDM_UNDO, 1}, {IDM_UNDO, 0}};
    // Number the states 0 (start), 1 (saved), 2 and 3 (the two later edits). The moves from 3
    // reach 2, 1, 0, 0, 1, 2, 3, 2, 1, and changed is 0 just at state 1. The steps below rely on
    // ending there.
    for (const Move& move : moves) {
        Send(move.command);
        EXPECT_EQ(Draft(draft).changed, move.changed) << move.command;
    }
    // The reverse side is kept in the file too: switched, the draft is not as saved.
    Send(IDM_REVERSE_SIDE);
    // Redo and Undo lead away and back to the saved content, so changed is set anew on arrival and
    // must still be 1 while the side differs. After switching back, the same pair must give 0.
    Send(IDM_REDO);
    Send(IDM_UNDO);
    EXPECT_EQ(Draft(draft).changed, 1);
    Send(IDM_REVERSE_SIDE);
    Send(IDM_REDO);
    Send(IDM_UNDO);
    EXPECT_EQ(Draft(draft).changed, 0);

    // At the save point closing asks nothing; one step away it asks.
    testing_hooks::ClearDialogRecords();
    Send(IDM_REDO);
    // Cancel keeps the draft open, so the same window can go back to the save point and be closed
    // there.
    testing_hooks::AnswerMessageBox(IDCANCEL);
    SendMessage(draft, WM_CLOSE, 0, 0);
    Pump();
    ASSERT_EQ(testing_hooks::DialogsShown().size(), 1u);
    EXPECT_EQ(testing_hooks::DialogsShown()[0].style, MB_ICONQUESTION | MB_YESNOCANCEL);
    ASSERT_TRUE(IsWindow(draft));
    Send(IDM_UNDO);
    // Drops the record of the question above, so the check below sees this close alone.
    testing_hooks::ClearDialogRecords();
    SendMessage(draft, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_TRUE(testing_hooks::DialogsShown().empty());
    EXPECT_FALSE(IsWindow(draft));
}

// New, Open and Save of one draft leave another draft's history alone.
TEST_F(UndoTest, OtherDraftsKeepTheirHistory)
{
    const HWND first = FreshDraft([](WeavingData* data) { RichDraft(data); });
    Send(IDM_CLEAR_TIEUP);
    // Written from the first draft's present content, but under another name; the first draft's
    // own record is not touched.
    const std::string file = WriteFile("second.lmw", Draft(first));
    const HWND second = NewDraft();
    testing_hooks::AnswerSaveFile(folder + "/new.lmw");
    Send(IDM_SAVE);
    testing_hooks::AnswerOpenFile(file);
    Send(IDM_OPEN);
    Pump();
    // The draft from the start, the first, the second and the one just opened.
    ASSERT_EQ(Drafts().size(), 4u);
    // Undo acts on the active draft, and by now that is a later one.
    SendMessage(clientWindow, WM_MDIACTIVATE, static_cast<WPARAM>(first), 0);
    Pump();
    OpenMenu();
    EXPECT_EQ(testing_hooks::MenuItem(frameWindow, IDM_UNDO).text, "&Undo Clear tie-up\tCtrl+Z");
    Send(IDM_UNDO);
    // RichDraft made this tie and Clear tie-up removed it, so its return shows that the first
    // draft's own step was undone.
    EXPECT_EQ(Draft(first).connected[0][0], 1);
    (void)second;
}
