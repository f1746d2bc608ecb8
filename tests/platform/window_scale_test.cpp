// A window's scale: the client area shown enlarged by whole pixels, mouse positions in
// the window's own pixels, scroll bars where the enlarged picture does not fit, the
// wheel, ScrollRectIntoView, and the size a scale gives the window.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <utility>

#include "platform/gdi.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// A colour of its own for every pixel of a 256 x 256 area.
uint32_t PatternColour(int x, int y)
{
    return static_cast<uint32_t>(((x & 0xFF) << 16) | ((y & 0xFF) << 8) | ((x * 7 + y * 13) & 0xFF));
}

// Paints the pattern into the child's whole client area, a pixel at a time.
void PaintPattern(HWND child)
{
    RECT client;
    GetClientRect(child, &client);
    HDC dc = GetDC(child);
    for (int16_t y = 0; y < client.bottom; ++y)
        for (int16_t x = 0; x < client.right; ++x) {
            const uint32_t rgb = PatternColour(x, y);
            HBRUSH brush = CreateSolidBrush(RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
            RECT pixel{x, y, static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1)};
            FillRect(dc, &pixel, brush);
            DeleteObject(brush);
        }
    ReleaseDC(child, dc);
}

// Every pixel shown is the client pixel under it: the view's pixel plus the scroll
// offset, divided by the scale. Returns the number of pixels that differ.
int DifferingPixels(HWND child, testing_hooks::PaintedInto into = testing_hooks::PaintedInto::Pixmap)
{
    const testing_hooks::Pixels picture = testing_hooks::WindowPixels(child);
    const testing_hooks::Pixels shown = testing_hooks::ShownPixels(child, into);
    const testing_hooks::ViewState view = testing_hooks::WindowView(child);
    EXPECT_EQ(shown.width, view.width);
    EXPECT_EQ(shown.height, view.height);
    int differing = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const int px = (x + view.x) / view.scale, py = (y + view.y) / view.scale;
            const uint32_t expected =
                px < picture.width && py < picture.height ? picture.at(px, py) : 0xFFFFFF;
            if (shown.at(x, y) != expected && ++differing <= 3)
                ADD_FAILURE() << "scale " << view.scale << " at " << x << "," << y << ": shown " << std::hex
                              << shown.at(x, y) << ", client pixel " << expected;
        }
    return differing;
}

// The same in a pixmap, on the screen's image and in a premultiplied image (which the
// canvas writes to itself), and in an image of another format (enlarged through the
// canvas's scratch image).
void ExpectShownEveryWay(HWND child)
{
    using testing_hooks::PaintedInto;
    const std::pair<PaintedInto, const char*> ways[] = {
        {PaintedInto::Pixmap, "pixmap"},
        {PaintedInto::Screen, "screen"},
        {PaintedInto::PremultipliedImage, "premultiplied image"},
        {PaintedInto::OtherFormat, "other format"}};
    for (const auto& [into, name] : ways) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DifferingPixels(child, into), 0);
    }
}

class WindowScaleTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        child = NewChild("Scaled");
        ASSERT_TRUE(child);
        Pump();
        RECT client;
        GetClientRect(child, &client);
        picture = QSize(client.right, client.bottom);
        PaintPattern(child);
        Pump();
    }

    QMdiSubWindow* Sub() const
    {
        for (QMdiSubWindow* sub : AreaOfFrame()->subWindowList())
            if (sub->windowTitle() == "Scaled") return sub;
        return nullptr;
    }
    QMdiArea* AreaOfFrame() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* area = widget->findChild<QMdiArea*>()) return area;
        return nullptr;
    }

    HWND child;
    QSize picture;
};

TEST_F(WindowScaleTest, EveryPixelShowsAsABlockAndTheClientAreaKeepsItsSize)
{
    // The area is made large enough for scale 2 whole, and smaller than the rest.
    AreaOfFrame()->window()->resize(picture.width() * 2 + 60, picture.height() * 2 + 120);
    Pump();
    for (int16_t scale = 1; scale <= 6; ++scale) {
        SCOPED_TRACE(scale);
        ASSERT_TRUE(SetWindowScale(child, scale));
        Pump();
        EXPECT_EQ(GetWindowScale(child), scale);
        RECT client;
        GetClientRect(child, &client);
        EXPECT_EQ(client.right, picture.width()) << "the client area stays the picture";
        EXPECT_EQ(client.bottom, picture.height());
        const testing_hooks::ViewState view = testing_hooks::WindowView(child);
        EXPECT_EQ(view.across || view.down, scale > 2) << "bars only where the picture does not fit";
        ExpectShownEveryWay(child);
        if (scale > 2) {
            // Scrolled to the far corner and to a point inside a block.
            testing_hooks::ScrollView(child, view.maximumX, view.maximumY);
            Pump();
            ExpectShownEveryWay(child);
            testing_hooks::ScrollView(child, scale + 1, 2 * scale - 1);
            Pump();
            ExpectShownEveryWay(child);
        }
    }
    EXPECT_FALSE(SetWindowScale(child, 0));
    EXPECT_FALSE(SetWindowScale(child, MAX_WINDOW_SCALE + 1));
    EXPECT_FALSE(SetWindowScale(frame, 2)) << "only MDI children have a scale";
    EXPECT_EQ(GetWindowScale(frame), 1);
    EXPECT_EQ(GetWindowScale(HWND()), 0);
}

TEST_F(WindowScaleTest, TheWindowGrowsToTheScaledPictureAsFarAsTheAreaAllows)
{
    AreaOfFrame()->window()->resize(1000, 700);
    Pump();
    QMdiSubWindow* sub = Sub();
    ASSERT_TRUE(sub);
    const QSize frameSize = sub->size() - picture;
    const QSize room = AreaOfFrame()->viewport()->size();
    for (int16_t scale : {2, 3, 6, 1}) {
        SCOPED_TRACE(scale);
        SetWindowScale(child, scale);
        Pump();
        EXPECT_EQ(sub->size(), (picture * scale + frameSize).boundedTo(room));
        EXPECT_TRUE(QRect(QPoint(0, 0), room).contains(sub->geometry()));
    }
    // Maximised, the window keeps its size and scrolls.
    SetWindowScale(child, 3);
    SendMessage(client, WM_MDIMAXIMIZE, child.value, 0);
    Pump();
    const QSize maximised = sub->size();
    SetWindowScale(child, 5);
    Pump();
    EXPECT_EQ(sub->size(), maximised);
    EXPECT_EQ(GetWindowScale(child), 5);
    EXPECT_EQ(DifferingPixels(child), 0);
}

// A click at the centre and at each corner of a block reaches the window as that block's
// client pixel, scrolled or not; so does a move with the button held.
TEST_F(WindowScaleTest, MousePositionsAreTheClientPixelUnderTheMouse)
{
    for (int16_t scale : {1, 2, 4, 5}) {
        SetWindowScale(child, scale);
        Pump();
        for (QPoint scroll : {QPoint(0, 0), QPoint(3 * scale + 1, 2 * scale + 3)}) {
            testing_hooks::ScrollView(child, scroll.x(), scroll.y());
            Pump();
            const testing_hooks::ViewState view = testing_hooks::WindowView(child);
            for (QPoint pixel : {QPoint(10, 10), QPoint(37, 21), QPoint(60, 45)}) {
                const QPoint corner = pixel * scale - QPoint(view.x, view.y);
                const int last = scale - 1;
                for (QPoint inside : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last),
                                      QPoint(last / 2, last / 2)}) {
                    SCOPED_TRACE(testing::Message() << "scale " << scale << " scrolled " << view.x << ","
                                                    << view.y << " pixel " << pixel.x() << "," << pixel.y()
                                                    << " + " << inside.x() << "," << inside.y());
                    const QPoint at = corner + inside;
                    Log().clear();
                    testing_hooks::MouseDown(child, at.x(), at.y());
                    testing_hooks::MouseMove(child, at.x() + scale, at.y());
                    Pump();  // queued moves fold into the latest, as the release's own would
                    testing_hooks::MouseUp(child, at.x(), at.y());
                    Pump();
                    const std::vector<Seen> downs = Messages(WM_LBUTTONDOWN);
                    const std::vector<Seen> moves = Messages(WM_MOUSEMOVE);
                    ASSERT_EQ(downs.size(), 1u);
                    EXPECT_EQ(downs[0].lParam, MAKELPARAM(pixel.x(), pixel.y()));
                    // Qt may move the mouse to a press or release point first: the drag is
                    // the move one block right.
                    const auto right = std::find_if(moves.begin(), moves.end(), [&](const Seen& move) {
                        return move.lParam == MAKELPARAM(pixel.x() + 1, pixel.y());
                    });
                    EXPECT_NE(right, moves.end()) << "one block right";
                    for (const Seen& move : moves)
                        EXPECT_TRUE(move.lParam == MAKELPARAM(pixel.x(), pixel.y()) ||
                                    move.lParam == MAKELPARAM(pixel.x() + 1, pixel.y()));
                }
            }
        }
    }
}

TEST_F(WindowScaleTest, TheWheelScrollsAndCtrlWithItReachesTheWindow)
{
    SetWindowScale(child, 4);
    Pump();
    testing_hooks::ViewState view = testing_hooks::WindowView(child);
    ASSERT_TRUE(view.across && view.down);
    Log().clear();
    testing_hooks::Wheel(child, 20, 20, -WHEEL_DELTA);
    Pump();
    view = testing_hooks::WindowView(child);
    EXPECT_GT(view.y, 0) << "down";
    EXPECT_EQ(view.x, 0);
    testing_hooks::Wheel(child, 20, 20, -WHEEL_DELTA, MK_SHIFT);
    Pump();
    view = testing_hooks::WindowView(child);
    EXPECT_GT(view.x, 0) << "sideways with Shift";
    EXPECT_EQ(DifferingPixels(child), 0);
    const int scrolledY = view.y;
    testing_hooks::Wheel(child, 20, 20, WHEEL_DELTA, MK_CONTROL);
    Pump();
    const std::vector<Seen> wheels = Messages(WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 3u);
    EXPECT_EQ(wheels[0].wParam, 0);
    EXPECT_EQ(static_cast<int16_t>(LOWORD(wheels[0].lParam)), -WHEEL_DELTA);
    EXPECT_EQ(wheels[1].wParam, MK_SHIFT);
    EXPECT_EQ(wheels[2].wParam, MK_CONTROL);
    // The test's window procedure passes Ctrl+wheel on, so it scrolls up as well.
    EXPECT_LT(testing_hooks::WindowView(child).y, scrolledY);
}

// Scrolled, what was never shown is painted once it shows, and what the window
// invalidates shows at its place in the view.
TEST_F(WindowScaleTest, ScrollRectIntoViewShowsTheRectangleWithTheLeastScrolling)
{
    SetWindowScale(child, 5);
    Pump();
    const testing_hooks::ViewState start = testing_hooks::WindowView(child);
    ASSERT_TRUE(start.across && start.down);
    const int scale = 5;
    struct Case {
        const char* what;
        RECT rect;
    };
    const int16_t right = static_cast<int16_t>(picture.width()),
                  bottom = static_cast<int16_t>(picture.height());
    const Case cases[] = {
        {"the bottom right cell",
         {static_cast<int16_t>(right - 12), static_cast<int16_t>(bottom - 12), right, bottom}},
        {"the top left cell", {0, 0, 12, 12}},
        {"a cell in sight stays put", {2, 2, 14, 14}},
        {"a rectangle wider than the view: its left part", {0, 40, right, 52}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testing_hooks::ViewState before = testing_hooks::WindowView(child);
        EXPECT_TRUE(ScrollRectIntoView(child, &c.rect));
        Pump();
        const testing_hooks::ViewState view = testing_hooks::WindowView(child);
        const QRect shown(view.x, view.y, view.width, view.height);
        const QRect wanted(c.rect.left * scale, c.rect.top * scale, (c.rect.right - c.rect.left) * scale,
                           (c.rect.bottom - c.rect.top) * scale);
        if (wanted.width() <= shown.width()) {
            EXPECT_TRUE(shown.contains(wanted));
        } else {
            EXPECT_EQ(view.x, wanted.left());
        }
        // The least scrolling: one edge of the rectangle lies on the view's edge, or nothing moved.
        const bool moved = view.x != before.x || view.y != before.y;
        if (moved) {
            EXPECT_TRUE(view.x == wanted.left() || view.x + view.width == wanted.right() + 1 ||
                        view.x == before.x);
        } else if (wanted.width() <= before.width) {
            EXPECT_TRUE(QRect(before.x, before.y, before.width, before.height).contains(wanted));
        }
        EXPECT_EQ(DifferingPixels(child), 0);
    }
    EXPECT_FALSE(ScrollRectIntoView(HWND(), &cases[0].rect));
}

}  // namespace
}  // namespace ui_test

namespace ui_test {
namespace {

// SetWindowPos gives an MDI child the client area that WM_MDICREATE gives a child made at
// that size; scaled, the window takes the new picture enlarged; maximised, it keeps its size.
TEST_F(WindowScaleTest, SetWindowPosSizesAChildAsMakingItAtThatSizeWould)
{
    AreaOfFrame()->window()->resize(1200, 900);
    Pump();
    MDICREATESTRUCT create{"UiTestChild", "Made", HINSTANCE(1), CW_USEDEFAULT, CW_USEDEFAULT, 420, 260, 0, 0};
    const HWND made(
        static_cast<uint16_t>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create))));
    ASSERT_TRUE(made);
    Pump();
    RECT madeClient;
    GetClientRect(made, &madeClient);

    ASSERT_TRUE(SetWindowPos(child, HWND(), 0, 0, 420, 260, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    Pump();
    RECT resized;
    GetClientRect(child, &resized);
    EXPECT_EQ(resized.right, madeClient.right);
    EXPECT_EQ(resized.bottom, madeClient.bottom);

    QMdiSubWindow* sub = Sub();
    ASSERT_TRUE(sub);
    const QSize newPicture(resized.right, resized.bottom);
    const QSize frameSize = sub->size() - newPicture;
    ASSERT_TRUE(SetWindowScale(child, 2));
    ASSERT_TRUE(SetWindowPos(child, HWND(), 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER));
    Pump();
    GetClientRect(child, &resized);
    const QSize smaller(resized.right, resized.bottom);
    EXPECT_LT(smaller.width(), newPicture.width());
    EXPECT_EQ(sub->size(), (smaller * 2 + frameSize).boundedTo(AreaOfFrame()->viewport()->size()));

    SendMessage(client, WM_MDIMAXIMIZE, child.value, 0);
    Pump();
    const QSize maximised = sub->size();
    EXPECT_TRUE(SetWindowPos(child, HWND(), 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER));
    Pump();
    EXPECT_EQ(sub->size(), maximised);

    EXPECT_FALSE(SetWindowPos(frame, HWND(), 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER))
        << "only MDI children";
}

}  // namespace
}  // namespace ui_test
