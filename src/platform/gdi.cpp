// Device contexts and GDI objects: solid brushes, stock objects, the default font,
// FillRect, FrameRect, DrawText and RectVisible, with the DC's mapping.
#include "platform/gdi.h"

#include <QFontMetrics>
#include <cstring>
#include <map>

#include "platform/internal.h"

namespace platform {

namespace {

std::map<uint16_t, std::unique_ptr<DeviceContext>>& Contexts()
{
    static std::map<uint16_t, std::unique_ptr<DeviceContext>> contexts;
    return contexts;
}

std::map<uint16_t, GdiObject>& Objects()
{
    static std::map<uint16_t, GdiObject> objects;
    return objects;
}

// Stock objects have the handles STOCK_BASE + their number.
constexpr uint16_t STOCK_BASE = 0x0010;
constexpr uint16_t FIRST_CREATED = 0x0100;

template <class Map>
uint16_t FreeHandle(Map& map, uint16_t& next, uint16_t first)
{
    if (map.size() >= 0xFF00u - first) return 0;
    while (next < first || map.count(next)) ++next;
    return next++;
}

QRect ToQRect(const RECT& rect)
{
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

}  // namespace

QColor ColourFromRef(COLORREF colour)
{
    // A palette-relative colour on a true-colour display is the exact colour.
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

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
    auto found = Objects().find(object.value);
    if (found != Objects().end()) return &found->second;
    // Stock objects come into being when first asked for.
    if (object.value >= STOCK_BASE && object.value <= STOCK_BASE + SYSTEM_FONT) {
        HGDIOBJ stock = GetStockObject(static_cast<int16_t>(object.value - STOCK_BASE));
        if (stock == object) return &Objects()[object.value];
    }
    return nullptr;
}

HGDIOBJ NewGdiObject(const GdiObject& object)
{
    static uint16_t next = FIRST_CREATED;
    uint16_t handle = FreeHandle(Objects(), next, FIRST_CREATED);
    if (!handle) return HGDIOBJ();
    GdiObject made = object;
    made.stock = false;
    Objects()[handle] = made;
    return HGDIOBJ(handle);
}

int LiveCreatedObjects()
{
    int count = 0;
    for (auto& entry : Objects())
        if (!entry.second.stock) ++count;
    return count;
}

HDC NewDC(QPaintDevice* device, HWND window, bool printer)
{
    static uint16_t next = 0x0100;
    uint16_t handle = FreeHandle(Contexts(), next, 0x0100);
    if (!handle) return HDC();
    auto dc = std::make_unique<DeviceContext>();
    dc->handle = HDC(handle);
    dc->window = window;
    dc->printer = printer;
    dc->brush = GetStockObject(WHITE_BRUSH);
    dc->font = GetStockObject(SYSTEM_FONT);
    DeviceContext* record = dc.get();
    Contexts()[handle] = std::move(dc);
    if (device) BeginPainter(record, device);
    return HDC(handle);
}

void BeginPainter(DeviceContext* dc, QPaintDevice* device)
{
    dc->device = device;
    dc->painter = std::make_unique<QPainter>();
    if (!dc->painter->begin(device)) {
        dc->painter.reset();
        return;
    }
    dc->painter->setRenderHint(QPainter::Antialiasing, false);
    dc->painter->setRenderHint(QPainter::TextAntialiasing, false);
    dc->painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    GdiObject* font = FindGdiObject(dc->font);
    dc->painter->setFont(font ? font->font : DefaultFont());
    if (dc->clipped) dc->painter->setClipRegion(dc->clip);
    ApplyMapping(dc);
}

DeviceContext* FindDC(HDC dc)
{
    auto found = Contexts().find(dc.value);
    return found == Contexts().end() ? nullptr : found->second.get();
}

void FreeDC(HDC dc)
{
    auto found = Contexts().find(dc.value);
    if (found == Contexts().end()) return;
    if (found->second->painter && found->second->painter->isActive()) found->second->painter->end();
    Contexts().erase(found);
}

bool DeviceInUse(const QPaintDevice* device)
{
    for (auto& entry : Contexts())
        if (entry.second->device == device && entry.second->painter && entry.second->painter->isActive())
            return true;
    return false;
}

void EndPaintingOn(const QPaintDevice* device)
{
    for (auto& entry : Contexts())
        if (entry.second->device == device) {
            if (entry.second->painter && entry.second->painter->isActive()) entry.second->painter->end();
            entry.second->painter.reset();
            entry.second->device = nullptr;
        }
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

}  // namespace

HBRUSH CreateSolidBrush(COLORREF colour)
{
    GdiObject brush;
    brush.kind = GdiKind::Brush;
    brush.colour = platform::ColourFromRef(colour);
    return platform::NewGdiObject(brush);
}

HGDIOBJ GetStockObject(int16_t object)
{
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
    uint16_t handle = static_cast<uint16_t>(platform::STOCK_BASE + object);
    auto& objects = platform::Objects();
    if (!objects.count(handle)) objects[handle] = stock;
    return HGDIOBJ(handle);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    DeviceContext* record = FindDC(dc);
    GdiObject* selected = FindGdiObject(object);
    if (!record || !selected) return HGDIOBJ();
    HGDIOBJ previous;
    if (selected->kind == GdiKind::Brush) {
        previous = record->brush;
        record->brush = object;
    } else {
        previous = record->font;
        record->font = object;
        if (QPainter* painter = ActivePainter(record)) painter->setFont(selected->font);
    }
    return previous;
}

BOOL DeleteObject(HGDIOBJ object)
{
    auto& objects = platform::Objects();
    auto found = objects.find(object.value);
    if (found == objects.end() || found->second.stock) return FALSE;
    objects.erase(found);
    return TRUE;
}

int16_t FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    DeviceContext* record = FindDC(dc);
    GdiObject* fill = FindGdiObject(brush);
    if (!record || !rect || !fill || fill->kind != GdiKind::Brush) return 0;
    QPainter* painter = ActivePainter(record);
    QRect area = platform::ToQRect(*rect);
    if (painter && !fill->hollow && area.width() > 0 && area.height() > 0)
        painter->fillRect(area, fill->colour);
    return 1;
}

int16_t FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    DeviceContext* record = FindDC(dc);
    GdiObject* fill = FindGdiObject(brush);
    if (!record || !rect || !fill || fill->kind != GdiKind::Brush) return 0;
    QPainter* painter = ActivePainter(record);
    int width = rect->right - rect->left;
    int height = rect->bottom - rect->top;
    if (!painter || fill->hollow || width <= 0 || height <= 0) return 1;
    // Four one-unit fills, so the outline scales exactly under a mapping mode.
    painter->fillRect(QRect(rect->left, rect->top, width, 1), fill->colour);
    if (height > 1) painter->fillRect(QRect(rect->left, rect->bottom - 1, width, 1), fill->colour);
    if (height > 2) {
        painter->fillRect(QRect(rect->left, rect->top + 1, 1, height - 2), fill->colour);
        if (width > 1) painter->fillRect(QRect(rect->right - 1, rect->top + 1, 1, height - 2), fill->colour);
    }
    return 1;
}

int16_t DrawText(HDC dc, const char* text, int16_t count, RECT* rect, UINT format)
{
    DeviceContext* record = FindDC(dc);
    if (!record || !text || !rect) return 0;
    int length = count < 0 ? static_cast<int>(std::strlen(text)) : count;
    QString string = QString::fromLatin1(text, length);
    GdiObject* font = FindGdiObject(record->font);
    QFont shown = font && font->kind == GdiKind::Font ? font->font : platform::DefaultFont();
    QFontMetrics metrics(shown);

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
    QRect bounds = metrics.boundingRect(area, flags, string);
    QPainter* painter = ActivePainter(record);
    if (painter) {
        painter->save();
        painter->setFont(shown);
        if (!(format & DT_NOCLIP)) painter->setClipRect(area, Qt::IntersectClip);
        if (record->backMode == OPAQUE)
            painter->fillRect(bounds, platform::ColourFromRef(record->backColour));
        painter->setPen(platform::ColourFromRef(record->textColour));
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
