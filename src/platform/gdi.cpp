// Device contexts and GDI objects: solid brushes, stock objects, the default font,
// FillRect, FrameRect, DrawText and RectVisible, with the DC's mapping.
#include "platform/gdi.h"

#include <QFontMetrics>
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/internal.h"

namespace platform {

namespace {

// Found on every drawing call, so by direct indexing rather than a search.
constinit HandleTable<DeviceContext> contexts;
constinit HandleTable<GdiObject> objects;

// Stock objects have the handles STOCK_BASE + their number.
constexpr uint16_t STOCK_BASE = 0x0010;
constexpr uint16_t FIRST_CREATED = 0x0100;

template <class T>
uint16_t FreeHandle(const HandleTable<T>& table, uint16_t& next, uint16_t first)
{
    if (table.size() >= 0xFF00u - first) return 0;
    while (next < first || table.find(next)) ++next;
    return next++;
}

}  // namespace

QFont DefaultFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

GdiObject* FindGdiObject(HGDIOBJ object)
{
    if (GdiObject* found = objects.find(object.value)) return found;
    // Stock objects come into being when first asked for.
    if (object.value >= STOCK_BASE && object.value <= STOCK_BASE + SYSTEM_FONT) {
        HGDIOBJ stock = GetStockObject(static_cast<int16_t>(object.value - STOCK_BASE));
        if (stock == object) return objects.find(object.value);
    }
    return nullptr;
}

HGDIOBJ NewGdiObject(const GdiObject& object)
{
    static uint16_t next = FIRST_CREATED;
    uint16_t handle = FreeHandle(objects, next, FIRST_CREATED);
    if (!handle) return HGDIOBJ();
    auto made = std::make_unique<GdiObject>(object);
    made->stock = false;
    made->pixel = made->colour.rgb();
    objects.insert(handle, std::move(made));
    return HGDIOBJ(handle);
}

bool BitmapSelected(HBITMAP bitmap)
{
    bool selected = false;
    contexts.forEach([&](const DeviceContext& dc) {
        if (dc.memory && dc.bitmap == bitmap) selected = true;
    });
    return selected;
}

int LiveCreatedObjects()
{
    int count = 0;
    objects.forEach([&](const GdiObject& object) {
        if (!object.stock) ++count;
    });
    return count;
}

HDC NewDC(QPaintDevice* device, HWND window, bool printer)
{
    static uint16_t next = 0x0100;
    uint16_t handle = FreeHandle(contexts, next, 0x0100);
    if (!handle) return HDC();
    auto dc = std::make_unique<DeviceContext>();
    dc->handle = HDC(handle);
    dc->window = window;
    dc->printer = printer;
    dc->brush = GetStockObject(WHITE_BRUSH);
    dc->font = GetStockObject(SYSTEM_FONT);
    DeviceContext* record = contexts.insert(handle, std::move(dc));
    if (device) BeginPainter(record, device);
    return HDC(handle);
}

void BeginPainter(DeviceContext* dc, QPaintDevice* device)
{
    dc->device = device;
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
    if (dc->clipped) dc->painter->setClipRegion(dc->clip);
    ApplyMapping(dc);
    if (!dc->printer && device->devType() == QInternal::Image) {
        // The painter's begin detached the image, so the const accessor gives the very
        // scan lines the painter draws on, without detaching anything again.
        const QImage* image = static_cast<const QImage*>(static_cast<QImage*>(device));
        if (image->format() == QImage::Format_RGB32 && image->bytesPerLine() % 4 == 0) {
            dc->pixels = reinterpret_cast<uint32_t*>(const_cast<uchar*>(image->constBits()));
            dc->pixelsPerLine = static_cast<int>(image->bytesPerLine() / 4);
            dc->pixelsWidth = image->width();
            dc->pixelsHeight = image->height();
        }
    }
}

void SetClip(DeviceContext* dc, const QRegion& clip)
{
    dc->clipped = true;
    dc->clip = clip;
    dc->clipRects.clear();
    for (const QRect& rect : clip)
        dc->clipRects.push_back(
            PixelRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()});
    if (dc->painter && dc->painter->isActive()) dc->painter->setClipRegion(clip);
}

DeviceContext* FindDC(HDC dc)
{
    return contexts.find(dc.value);
}

void FreeDC(HDC dc)
{
    DeviceContext* record = contexts.find(dc.value);
    if (!record) return;
    record->pixels = nullptr;
    if (record->painter && record->painter->isActive()) record->painter->end();
    contexts.erase(dc.value);
}

bool DeviceInUse(const QPaintDevice* device)
{
    bool inUse = false;
    contexts.forEach([&](const DeviceContext& dc) {
        if (dc.device == device && dc.painter && dc.painter->isActive()) inUse = true;
    });
    return inUse;
}

void EndPaintingOn(const QPaintDevice* device)
{
    contexts.forEach([&](DeviceContext& dc) {
        if (dc.device != device) return;
        dc.pixels = nullptr;
        if (dc.painter && dc.painter->isActive()) dc.painter->end();
        dc.painter.reset();
        dc.device = nullptr;
    });
}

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

}  // namespace platform

using platform::DeviceContext;
using platform::FindDC;
using platform::FindGdiObject;
using platform::GdiKind;
using platform::GdiObject;

namespace {

QPainter* ActivePainter(DeviceContext* dc)
{
    return dc && dc->painter && dc->painter->isActive() ? dc->painter.get() : nullptr;
}

// Scan lines are 32-bit pixels, and so is wchar_t here: a wide row goes to the C library's
// wmemset, which picks the widest stores the processor has; a cell's few pixels are
// written here, four a store where the processor has them, sparing the call.
static_assert(sizeof(wchar_t) == sizeof(uint32_t));
constexpr int WIDE_ROW = 32;

void FillLine(uint32_t* line, int count, uint32_t pixel)
{
    if (count >= WIDE_ROW) {
        std::wmemset(reinterpret_cast<wchar_t*>(line), static_cast<wchar_t>(pixel),
                     static_cast<size_t>(count));
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(pixel));
    for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i), four);
#endif
    for (; i < count; ++i) line[i] = pixel;
}

void FillPixelRect(const DeviceContext& dc, const platform::PixelRect& rect, uint32_t pixel)
{
    const int width = rect.right - rect.left;
    uint32_t* line = dc.pixels + static_cast<ptrdiff_t>(rect.top) * dc.pixelsPerLine + rect.left;
    for (int y = rect.top; y < rect.bottom; ++y, line += dc.pixelsPerLine) FillLine(line, width, pixel);
}

inline platform::PixelRect Intersection(const platform::PixelRect& a, const platform::PixelRect& b)
{
    return platform::PixelRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                               std::min(a.bottom, b.bottom)};
}

inline bool IsEmpty(const platform::PixelRect& rect)
{
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

// Writes one colour into the screen DC's image over the rectangle (device coordinates),
// clipped as its painter would clip: to the clip region and to the image.
void FillPixels(const DeviceContext& dc, const platform::PixelRect& rect, uint32_t pixel)
{
    platform::PixelRect area = Intersection(rect, platform::PixelRect{0, 0, dc.pixelsWidth, dc.pixelsHeight});
    if (IsEmpty(area)) return;
    if (!dc.clipped) {
        FillPixelRect(dc, area, pixel);
        return;
    }
    for (const platform::PixelRect& clip : dc.clipRects) {
        platform::PixelRect part = Intersection(area, clip);
        if (!IsEmpty(part)) FillPixelRect(dc, part, pixel);
    }
}

bool WritesPixels(const DeviceContext* dc)
{
    return dc->pixels && dc->mapMode == MM_TEXT;
}

// A solid fill of a rectangle of positive size, in logical coordinates. A screen DC under
// MM_TEXT writes the pixels itself: the same pixels as its painter, without the painter's
// cost per call. Any other DC fills through its painter.
void FillSolid(DeviceContext* dc, int left, int top, int width, int height, const GdiObject& brush)
{
    if (WritesPixels(dc)) {
        FillPixels(*dc, platform::PixelRect{left, top, left + width, top + height}, brush.pixel);
        return;
    }
    if (QPainter* painter = ActivePainter(dc))
        painter->fillRect(QRect(left, top, width, height), brush.colour);
}

// One run of a text's pixels, in logical coordinates: written straight into a screen DC's
// image, else filled through the painter (scaled by the mapping, as any fill is).
void FillRun(DeviceContext* dc, const platform::PixelRect& rect, uint32_t pixel)
{
    if (IsEmpty(rect)) return;
    if (WritesPixels(dc)) {
        FillPixels(*dc, rect, pixel);
        return;
    }
    if (QPainter* painter = ActivePainter(dc))
        painter->fillRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                          QColor::fromRgb(pixel));
}

// The pixels a clipped DrawText sets, kept per text, font, format and rectangle size: the
// fonts draw without antialiasing, so a text is a fixed set of pixels in the text colour,
// and the same text in a rectangle of the same size sets the same pixels (moved with it).
// Labels are drawn on every paint; this spares laying them out and shaping them twice.
struct TextStamp {
    QString text;
    QFont font;
    int flags = 0;
    QSize area;
    QRect bounds;                           // what boundingRect gives, from the area's top-left
    bool exact = false;                     // false: the text has other colours; paint it through Qt
    std::vector<platform::PixelRect> runs;  // the text's pixels, from the area's top-left
};

const TextStamp& FindTextStamp(const QString& text, const QFont& font, int flags, QSize area)
{
    static std::vector<TextStamp> stamps;
    for (const TextStamp& stamp : stamps)
        if (stamp.flags == flags && stamp.area == area && stamp.text == text && stamp.font == font)
            return stamp;
    if (stamps.size() >= 64) stamps.clear();
    TextStamp stamp;
    stamp.text = text;
    stamp.font = font;
    stamp.flags = flags;
    stamp.area = area;
    const QRect local(QPoint(0, 0), area);
    stamp.bounds = QFontMetrics(font).boundingRect(local, flags, text);
    // Drawn as a DC's painter draws it, clipped to its rectangle, black on white.
    QImage scratch(area, QImage::Format_RGB32);
    scratch.fill(Qt::white);
    {
        QPainter painter(&scratch);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font);
        painter.setPen(QColor(0, 0, 0));
        painter.drawText(local, flags, text);
    }
    stamp.exact = true;
    for (int y = 0; y < area.height() && stamp.exact; ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(std::as_const(scratch).constScanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const uint32_t pixel = line[x] & 0xFFFFFFu;
            if (pixel == 0xFFFFFFu) continue;
            if (pixel != 0) {
                stamp.exact = false;
                break;
            }
            if (!stamp.runs.empty() && stamp.runs.back().top == y && stamp.runs.back().right == x)
                ++stamp.runs.back().right;
            else
                stamp.runs.push_back(platform::PixelRect{x, y, x + 1, y + 1});
        }
    }
    if (!stamp.exact) stamp.runs.clear();
    stamps.push_back(std::move(stamp));
    return stamps.back();
}

uint32_t PixelFromRef(COLORREF colour)
{
    return 0xFF000000u | (uint32_t{GetRValue(colour)} << 16) | (uint32_t{GetGValue(colour)} << 8) |
           GetBValue(colour);
}

}  // namespace

HBRUSH CreateSolidBrush(COLORREF colour)
{
    GdiObject brush;
    brush.kind = GdiKind::Brush;
    brush.colour = platform::ToQColor(colour);
    return platform::NewGdiObject(brush);
}

HGDIOBJ GetStockObject(int16_t object)
{
    uint16_t handle = static_cast<uint16_t>(platform::STOCK_BASE + object);
    if (object >= 0 && object <= SYSTEM_FONT && platform::objects.find(handle)) return HGDIOBJ(handle);
    GdiObject stock;
    stock.stock = true;
    switch (object) {
        case WHITE_BRUSH:
            stock.colour = QColor(255, 255, 255);
            break;
        case LTGRAY_BRUSH:
            stock.colour = QColor(192, 192, 192);
            break;
        case GRAY_BRUSH:
            stock.colour = QColor(128, 128, 128);
            break;
        case DKGRAY_BRUSH:
            stock.colour = QColor(64, 64, 64);
            break;
        case BLACK_BRUSH:
            stock.colour = QColor(0, 0, 0);
            break;
        case NULL_BRUSH:
            stock.hollow = true;
            break;
        case SYSTEM_FONT:
            stock.kind = GdiKind::Font;
            stock.font = platform::DefaultFont();
            break;
        default:
            return HGDIOBJ();
    }
    stock.pixel = stock.colour.rgb();
    platform::objects.insert(handle, std::make_unique<GdiObject>(stock));
    return HGDIOBJ(handle);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    DeviceContext* record = FindDC(dc);
    GdiObject* selected = FindGdiObject(object);
    if (!record || !selected) return HGDIOBJ();
    HGDIOBJ previous;
    if (selected->kind == GdiKind::Bitmap) {
        // Only a memory DC takes a bitmap; from now on it draws on its pixels.
        if (!record->memory || !selected->bitmap) return HGDIOBJ();
        previous = record->bitmap;
        record->bitmap = object;
        platform::BeginPainter(record, selected->bitmap.get());
    } else if (selected->kind == GdiKind::Brush) {
        previous = record->brush;
        record->brush = object;
    } else {
        previous = record->font;
        record->font = object;
        if (QPainter* painter = ActivePainter(record))
            painter->setFont(selected->font ? *selected->font : platform::DefaultFont());
    }
    return previous;
}

BOOL DeleteObject(HGDIOBJ object)
{
    GdiObject* found = platform::objects.find(object.value);
    if (!found || found->stock) return FALSE;
    // A DC still drawing on a bitmap keeps it.
    if (found->kind == GdiKind::Bitmap && platform::BitmapSelected(object)) return FALSE;
    platform::objects.erase(object.value);
    return TRUE;
}

int16_t FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    DeviceContext* record = FindDC(dc);
    GdiObject* fill = FindGdiObject(brush);
    if (!record || !rect || !fill || fill->kind != GdiKind::Brush) return 0;
    int width = rect->right - rect->left;
    int height = rect->bottom - rect->top;
    if (!fill->hollow && width > 0 && height > 0)
        FillSolid(record, rect->left, rect->top, width, height, *fill);
    return 1;
}

int16_t FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    DeviceContext* record = FindDC(dc);
    GdiObject* fill = FindGdiObject(brush);
    if (!record || !rect || !fill || fill->kind != GdiKind::Brush) return 0;
    int width = rect->right - rect->left;
    int height = rect->bottom - rect->top;
    if (fill->hollow || width <= 0 || height <= 0) return 1;
    // Four one-unit fills, so the outline scales exactly under a mapping mode.
    FillSolid(record, rect->left, rect->top, width, 1, *fill);
    if (height > 1) FillSolid(record, rect->left, rect->bottom - 1, width, 1, *fill);
    if (height > 2) {
        FillSolid(record, rect->left, rect->top + 1, 1, height - 2, *fill);
        if (width > 1) FillSolid(record, rect->right - 1, rect->top + 1, 1, height - 2, *fill);
    }
    return 1;
}

int16_t DrawText(HDC dc, const char* text, int16_t count, RECT* rect, UINT format)
{
    DeviceContext* record = FindDC(dc);
    if (!record || !text || !rect) return 0;
    int length = count < 0 ? static_cast<int>(std::strlen(text)) : count;
    QString string = platform::TextToQt(text, length);
    GdiObject* font = FindGdiObject(record->font);
    QFont shown = font && font->kind == GdiKind::Font && font->font ? *font->font : platform::DefaultFont();

    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        if (format & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (format & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }

    QRect area = platform::ToQRect(*rect);
    // A bitmap gets the screen's text pixels at any mapping, so that a picture enlarged on
    // it is the screen's picture with each pixel a square.
    const bool pixelText = WritesPixels(record) || record->memory;
    if (pixelText && !(format & DT_NOCLIP) && area.width() > 0 && area.height() > 0) {
        const TextStamp& stamp = FindTextStamp(string, shown, flags, area.size());
        if (stamp.exact) {
            const int x = area.left();
            const int y = area.top();
            const platform::PixelRect within{x, y, x + area.width(), y + area.height()};
            if (record->backMode == OPAQUE) {
                const QRect& b = stamp.bounds;
                FillRun(record,
                        Intersection(within,
                                     platform::PixelRect{x + b.left(), y + b.top(), x + b.left() + b.width(),
                                                         y + b.top() + b.height()}),
                        PixelFromRef(record->backColour));
            }
            const uint32_t ink = PixelFromRef(record->textColour);
            for (const platform::PixelRect& run : stamp.runs)
                FillRun(record, platform::PixelRect{x + run.left, y + run.top, x + run.right, y + run.bottom},
                        ink);
            return static_cast<int16_t>(stamp.bounds.height());
        }
    }
    QFontMetrics metrics(shown);
    QRect bounds = metrics.boundingRect(area, flags, string);
    QPainter* painter = ActivePainter(record);
    if (painter) {
        painter->save();
        painter->setFont(shown);
        if (!(format & DT_NOCLIP)) painter->setClipRect(area, Qt::IntersectClip);
        if (record->backMode == OPAQUE) painter->fillRect(bounds, platform::ToQColor(record->backColour));
        painter->setPen(platform::ToQColor(record->textColour));
        painter->drawText(area, flags, string);
        painter->restore();
    }
    return static_cast<int16_t>(bounds.height());
}

BOOL RectVisible(HDC dc, const RECT* rect)
{
    DeviceContext* record = FindDC(dc);
    if (!record || !rect) return FALSE;
    QRect area = platform::ToQRect(*rect);
    if (area.width() <= 0 || area.height() <= 0) return FALSE;
    QRect device = platform::MappingTransform(*record).mapRect(area);
    if (record->clipped) return record->clip.intersects(device) ? TRUE : FALSE;
    if (!record->device) return TRUE;
    return QRect(0, 0, record->device->width(), record->device->height()).intersects(device) ? TRUE : FALSE;
}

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

int16_t SetBkMode(HDC dc, int16_t mode)
{
    DeviceContext* record = FindDC(dc);
    if (!record || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int16_t previous = record->backMode;
    record->backMode = mode;
    return previous;
}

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
    if (dc->mapMode != MM_ANISOTROPIC) return previous;
    extent = QSize(x, y);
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
