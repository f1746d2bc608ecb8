// Drawing by dragging and editing from the keyboard, each against the same cells clicked
// one by one: the same draft, the same messages, and the undo steps each should make.
#include <Qt>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "model/undo_history.h"
#include "platform/commdlg.h"
#include "view/cell_cursor.h"
#include "view/draft_window_fixture.h"

using namespace view_test;
using testing_hooks::DialogsShown;

namespace {

// Integer halves suffice here. A click at the middle stays clear of the edges that neighbouring
// cells share, so it can be meant for one cell only.
POINT Centre(const RECT& rect)
{
    return POINT{static_cast<int16_t>((rect.left + rect.right) / 2),
                 static_cast<int16_t>((rect.top + rect.bottom) / 2)};
}

// The layout keeps threading cells heddle by heddle, so the index is heddle * SHAFTS + shaft: with
// 8 shafts, heddle 2 on shaft 1 is cell 17.
POINT Threading(int heddle, int shaft)
{
    return Centre(smallLoomLayout.threadingCells[heddle * SHAFTS + shaft]);
}
POINT TieUp(int pedal, int shaft)
{
    return Centre(smallLoomLayout.tieUpCells[pedal * SHAFTS + shaft]);
}
// Pedalling cells run pedal by pedal, not row by row, so a step of one row is a step of one in the
// array. Row ROWS - 1 is the bottom row, where pedalling starts.
POINT Pedalling(int pedal, int row)
{
    return Centre(smallLoomLayout.pedallingCells[pedal * ROWS + row]);
}
POINT Pattern(int heddle, int row)
{
    return Centre(smallLoomLayout.patternCells[heddle * ROWS + row]);
}
POINT ColourBox(int i)
{
    return Centre(smallLoomLayout.colourBoxes[i]);
}

// What a run leaves: the content and pattern, the boxes shown, the undo steps.
struct Outcome {
    DraftContent content;
    // Compared beside the content, so that a run which enters the right cells but leaves the
    // pattern uncalculated still counts as different.
    int16_t pattern[HEDDLES][ROWS];
    int16_t currentColour;
    std::vector<std::string> messages;
    // Counted by undoing until nothing is left, so the number covers what the run itself added
    // after Start emptied the history.
    int undoSteps = 0;
    // Stays STEP_NONE when a run makes no undoable change, as with a press on the pattern.
    int16_t lastStep = STEP_NONE;
};

using Fixture = std::function<void(WeavingData*)>;

class CellEditingTest : public ViewDraftWindowTest {
protected:
    // Brings the window to a known state before each run, so that two runs in one test can be
    // compared. Answers to dialogs are left alone on purpose: callers queue them before the run
    // begins, and clearing them here would leave a warning unanswered.
    void Start(const Fixture& setUp)
    {
        // A new history drops the steps of the run before, which Finish would otherwise undo and
        // count as well.
        FreeDraftHistory(window);
        AllocateDraftHistory(window);
        ForgetCellCursor(window);  // as in a new draft
        WithDraft([&](WeavingData* data) {
            ResetDraft(window, data, 0);
            // A reset leaves colour 0 current. With 3, a cell that was drawn in the current colour
            // can be told from one whose colour was never set.
            data->currentColour = 3;
            // A null fixture means a draft with nothing entered; calling an empty std::function
            // would throw.
            if (setUp) setUp(data);
        });
        // Finish copies the whole dialog record, so the messages of an earlier run must be gone by
        // now.
        testing_hooks::ClearDialogRecords();
        testing_hooks::PumpUntilIdle();
    }

    // Collects the result and then undoes the whole run. The order matters: content, pattern and
    // step kind are read first, because the undo loop takes the draft back to where the run began.
    // The undone steps can still be redone afterwards.
    Outcome Finish()
    {
        testing_hooks::PumpUntilIdle();
        Outcome outcome;
        WithDraft([&](WeavingData* data) {
            TakeDraftContent(data, &outcome.content);
            std::memcpy(outcome.pattern, data->pattern, sizeof outcome.pattern);
            outcome.currentColour = data->currentColour;
        });
        for (const auto& shown : DialogsShown()) outcome.messages.push_back(shown.text);
        // Must be asked before the loop below, which empties the undo side and would leave nothing
        // to name.
        outcome.lastStep = UndoStepKind(window);
        while (UndoDraftStep(window)) ++outcome.undoSteps;
        return outcome;
    }

    // The reference run. Each cell gets a full press and release, handled before the next one, so
    // no two cells can join into one stroke.
    Outcome ClickOneByOne(const Fixture& setUp, const std::vector<POINT>& cells, uint16_t keys)
    {
        Start(setUp);
        for (POINT cell : cells) {
            testing_hooks::Click(window, cell.x, cell.y, keys);
            testing_hooks::PumpUntilIdle();
        }
        return Finish();
    }

    // Pressed on the first point, moved through the others, released on the last.
    Outcome Drag(const Fixture& setUp, const std::vector<POINT>& way, uint16_t keys)
    {
        Start(setUp);
        // The way needs at least one point. With exactly one, the loop below does nothing and the
        // drag is a plain click.
        testing_hooks::MouseDown(window, way[0].x, way[0].y, keys);
        testing_hooks::PumpUntilIdle();
        for (size_t i = 1; i < way.size(); i++) {
            testing_hooks::MouseMove(window, way[i].x, way[i].y, keys);
            testing_hooks::PumpUntilIdle();
        }
        testing_hooks::MouseUp(window, way.back().x, way.back().y, keys);
        return Finish();
    }

    struct Key {
        int key;
        int modifiers;
    };
    // Plays the keys through the window as Finish expects, and checks after each of them, Space
    // included, that the cursor still stands on a cell that can be edited.
    Outcome Keys(const Fixture& setUp, const std::vector<Key>& keys)
    {
        Start(setUp);
        for (const Key& key : keys) {
            testing_hooks::KeyClick(window, key.key, key.modifiers);
            testing_hooks::PumpUntilIdle();
            EXPECT_TRUE(IsEditableCell(CellCursorCell()));
        }
        return Finish();
    }

    // A sequence with one key pressed n times in its middle.
    static std::vector<Key> Then(std::vector<Key> start, Key key, int n, const std::vector<Key>& end)
    {
        // The start is taken by value, so this grows a copy. Four keys, then Down 10 times, then
        // two more give a sequence of 16.
        for (int i = 0; i < n; i++) start.push_back(key);
        start.insert(start.end(), end.begin(), end.end());
        return start;
    }

    // Looks for an exact match among the layout's rectangles. Pattern cells and the current-colour
    // box are not searched, so a cursor on one of those, or on a rectangle off by a pixel, fails.
    static bool IsEditableCell(const RECT& cell)
    {
        auto in = [&](const RECT* cells, int count) {
            for (int i = 0; i < count; i++)
                if (EqualRect(&cells[i], &cell)) return true;
            return false;
        };
        return in(smallLoomLayout.threadingCells, HEDDLES * SHAFTS) ||
               in(smallLoomLayout.tieUpCells, PEDALS * SHAFTS) ||
               in(smallLoomLayout.pedallingCells, PEDALS * ROWS) || in(smallLoomLayout.colourBoxes, SWATCHES);
    }
};

::testing::AssertionResult SameDraft(const Outcome& a, const Outcome& b)
{
    // Compares the bytes and names the first part that differs, which tells content, pattern and
    // current colour apart in a failure.
    if (std::memcmp(&a.content, &b.content, sizeof a.content) != 0)
        return ::testing::AssertionFailure() << "content differs";
    if (std::memcmp(a.pattern, b.pattern, sizeof a.pattern) != 0)
        return ::testing::AssertionFailure() << "pattern differs";
    if (a.currentColour != b.currentColour) return ::testing::AssertionFailure() << "current colour differs";
    return ::testing::AssertionSuccess();
}

// Puts heddles 0 to 7 on shafts 0 to 7, which is the diagonal the Ctrl drag then clears. The
// heddles after them stay at -1, unthreaded.
void ThreadFirstEight(WeavingData* data)
{
    for (int h = 0; h < 8; h++) data->shaft[h] = static_cast<int16_t>(h);
}
// Ties the whole of shaft 3, so a drag along it starts on a tied cell and must clear all eight.
void TieRowThree(WeavingData* data)
{
    for (int p = 0; p < PEDALS; p++) data->connected[p][3] = 1;
}
// With the bottom row set, the row above it may be pedalled without leaving a gap, so strokes
// going up raise no warning.
void PedalBottomRow(WeavingData* data)
{
    data->pedal[ROWS - 1] = 0;
    data->connected[0][0] = 1;
}

}  // namespace

TEST_F(CellEditingTest, ADragActsAsTheSameCellsClickedOneByOneInOneUndoStep)
{
    std::vector<POINT> elevenAlongShaftTwo, diagonal, tieUpAlongShaftOne, tieUpAlongShaftThree, upwards,
        downToTheBottom;
    // Heddles 0 to 10 on shaft 2: eleven clicks, hence eleven undo steps when clicked and one when
    // dragged.
    for (int h = 0; h < 11; h++) elevenAlongShaftTwo.push_back(Threading(h, 2));
    for (int h = 0; h < 8; h++) diagonal.push_back(Threading(h, h));
    for (int p = 0; p < PEDALS; p++) tieUpAlongShaftOne.push_back(TieUp(p, 1));
    for (int p = 0; p < PEDALS; p++) tieUpAlongShaftThree.push_back(TieUp(p, 3));
    // From row 19 up to row 12, eight cells. The order is needed: each row has a pedalled one
    // below it by the time it is reached.
    for (int r = ROWS - 1; r >= 12; r--) upwards.push_back(Pedalling(2, r));
    // Rows 16, 17 and 18 each have an empty row below and are refused; row 19, the bottom, is
    // accepted. Clicks therefore warn three times and make one step, while the drag warns once and
    // makes the same step.
    for (int r = 16; r < ROWS; r++) downToTheBottom.push_back(Pedalling(1, r));

    struct Case {
        const char* name;
        Fixture setUp;
        std::vector<POINT> clicks;  // the cells, one by one
        std::vector<POINT> way;     // the drag: pressed, moved, released
        uint16_t keys;
        int dragSteps;
        int16_t dragStep;  // what the Edit menu names it
        int dragMessages;
        // Clicks that change nothing undoable add no step, so this can be lower than the number of
        // cells: 1 for the four cells of the gap case, 0 on the pattern or a colour box.
        int clickSteps;
    };
    const Case cases[] = {
        // One move from the first to the last cell: every cell between is passed.
        {"threading along a row in one move",
         nullptr,
         elevenAlongShaftTwo,
         {elevenAlongShaftTwo.front(), elevenAlongShaftTwo.back()},
         0,
         1,
         STEP_THREADING,
         0,
         11},
        {"threading along a row, cell by cell", nullptr, elevenAlongShaftTwo, elevenAlongShaftTwo, 0, 1,
         STEP_THREADING, 0, 11},
        {"threading diagonally",
         nullptr,
         diagonal,
         {diagonal.front(), diagonal.back()},
         0,
         1,
         STEP_THREADING,
         0,
         8},
        {"threading diagonally with Ctrl",
         ThreadFirstEight,
         diagonal,
         {diagonal.front(), diagonal.back()},
         MK_CONTROL,
         1,
         STEP_THREADING,
         0,
         8},
        {"tie-up setting",
         PedalBottomRow,
         tieUpAlongShaftOne,
         {tieUpAlongShaftOne.front(), tieUpAlongShaftOne.back()},
         0,
         1,
         STEP_TIEUP,
         0,
         8},
        {"tie-up clearing",
         TieRowThree,
         tieUpAlongShaftThree,
         {tieUpAlongShaftThree.front(), tieUpAlongShaftThree.back()},
         0,
         1,
         STEP_TIEUP,
         0,
         8},
        {"pedalling upwards",
         PedalBottomRow,
         upwards,
         {upwards.front(), upwards.back()},
         0,
         1,
         STEP_PEDALLING,
         0,
         8},
        // Rows 16 to 18 would leave a gap: the drag warns for its first click only.
        {"pedalling with a gap",
         nullptr,
         downToTheBottom,
         {downToTheBottom.front(), downToTheBottom.back()},
         0,
         1,
         STEP_PEDALLING,
         1,
         1},
        // On the pattern the button shows the marker; the drag enters no cell.
        {"starting on the pattern",
         PedalBottomRow,
         {Pattern(3, 10)},
         {Pattern(3, 10), Pattern(9, 10), Threading(9, 7), Threading(20, 0)},
         0,
         0,
         STEP_NONE,
         0,
         0},
        {"starting on a colour box",
         nullptr,
         {ColourBox(6)},
         {ColourBox(6), TieUp(7, 7), Threading(30, 3)},
         0,
         0,
         STEP_NONE,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Enough answers for a gap warning at every click; those left are cleared.
        for (size_t i = 0; i < c.clicks.size(); i++) testing_hooks::AnswerMessageBox(IDOK);
        const Outcome clicked = ClickOneByOne(c.setUp, c.clicks, c.keys);
        // Clicks that raised no warning leave their answers queued. They must not reach the drag,
        // whose number of warnings is under test.
        testing_hooks::ClearAnswers();
        // One answer is enough, since no drag in the table is expected to warn more than once.
        testing_hooks::AnswerMessageBox(IDOK);
        const Outcome dragged = Drag(c.setUp, c.way, c.keys);
        testing_hooks::ClearAnswers();
        EXPECT_TRUE(SameDraft(dragged, clicked));
        EXPECT_EQ(dragged.undoSteps, c.dragSteps);
        EXPECT_EQ(dragged.lastStep, c.dragStep);
        EXPECT_EQ(static_cast<int>(dragged.messages.size()), c.dragMessages);
        EXPECT_EQ(clicked.undoSteps, c.clickSteps);
        // Only the first texts are compared, because the clicks may warn more often than the drag:
        // three times against one in the gap case.
        if (c.dragMessages) {
            EXPECT_EQ(dragged.messages.front(), clicked.messages.front());
        }
    }
}

TEST_F(CellEditingTest, ADragOverTheTieUpGivesEveryCellTheStateOfTheFirst)
{
    // Alternate cells tied: clicks would toggle each; the drag sets them all, as the first.
    const auto alternate = [](WeavingData* data) {
        // Ties pedals 1, 3, 5 and 7 to shaft 5. Pedal 0, where the drag begins, is untied, so the
        // press ties it and the rest of the stroke has to tie too.
        for (int p = 1; p < PEDALS; p += 2) data->connected[p][5] = 1;
    };
    // The returned outcome is not needed here, as the test reads the cells from the draft itself.
    Drag(alternate, {TieUp(0, 5), TieUp(7, 5)}, 0);
    // Finish undid the step; redo it to see it.
    ASSERT_TRUE(RedoDraftStep(window));
    const WeavingData data = Draft();
    for (int p = 0; p < PEDALS; p++) EXPECT_EQ(data.connected[p][5], 1) << p;
    // Undo takes the whole stroke back in one step.
    ASSERT_TRUE(UndoDraftStep(window));
    const WeavingData before = Draft();
    // p % 2 is the starting pattern again: 0 for the even pedals, 1 for the odd ones.
    for (int p = 0; p < PEDALS; p++) EXPECT_EQ(before.connected[p][5], p % 2) << p;
}

TEST_F(CellEditingTest, KeysActAsTheSameClicks)
{
    using K = Key;
    constexpr int NONE = 0;
    const K right{Qt::Key_Right, NONE}, left{Qt::Key_Left, NONE}, up{Qt::Key_Up, NONE},
        down{Qt::Key_Down, NONE}, home{Qt::Key_Home, NONE}, end{Qt::Key_End, NONE},
        space{Qt::Key_Space, NONE}, enter{Qt::Key_Return, NONE},
        ctrlSpace{Qt::Key_Space, Qt::ControlModifier}, shiftRight{Qt::Key_Right, Qt::ShiftModifier},
        shiftUp{Qt::Key_Up, Qt::ShiftModifier};
    struct Case {
        const char* name;
        Fixture setUp;
        std::vector<K> keys;
        std::vector<POINT> clicks;
        uint16_t clickKeys;
        int keySteps;  // the undo steps the keys make
        // Zero means that no colour dialog is answered, so black, which is also 0, cannot serve as
        // an answer in this table.
        uint32_t colourAnswer = 0;
    };
    // The first arrow only shows the cursor, so one press fewer counts as movement: three Right
    // and two Down reach heddle 2, shaft 2. For the last case Right shows it, End goes to heddle
    // 35, Right to the tie-up and End to its last pedal. Of the 27 Down, 7 reach shaft 7 and 20
    // reach row 19, then Home goes to pedal 0.
    const Case cases[] = {
        {"the first arrow shows the cursor on the first threading cell",
         nullptr,
         {right, space},
         {Threading(0, 0)},
         0,
         1},
        {"arrows move it", nullptr, {right, right, right, down, down, enter}, {Threading(2, 2)}, 0, 1},
        {"it stays at the edges", nullptr, {left, up, left, up, space}, {Threading(0, 0)}, 0, 1},
        {"End and Home in the row",
         nullptr,
         {down, down, end, space, home, right, space},
         {Threading(35, 1), Threading(1, 1)},
         0,
         2},
        {"right of the threading is the tie-up",
         PedalBottomRow,
         {down, down, end, right, space},
         {TieUp(0, 1)},
         0,
         1},
        {"below the tie-up the pedalling, with its warning",
         nullptr,
         {right, end, right, down, down, down, down, down, down, down, down, space},
         {Pedalling(0, 0)},
         0,
         0},
        {"Ctrl+Space clears a thread",
         ThreadFirstEight,
         {right, right, down, ctrlSpace},
         {Threading(1, 1)},
         MK_CONTROL,
         1},
        {"right of the pedalling are the colour boxes; Ctrl+Space changes one",
         nullptr,
         Then({right, end, right, end}, down, 10, {right, ctrlSpace}),
         {ColourBox(1)},
         MK_CONTROL,
         1,
         RGB(10, 20, 30)},
        {"Shift and the arrows after Space draw as a drag",
         nullptr,
         {right, down, space, shiftRight, shiftRight, shiftRight, shiftRight},
         {Threading(0, 1), Threading(1, 1), Threading(2, 1), Threading(3, 1), Threading(4, 1)},
         0,
         1},
        {"up the pedalling",
         PedalBottomRow,
         Then({right, end, right, end}, down, 27, {home, space, shiftUp, shiftUp, shiftUp}),
         {Pedalling(0, 19), Pedalling(0, 18), Pedalling(0, 17), Pedalling(0, 16)},
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called before both runs, because the first may use up an answer. Each run thus meets the
        // same replies, and nothing queued for one is left over for the other.
        auto answer = [&] {
            testing_hooks::ClearAnswers();
            if (c.colourAnswer) testing_hooks::AnswerColour(c.colourAnswer);
            testing_hooks::AnswerMessageBox(IDOK);
        };
        answer();
        const Outcome clicked = ClickOneByOne(c.setUp, c.clicks, c.clickKeys);
        answer();
        const Outcome keyed = Keys(c.setUp, c.keys);
        testing_hooks::ClearAnswers();
        EXPECT_TRUE(SameDraft(keyed, clicked));
        // Whole lists are compared, so a warning that is missing, repeated or worded differently
        // fails.
        EXPECT_EQ(keyed.messages, clicked.messages);
        EXPECT_EQ(keyed.undoSteps, c.keySteps);
        // With several clicks the counts may rightly differ: five clicked cells make their own
        // steps, while Space followed by Shift and arrows makes one.
        if (c.clicks.size() == 1) {
            EXPECT_EQ(keyed.undoSteps, clicked.undoSteps);
        }
        // A mouse click hides the cursor, so nothing is left for Space to act on.
        testing_hooks::Click(window, 5, 5);
        testing_hooks::PumpUntilIdle();
        EXPECT_FALSE(CellCursorShown(window));
    }
}

TEST_F(CellEditingTest, TheCursorNeverLeavesTheEditableCells)
{
    Start(nullptr);
    const int keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End};
    // A fixed seed gives the same walk on each run, so the index printed by a failure leads back
    // to the same key.
    std::mt19937 random(22);
    for (int i = 0; i < 1500; i++) {
        // Only moving keys are drawn, none that edits, so the walk leaves the draft empty and
        // raises no warning.
        testing_hooks::KeyClick(window, keys[random() % 6]);
        testing_hooks::PumpUntilIdle();
        ASSERT_TRUE(CellCursorShown(window));
        ASSERT_TRUE(IsEditableCell(CellCursorCell())) << i;
    }
}

TEST_F(CellEditingTest, TheCursorIsAFocusRectangleOnTheCellUntilAClick)
{
    Start(nullptr);
    RepaintAll();
    const RECT& cell = smallLoomLayout.threadingCells[0];
    // Inside the cell's fill, every other pixel of its outline inverted.
    const RECT focus = Rect(cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2);
    // Counts the pixels that are the exact inverse of the empty fill, 0xC0C0C0 to 0x3F3F3F, and
    // checks that each lies on the outline where x + y is even. A solid frame or one shifted by a
    // pixel fails there even if the count happens to fit.
    auto inverted = [&](const testing_hooks::Pixels& pixels) {
        int count = 0;
        for (int x = focus.left; x < focus.right; x++)
            for (int y = focus.top; y < focus.bottom; y++)
                if (pixels.at(x, y) == (EMPTY ^ 0xFFFFFF)) {
                    const bool onOutline =
                        x == focus.left || x == focus.right - 1 || y == focus.top || y == focus.bottom - 1;
                    EXPECT_TRUE(onOutline && (x + y) % 2 == 0) << x << "," << y;
                    count++;
                }
        return count;
    };
    EXPECT_EQ(inverted(testing_hooks::WindowPixels(window)), 0);
    testing_hooks::KeyClick(window, Qt::Key_Down);
    testing_hooks::PumpUntilIdle();
    EXPECT_EQ(inverted(testing_hooks::WindowPixels(window)), 16);  // 32 outline pixels of a 9 x 9 square
    // A repaint of the whole window draws it once, not twice.
    RepaintAll();
    // Inverting twice restores the fill, so a second drawing over the first would bring the count
    // down to 0.
    EXPECT_EQ(inverted(testing_hooks::WindowPixels(window)), 16);
    testing_hooks::Click(window, 5, 5);
    testing_hooks::PumpUntilIdle();
    EXPECT_EQ(inverted(testing_hooks::WindowPixels(window)), 0);
    // The next arrow shows it where it was.
    testing_hooks::KeyClick(window, Qt::Key_Up);
    testing_hooks::PumpUntilIdle();
    // Up from the first cell has nowhere to go, and this press only brings the cursor back, so the
    // same 16 pixels are expected.
    EXPECT_EQ(inverted(testing_hooks::WindowPixels(window)), 16);
}
