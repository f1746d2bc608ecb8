// The paint model: each window's update region and erase flag, BeginPaint/EndPaint,
// GetDC/ReleaseDC on the backing image.
#include "platform/internal.h"
#include "platform/user.h"

namespace {

using platform::ToQRect;
using platform::ToRect;

void ShowChangedPixels(platform::Window* window, const QRegion& region)
{
    if (!window || !window->canvas) return;
    if (region.isEmpty())
        window->canvas->update();
    else
        window->canvas->update(window->canvas->toDevice(region));
}

}  // namespace

QRegion platform::PaintableRegion(Window* window)
{
    if (window->kind == WindowKind::MdiChild) {
        // The visible region is the canvas's; a scaled view shows the client pixels that
        // its part of the canvas touches.
        const QRegion seen = MdiChildVisibleRegion(window);
        if (!window->canvas || window->canvas->scale() == 1) return seen;
        return window->canvas->toClient(seen & window->canvas->viewRect()) & ClientArea(window);
    }
    return QRegion(ClientArea(window));
}

using platform::FindWindowRecord;
using platform::Window;

// A null rect means the whole client area, and a given one is cut to it: columns 0 to 200 on a
// client 100 wide add only 0 to 100. The erase flag is only ever switched on here, so a later call
// without erase does not cancel an earlier request. No message is queued; TakeMessage makes
// WM_PAINT from the update region.
void InvalidateRect(HWND handle, const RECT* rect, BOOL erase)
{
    Window* window = FindWindowRecord(handle);
    if (!window) return;
    QRect client = platform::ClientArea(window);
    QRect area = rect ? ToQRect(*rect) & client : client;
    if (area.isEmpty()) return;
    window->update += area;  // the QRect form: no region is made when the area is already in it
    platform::NoteWaitingForPaint(window);
    if (erase) window->erase = true;
    platform::RequestPump();
}

void ValidateRect(HWND handle, const RECT* rect)
{
    Window* window = FindWindowRecord(handle);
    if (!window) return;
    if (rect)
        window->update -= ToQRect(*rect);
    else
        window->update = QRegion();
    // After a partial validation the rest still needs its erase, so the flag goes only with the
    // last invalid part.
    if (window->update.isEmpty()) window->erase = false;
}

BOOL GetUpdateRect(HWND handle, RECT* rect, BOOL)
{
    Window* window = FindWindowRecord(handle);
    QRect bounds = window ? window->update.boundingRect() : QRect();
    // An unknown window or an empty region still writes the caller's rect, as an empty one.
    if (rect) *rect = ToRect(bounds);
    return bounds.isEmpty() ? FALSE : TRUE;
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint)
{
    if (!paint) return HDC();
    *paint = PAINTSTRUCT{};
    Window* window = FindWindowRecord(handle);
    if (!window) return HDC();
    // The image takes the client's size while the whole update region is still there:
    // new pixels that will all be erased (here, or when uncovered) need no white first.
    platform::CatchUpImage(window);
    // Only what can be seen is painted; the rest stays invalid (and keeps its erase)
    // until it is uncovered.
    QRegion region = window->update & platform::PaintableRegion(window);
    bool erase = window->erase;
    window->update -= region;
    if (window->update.isEmpty()) window->erase = false;
    HDC dc = platform::NewDC(window->image.isNull() ? nullptr : &window->image, handle, false);
    platform::DeviceContext* record = platform::FindDC(dc);
    if (record) platform::SetClip(record, region);
    paint->hdc = dc;
    paint->rcPaint = ToRect(region.boundingRect());
    paint->fErase = FALSE;
    if (erase && !region.isEmpty())
        paint->fErase = SendMessage(handle, WM_ERASEBKGND, dc.value, 0) ? FALSE : TRUE;
    return dc;
}

void EndPaint(HWND handle, const PAINTSTRUCT* paint)
{
    if (!paint) return;
    platform::DeviceContext* record = platform::FindDC(paint->hdc);
    // The clip is copied before FreeDC ends the record it lives in.
    QRegion changed = record ? record->clip : QRegion();
    platform::FreeDC(paint->hdc);
    Window* window = FindWindowRecord(handle);
    if (window && !changed.isEmpty()) ShowChangedPixels(window, changed);
}

HDC GetDC(HWND handle)
{
    Window* window = FindWindowRecord(handle);
    if (!window) return HDC();
    platform::CatchUpImage(window);
    return platform::NewDC(window->image.isNull() ? nullptr : &window->image, handle, false);
}

int16_t ReleaseDC(HWND handle, HDC dc)
{
    if (!platform::FindDC(dc)) return 0;
    platform::FreeDC(dc);
    // A DC from GetDC gets no clip here and nothing tells what was drawn, so the whole canvas is
    // refreshed.
    ShowChangedPixels(FindWindowRecord(handle), QRegion());
    return 1;
}

// WM_PAINT goes straight to the window procedure, ahead of queued messages, and only if some
// invalid part can be seen.
void UpdateWindow(HWND handle)
{
    Window* window = FindWindowRecord(handle);
    if (window && window->update.intersects(platform::PaintableRegion(window)))
        SendMessage(handle, WM_PAINT, 0, 0);
}
