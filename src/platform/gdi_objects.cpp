// GDI objects: the object records, solid brushes, stock objects and the default font,
// selecting them into a DC and deleting them.
#include <QPainter>
#include <memory>

#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/state.h"

namespace platform {

namespace {

// Stock objects have the handles STOCK_BASE + their number, below the first created
// object's handle (the table's first, 0x0100).
constexpr uint16_t STOCK_BASE = 0x0010;

}  // namespace

// Without antialiasing every text pixel is either ink or background, which DrawText's stamps need:
// one blended pixel makes a stamp inexact and sends the text through the painter.
QFont DefaultFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Found on every drawing call: by direct indexing rather than a search.
GdiObject* FindGdiObject(HGDIOBJ object)
{
    const HandleTable<GdiObject>& objects = state().gdi.objects;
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
    auto made = std::make_unique<GdiObject>(object);
    made->stock = false;
    made->pixel = made->colour.rgb();
    return HGDIOBJ(state().gdi.objects.issue(std::move(made)));
}

int LiveCreatedObjects()
{
    int count = 0;
    state().gdi.objects.forEach([&](const GdiObject& object) {
        if (!object.stock) ++count;
    });
    return count;
}

}  // namespace platform

using platform::DeviceContext;
using platform::FindDC;
using platform::FindGdiObject;
using platform::GdiKind;
using platform::GdiObject;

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
    platform::HandleTable<GdiObject>& objects = platform::state().gdi.objects;
    if (object >= 0 && object <= SYSTEM_FONT && objects.find(handle)) return HGDIOBJ(handle);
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
    objects.place(handle, std::make_unique<GdiObject>(stock));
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
        // Without an active painter the handle is still recorded, and DrawText looks the font up
        // from it on each call.
        if (QPainter* painter = ActivePainter(record))
            painter->setFont(selected->font ? *selected->font : platform::DefaultFont());
    }
    return previous;
}

BOOL DeleteObject(HGDIOBJ object)
{
    platform::HandleTable<GdiObject>& objects = platform::state().gdi.objects;
    GdiObject* found = objects.find(object.value);
    if (!found || found->stock) return FALSE;
    // A DC still drawing on a bitmap keeps it.
    if (found->kind == GdiKind::Bitmap && platform::BitmapSelected(object)) return FALSE;
    objects.erase(object.value);
    return TRUE;
}
