// Memory device contexts over bitmaps, and the one PNG writer: a picture drawn off the
// screen, in the screen's pixels, and put into a file.
#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <climits>
#include <cstring>

#include "platform/gdi.h"
#include "platform/internal.h"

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

int32_t WriteBitmapPng(HBITMAP bitmap, uint8_t* buffer, int32_t size)
{
    const platform::GdiObject* object = platform::FindGdiObject(bitmap);
    if (!object || object->kind != platform::GdiKind::Bitmap || !object->bitmap) return 0;
    // Three bytes a pixel, so that the file holds 8-bit RGB with no alpha.
    const QImage rgb = object->bitmap->convertToFormat(QImage::Format_RGB888);
    QByteArray png;
    QBuffer out(&png);
    if (rgb.isNull() || !out.open(QIODevice::WriteOnly)) return 0;
    QImageWriter writer(&out, "png");
    if (!writer.write(rgb) || png.size() > INT32_MAX) return 0;
    const auto length = static_cast<int32_t>(png.size());
    if (buffer && length <= size) std::memcpy(buffer, png.constData(), static_cast<size_t>(length));
    return length;
}
