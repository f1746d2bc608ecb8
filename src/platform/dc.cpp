// Device contexts: the DC records, the painter on a DC's device, the clip, the mapping
// (SetMapMode, SetWindowExt, SetViewportExt) and the text and background attributes.
#include <QPainter>
#include <memory>

#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/state.h"

namespace platform {

bool BitmapSelected(HBITMAP bitmap)
{
    bool selected = false;
    state().gdi.contexts.forEach([&](const DeviceContext& dc) {
        if (dc.memory && dc.bitmap == bitmap) selected = true;
    });
    return selected;
}

// The context table owns the record. Without a device the DC is still valid and holds its
// attributes, but has no painter until BeginPainter is called on it.
HDC NewDC(QPaintDevice* device, HWND window, bool printer)
{
    auto dc = std::make_unique<DeviceContext>();
    // Taken before the move below empties dc; it may be used only once issue has returned a
    // handle.
    DeviceContext* record = dc.get();
    dc->window = window;
    dc->printer = printer;
    dc->brush = GetStockObject(WHITE_BRUSH);
    dc->font = GetStockObject(SYSTEM_FONT);
    const uint16_t handle = state().gdi.contexts.issue(std::move(dc));
    if (!handle) return HDC();
    record->handle = HDC(handle);
    // Comes last because BeginPainter reads the font already stored in the record.
    if (device) BeginPainter(record, device);
    return HDC(handle);
}

// A new QPainter starts with Qt's defaults, so the font, clip and mapping are copied in again from
// the record. This lets a DC move to another device and keep its attributes.
void BeginPainter(DeviceContext* dc, QPaintDevice* device)
{
    dc->device = device;
    // Cleared first, so that a failed begin or a device without directly usable pixels leaves null
    // here and not the previous device's scan lines.
    dc->pixels = nullptr;
    dc->painter = std::make_unique<QPainter>();
    if (!dc->painter->begin(device)) {
        dc->painter.reset();
        return;
    }
    dc->painter->setRenderHint(QPainter::Antialiasing, false);
    dc->painter->setRenderHint(QPainter::TextAntialiasing, false);
    dc->painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    GdiObject* font = FindGdiObject(dc->font);
    dc->painter->setFont(font && font->font ? *font->font : DefaultFont());
    // Set ahead of the mapping, while the new painter's transform is still the identity, so the
    // region is taken in device pixels.
    if (dc->clipped) dc->painter->setClipRegion(dc->clip);
    ApplyMapping(dc);
    // The devType test is what makes the cast to QImage below valid.
    if (!dc->printer && device->devType() == QInternal::Image) {
        // The painter's begin detached the image, so the const accessor gives the very
        // scan lines the painter draws on, without detaching anything again.
        const QImage* image = static_cast<const QImage*>(static_cast<QImage*>(device));
        // The stride is counted in 32-bit pixels from here on, so the bytes of a line must divide
        // by 4: a line of 400 bytes gives 100 pixels.
        if (image->format() == QImage::Format_RGB32 && image->bytesPerLine() % 4 == 0) {
            dc->pixels = reinterpret_cast<uint32_t*>(const_cast<uchar*>(image->constBits()));
            dc->pixelsPerLine = static_cast<int>(image->bytesPerLine() / 4);
            dc->pixelsWidth = image->width();
            dc->pixelsHeight = image->height();
        }
    }
}

// Keeps the clip in three forms: the region for the painter, its rectangles, and their bounds. An
// empty region still sets clipped, with no rectangles and zero bounds, so nothing may be drawn.
void SetClip(DeviceContext* dc, const QRegion& clip)
{
    dc->clipped = true;
    dc->clip = clip;
    dc->clipRects.clear();
    // Right and bottom are exclusive, worked out from the size because QRect::right() is one less:
    // left 10 with width 5 gives 15.
    for (const QRect& rect : clip)
        dc->clipRects.push_back(
            PixelRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()});
    const QRect bounds = clip.boundingRect();
    dc->clipBounds = PixelRect{bounds.left(), bounds.top(), bounds.left() + bounds.width(),
                               bounds.top() + bounds.height()};
    if (dc->painter && dc->painter->isActive()) dc->painter->setClipRegion(clip);
}

// Found on every drawing call: by direct indexing rather than a search.
DeviceContext* FindDC(HDC dc)
{
    return state().gdi.contexts.find(dc.value);
}

// The painter is ended before the record goes, while its device is still there to finish on. An
// unknown handle is ignored.
void FreeDC(HDC dc)
{
    DeviceContext* record = FindDC(dc);
    if (!record) return;
    record->pixels = nullptr;
    if (record->painter && record->painter->isActive()) record->painter->end();
    state().gdi.contexts.erase(dc.value);
}

// Qt lets only one painter be active on an ordinary device at a time; a DC that merely names the
// device, with its painter ended, does not count.
bool DeviceInUse(const QPaintDevice* device)
{
    bool inUse = false;
    state().gdi.contexts.forEach([&](const DeviceContext& dc) {
        if (dc.device == device && dc.painter && dc.painter->isActive()) inUse = true;
    });
    return inUse;
}

// A painter must be ended before its device is destroyed or painted on by another. The DCs
// themselves stay in the table with their font, clip and mapping, ready for BeginPainter.
void EndPaintingOn(const QPaintDevice* device)
{
    state().gdi.contexts.forEach([&](DeviceContext& dc) {
        if (dc.device != device) return;
        dc.pixels = nullptr;
        if (dc.painter && dc.painter->isActive()) dc.painter->end();
        dc.painter.reset();
        dc.device = nullptr;
    });
}

// Scales by viewport over window: a window extent of 200 on a viewport of 100 gives 0.5, so
// logical x 50 lands on pixel 25. Other modes, and a zero window extent that would divide by zero,
// give the identity.
QTransform MappingTransform(const DeviceContext& dc)
{
    if (dc.mapMode != MM_ANISOTROPIC || dc.windowExt.width() == 0 || dc.windowExt.height() == 0)
        return QTransform();
    return QTransform::fromScale(static_cast<double>(dc.viewportExt.width()) / dc.windowExt.width(),
                                 static_cast<double>(dc.viewportExt.height()) / dc.windowExt.height());
}

void ApplyMapping(DeviceContext* dc)
{
    if (dc->painter && dc->painter->isActive()) dc->painter->setWorldTransform(MappingTransform(*dc));
}

// Gives null for a null record, a missing painter or one already ended, so callers need just the
// one test.
QPainter* ActivePainter(DeviceContext* dc)
{
    return dc && dc->painter && dc->painter->isActive() ? dc->painter.get() : nullptr;
}

}  // namespace platform

using platform::DeviceContext;
using platform::FindDC;

// Only the record changes here; the painter's pen is left alone. An unknown handle returns 0,
// which is also the value of black.
COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    DeviceContext* record = FindDC(dc);
    if (!record) return 0;
    COLORREF previous = record->textColour;
    record->textColour = colour;
    return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    DeviceContext* record = FindDC(dc);
    if (!record) return 0;
    COLORREF previous = record->backColour;
    record->backColour = colour;
    return previous;
}

// A mode other than the two known ones leaves the record as it was and returns 0.
int16_t SetBkMode(HDC dc, int16_t mode)
{
    DeviceContext* record = FindDC(dc);
    if (!record || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int16_t previous = record->backMode;
    record->backMode = mode;
    return previous;
}

// The extents are not touched, so going to MM_TEXT and back to MM_ANISOTROPIC restores the earlier
// scale.
int16_t SetMapMode(HDC handle, int16_t mode)
{
    platform::DeviceContext* dc = platform::FindDC(handle);
    if (!dc || (mode != MM_TEXT && mode != MM_ANISOTROPIC)) return 0;
    int16_t previous = dc->mapMode;
    dc->mapMode = mode;
    if (dc->painter) platform::ApplyMapping(dc);
    return previous;
}

namespace {

// Width goes in the low word and height in the high one: 200 by 100 packs as 100 * 65536 + 200 =
// 6553800.
DWORD PackExtent(QSize size)
{
    return static_cast<DWORD>(MAKELPARAM(size.width(), size.height()));
}

// Extents only count in MM_ANISOTROPIC; zero extents are refused, as they would make
// the mapping singular.
DWORD SetExtent(HDC handle, int16_t x, int16_t y, bool viewport)
{
    platform::DeviceContext* dc = platform::FindDC(handle);
    if (!dc || x == 0 || y == 0) return 0;
    QSize& extent = viewport ? dc->viewportExt : dc->windowExt;
    DWORD previous = PackExtent(extent);
    // The previous extent is returned but nothing is stored, so SetMapMode has to come before the
    // extents.
    if (dc->mapMode != MM_ANISOTROPIC) return previous;
    extent = QSize(x, y);
    // Window and viewport extents are set by separate calls, and the painter is updated after
    // each, so between the two it holds a mix of the new and the old one.
    if (dc->painter) platform::ApplyMapping(dc);
    return previous;
}

}  // namespace

DWORD SetWindowExt(HDC dc, int16_t x, int16_t y)
{
    return SetExtent(dc, x, y, false);
}
DWORD SetViewportExt(HDC dc, int16_t x, int16_t y)
{
    return SetExtent(dc, x, y, true);
}
