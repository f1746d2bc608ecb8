// The paint model and GDI drawing: exact pixels of FillRect and FrameRect, clipping to
// the update region, erasing with the class brush, and when WM_PAINT comes.
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "platform_fixture.h"

using namespace platform_test;

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t RED = 0xFF0000;

// Paints the whole client area red through an unclipped DC and clears the update region.
void FillClient(HWND window, COLORREF colour)
{
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
    ValidateRect(window, nullptr);
}

bool Inside(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

class PlatformPaint : public PlatformFixture {};

TEST_F(PlatformPaint, FillRectAndFrameRectHitTheInsidePixelsOnly)
{
    HWND window = MakeShownWindow();
    FillClient(window, RGB(255, 255, 255));
    struct Case {
        bool frame;
        RECT rect;
    };
    // A filled rect, a framed one, a one-pixel-wide frame and fill, a 2 x 2 frame,
    // and empty ones (right == left, bottom < top) that draw nothing.
    const Case cases[] = {
        {false, {2, 3, 6, 5}},     {true, {10, 10, 15, 14}}, {true, {20, 20, 21, 25}},
        {false, {30, 20, 31, 21}}, {true, {40, 40, 42, 42}}, {true, {50, 50, 50, 60}},
        {false, {60, 50, 60, 60}}, {true, {70, 60, 75, 55}},
    };
    HDC dc = GetDC(window);
    HBRUSH black = GetStockObject(BLACK_BRUSH);
    for (const Case& c : cases) (c.frame ? FrameRect : FillRect)(dc, &c.rect, black);
    ReleaseDC(window, dc);

    testing_hooks::Pixels pixels = testing_hooks::WindowPixels(window);
    ASSERT_GT(pixels.width, 80);
    ASSERT_GT(pixels.height, 65);
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 80; ++x) {
            bool painted = false;
            for (const Case& c : cases) {
                const RECT& r = c.rect;
                bool on = Inside(r, x, y) &&
                          (!c.frame || x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1);
                painted = painted || on;
            }
            ASSERT_EQ(pixels.at(x, y), painted ? BLACK : WHITE) << "at " << x << "," << y;
        }
}

TEST_F(PlatformPaint, BeginPaintClipsToTheUpdateRegionAndValidates)
{
    HWND window = MakeShownWindow();
    FillClient(window, RGB(255, 255, 255));
    CurrentAnswer() = [](HWND w, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (message != WM_PAINT) return false;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(w, &paint);
        RECT everything{0, 0, 1000, 1000};
        // Outside the update region nothing changes; RectVisible says so beforehand.
        RECT outside{0, 0, 5, 5};
        RECT inside{12, 12, 13, 13};
        EXPECT_FALSE(RectVisible(dc, &outside));
        EXPECT_TRUE(RectVisible(dc, &inside));
        FillRect(dc, &everything, GetStockObject(BLACK_BRUSH));
        EndPaint(w, &paint);
        *result = 0;
        return true;
    };
    RECT a{10, 10, 20, 20};
    RECT b{30, 5, 35, 8};
    InvalidateRect(window, &a, FALSE);
    InvalidateRect(window, &b, FALSE);
    testing_hooks::PumpUntilIdle();

    EXPECT_EQ(Count(WM_PAINT), 1);
    EXPECT_TRUE(testing_hooks::UpdateRegion(window).empty());
    testing_hooks::Pixels pixels = testing_hooks::WindowPixels(window);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(pixels.at(x, y), Inside(a, x, y) || Inside(b, x, y) ? BLACK : WHITE) << x << "," << y;
}

// Screen fills are written straight into the image: they must still clip exactly as the
// painter would, to a region of several rectangles in several bands, and draw in order
// with the painter's own drawing (text) on the same image.
TEST_F(PlatformPaint, FillsInsideBeginPaintKeepToARegionOfSeveralRectangles)
{
    HWND window = MakeShownWindow();
    FillClient(window, RGB(255, 255, 255));
    // A frame crossing every piece, one whose top edge alone enters a piece, one below
    // them all, and fills on the pieces' edges and past the image.
    const RECT frames[] = {{5, 5, 60, 45}, {25, 24, 50, 40}, {66, 52, 78, 58}};
    const RECT fills[] = {{0, 0, 14, 14}, {24, 9, 41, 11}, {50, 30, 300, 300}};
    CurrentAnswer() = [&](HWND w, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (message != WM_PAINT) return false;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(w, &paint);
        HBRUSH black = GetStockObject(BLACK_BRUSH);
        for (const RECT& frame : frames) FrameRect(dc, &frame, black);
        for (const RECT& fill : fills) FillRect(dc, &fill, black);
        EndPaint(w, &paint);
        *result = 0;
        return true;
    };
    // Two pieces side by side in one band, one below them, one on its own far right,
    // and a piece with a hole in it.
    const RECT pieces[] = {{2, 2, 12, 12}, {20, 2, 40, 10}, {8, 20, 30, 25}, {55, 0, 70, 50}};
    const RECT hole{60, 20, 65, 30};
    for (const RECT& piece : pieces) InvalidateRect(window, &piece, FALSE);
    ValidateRect(window, &hole);
    ASSERT_GE(testing_hooks::UpdateRegion(window).size(), 5u);
    testing_hooks::PumpUntilIdle();
    ASSERT_EQ(Count(WM_PAINT), 1);

    testing_hooks::Pixels pixels = testing_hooks::WindowPixels(window);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            bool invalid = false;
            for (const RECT& piece : pieces) invalid = invalid || Inside(piece, x, y);
            invalid = invalid && !Inside(hole, x, y);
            bool drawn = false;
            for (const RECT& frame : frames)
                drawn = drawn || (Inside(frame, x, y) && (x == frame.left || x == frame.right - 1 ||
                                                          y == frame.top || y == frame.bottom - 1));
            for (const RECT& fill : fills) drawn = drawn || Inside(fill, x, y);
            ASSERT_EQ(pixels.at(x, y), invalid && drawn ? BLACK : WHITE) << "at " << x << "," << y;
        }
}

// GetDC draws unclipped: a fill covers its whole rectangle whatever is invalid, stops at
// the image's edges, and mixes in order with text drawn through the painter.
TEST_F(PlatformPaint, GetDCFillsTheWholeRectangleUpToTheImageEdges)
{
    HWND window = MakeShownWindow();
    FillClient(window, RGB(255, 255, 255));
    RECT pending{0, 0, 5, 5};
    InvalidateRect(window, &pending, FALSE);  // not a clip for GetDC
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT block{10, 10, 40, 30};
    RECT corner{static_cast<int16_t>(client.right - 6), static_cast<int16_t>(client.bottom - 4),
                static_cast<int16_t>(client.right + 50), static_cast<int16_t>(client.bottom + 50)};
    RECT beforeOrigin{-20, -20, 3, 2};
    FillRect(dc, &block, red);
    FillRect(dc, &corner, red);
    FillRect(dc, &beforeOrigin, red);
    // Text over the block, then a fill over part of the text: the last one drawn wins.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT textArea = block;
    DrawText(dc, "MM", -1, &textArea, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    RECT over{10, 10, 25, 30};
    FillRect(dc, &over, red);
    DeleteObject(red);
    ReleaseDC(window, dc);
    ValidateRect(window, nullptr);

    testing_hooks::Pixels pixels = testing_hooks::WindowPixels(window);
    ASSERT_EQ(pixels.width, client.right);
    ASSERT_EQ(pixels.height, client.bottom);
    bool textSeen = false;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            uint32_t pixel = pixels.at(x, y);
            if (Inside(block, x, y) && !Inside(over, x, y)) {
                textSeen = textSeen || pixel == BLACK;
                ASSERT_TRUE(pixel == RED || pixel == BLACK) << "at " << x << "," << y;
                continue;
            }
            bool red = Inside(block, x, y) || Inside(corner, x, y) || Inside(beforeOrigin, x, y);
            ASSERT_EQ(pixel, red ? RED : WHITE) << "at " << x << "," << y;
        }
    EXPECT_TRUE(textSeen) << "the text drawn by the painter shows between the fills";
}

// Under a mapping mode a screen DC fills through its painter, scaled.
TEST_F(PlatformPaint, AMappedScreenDCScalesItsFills)
{
    HWND window = MakeShownWindow();
    FillClient(window, RGB(255, 255, 255));
    HDC dc = GetDC(window);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 1, 1);
    SetViewportExt(dc, 3, 2);
    RECT cell{2, 3, 5, 6};  // device: x 6..15, y 6..12
    FillRect(dc, &cell, GetStockObject(BLACK_BRUSH));
    ReleaseDC(window, dc);
    testing_hooks::Pixels pixels = testing_hooks::WindowPixels(window);
    const RECT device{6, 6, 15, 12};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(pixels.at(x, y), Inside(device, x, y) ? BLACK : WHITE) << "at " << x << "," << y;
}

TEST_F(PlatformPaint, BeginPaintErasesWithTheClassBrushOnlyWhenAsked)
{
    HWND window = MakeShownWindow(BLACK_CLASS);
    FillClient(window, RGB(255, 0, 0));
    RECT kept{0, 0, 20, 20};
    InvalidateRect(window, &kept, FALSE);
    EXPECT_FALSE(testing_hooks::UpdateRegionErases(window));
    testing_hooks::PumpUntilIdle();
    EXPECT_EQ(Count(WM_ERASEBKGND), 0);
    EXPECT_EQ(testing_hooks::WindowPixels(window).at(5, 5), RED);

    RECT erased{20, 0, 40, 20};
    InvalidateRect(window, &erased, TRUE);
    InvalidateRect(window, &kept, FALSE);  // the erase flag gathers over invalidations
    EXPECT_TRUE(testing_hooks::UpdateRegionErases(window));
    testing_hooks::PumpUntilIdle();
    testing_hooks::Pixels pixels = testing_hooks::WindowPixels(window);
    EXPECT_EQ(Count(WM_ERASEBKGND), 1);
    EXPECT_EQ(pixels.at(25, 5), BLACK);
    EXPECT_EQ(pixels.at(5, 5), BLACK);
    EXPECT_EQ(pixels.at(45, 5), RED);
    EXPECT_EQ(pixels.at(25, 25), RED);
}

TEST_F(PlatformPaint, PaintComesAfterPostedMessagesAndOncePerInvalidation)
{
    HWND window = MakeShownWindow();
    InvalidateRect(window, nullptr, FALSE);
    PostMessage(window, WM_USER, 1, 0);
    InvalidateRect(window, nullptr, TRUE);
    PostMessage(window, WM_USER, 2, 0);
    testing_hooks::PumpUntilIdle();
    EXPECT_EQ(Messages(window), (std::vector<UINT>{WM_USER, WM_USER, WM_PAINT, WM_ERASEBKGND}));

    Seen().clear();
    testing_hooks::PumpUntilIdle();
    EXPECT_EQ(Count(WM_PAINT), 0);

    // UpdateWindow paints at once, and only when something is invalid.
    RECT small{0, 0, 4, 4};
    InvalidateRect(window, &small, FALSE);
    UpdateWindow(window);
    EXPECT_EQ(Count(WM_PAINT), 1);
    UpdateWindow(window);
    EXPECT_EQ(Count(WM_PAINT), 1);
}

TEST_F(PlatformPaint, ValidateRectTakesAreaOutOfTheUpdateRegion)
{
    HWND window = MakeShownWindow();
    RECT all{0, 0, 20, 20};
    RECT left{0, 0, 10, 20};
    InvalidateRect(window, &all, TRUE);
    ValidateRect(window, &left);
    std::vector<RECT> region = testing_hooks::UpdateRegion(window);
    ASSERT_EQ(region.size(), 1u);
    RECT expected{10, 0, 20, 20};
    EXPECT_TRUE(EqualRect(&region[0], &expected));
    RECT bounds;
    EXPECT_TRUE(GetUpdateRect(window, &bounds, FALSE));
    EXPECT_TRUE(EqualRect(&bounds, &expected));

    // Whatever lies outside the client area is never invalid.
    RECT beyond{-50, -50, 5, 5};
    ValidateRect(window, nullptr);
    InvalidateRect(window, &beyond, FALSE);
    region = testing_hooks::UpdateRegion(window);
    ASSERT_EQ(region.size(), 1u);
    RECT clipped{0, 0, 5, 5};
    EXPECT_TRUE(EqualRect(&region[0], &clipped));

    ValidateRect(window, nullptr);
    EXPECT_TRUE(testing_hooks::UpdateRegion(window).empty());
    EXPECT_FALSE(testing_hooks::UpdateRegionErases(window));
    EXPECT_FALSE(GetUpdateRect(window, &bounds, FALSE));
}

TEST_F(PlatformPaint, ANestedQtLoopStillDispatchesPostedMessagesAndPaints)
{
    HWND window = MakeShownWindow();
    FillClient(window, RGB(255, 0, 0));
    bool inLoop = false;
    bool timedOut = false;
    std::vector<UINT> duringLoop;
    QEventLoop* running = nullptr;
    CurrentAnswer() = [&](HWND w, UINT message, WPARAM, LPARAM, LRESULT* result) {
        *result = 0;
        if (inLoop) duringLoop.push_back(message);
        if (message == WM_USER) {
            // As a message box would: a Qt loop run from inside a window procedure.
            QEventLoop loop;
            running = &loop;
            PostMessage(w, WM_USER + 1, 0, 0);
            InvalidateRect(w, nullptr, TRUE);
            QTimer::singleShot(20000, &loop, [&] {
                timedOut = true;
                loop.quit();
            });
            inLoop = true;
            loop.exec();
            inLoop = false;
            running = nullptr;
            return true;
        }
        if (message == WM_PAINT && running) {
            PAINTSTRUCT paint;
            BeginPaint(w, &paint);
            EndPaint(w, &paint);
            running->quit();
            return true;
        }
        return false;
    };
    PostMessage(window, WM_USER, 0, 0);
    testing_hooks::PumpUntilIdle();

    EXPECT_FALSE(timedOut);
    ASSERT_GE(duringLoop.size(), 3u);
    EXPECT_EQ(duringLoop[0], WM_USER + 1);
    EXPECT_EQ(duringLoop[1], WM_PAINT);
    EXPECT_EQ(duringLoop[2], WM_ERASEBKGND);
    EXPECT_EQ(testing_hooks::WindowPixels(window).at(3, 3), WHITE);
}

TEST_F(PlatformPaint, ResizingInvalidatesTheWholeClientAreaAndKeepsItWhite)
{
    HWND window = MakeShownWindow(WHITE_CLASS, 200, 150);
    ValidateRect(window, nullptr);
    ShowWindow(window, SW_SHOWMAXIMIZED);
    testing_hooks::PumpUntilIdle();
    RECT client;
    GetClientRect(window, &client);
    testing_hooks::Pixels pixels = testing_hooks::WindowPixels(window);
    EXPECT_EQ(pixels.width, client.right);
    EXPECT_EQ(pixels.height, client.bottom);
    if (client.right > 200) {
        EXPECT_GE(Count(WM_PAINT), 1);
        EXPECT_EQ(pixels.at(client.right - 1, client.bottom - 1), WHITE);
    }
}

// A window whose class neither redraws on resize nor erases keeps its pixels through
// resizes: the image moves its rows in place when it shrinks and grows again within the
// memory it had, and is white wherever it is new.
TEST_F(PlatformPaint, ResizingKeepsThePixelsThatStillFitAndWhitensTheRest)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASS keeping{};
        keeping.lpfnWndProc = RecordingProc;
        keeping.lpszClassName = "PlatformTestKeeping";  // no background brush, no redraw styles
        ASSERT_TRUE(RegisterClass(&keeping));
        registered = true;
    }
    HWND window = MakeShownWindow("PlatformTestKeeping", 240, 180);
    RECT small;
    GetClientRect(window, &small);
    // Rows coloured by y, every fifth column by x: a row put at the wrong place shows.
    auto expected = [](int x, int y) -> uint32_t {
        return x % 5 == 0 ? (static_cast<uint32_t>(x & 0xFF) << 16) | 0x80
                          : static_cast<uint32_t>(y & 0xFF) << 8;
    };
    HDC dc = GetDC(window);
    for (int16_t y = 0; y < small.bottom; ++y) {
        HBRUSH row = CreateSolidBrush(RGB(0, y & 0xFF, 0));
        RECT line{0, y, small.right, static_cast<int16_t>(y + 1)};
        FillRect(dc, &line, row);
        DeleteObject(row);
    }
    for (int16_t x = 0; x < small.right; x = static_cast<int16_t>(x + 5)) {
        HBRUSH column = CreateSolidBrush(RGB(x & 0xFF, 0, 0x80));
        RECT line{x, 0, static_cast<int16_t>(x + 1), small.bottom};
        FillRect(dc, &line, column);
        DeleteObject(column);
    }
    ReleaseDC(window, dc);
    ValidateRect(window, nullptr);

    // Larger (a new store), back (rows move forward in place), larger again (backward).
    for (int16_t show : {SW_SHOWMAXIMIZED, SW_RESTORE, SW_SHOWMAXIMIZED}) {
        ShowWindow(window, show);
        testing_hooks::PumpUntilIdle();
        RECT client;
        GetClientRect(window, &client);
        testing_hooks::Pixels pixels = testing_hooks::WindowPixels(window);
        ASSERT_EQ(pixels.width, client.right);
        ASSERT_EQ(pixels.height, client.bottom);
        if (show == SW_SHOWMAXIMIZED) {
            ASSERT_GT(client.right * client.bottom, small.right * small.bottom);
        }
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                const bool kept = x < small.right && y < small.bottom;
                ASSERT_EQ(pixels.at(x, y), kept ? expected(x, y) : WHITE)
                    << "at " << x << "," << y << " after showing with " << show;
            }
        }
    }
}

TEST_F(PlatformPaint, DrawTextPlacesTheTextInsideItsRectangle)
{
    HWND window = MakeShownWindow();
    FillClient(window, RGB(255, 0, 0));
    HDC dc = GetDC(window);
    RECT box{10, 10, 110, 50};
    // Opaque black on white by default; bottom right of the box.
    int16_t height = DrawText(dc, "W", -1, &box, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    ReleaseDC(window, dc);
    EXPECT_GT(height, 8);
    EXPECT_LE(height, 18);

    testing_hooks::Pixels pixels = testing_hooks::WindowPixels(window);
    int black = 0, white = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            uint32_t p = pixels.at(x, y);
            if (p == RED) continue;
            ASSERT_TRUE(Inside(box, x, y)) << x << "," << y;
            ASSERT_GE(x, 110 - 20);
            ASSERT_GE(y, 50 - height);
            black += p == BLACK;
            white += p == WHITE;
        }
    EXPECT_GT(black, 10);
    EXPECT_GT(white, 10);
}

TEST_F(PlatformPaint, DrawTextTakesItsBytesAsUtf8)
{
    // "u" and "\u00fc" are as wide in the font: drawn as one letter each, the two words
    // end at the same column (as Latin-1, the two bytes of the letter would be two).
    HWND window = MakeShownWindow();
    FillClient(window, RGB(255, 255, 255));
    HDC dc = GetDC(window);
    RECT plain{10, 10, 200, 30};
    RECT umlaut{10, 40, 200, 60};
    DrawText(dc, "grun", -1, &plain, DT_SINGLELINE);
    DrawText(dc, "gr\xc3\xbcn", -1, &umlaut, DT_SINGLELINE);
    ReleaseDC(window, dc);
    testing_hooks::Pixels pixels = testing_hooks::WindowPixels(window);
    auto rightmostInk = [&](const RECT& r) {
        int right = -1;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (pixels.at(x, y) == BLACK) right = std::max(right, x);
        return right;
    };
    EXPECT_GT(rightmostInk(plain), 20);
    EXPECT_EQ(rightmostInk(umlaut), rightmostInk(plain));
}

// A screen DC under MM_TEXT sets a text's pixels itself (from a stamp made once per text);
// a DC under a one-to-one MM_ANISOTROPIC mapping draws through Qt. Both must give the
// same pixels: every alignment, opaque and transparent, clipped to the rectangle and to
// the update region, drawn twice (the second time from the stamp).
TEST_F(PlatformPaint, DrawTextSetsTheSamePixelsAsQtDrawsThem)
{
    HWND direct = MakeShownWindow();
    HWND throughQt = MakeShownWindow();
    struct Case {
        const char* text;
        RECT box;
        UINT format;
        bool opaque;
    };
    const Case cases[] = {
        {"Threading", {15, 0, 200, 18}, DT_SINGLELINE | DT_BOTTOM, false},
        {"Colours", {60, 20, 230, 38}, DT_SINGLELINE | DT_RIGHT, true},
        {"Mm", {10, 45, 41, 62}, DT_SINGLELINE | DT_CENTER | DT_VCENTER, true},
        {"Resulting pattern", {5, 70, 60, 90}, DT_SINGLELINE, false},  // cut off at the right
        {"Two words", {100, 70, 230, 95}, DT_CENTER, true},
        {"Wide", {0, 100, 40, 106}, DT_SINGLELINE | DT_VCENTER, true},  // cut off above and below
    };
    // Only part of each window is invalid, so the clip region cuts the texts too.
    const RECT pieces[] = {{0, 0, 120, 60}, {130, 10, 240, 160}, {20, 64, 100, 110}};
    for (HWND window : {direct, throughQt}) {
        FillClient(window, RGB(255, 0, 0));
        const bool mapped = window == throughQt;
        CurrentAnswer() = [&](HWND w, UINT message, WPARAM, LPARAM, LRESULT* result) {
            if (message != WM_PAINT) return false;
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(w, &paint);
            if (mapped) {
                SetMapMode(dc, MM_ANISOTROPIC);
                SetWindowExt(dc, 1, 1);
                SetViewportExt(dc, 1, 1);
            }
            SetTextColor(dc, RGB(0, 0, 255));
            SetBkColor(dc, RGB(0, 255, 0));
            for (int pass = 0; pass < 2; ++pass)
                for (const Case& c : cases) {
                    SetBkMode(dc, c.opaque ? OPAQUE : TRANSPARENT);
                    RECT box = c.box;
                    DrawText(dc, c.text, -1, &box, c.format);
                }
            EndPaint(w, &paint);
            *result = 0;
            return true;
        };
        for (const RECT& piece : pieces) InvalidateRect(window, &piece, FALSE);
        testing_hooks::PumpUntilIdle();
        CurrentAnswer() = nullptr;
    }
    testing_hooks::Pixels a = testing_hooks::WindowPixels(direct);
    testing_hooks::Pixels b = testing_hooks::WindowPixels(throughQt);
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    int ink = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            ASSERT_EQ(a.at(x, y), b.at(x, y)) << "at " << x << "," << y;
            ink += a.at(x, y) == 0x0000FF;
        }
    EXPECT_GT(ink, 100) << "the texts were drawn";
}

TEST_F(PlatformPaint, ObjectsSelectAndDeleteAsTheirKindAsks)
{
    HWND window = MakeShownWindow();
    int live = testing_hooks::LiveGdiObjects();
    HBRUSH plain = CreateSolidBrush(RGB(1, 2, 3));
    HBRUSH palette = CreateSolidBrush(PALETTERGB(10, 20, 30));
    EXPECT_EQ(testing_hooks::LiveGdiObjects(), live + 2);

    HDC dc = GetDC(window);
    HGDIOBJ first = SelectObject(dc, plain);
    EXPECT_EQ(SelectObject(dc, palette), plain);
    EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(dc, first), palette);
    RECT cell{0, 0, 2, 2};
    FillRect(dc, &cell, palette);
    ReleaseDC(window, dc);
    EXPECT_EQ(testing_hooks::WindowPixels(window).at(1, 1), 0x0A141Eu);

    EXPECT_TRUE(DeleteObject(plain));
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_FALSE(DeleteObject(palette));
    EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(testing_hooks::LiveGdiObjects(), live);
}

TEST_F(PlatformPaint, DrawFocusRectInvertsEveryOtherOutlinePixelWithinTheClipAndTwiceTakesItAway)
{
    HWND window = MakeShownWindow();
    FillClient(window, RGB(255, 0, 0));
    struct Case {
        RECT rect;
        RECT clip;  // what the paint's update region is
    };
    // A square, a one-pixel-wide one, a 1 x 1, and one the update region cuts.
    const Case cases[] = {
        {{10, 10, 19, 19}, {0, 0, 240, 180}},
        {{30, 5, 31, 12}, {0, 0, 240, 180}},
        {{40, 40, 41, 41}, {0, 0, 240, 180}},
        {{60, 60, 80, 70}, {65, 0, 240, 66}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect.left);
        for (int times = 1; times <= 2; ++times) {
            InvalidateRect(window, &c.clip, FALSE);
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            DrawFocusRect(dc, &c.rect);
            EndPaint(window, &paint);
            testing_hooks::Pixels pixels = testing_hooks::WindowPixels(window);
            const RECT& r = c.rect;
            for (int y = 0; y < 90; ++y)
                for (int x = 0; x < 90; ++x) {
                    const bool outline = Inside(r, x, y) &&
                                         (x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1);
                    const bool inverted = times == 1 && outline && (x + y) % 2 == 0 && Inside(c.clip, x, y);
                    ASSERT_EQ(pixels.at(x, y), inverted ? 0x00FFFFu : RED) << "at " << x << "," << y;
                }
        }
    }
}
