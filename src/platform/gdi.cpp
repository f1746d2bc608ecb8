// Drawing on a DC: raster fills straight into a window's pixels where it can, the text
// stamps DrawText reuses, FillRect, FrameRect, DrawText and RectVisible.
#include "platform/gdi.h"

#include <QFontMetrics>
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/internal.h"
#include "platform/state.h"

using platform::ActivePainter;
using platform::DeviceContext;
using platform::FindDC;
using platform::FindGdiObject;
using platform::GdiKind;
using platform::GdiObject;
using platform::TextStamp;

namespace {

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
// The part of the rectangle (device coordinates) that a screen DC's fills can reach: the
// image, within the clip's bounds; empty when none.
platform::PixelRect Reachable(const DeviceContext& dc, const platform::PixelRect& rect)
{
    platform::PixelRect area = Intersection(rect, platform::PixelRect{0, 0, dc.pixelsWidth, dc.pixelsHeight});
    return dc.clipped ? Intersection(area, dc.clipBounds) : area;
}

void FillPixels(const DeviceContext& dc, const platform::PixelRect& rect, uint32_t pixel)
{
    platform::PixelRect area = Reachable(dc, rect);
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

// The pixels of a clipped DrawText, by text, font, format and rectangle size (TextStamp,
// platform/state.h).
const TextStamp& FindTextStamp(const QString& text, const QFont& font, int flags, QSize area)
{
    std::vector<TextStamp>& stamps = platform::state().gdi.textStamps;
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
    // A frame where a screen DC writes nothing (most cells of a partly shown window) costs
    // one test rather than four fills.
    if (WritesPixels(record) &&
        IsEmpty(Reachable(*record, platform::PixelRect{rect->left, rect->top, rect->right, rect->bottom})))
        return 1;
    // Four one-unit fills, so the outline scales exactly under a mapping mode.
    FillSolid(record, rect->left, rect->top, width, 1, *fill);
    if (height > 1) FillSolid(record, rect->left, rect->bottom - 1, width, 1, *fill);
    if (height > 2) {
        FillSolid(record, rect->left, rect->top + 1, 1, height - 2, *fill);
        if (width > 1) FillSolid(record, rect->right - 1, rect->top + 1, 1, height - 2, *fill);
    }
    return 1;
}

namespace {

// Inverts one pixel of a screen DC's image where its clip lets a fill write it.
void InvertPixel(const DeviceContext& dc, int x, int y)
{
    if (x < 0 || y < 0 || x >= dc.pixelsWidth || y >= dc.pixelsHeight) return;
    if (dc.clipped) {
        bool inside = false;
        for (const platform::PixelRect& clip : dc.clipRects)
            if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) {
                inside = true;
                break;
            }
        if (!inside) return;
    }
    dc.pixels[static_cast<ptrdiff_t>(y) * dc.pixelsPerLine + x] ^= 0x00FFFFFFu;
}

}  // namespace

void DrawFocusRect(HDC dc, const RECT* rect)
{
    DeviceContext* record = FindDC(dc);
    if (!record || !rect || rect->right <= rect->left || rect->bottom <= rect->top) return;
    const int left = rect->left, top = rect->top, right = rect->right - 1, bottom = rect->bottom - 1;
    // The outline's pixels, each once, clockwise from the top-left corner.
    std::vector<QPoint> dots;
    for (int x = left; x <= right; ++x) dots.emplace_back(x, top);
    for (int y = top + 1; y <= bottom; ++y) dots.emplace_back(right, y);
    if (bottom > top)
        for (int x = right - 1; x >= left; --x) dots.emplace_back(x, bottom);
    if (right > left)
        for (int y = bottom - 1; y > top; --y) dots.emplace_back(left, y);
    if (WritesPixels(record)) {
        if (IsEmpty(Reachable(*record, platform::PixelRect{left, top, right + 1, bottom + 1}))) return;
        for (const QPoint& dot : dots)
            if (((dot.x() + dot.y()) & 1) == 0) InvertPixel(*record, dot.x(), dot.y());
        return;
    }
    QPainter* painter = ActivePainter(record);
    if (!painter) return;
    painter->save();
    painter->setCompositionMode(QPainter::RasterOp_NotDestination);
    for (const QPoint& dot : dots)
        if (((dot.x() + dot.y()) & 1) == 0) painter->fillRect(QRect(dot.x(), dot.y(), 1, 1), Qt::black);
    painter->restore();
}

namespace {

// Qt's alignment and line flags for DrawText's format: only a single line is placed
// vertically; more lines start at the top.
int TextFlags(UINT format)
{
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (!(format & DT_SINGLELINE)) return flags | Qt::AlignTop;
    flags |= Qt::TextSingleLine;
    if (format & DT_VCENTER)
        flags |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    return flags;
}

}  // namespace

int16_t DrawText(HDC dc, const char* text, int16_t count, RECT* rect, UINT format)
{
    DeviceContext* record = FindDC(dc);
    if (!record || !text || !rect) return 0;
    int length = count < 0 ? static_cast<int>(std::strlen(text)) : count;
    QString string = platform::TextToQt(text, length);
    GdiObject* font = FindGdiObject(record->font);
    QFont shown = font && font->kind == GdiKind::Font && font->font ? *font->font : platform::DefaultFont();

    const int flags = TextFlags(format);
    QRect area = platform::ToQRect(*rect);
    if (format & DT_CALCRECT) {
        const QRect needed =
            QFontMetrics(shown).boundingRect(QRect(area.topLeft(), QSize(32767, 32767)),
                                             flags & ~(Qt::AlignBottom | Qt::AlignVCenter), string);
        rect->right = static_cast<int16_t>(rect->left + needed.width());
        rect->bottom = static_cast<int16_t>(rect->top + needed.height());
        return static_cast<int16_t>(needed.height());
    }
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
