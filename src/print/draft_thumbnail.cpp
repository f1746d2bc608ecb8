// Thumbnails: the picture Export draws, at a whole scale where the square holds one, else
// shrunk pixel by pixel from the picture at scale 1.
#include "print/draft_thumbnail.h"

#include <algorithm>

#include "base/layout.h"
#include "platform/gdi.h"
#include "print/draft_export.h"
#include "print/printing.h"

namespace {

// The distance between neighbouring cells of the grid, in layout pixels.
int32_t CellPitch(const DraftLayout& layout)
{
    // Cells are numbered down each column, so index ROWS is the top of the second column and the
    // difference of the left edges is one column's step.
    return layout.patternCells[ROWS].left - layout.patternCells[0].left;
}

// The whole scale that fits size, 0 when not even scale 1 does.
int16_t WholeScale(const DraftLayout& layout, int32_t size)
{
    const int32_t longest = std::max(PictureWidth(layout), PictureHeight(layout));
    // Integer division rounds down: with a longest side of 600, size 1300 gives 2, 599 gives 0 and
    // 3000 stops at 4. Callers take 0 as the sign to shrink.
    return static_cast<int16_t>(std::min<int32_t>(PICTURE_SCALE, size / longest));
}

}  // namespace

void ThumbnailSize(const DraftLayout& layout, int32_t size, int16_t* width, int16_t* height)
{
    const int32_t pictureWidth = PictureWidth(layout);
    const int32_t pictureHeight = PictureHeight(layout);
    if (const int16_t scale = WholeScale(layout, size)) {
        *width = static_cast<int16_t>(pictureWidth * scale);
        *height = static_cast<int16_t>(pictureHeight * scale);
        return;
    }
    const int32_t longest = std::max(pictureWidth, pictureHeight);
    const int32_t pitch = CellPitch(layout);
    // The division rounds up so that a cell keeps at least one pixel. For a 600 x 450 picture with
    // pitch 8 and size 64, fitted is 75, not 64, and the thumbnail is 75 x 56.
    const int32_t fitted = std::max(size, (longest + pitch - 1) / pitch);
    *width = static_cast<int16_t>(std::max<int32_t>(1, pictureWidth * fitted / longest));
    *height = static_cast<int16_t>(std::max<int32_t>(1, pictureHeight * fitted / longest));
}

int32_t DraftThumbnailPng(const WeavingData* data, int32_t size, std::unique_ptr<uint8_t[]>* png)
{
    const DraftLayout& layout = LayoutOf(data);
    if (const int16_t scale = WholeScale(layout, size)) {
        HBITMAP bitmap = DraftPictureBitmap(data, scale);
        const int32_t length = BitmapPng(bitmap, png);
        if (bitmap) DeleteObject(bitmap);
        return length;
    }
    int16_t width = 0;
    int16_t height = 0;
    ThumbnailSize(layout, size, &width, &height);
    HBITMAP picture = DraftPictureBitmap(data, 1);
    HDC from = CreateCompatibleDC(HDC());
    HDC to = CreateCompatibleDC(HDC());
    HBITMAP thumbnail = CreateCompatibleBitmap(to, width, height);
    int32_t length = 0;
    // A failed creation or stretch leaves length at 0 and still reaches the cleanup below.
    if (picture && from && to && thumbnail) {
        SelectObject(from, picture);
        SelectObject(to, thumbnail);
        if (StretchBlt(to, 0, 0, width, height, from, 0, 0, PictureWidth(layout), PictureHeight(layout),
                       SRCCOPY)) {
            // Deleting the context releases the thumbnail, which must not be selected anywhere
            // while its bits are read. Clearing the handle keeps the cleanup from deleting it
            // twice.
            DeleteDC(to);
            to = HDC();
            length = BitmapPng(thumbnail, png);
        }
    }
    if (to) DeleteDC(to);
    // The contexts go before the bitmaps, as GDI does not delete a bitmap still selected into one.
    if (from) DeleteDC(from);
    if (thumbnail) DeleteObject(thumbnail);
    if (picture) DeleteObject(picture);
    return length;
}
