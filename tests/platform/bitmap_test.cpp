// Memory DCs over bitmaps and WriteBitmapPng: what is drawn at a whole-number scale is the
// same picture as at scale 1 with each pixel a square, text included, and a bitmap is
// kept while a DC draws on it.
#include <QImage>
#include <vector>

#include "platform_fixture.h"

using namespace platform_test;

namespace {

// The bitmap's pixels, through its PNG.
QImage PixelsOf(HBITMAP bitmap)
{
    // Called without a buffer, WriteBitmapPng only returns the length needed; the second call
    // fills a buffer of that size. A length of 0, or a second answer that differs, gives a null
    // image.
    const int32_t length = WriteBitmapPng(bitmap, nullptr, 0);
    std::vector<uint8_t> png(static_cast<size_t>(length > 0 ? length : 0));
    if (length <= 0 || WriteBitmapPng(bitmap, png.data(), length) != length) return QImage();
    QImage image;
    image.loadFromData(png.data(), length, "PNG");
    // In this format the top byte of a pixel is always 0xFF, so the tests mask with 0xFFFFFF
    // before they compare a colour.
    return image.convertToFormat(QImage::Format_RGB32);
}

// A small picture: a white ground, a red frame, a blue fill and a line of text.
QImage Draw(int16_t scale)
{
    constexpr int16_t WIDTH = 90, HEIGHT = 30;
    HDC dc = CreateCompatibleDC(HDC());
    HBITMAP bitmap = CreateCompatibleBitmap(dc, WIDTH * scale, HEIGHT * scale);
    EXPECT_TRUE(SelectObject(dc, bitmap) == HGDIOBJ()) << "a new memory DC holds no bitmap";
    RECT rect;
    SetRect(&rect, 0, 0, WIDTH * scale, HEIGHT * scale);
    // The ground is filled before the mapping is set, so this rectangle is in device pixels. After
    // the viewport extent is set, the scale would be applied to it a second time.
    FillRect(dc, &rect, GetStockObject(WHITE_BRUSH));
    // The mode has to come before the extents, which take effect only in a scalable mode. From
    // here one logical unit is scale pixels: at scale 3 the frame from 2 to 20 covers pixels 6 to
    // 59.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 1, 1);
    SetViewportExt(dc, scale, scale);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 200));
    SetRect(&rect, 2, 2, 20, 20);
    FrameRect(dc, &rect, red);
    SetRect(&rect, 5, 5, 17, 17);
    FillRect(dc, &rect, blue);
    SetRect(&rect, 22, 0, 90, 30);
    DrawText(dc, "Twill", -1, &rect, DT_SINGLELINE | DT_VCENTER);
    // The brushes were only passed as arguments and never selected, so they can go while the DC is
    // still alive.
    DeleteObject(red);
    DeleteObject(blue);
    EXPECT_FALSE(DeleteObject(bitmap)) << "refused while the DC draws on it";
    // Deleting the DC releases the bitmap, and so the same DeleteObject that was refused above
    // succeeds below.
    DeleteDC(dc);
    const QImage pixels = PixelsOf(bitmap);
    EXPECT_TRUE(DeleteObject(bitmap));
    return pixels;
}

}  // namespace

class PlatformBitmap : public PlatformFixture {};

TEST_F(PlatformBitmap, AScaledPictureIsThePictureWithEachPixelASquare)
{
    // Taken before any drawing, so that a brush, bitmap or DC which Draw fails to delete shows as
    // a higher count at the end.
    const int live = testing_hooks::LiveGdiObjects();
    const QImage one = Draw(1);
    const QImage three = Draw(3);
    ASSERT_EQ(one.size(), QSize(90, 30));
    ASSERT_EQ(three.size(), QSize(270, 90));
    // The top left corner of the frame; (5, 5) is the first pixel of the fill.
    EXPECT_EQ(one.pixel(2, 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(one.pixel(5, 5) & 0xFFFFFF, 0x0000C8u);
    int ink = 0, wrong = 0;
    // Integer division finds the small pixel behind each large one: x = 6, 7 and 8 all map to 2.
    // Mismatches are counted, so a bad picture gives one failure instead of thousands.
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 270; ++x)
            if (three.pixel(x, y) != one.pixel(x / 3, y / 3)) ++wrong;
    // Without this count, text missing from both pictures would pass the comparison. Only the part
    // from x = 22 is searched, where the text rectangle begins.
    for (int y = 0; y < 30; ++y)
        for (int x = 22; x < 90; ++x)
            if ((one.pixel(x, y) & 0xFFFFFF) == 0) ++ink;
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(ink, 20) << "the text is drawn";
    EXPECT_EQ(testing_hooks::LiveGdiObjects(), live) << "nothing left behind";
}

TEST_F(PlatformBitmap, ThePngIsWrittenOnlyWhereItFits)
{
    HBITMAP bitmap = CreateCompatibleBitmap(HDC(), 4, 4);
    const int32_t length = WriteBitmapPng(bitmap, nullptr, 0);
    // The signature at the start of a PNG alone takes 8 bytes.
    ASSERT_GT(length, 8);
    // One byte short of what is needed. A PNG starts with 0x89, so a write into the buffer would
    // change the 0xAB; the call still returns the full length.
    std::vector<uint8_t> small(static_cast<size_t>(length - 1), 0xAB);
    EXPECT_EQ(WriteBitmapPng(bitmap, small.data(), length - 1), length);
    EXPECT_EQ(small[0], 0xAB) << "a buffer too small is left alone";
    EXPECT_EQ(PixelsOf(bitmap).pixel(0, 0) & 0xFFFFFF, 0u) << "a new bitmap is black";
    DeleteObject(bitmap);
    EXPECT_EQ(WriteBitmapPng(bitmap, nullptr, 0), 0) << "a deleted bitmap";
    EXPECT_EQ(WriteBitmapPng(GetStockObject(WHITE_BRUSH), nullptr, 0), 0) << "not a bitmap";
    EXPECT_FALSE(CreateCompatibleBitmap(HDC(), 0, 5));
}

TEST_F(PlatformBitmap, StretchBltTakesTheSourcePixelUnderEachPixelsCentre)
{
    // A source of 6 x 2 pixels, each column its own red: column c is RGB(10 c, 0, 0).
    HDC from = CreateCompatibleDC(HDC());
    HBITMAP source = CreateCompatibleBitmap(from, 6, 2);
    SelectObject(from, source);
    for (int16_t c = 0; c < 6; ++c) {
        HBRUSH brush = CreateSolidBrush(RGB(10 * c, 0, 0));
        RECT column;
        // The right edge is not part of the rectangle, so c to c + 1 is exactly one column.
        SetRect(&column, c, 0, static_cast<int16_t>(c + 1), 2);
        FillRect(from, &column, brush);
        DeleteObject(brush);
    }
    struct Case {
        int16_t width;
        std::vector<int> columns;  // the source column each destination column shows
    };
    // Destination pixel x shows source column (x + 0.5) * 6 / width, rounded down. For width 4
    // that is 0.75, 2.25, 3.75 and 5.25, hence columns 0, 2, 3 and 5.
    const Case cases[] = {
        {6, {0, 1, 2, 3, 4, 5}},
        {3, {1, 3, 5}},
        {2, {1, 4}},
        {4, {0, 2, 3, 5}},
        {12, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        HDC to = CreateCompatibleDC(HDC());
        HBITMAP target = CreateCompatibleBitmap(to, c.width, 1);
        SelectObject(to, target);
        EXPECT_TRUE(StretchBlt(to, 0, 0, c.width, 1, from, 0, 0, 6, 2, SRCCOPY));
        // The DC goes first, since the target cannot be deleted while it is selected there.
        DeleteDC(to);
        const QImage pixels = PixelsOf(target);
        ASSERT_EQ(pixels.width(), c.width);
        for (int x = 0; x < c.width; ++x) EXPECT_EQ(qRed(pixels.pixel(x, 0)), 10 * c.columns[x]) << x;
        DeleteObject(target);
    }
    // Only between memory DCs with bitmaps.
    HDC empty = CreateCompatibleDC(HDC());
    EXPECT_FALSE(StretchBlt(empty, 0, 0, 1, 1, from, 0, 0, 6, 2, SRCCOPY));
    DeleteDC(empty);
    DeleteDC(from);
    DeleteObject(source);
}
