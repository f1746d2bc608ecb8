// The keyboard's cell cursor on looms of other sizes: it stays on the cells the draft has,
// also when the draft's loom shrinks under it.
#include <Qt>
#include <random>

#include "model/draft_commands.h"
#include "view/cell_cursor.h"
#include "view/draft_window_fixture.h"

using namespace view_test;

namespace {

bool IsEditableCell(const DraftLayout& layout, const RECT& cell)
{
    auto in = [&](const RECT* cells, int count) {
        for (int i = 0; i < count; i++)
            if (EqualRect(&cells[i], &cell)) return true;
        return false;
    };
    return in(layout.threadingCells, HEDDLES * layout.shafts) ||
           in(layout.tieUpCells, layout.pedals * layout.shafts) ||
           in(layout.pedallingCells, layout.pedals * ROWS) || in(layout.colourBoxes, SWATCHES);
}

class CellCursorSizesTest : public ViewDraftWindowTest {
protected:
    void SetLoom(int shafts, int pedals)
    {
        WithDraft([&](WeavingData* data) {
            data->shafts = static_cast<int16_t>(shafts);
            data->pedals = static_cast<int16_t>(pedals);
        });
    }
    void Key(int key)
    {
        testing_hooks::KeyClick(window, key);
        testing_hooks::PumpUntilIdle();
    }
};

TEST_F(CellCursorSizesTest, TheCursorWalksOnlyTheCellsOfItsDraftsLoom)
{
    const int keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End};
    const struct {
        int shafts, pedals;
    } looms[] = {{2, 2}, {32, 32}, {5, 13}, {24, 3}};
    std::mt19937 random(24);
    for (const auto& loom : looms) {
        SCOPED_TRACE(testing::Message() << loom.shafts << " x " << loom.pedals);
        ForgetCellCursor(window);
        SetLoom(loom.shafts, loom.pedals);
        const DraftLayout& layout = LoomLayout(loom.shafts, loom.pedals);
        for (int i = 0; i < 1200; i++) {
            Key(keys[random() % 6]);
            ASSERT_TRUE(IsEditableCell(layout, CellCursorCell())) << i;
        }
        // Down the first heddle to the bottom shaft, then along to the tie-up's last pedal.
        ForgetCellCursor(window);
        for (int i = 0; i < 40; i++) Key(Qt::Key_Down);
        RECT cell = CellCursorCell();
        EXPECT_TRUE(EqualRect(&cell, &ThreadingCellOf(layout, 0, loom.shafts - 1)));
        Key(Qt::Key_End);
        Key(Qt::Key_Right);
        Key(Qt::Key_End);
        cell = CellCursorCell();
        EXPECT_TRUE(EqualRect(&cell, &TieUpCellOf(layout, loom.pedals - 1, loom.shafts - 1)));
    }
}

TEST_F(CellCursorSizesTest, ALoomThatShrinksUnderTheCursorLeavesItOnACellItHas)
{
    SetLoom(32, 32);
    ForgetCellCursor(window);
    Key(Qt::Key_Down);  // shows it on the first threading cell
    for (int i = 0; i < 31; i++) Key(Qt::Key_Down);
    Key(Qt::Key_End);  // heddle 35, the bottom shaft
    ChangeLoomSize(window, 4, 3);
    testing_hooks::PumpUntilIdle();
    EXPECT_TRUE(IsEditableCell(LoomLayout(4, 3), CellCursorCell()));
    Key(Qt::Key_Right);
    EXPECT_TRUE(IsEditableCell(LoomLayout(4, 3), CellCursorCell()));
    // Space sets the thread under the cursor, on a shaft the loom has.
    Key(Qt::Key_Space);
    WithDraft([](WeavingData* data) {
        for (int h = 0; h < HEDDLES; h++) EXPECT_LT(data->shaft[h], 4) << h;
    });
}

}  // namespace
