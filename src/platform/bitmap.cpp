// Memory device contexts over bitmaps, and the one PNG writer: a picture drawn off the
// screen, in the screen's pixels, and put into a file.
#include <zlib.h>

#include <QImage>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/kernel.h"

HDC CreateCompatibleDC(HDC)
{
    HDC dc = platform::NewDC(nullptr, nullptr, false);
    if (platform::DeviceContext* record = platform::FindDC(dc)) record->memory = true;
    return dc;
}

HBITMAP CreateCompatibleBitmap(HDC, int16_t width, int16_t height)
{
    if (width <= 0 || height <= 0) return HBITMAP();
    auto pixels = std::make_shared<QImage>(width, height, QImage::Format_RGB32);
    if (pixels->isNull()) return HBITMAP();  // no memory for it
    pixels->fill(0);
    platform::GdiObject bitmap;
    bitmap.kind = platform::GdiKind::Bitmap;
    bitmap.bitmap = std::move(pixels);
    return platform::NewGdiObject(bitmap);
}

namespace {

void PutBigEndian(std::vector<uint8_t>* out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

// One chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::vector<uint8_t>* out, const char* type, const uint8_t* data, size_t length)
{
    PutBigEndian(out, static_cast<uint32_t>(length));
    const size_t typeAt = out->size();
    out->insert(out->end(), type, type + 4);
    if (length) out->insert(out->end(), data, data + length);
    const uLong crc = crc32(0L, out->data() + typeAt, static_cast<uInt>(length + 4));
    PutBigEndian(out, static_cast<uint32_t>(crc));
}

// The PNG file of an image: 8-bit RGB, rows deflated at zlib's fastest level. A row
// equal to the one above is filtered "Up" and so is all zeros: a picture enlarged by a
// whole number costs little more than the picture itself.
bool EncodePng(const QImage& image, std::vector<uint8_t>* out)
{
    const int width = image.width();
    const int height = image.height();
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) return false;
    std::vector<uint8_t> row(1 + static_cast<size_t>(width) * 3);
    // Room for the worst case, left unwritten: only the pages the stream fills are touched.
    const size_t room = deflateBound(&stream, static_cast<uLong>(row.size()) * height);
    const std::unique_ptr<uint8_t[]> deflated(new (std::nothrow) uint8_t[room]);
    if (!deflated) {
        deflateEnd(&stream);
        return false;
    }
    stream.next_out = deflated.get();
    stream.avail_out = static_cast<uInt>(room);
    int result = Z_OK;
    for (int y = 0; y < height && result == Z_OK; ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const bool repeated =
            y > 0 && std::memcmp(pixels, image.constScanLine(y - 1), static_cast<size_t>(width) * 4) == 0;
        row[0] = repeated ? 2 : 0;
        if (repeated) {
            std::memset(row.data() + 1, 0, row.size() - 1);
        } else {
            for (int x = 0; x < width; ++x) {
                row[1 + 3 * x] = static_cast<uint8_t>(qRed(pixels[x]));
                row[2 + 3 * x] = static_cast<uint8_t>(qGreen(pixels[x]));
                row[3 + 3 * x] = static_cast<uint8_t>(qBlue(pixels[x]));
            }
        }
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt>(row.size());
        // The output has room for the whole stream, so every row goes in at once.
        result = deflate(&stream, y == height - 1 ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_OK && stream.avail_in != 0) result = Z_BUF_ERROR;
    }
    const size_t deflatedLength = room - stream.avail_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return false;

    static const uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out->assign(SIGNATURE, SIGNATURE + sizeof SIGNATURE);
    uint8_t header[13] = {};
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (24 - 8 * i));
        header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (24 - 8 * i));
    }
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB; compression, filter method and interlace stay 0
    PutChunk(out, "IHDR", header, sizeof header);
    PutChunk(out, "IDAT", deflated.get(), deflatedLength);
    PutChunk(out, "IEND", nullptr, 0);
    return true;
}

// The bitmap's PNG file in *png; false when it cannot be written.
bool BitmapPng(HBITMAP bitmap, std::vector<uint8_t>* png)
{
    const platform::GdiObject* object = platform::FindGdiObject(bitmap);
    if (!object || object->kind != platform::GdiKind::Bitmap || !object->bitmap) return false;
    const QImage rgb = object->bitmap->convertToFormat(QImage::Format_RGB32);
    return !rgb.isNull() && EncodePng(rgb, png) && png->size() <= INT32_MAX;
}

}  // namespace

int32_t WriteBitmapPng(HBITMAP bitmap, uint8_t* buffer, int32_t size)
{
    std::vector<uint8_t> png;
    if (!BitmapPng(bitmap, &png)) return 0;
    const auto length = static_cast<int32_t>(png.size());
    if (buffer && length <= size) std::memcpy(buffer, png.data(), static_cast<size_t>(length));
    return length;
}

HGLOBAL BitmapPngBlock(HBITMAP bitmap)
{
    std::vector<uint8_t> png;
    if (!BitmapPng(bitmap, &png)) return HGLOBAL();
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(png.size()));
    if (!block) return HGLOBAL();
    std::memcpy(GlobalLock(block), png.data(), png.size());
    GlobalUnlock(block);
    return block;
}

namespace {

// The bitmap a memory DC draws on, or null.
QImage* BitmapPixels(HDC dc)
{
    const platform::DeviceContext* record = platform::FindDC(dc);
    if (!record || !record->memory) return nullptr;
    const platform::GdiObject* object = platform::FindGdiObject(record->bitmap);
    return object && object->kind == platform::GdiKind::Bitmap ? object->bitmap.get() : nullptr;
}

}  // namespace

BOOL StretchBlt(HDC destination, int16_t x, int16_t y, int16_t width, int16_t height, HDC source,
                int16_t sourceX, int16_t sourceY, int16_t sourceWidth, int16_t sourceHeight, DWORD rop)
{
    QImage* to = BitmapPixels(destination);
    const QImage* from = BitmapPixels(source);
    if (!to || !from || rop != SRCCOPY || to == from) return FALSE;
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return TRUE;
    // The source pixel under the centre of destination pixel i: (2i + 1) * source / (2 * width).
    std::vector<int> columns;
    for (int i = 0; i < width; ++i) {
        const int column = sourceX + static_cast<int>((2LL * i + 1) * sourceWidth / (2LL * width));
        columns.push_back(column);
    }
    for (int j = 0; j < height; ++j) {
        const int row = sourceY + static_cast<int>((2LL * j + 1) * sourceHeight / (2LL * height));
        const int toRow = y + j;
        if (row < 0 || row >= from->height() || toRow < 0 || toRow >= to->height()) continue;
        const auto* in = reinterpret_cast<const QRgb*>(from->constScanLine(row));
        auto* out = reinterpret_cast<QRgb*>(to->scanLine(toRow));
        for (int i = 0; i < width; ++i) {
            const int toColumn = x + i;
            if (toColumn < 0 || toColumn >= to->width()) continue;
            const int column = columns[static_cast<size_t>(i)];
            out[toColumn] = column >= 0 && column < from->width() ? in[column] : out[toColumn];
        }
    }
    return TRUE;
}
