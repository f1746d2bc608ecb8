// Zoom through the real program: the View popup and its keys, what a zoomed draft shows
// (its zoom-1 picture enlarged, every pixel), where clicks land, the zoom kept through
// Tile, Cascade, maximise and a restart, new drafts' zoom, and scrolling tiled drafts.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstring>

#include "base/layout.h"
#include "base/settings.h"
#include "drafts/draft_zoom.h"
#include "platform/kernel.h"
#include "shell/shell_fixture.h"

namespace shell_test {
namespace {

// The pixels of the enlarged picture that differ from what the draft shows.
int DifferingPixels(HWND draft, const testing_hooks::Pixels& picture)
{
    const testing_hooks::Pixels shown = testing_hooks::ShownPixels(draft);
    const testing_hooks::ViewState view = testing_hooks::WindowView(draft);
    int differing = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const int px = (x + view.x) / view.scale, py = (y + view.y) / view.scale;
            const uint32_t expected =
                px < picture.width && py < picture.height ? picture.at(px, py) : 0xFFFFFF;
            if (shown.at(x, y) != expected && ++differing <= 3)
                ADD_FAILURE() << "zoom " << view.scale << " at " << x << "," << y << std::hex << " shown "
                              << shown.at(x, y) << " picture " << expected;
        }
    return differing;
}

QWidget* Frame()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(top) && top->isVisible()) return top;
    return nullptr;
}

class ZoomTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The frame large enough for a draft at zoom 2 whole.
        Frame()->resize(1600, 1100);
        Pump();
    }
    void TearDown() override
    {
        // The settings file is shared by the run: the zoom goes back to 1.
        WritePrivateProfileString("View", "Zoom", nullptr, SETTINGS_FILE);
        ShellTest::TearDown();
    }

    static void Click(HWND draft, int x, int y)
    {
        SendMessage(draft, WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
        SendMessage(draft, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Pump();
    }

    // The middle of the cell at a column and row of a part's area (12-pixel cells).
    static POINT CellOf(const RECT& area, int column, int row)
    {
        return POINT{static_cast<int16_t>(area.left + 12 * column + 6),
                     static_cast<int16_t>(area.top + 12 * row + 6)};
    }
};

TEST_F(ZoomTest, TheViewMenuGreysAtTheEndsAndWithNoDraft)
{
    struct Case {
        int zoom;
        bool in, out, actual;
    };
    const Case cases[] = {{1, true, false, false}, {3, true, true, true}, {6, false, true, true}};
    const HWND draft = ActiveDraft();
    const HMENU menu = GetMenu(frameWindow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        ZoomDraft(draft, static_cast<int16_t>(c.zoom));
        SendMessage(frameWindow, WM_INITMENU, menu.value, 0);  // as the menu bar does when opened
        EXPECT_EQ(testing_hooks::MenuItem(frameWindow, IDM_ZOOM_IN).enabled, c.in);
        EXPECT_EQ(testing_hooks::MenuItem(frameWindow, IDM_ZOOM_OUT).enabled, c.out);
        EXPECT_EQ(testing_hooks::MenuItem(frameWindow, IDM_ACTUAL_SIZE).enabled, c.actual);
    }
    Command(IDM_ZOOM_IN);
    EXPECT_EQ(DraftZoom(draft), 6) << "no further than 6";
    Command(IDM_CLOSE_ALL);
    ASSERT_FALSE(IsWindow(ActiveDraft()));
    SendMessage(frameWindow, WM_INITMENU, menu.value, 0);
    for (UINT id : {IDM_ZOOM_IN, IDM_ZOOM_OUT, IDM_ACTUAL_SIZE})
        EXPECT_FALSE(testing_hooks::MenuItem(frameWindow, id).enabled) << id;
}

TEST_F(ZoomTest, KeysMenuAndCtrlWheelZoom)
{
    const HWND draft = ActiveDraft();
    struct Case {
        const char* keys;
        int qtKey;
        int modifiers;
        int zoomAfter;  // from 2
    };
    const Case cases[] = {
        {"Ctrl+Shift with the = key (Ctrl++)", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 3},
        {"Ctrl with the keypad's +", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 3},
        {"Ctrl with the = key stays Redraw now", Qt::Key_Equal, Qt::ControlModifier, 2},
        {"Ctrl with the - key", Qt::Key_Minus, Qt::ControlModifier, 1},
        {"Ctrl with the keypad's -", Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, 1},
        {"Ctrl+0", Qt::Key_0, Qt::ControlModifier, 1},
        {"Ctrl with the keypad's 0", Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ZoomDraft(draft, 2);
        Pump();
        testing_hooks::KeyClick(draft, c.qtKey, c.modifiers);
        Pump();
        EXPECT_EQ(DraftZoom(draft), c.zoomAfter);
    }
    ZoomDraft(draft, 1);
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_ZOOM_IN));
    Pump();
    EXPECT_EQ(DraftZoom(draft), 2);
    testing_hooks::Wheel(draft, 30, 30, 2 * WHEEL_DELTA, MK_CONTROL);
    Pump();
    EXPECT_EQ(DraftZoom(draft), 4) << "a step per notch";
    testing_hooks::Wheel(draft, 30, 30, -WHEEL_DELTA / 2, MK_CONTROL);
    testing_hooks::Wheel(draft, 30, 30, -WHEEL_DELTA / 2, MK_CONTROL);
    Pump();
    EXPECT_EQ(DraftZoom(draft), 3) << "two half notches make one";
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_ACTUAL_SIZE));
    Pump();
    EXPECT_EQ(DraftZoom(draft), 1);
}

// Three drafts (new; threading, tie-up and pedalling clicked; the same with labels and
// the reverse side), each at zoom 1 to 6: the zoom-1 picture is
// shown enlarged, every pixel, also scrolled to the far end.
TEST_F(ZoomTest, EveryZoomShowsTheZoomOnePictureEnlarged)
{
    struct Fixture {
        const char* name;
        bool edit, labels, reverse;
    };
    const Fixture fixtures[] = {
        {"new draft", false, false, false},
        {"edited draft", true, false, false},
        {"edited, labelled, reverse side", true, true, true},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const HWND draft = NewDraft();
        ZoomDraft(draft, 1);  // it takes the zoom of the draft before
        if (f.edit) {
            for (int i = 0; i < 8; ++i) {
                const POINT thread = CellOf(smallLoomLayout.threadingArea, i, i % 4);
                Click(draft, thread.x, thread.y);
            }
            const POINT tie = CellOf(smallLoomLayout.tieUpArea, 1, 2);
            Click(draft, tie.x, tie.y);
        }
        Command(IDM_REDRAW_NOW);  // the pattern as the clicks make it
        if (f.labels) Command(IDM_LABEL_PARTS);
        if (f.reverse) Command(IDM_REVERSE_SIDE);
        InvalidateRect(draft, nullptr, TRUE);
        Pump();
        const testing_hooks::Pixels picture = testing_hooks::WindowPixels(draft);
        for (int16_t zoom = 1; zoom <= LARGEST_ZOOM; ++zoom) {
            SCOPED_TRACE(zoom);
            ZoomDraft(draft, zoom);
            InvalidateRect(draft, nullptr, TRUE);
            Pump();
            const testing_hooks::ViewState view = testing_hooks::WindowView(draft);
            EXPECT_EQ(view.scale, zoom);
            EXPECT_EQ(DifferingPixels(draft, picture), 0);
            if (view.across || view.down) {
                testing_hooks::ScrollView(draft, view.maximumX, view.maximumY);
                Pump();
                EXPECT_EQ(DifferingPixels(draft, picture), 0) << "scrolled to the end";
                testing_hooks::ScrollView(draft, 0, 0);
                Pump();
            }
        }
    }
}

// A click at the centre and each corner pixel of a zoomed cell's block edits the cell the
// zoom-1 pixel belongs to: the same draft as the zoom-1 click.
TEST_F(ZoomTest, ClicksHitTheCellOfTheZoomOnePixel)
{
    const HWND zoomed = ActiveDraft();
    const HWND plain = NewDraft();
    ZoomDraft(plain, 1);
    SendMessage(clientWindow, WM_MDIACTIVATE, zoomed.value, 0);  // on top, where the clicks go
    const POINT cells[] = {CellOf(smallLoomLayout.threadingArea, 5, 3),
                           CellOf(smallLoomLayout.tieUpArea, 2, 4),
                           CellOf(smallLoomLayout.pedallingArea, 3, 19)};
    for (int16_t zoom : {2, 4, 6}) {
        ZoomDraft(zoomed, zoom);
        Pump();
        for (const POINT& cell : cells)
            for (int corner = 0; corner < 5; ++corner) {
                const int last = zoom - 1;
                const int dx = corner == 4 ? last / 2 : (corner & 1) * last;
                const int dy = corner == 4 ? last / 2 : (corner >> 1) * last;
                // The pixel at the cell's edge pulled in by one, so each corner is that cell's.
                const int px = cell.x - 5 + (corner & 1) * 10, py = cell.y - 5 + (corner >> 1) * 10;
                SCOPED_TRACE(testing::Message()
                             << "zoom " << zoom << " pixel " << px << "," << py << " + " << dx << "," << dy);
                RECT block{static_cast<int16_t>(px), static_cast<int16_t>(py), static_cast<int16_t>(px + 1),
                           static_cast<int16_t>(py + 1)};
                ScrollRectIntoView(zoomed, &block);
                Pump();
                const testing_hooks::ViewState view = testing_hooks::WindowView(zoomed);
                testing_hooks::Click(zoomed, px * zoom - view.x + dx, py * zoom - view.y + dy);
                Pump();
                Click(plain, px, py);
                const WeavingData a = Draft(zoomed), b = Draft(plain);
                EXPECT_EQ(std::memcmp(a.shaft, b.shaft, sizeof a.shaft), 0);
                EXPECT_EQ(std::memcmp(a.pedal, b.pedal, sizeof a.pedal), 0);
                EXPECT_EQ(std::memcmp(a.connected, b.connected, sizeof a.connected), 0);
            }
    }
    EXPECT_NE(Draft(zoomed).shaft[5], -1) << "the clicks reached the threading";
    EXPECT_NE(Draft(zoomed).pedal[19], -1) << "and the pedalling";
}

TEST_F(ZoomTest, TheZoomSurvivesArrangingAndARestartAndGoesToNewDrafts)
{
    const HWND first = ActiveDraft();
    ZoomDraft(first, 3);
    const HWND second = NewDraft();
    EXPECT_EQ(DraftZoom(second), 3) << "the active draft's zoom";
    ZoomDraft(second, 2);
    struct Step {
        const char* name;
        UINT message;
    };
    for (const Step& step : {Step{"tile", WM_MDITILE}, Step{"cascade", WM_MDICASCADE}}) {
        SendMessage(clientWindow, step.message, 0, 0);
        Pump();
        EXPECT_EQ(DraftZoom(first), 3) << step.name;
        EXPECT_EQ(DraftZoom(second), 2) << step.name;
    }
    SendMessage(clientWindow, WM_MDIMAXIMIZE, second.value, 0);
    Pump();
    EXPECT_EQ(DraftZoom(second), 2);
    SendMessage(clientWindow, WM_MDIRESTORE, second.value, 0);
    Pump();
    EXPECT_EQ(DraftZoom(second), 2);
    EXPECT_EQ(DraftZoom(first), 3);
    EXPECT_EQ(GetPrivateProfileInt("View", "Zoom", 0, SETTINGS_FILE), 2) << "the zoom chosen last";

    // No draft: a new one takes the zoom chosen last; so does the first after a restart.
    Command(IDM_CLOSE_ALL);
    EXPECT_EQ(DraftZoom(NewDraft()), 2);
    DestroyWindow(frameWindow);
    testing_hooks::PumpUntilIdle();
    testing_hooks::TakeQuitCode();
    ASSERT_TRUE(StartProgram(HINSTANCE(1), PreviousInstance(), SW_SHOWNORMAL));
    Pump();
    EXPECT_EQ(DraftZoom(ActiveDraft()), 2) << "after a restart";
}

// Four drafts at zoom 3 tiled: each shows bars, a click on a cell scrolled into sight
// edits that cell, and what shows after scrolling is that part of the whole picture.
TEST_F(ZoomTest, TiledZoomedDraftsScroll)
{
    for (int i = 0; i < 3; ++i) NewDraft();
    const std::vector<HWND> drafts = Drafts();
    ASSERT_EQ(drafts.size(), 4u);
    for (HWND draft : drafts) ZoomDraft(draft, 3);
    SendMessage(clientWindow, WM_MDITILE, 0, 0);
    Pump();
    for (size_t i = 0; i < drafts.size(); ++i) {
        SCOPED_TRACE(i);
        const HWND draft = drafts[i];
        SendMessage(clientWindow, WM_MDIACTIVATE, draft.value, 0);
        Pump();
        const testing_hooks::ViewState view = testing_hooks::WindowView(draft);
        EXPECT_TRUE(view.across && view.down);
        // The last pedalling row's cell lies beyond the tiled view until scrolled to.
        const POINT cell = CellOf(smallLoomLayout.pedallingArea, static_cast<int>(i), ROWS - 1);
        RECT rect{static_cast<int16_t>(cell.x - 6), static_cast<int16_t>(cell.y - 6),
                  static_cast<int16_t>(cell.x + 6), static_cast<int16_t>(cell.y + 6)};
        ScrollRectIntoView(draft, &rect);
        Pump();
        const testing_hooks::ViewState scrolled = testing_hooks::WindowView(draft);
        EXPECT_GT(scrolled.y, 0);
        testing_hooks::Click(draft, cell.x * 3 - scrolled.x + 1, cell.y * 3 - scrolled.y + 1);
        Pump();
        EXPECT_EQ(Draft(draft).pedal[ROWS - 1], static_cast<int16_t>(i)) << "the scrolled cell";
        InvalidateRect(draft, nullptr, TRUE);
        Pump();
        EXPECT_EQ(DifferingPixels(draft, testing_hooks::WindowPixels(draft)), 0);
    }
}

// The keyboard's cell cursor moved out of a zoomed view scrolls it into sight.
TEST_F(ZoomTest, TheCellCursorKeepsInSightOfAZoomedView)
{
    const HWND draft = ActiveDraft();
    ZoomDraft(draft, 6);
    Pump();
    const testing_hooks::ViewState before = testing_hooks::WindowView(draft);
    ASSERT_TRUE(before.across) << "the view at zoom 6 shows part of the picture";
    EXPECT_EQ(before.x, 0);
    testing_hooks::KeyClick(draft, Qt::Key_Right);  // the cursor shows on the first threading cell
    testing_hooks::KeyClick(draft, Qt::Key_End);    // the last heddle of the row
    Pump();
    const testing_hooks::ViewState after = testing_hooks::WindowView(draft);
    const RECT& cell = smallLoomLayout.threadingCells[(HEDDLES - 1) * SHAFTS];
    EXPECT_GT(after.x, 0);
    EXPECT_LE(after.x, cell.left * 6);
    EXPECT_GE(after.x + after.width, cell.right * 6) << "the cursor's cell is in sight";
}

}  // namespace
}  // namespace shell_test
