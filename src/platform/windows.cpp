// Window classes and records: RegisterClass, the record table, class lookup, creation with its widgets,
// and the backing image that follows the client size.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "platform/internal.h"
#include "platform/state.h"
#include "platform/ui_internal.h"
#include "platform/user.h"

namespace platform {

namespace {

// Dynamic property that leads from a widget back to its window handle. CreateWindowWith sets it
// and WindowFromWidget reads it. DestroyWindow clears it using the same literal text, so the two
// spellings must change together.
constexpr const char* HANDLE_PROPERTY = "loomWindowHandle";

// Turns a resource name or an integer id carried in the pointer into text: id 128 becomes "#128".
// Null gives an empty string, which CreateWindowWith takes to mean that the class has no menu.
std::string ResourceName(const char* name)
{
    if (!name) return "";
    if (IS_INTRESOURCE(name)) {
        // Appended, not "#" + std::to_string(...): see SetWindowList in menu.cpp.
        std::string numbered = "#";
        numbered += std::to_string(reinterpret_cast<uintptr_t>(name));
        return numbered;
    }
    return name;
}

// The frame of a top-level window: a close from the window system becomes WM_CLOSE for
// the window procedure, and keys no child took still reach the queue.
class FrameWidget : public QMainWindow {
public:
    explicit FrameWidget(HWND window) : window_(window) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        CloseUnlessGreyed(window_, CloseDelivery::Post);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!PostKeyEvent(window_, event, true)) QMainWindow::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        if (!PostKeyEvent(window_, event, false)) QMainWindow::keyReleaseEvent(event);
    }
    // Tab is a key of the program (an accelerator), not a move of the keyboard focus:
    // refused here, it reaches keyPressEvent like any other key.
    bool focusNextPrevChild(bool) override { return false; }

private:
    // A handle and not a record pointer, because the frame outlives its record until deleteLater
    // takes effect. IsWindow then simply fails.
    HWND window_;
};

bool MakeDefaultWidgets(Window* window, const CREATESTRUCT& create)
{
    if (window->style & WS_CHILD) {
        Window* parent = FindWindowRecord(window->parent);
        QWidget* host = parent
                            ? (parent->canvas ? static_cast<QWidget*>(parent->canvas) : parent->outer.data())
                            : nullptr;
        if (!host) return false;
        auto* canvas = new Canvas(window->handle, host);
        int x = create.x == CW_USEDEFAULT ? 0 : create.x;
        int y = create.y == CW_USEDEFAULT ? 0 : create.y;
        int width = create.cx == CW_USEDEFAULT ? 100 : std::max<int>(create.cx, 0);
        int height = create.cy == CW_USEDEFAULT ? 100 : std::max<int>(create.cy, 0);
        canvas->setGeometry(x, y, width, height);
        canvas->hide();
        window->kind = WindowKind::Child;
        window->outer = canvas;
        window->canvas = canvas;
        return true;
    }

    auto* frame = new FrameWidget(window->handle);
    auto* canvas = new Canvas(window->handle, frame);
    frame->setCentralWidget(canvas);
    frame->setWindowTitle(TextToQt(window->text));
    if (window->windowClass) frame->setWindowIcon(IconFromHandle(window->windowClass->icon));
    int width = create.cx == CW_USEDEFAULT ? 800 : std::max<int>(create.cx, 1);
    int height = create.cy == CW_USEDEFAULT ? 600 : std::max<int>(create.cy, 1);
    QPoint at =
        create.x != CW_USEDEFAULT && create.y != CW_USEDEFAULT ? QPoint(create.x, create.y) : QPoint();
    // The first size and place fit the screen's available area, in the pixels Qt lays
    // out in (a scale factor makes them larger on the screen).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        width = std::min(width, room.width());
        height = std::min(height, room.height());
        if (at.isNull()) at = room.topLeft();
        at.setX(std::clamp(at.x(), room.left(), room.right() + 1 - width));
        at.setY(std::clamp(at.y(), room.top(), room.bottom() + 1 - height));
    }
    frame->resize(width, height);
    if (!at.isNull() || create.x != CW_USEDEFAULT) frame->move(at);
    window->kind = WindowKind::TopLevel;
    window->outer = frame;
    window->canvas = canvas;
    return true;
}

}  // namespace

QRect ClientArea(const Window* window)
{
    if (window->canvas) return QRect(QPoint(0, 0), window->canvas->clientSize());
    if (auto* area = qobject_cast<QMdiArea*>(window->outer.data()))
        return QRect(QPoint(0, 0), area->viewport()->size());
    if (window->outer) return QRect(QPoint(0, 0), window->outer->size());
    return QRect();
}

void ShowEnabledState(Window* window)
{
    if (window->kind == WindowKind::MdiChild)
        ShowMdiChildEnabledState(window);
    else if (window->outer)
        window->outer->setEnabled(window->enabled);
}

std::vector<HWND> Siblings(const Window* window)
{
    if (window->parent) return ChildrenFrontToBack(window->parent);
    std::vector<HWND> topLevel;
    state().windows.records.forEach([&](const Window& record) {
        if (!record.parent && !(record.style & WS_CHILD)) topLevel.push_back(record.handle);
    });
    std::reverse(topLevel.begin(), topLevel.end());  // the highest handle first
    return topLevel;
}

// ---- Records ---------------------------------------------------------------------------

Window* FindWindowRecord(HWND window)
{
    return state().windows.records.find(window.value);
}

Window* NewWindowRecord()
{
    auto record = std::make_unique<Window>();
    Window* window = record.get();
    const uint16_t handle = state().windows.records.issue(std::move(record));
    if (!handle) return nullptr;
    window->handle = HWND(handle);
    return window;
}

void FreeWindowRecord(HWND window)
{
    state().windows.records.erase(window.value);
}

void ForEachWindow(const std::function<void(Window*)>& visit)
{
    for (uint16_t handle : state().windows.records.handles())
        if (Window* window = FindWindowRecord(HWND(handle))) visit(window);
}

void NoteWaitingForPaint(const Window* window)
{
    state().windows.waitingForPaint.insert(window->handle.value);
}

void ForEachWindowWaitingForPaint(const std::function<void(Window*)>& visit)
{
    std::set<uint16_t>& waitingForPaint = state().windows.waitingForPaint;
    for (auto it = waitingForPaint.begin(); it != waitingForPaint.end();) {
        Window* window = FindWindowRecord(HWND(*it));
        if (!window || window->update.isEmpty()) {
            it = waitingForPaint.erase(it);
            continue;
        }
        const uint16_t handle = *it;
        visit(window);
        it = waitingForPaint.upper_bound(handle);  // visit may have painted or destroyed windows
    }
}

// Climbs from the widget to the nearest ancestor that carries a live handle. A stale handle does
// not end the search; it goes on outwards.
HWND WindowFromWidget(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant handle = w->property(HANDLE_PROPERTY);
        if (handle.isValid()) {
            HWND found(static_cast<uint16_t>(handle.toUInt()));
            if (FindWindowRecord(found)) return found;
        }
    }
    return HWND();
}

// New children are appended to the list, so reading it backwards puts the newest in front. Inside
// an MDI area the real stacking of the sub-windows decides instead.
std::vector<HWND> ChildrenFrontToBack(HWND parent)
{
    std::vector<HWND> ordered;
    Window* window = FindWindowRecord(parent);
    if (!window) return ordered;
    ordered.reserve(window->children.size());
    if (auto* area = qobject_cast<QMdiArea*>(window->outer.data())) {
        // Each child's sub-window, so that the stack maps to handles in one pass.
        std::unordered_map<const QWidget*, HWND> byWidget;
        for (HWND child : window->children)
            if (Window* record = FindWindowRecord(child); record && record->outer)
                byWidget.emplace(record->outer.data(), child);
        for (QMdiSubWindow* sub : SubWindowsFrontToBack(area)) {
            auto found = byWidget.find(sub);
            if (found == byWidget.end()) continue;
            ordered.push_back(found->second);
            byWidget.erase(found);  // each child once
        }
        if (ordered.size() == window->children.size()) return ordered;
    }
    // Children missing from the stack follow behind it, newest first. With children A, B, C and
    // only B found in the stack, the order is B, C, A.
    std::unordered_set<uint16_t> placed;
    for (HWND child : ordered) placed.insert(child.value);
    for (auto it = window->children.rbegin(); it != window->children.rend(); ++it)
        if (placed.insert(it->value).second) ordered.push_back(*it);
    return ordered;
}

const WindowClass* FindWindowClass(const char* name)
{
    const auto& classes = state().windows.classes;
    auto found = classes.find(Folded(name));
    return found == classes.end() ? nullptr : found->second.get();
}

void RegisterSpecialClass(const char* name, WNDPROC proc, WidgetMaker maker, UINT classStyle)
{
    SpecialClass special;
    special.windowClass.name = name;
    special.windowClass.style = classStyle;
    special.windowClass.proc = proc;
    special.maker = std::move(maker);
    state().windows.specialClasses[Folded(name)] = std::move(special);
}

namespace {

// A new record of the class for CreateWindow's arguments: a child (whose parent is a
// window) joins its parent's children; a top-level window takes the menu given, else
// loads its class's. Null when no handle is free.
Window* NewRecordOf(const WindowClass* windowClass, const char* windowName, DWORD style, HWND parent,
                    HMENU menu)
{
    Window* window = NewWindowRecord();
    if (!window) return nullptr;
    window->windowClass = windowClass;
    window->proc = windowClass->proc;
    window->style = style & ~WS_VISIBLE;
    window->text = windowName ? windowName : "";
    window->extraBytes.assign(static_cast<size_t>(std::max<int16_t>(windowClass->windowExtra, 0)), 0);
    window->enabled = !(style & WS_DISABLED);
    if (style & WS_CHILD) {
        window->parent = parent;
        window->childId = menu.value;
        FindWindowRecord(parent)->children.push_back(window->handle);
    } else {
        window->owner = parent;
        window->menu = menu;
        if (!window->menu && !windowClass->menuName.empty())
            window->menu = LoadMenu(HINSTANCE(), windowClass->menuName.c_str());
    }
    return window;
}

// The new widgets take up the record before WM_CREATE: they carry its handle, show it
// disabled when it is, a top-level window shows its menu bar, and the canvas's size is
// the client area's.
void ShowNewRecord(Window* window)
{
    const QVariant handle(static_cast<unsigned>(window->handle.value));
    if (window->outer) window->outer->setProperty(HANDLE_PROPERTY, handle);
    if (window->canvas) window->canvas->setProperty(HANDLE_PROPERTY, handle);
    if (!window->enabled) ShowEnabledState(window);
    if (window->kind == WindowKind::TopLevel && window->menu)
        if (auto* frame = qobject_cast<QMainWindow*>(window->outer.data()))
            ShowMenuBar(window->handle, window->menu, frame->menuBar());
    if (window->canvas) ClientResized(window, window->canvas->clientSize(), false);
}

}  // namespace

HWND CreateWindowWith(const char* className, const char* windowName, DWORD style, int16_t x, int16_t y,
                      int16_t width, int16_t height, HWND parent, HMENU menu, void* param,
                      const WidgetMaker& maker)
{
    const WindowClass* windowClass = FindWindowClass(className);
    WidgetMaker classMaker;
    if (!windowClass) {
        const auto& specialClasses = state().windows.specialClasses;
        auto special = specialClasses.find(Folded(className));
        if (special == specialClasses.end()) {
            std::fprintf(stderr, "CreateWindow: no window class \"%s\"\n", className ? className : "");
            return HWND();
        }
        windowClass = &special->second.windowClass;
        classMaker = special->second.maker;
    }
    if ((style & WS_CHILD) && !FindWindowRecord(parent)) return HWND();

    Window* window = NewRecordOf(windowClass, windowName, style, parent, menu);
    if (!window) return HWND();
    const HWND handle = window->handle;

    CREATESTRUCT create{};
    create.lpCreateParams = param;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cx = width;
    create.cy = height;
    create.x = x;
    create.y = y;
    create.style = style;
    create.lpszName = windowName;
    create.lpszClass = className;

    const WidgetMaker& chosen = maker ? maker : classMaker;
    bool made = chosen ? chosen(window, create) : MakeDefaultWidgets(window, create);
    window = FindWindowRecord(handle);
    if (!made || !window) {
        if (window) DestroyWindow(handle);
        return HWND();
    }
    ShowNewRecord(window);

    if (SendMessage(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return HWND();
    }
    window = FindWindowRecord(handle);
    if (!window) return HWND();
    // As on the original platform, WM_SIZE follows WM_CREATE.
    QRect client = ClientArea(window);
    SendMessage(handle, WM_SIZE, 0, MAKELPARAM(client.width(), client.height()));
    window = FindWindowRecord(handle);
    if (!window) return HWND();
    if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    return handle;
}

namespace {

// The count is in pixels, not bytes.
void FillWhite(uint32_t* from, size_t count)
{
    std::fill_n(from, count, 0xFFFFFFFFu);
}

// Gives the window an image of the new size. With keep, the old pixels stay where they
// still fit and the rest is white, in one pass: within the store's capacity the rows move
// in place (forward when they shorten, backward when they lengthen, so no row is
// overwritten before it has moved); beyond it a new store is made and the old rows copied
// over. Without keep (the whole image is invalid and will be erased before it is shown),
// the store is only taken at the new size.
void ResizePixels(Window* window, QSize size, bool keep)
{
    const QImage& old = window->image;
    const int width = size.width();
    const int height = size.height();
    const int oldWidth = old.width();
    const int keptWidth = keep ? std::min(oldWidth, width) : 0;
    const int keptHeight = keep ? std::min(old.height(), height) : 0;
    const size_t needed = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Moving rows in place works only if the image really lies in the store with no padding
    // between rows, as the offsets below are computed from the old width. When nothing is kept,
    // enough capacity will do.
    const bool inPlace =
        needed <= window->pixelCapacity &&
        (!keep ||
         (!old.isNull() && old.constBits() == reinterpret_cast<const uchar*>(window->pixelStore.get()) &&
          old.bytesPerLine() == static_cast<qsizetype>(oldWidth) * 4));
    // The store and its capacity stay, so a window that grows again can reuse them.
    if (needed == 0) {
        window->image = QImage();
        return;
    }
    if (inPlace) {
        uint32_t* base = window->pixelStore.get();
        if (width <= oldWidth) {
            // From width 4 to 3, row 1 moves from pixel 4 to pixel 3, which was the dropped end of
            // row 0.
            for (int y = 0; y < keptHeight; ++y)
                std::memmove(base + static_cast<size_t>(y) * width, base + static_cast<size_t>(y) * oldWidth,
                             static_cast<size_t>(keptWidth) * 4);
        } else {
            // From width 3 to 4 with three rows, row 2 moves from pixel 6 to 8 first. Moving row 1
            // to pixels 4 to 6 before that would overwrite the start of row 2.
            for (int y = keptHeight - 1; y >= 0; --y) {
                uint32_t* line = base + static_cast<size_t>(y) * width;
                std::memmove(line, base + static_cast<size_t>(y) * oldWidth,
                             static_cast<size_t>(keptWidth) * 4);
                FillWhite(line + keptWidth, static_cast<size_t>(width - keptWidth));
            }
        }
    } else {
        // If the allocation fails, the window is left with a null image instead of an exception;
        // the old store and capacity remain.
        std::unique_ptr<uint32_t[]> store(new (std::nothrow) uint32_t[needed]);
        if (!store) {
            window->image = QImage();
            return;
        }
        for (int y = 0; y < keptHeight; ++y) {
            uint32_t* line = store.get() + static_cast<size_t>(y) * width;
            std::memcpy(line, old.constScanLine(y), static_cast<size_t>(keptWidth) * 4);
            FillWhite(line + keptWidth, static_cast<size_t>(width - keptWidth));
        }
        window->image = QImage();  // lets go of the old store before it is freed
        window->pixelStore = std::move(store);
        window->pixelCapacity = needed;
    }
    uint32_t* base = window->pixelStore.get();
    // Whitens the rows below the kept ones. With no old image to keep, that is the whole area.
    if (keep)
        FillWhite(base + static_cast<size_t>(keptHeight) * width,
                  static_cast<size_t>(height - keptHeight) * width);
    // This QImage only wraps the store and does not own it, so the store must outlive it.
    window->image = QImage(reinterpret_cast<uchar*>(base), width, height, static_cast<qsizetype>(width) * 4,
                           QImage::Format_RGB32);
}

}  // namespace

void ClientResized(Window* window, QSize size, bool sendSize)
{
    size = size.expandedTo(QSize(0, 0));
    // An unchanged size ends here, without any repaint or WM_SIZE.
    if (window->clientSize == size) return;
    const QRect oldArea(QPoint(0, 0), window->clientSize);
    window->clientSize = size;
    QRect client(QPoint(0, 0), size);
    window->update &= client;
    UINT classStyle = window->windowClass ? window->windowClass->style : 0;
    // With either redraw style a change in either direction invalidates the whole client area.
    // Otherwise only new ground counts: from 100x50 to 120x50 that is the strip from x 100 to 119,
    // and shrinking exposes nothing.
    QRegion exposed = (classStyle & (CS_HREDRAW | CS_VREDRAW)) ? QRegion(client) : QRegion(client) - oldArea;
    if (!exposed.isEmpty()) {
        window->update |= exposed;
        NoteWaitingForPaint(window);
        window->erase = true;
        RequestPump();
    }
    if (window->kind == WindowKind::MdiChild) VisibilityChanged(window->parent);
    if (sendSize && !window->destroyed)
        SendMessage(window->handle, WM_SIZE, 0, MAKELPARAM(size.width(), size.height()));
}

// Brings the image to the current client size only when it is needed, so several resizes in a row
// cost one move of the pixels.
void CatchUpImage(Window* window)
{
    // A DC still drawing keeps the image it was given; the next drawing catches up.
    if (window->image.size() == window->clientSize || DeviceInUse(&window->image)) return;
    // New pixels the class will erase before they are shown are not made white first.
    const QRect client(QPoint(0, 0), window->clientSize);
    // All three must hold: an erase is pending, the class has a background, and the whole client
    // area is invalid. If some part is still valid, its old pixels have to be kept.
    const bool erased = window->erase && window->windowClass && window->windowClass->background &&
                        (QRegion(client) - window->update).isEmpty();
    ResizePixels(window, window->clientSize, !erased);
}

}  // namespace platform

BOOL RegisterClass(const WNDCLASS* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) return FALSE;
    std::string key = platform::Folded(windowClass->lpszClassName);
    auto& classes = platform::state().windows.classes;
    if (classes.count(key)) return FALSE;
    auto record = std::make_unique<platform::WindowClass>();
    record->name = windowClass->lpszClassName;
    record->style = windowClass->style;
    record->proc = windowClass->lpfnWndProc;
    record->windowExtra = windowClass->cbWndExtra;
    record->background = windowClass->hbrBackground;
    record->cursor = windowClass->hCursor;
    record->icon = windowClass->hIcon;
    record->menuName = platform::ResourceName(windowClass->lpszMenuName);
    classes[key] = std::move(record);
    return TRUE;
}
