// The layer's own structures, shared by its .cpp files only (never included outside
// src/platform): window records, the canvas, the queue, device contexts, GDI objects
// and resource lookups. Where they are all kept is platform/state.h.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QSize>
#include <QTransform>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/conversions.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/types.h"
#include "platform/user.h"

class QKeyEvent;
class QMdiArea;
class QMdiSubWindow;
class QMouseEvent;
class QMoveEvent;
class QScrollBar;
class QWheelEvent;

namespace platform {

class Canvas;

// ---- Windows ------------------------------------------------------------------------
struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int16_t windowExtra = 0;  // bytes of window words
    HBRUSH background;        // none: WM_ERASEBKGND leaves the pixels alone
    HCURSOR cursor;
    HICON icon;
    std::string menuName;  // "" when none; "#1000" form for a numbered menu
};

enum class WindowKind {
    TopLevel,   // outer: QMainWindow whose central widget is the canvas
    Child,      // outer == canvas: a canvas inside the parent's client area
    MdiClient,  // outer: QMdiArea; no canvas
    MdiChild,   // outer: QMdiSubWindow holding the canvas
    Dialog,     // outer: the dialog widget; no canvas
    Other,
};

// The data one window kind keeps beside its records: each kind's file derives its own,
// with KIND the WindowKind it belongs to (see SetKindData and KindDataOf).
struct KindData {
    virtual ~KindData() = default;
};

struct Window {
    HWND handle;
    const WindowClass* windowClass = nullptr;  // stays valid for the program's life
    WNDPROC proc = nullptr;
    WindowKind kind = WindowKind::Other;
    HWND parent;
    HWND owner;
    UINT childId = 0;
    DWORD style = 0;
    std::string text;
    std::vector<uint8_t> extraBytes;  // window words, by byte offset
    bool enabled = true;
    bool visible = false;
    bool destroyed = false;  // set as WM_DESTROY is sent; the record is freed after WM_NCDESTROY
    HMENU menu;              // the menu bar's model (menu.cpp owns it)

    QPointer<QWidget> outer;
    QPointer<Canvas> canvas;
    // The pixels of image, kept at the largest size the window has had: a resize (a hundred
    // of them when drafts are tiled or cascaded) reuses the memory rather than faulting in
    // fresh pages. Declared before image, so image goes first.
    std::unique_ptr<uint32_t[]> pixelStore;
    size_t pixelCapacity = 0;
    QImage image;      // the client area's backing store, Format_RGB32, over pixelStore
    QSize clientSize;  // the client area's size; image takes it when next drawn on (CatchUpImage)

    QRegion update;      // client coordinates
    bool erase = false;  // the next BeginPaint erases first
    // An MDI child's visible region (client coordinates), valid while visibleStamp is its
    // client's current stamp (mdi_visibility.cpp).
    QRegion visibleRegion;
    uint32_t visibleStamp = 0;

    // What the window's kind keeps beside the record (a dialog's procedure, an MDI
    // client's children and Window menu); none for the other kinds.
    std::unique_ptr<KindData> kindData;

    std::vector<HWND> children;  // creation order; newest last
};

// Makes the window one of Data's kind, holding the data: kind and data are set together,
// so that KindDataOf finds the type the kind says.
template <class Data>
Data* SetKindData(Window* window, std::unique_ptr<Data> data)
{
    window->kind = Data::KIND;
    window->kindData = std::move(data);
    return static_cast<Data*>(window->kindData.get());
}
// The window's data when it is of Data's kind; null for none or another kind.
template <class Data>
Data* KindDataOf(const Window* window)
{
    return window && window->kind == Data::KIND ? static_cast<Data*>(window->kindData.get()) : nullptr;
}

// The record of a live window; null for none, a freed handle, or one being destroyed
// past WM_NCDESTROY.
Window* FindWindowRecord(HWND window);
// A new record with a fresh handle (never 0), not yet visible to FindWindowRecord's
// callers as anything but an empty window.
Window* NewWindowRecord();
void FreeWindowRecord(HWND window);
// Every record, in handle order.
void ForEachWindow(const std::function<void(Window*)>& visit);
// Records that a window's update region is not empty; the windows so noted whose region
// still is not, in handle order (visit may paint or destroy windows).
void NoteWaitingForPaint(const Window* window);
void ForEachWindowWaitingForPaint(const std::function<void(Window*)>& visit);
// The window whose outer widget or canvas is this widget or its nearest ancestor.
HWND WindowFromWidget(const QWidget* widget);
// Children front to back: MDI children in the client's stacking order, others newest first.
std::vector<HWND> ChildrenFrontToBack(HWND parent);
// The window's siblings (its parent's children, or the top-level windows) front to back.
std::vector<HWND> Siblings(const Window* window);

// A class registered by RegisterClass; null when unknown.
const WindowClass* FindWindowClass(const char* name);

// Builds the Qt widgets of a new window. The record is filled (class, proc, parent,
// style, text, size in create.cx/cy) but has no widgets yet; the maker sets kind,
// outer and canvas. Returns false to refuse the window.
using WidgetMaker = std::function<bool(Window* window, const CREATESTRUCT& create)>;

// Classes the layer implements itself ("MDICLIENT", the dialog class): CreateWindow of
// such a class uses this procedure and widget maker.
void RegisterSpecialClass(const char* name, WNDPROC proc, WidgetMaker maker, UINT classStyle = 0);
// Each registers one of them; StartApplication calls both, before any window is made.
void RegisterDialogClass();     // dialog.cpp
void RegisterMdiClientClass();  // mdi.cpp

// CreateWindow with a chosen widget maker (e.g. WM_MDICREATE making a QMdiSubWindow
// for the program's class). maker may be empty: then the class's own or the default
// (top-level QMainWindow or child canvas) is used. Sends WM_CREATE; -1 destroys.
HWND CreateWindowWith(const char* className, const char* windowName, DWORD style, int16_t x, int16_t y,
                      int16_t width, int16_t height, HWND parent, HMENU menu, void* param,
                      const WidgetMaker& maker);

// The client area in client coordinates: the canvas, else the outer widget (an MDI
// area's viewport).
QRect ClientArea(const Window* window);
// Shows the window's enabled state on its widgets. An MDI child disables only its
// canvas: Qt activates another sub-window when the active one is disabled, and the
// active draft must not move while one is disabled (as printing does).
void ShowEnabledState(Window* window);
// The MDI child's part of it (mdi_sub_window.cpp).
void ShowMdiChildEnabledState(Window* window);
// Takes a destroyed MDI child out of its client: its sub-window, the client's list and
// the Window menu (mdi.cpp). Run after WM_NCDESTROY, before the record goes.
void MdiChildDestroyed(Window* child);

// Takes the canvas's new size as the client area's, and invalidates the whole client
// area when the class has CS_HREDRAW or CS_VREDRAW (else only what is new). The image
// is resized when it is next drawn on (CatchUpImage), so a covered window is not
// resized before it is painted. Sends WM_SIZE when asked (not before WM_CREATE).
void ClientResized(Window* window, QSize size, bool sendSize = true);
// Gives the image the client area's size when it lags: old pixels kept and new ones
// white, or, when the whole image is invalid and the class erases it, neither.
void CatchUpImage(Window* window);
// The part of the client area that paints can reach (client coordinates): for an MDI
// child, its canvas inside the client's viewport less the children above it, nothing
// when it is hidden or minimised; for any other window, the whole client area.
QRegion PaintableRegion(Window* window);
// The MDI child's part of it (mdi_visibility.cpp).
QRegion MdiChildVisibleRegion(Window* window);
// An MDI client's children moved, resized, changed their stacking or came or went: their
// visible regions are worked out again when next asked, and a pump is requested so that
// what an uncovered child has still invalid is painted in nested loops too.
void VisibilityChanged(HWND client);
// Lets the sub-windows of those clients that other sub-windows wholly cover take no
// updates from Qt, and those uncovered take them again (mdi_visibility.cpp). Run before
// Qt paints.
void UpdateCoveredChildren();
// The MDI client's children's sub-windows, front first (mdi_sub_window.cpp).
std::vector<QMdiSubWindow*> SubWindowsFrontToBack(QMdiArea* area);

// The canvas: shows the window's backing image, turns mouse and key events into
// posted messages. Give it to a QMdiSubWindow with setWidget() and set window->canvas.
//
// With a scale above 1 (SetWindowScale) the canvas is the window's view: each pixel of
// the image shows as a scale x scale block, and where the enlarged picture does not fit,
// scroll bars (children of the canvas, along its right and bottom edges) scroll it.
// The image, the update region and the mouse positions posted stay in the window's own
// pixels (client coordinates); "device" below means the canvas's pixels.
class Canvas : public QWidget {
public:
    Canvas(HWND window, QWidget* parent);
    HWND window() const { return window_; }
    void setPreferredSize(QSize size) { preferred_ = size; }
    QSize sizeHint() const override;

    int scale() const { return scale_; }
    // The client area's size at scale 1 that the scroll bars reach at least.
    void setPicture(QSize picture) { picture_ = picture; }
    QSize picture() const { return picture_; }
    // Takes the new scale (the caller has checked its range) and lays out the view.
    void setScale(int scale);
    // The client area: the canvas's size at scale 1; scaled, the picture or what the
    // view holds of client pixels, whichever is larger.
    QSize clientSize() const;
    // The part of the canvas that shows the picture (the canvas less its scroll bars),
    // and where its top left corner is in the enlarged picture.
    QRect viewRect() const { return view_; }
    QPoint scrollOffset() const;
    // Device to client: a point (floor division), and a region as the client pixels it
    // touches; client to device: the region's blocks less the scroll offset.
    QPoint toClient(QPoint device) const;
    QRegion toClient(const QRegion& device) const;
    QRegion toDevice(const QRegion& client) const;
    // Scrolls as little as needed to show the client rectangle (its top left part when
    // it is larger than the view).
    void scrollIntoView(const QRect& client);
    // Scrolls by a number of wheel steps (WHEEL_DELTA each), sideways when asked.
    void scrollByWheel(int delta, bool sideways);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Places the scroll bars and the view for the canvas's size and scale, then tells
    // the window its client size.
    void layOutView();
    void scrolled();

    HWND window_;
    QSize preferred_{200, 150};
    int scale_ = 1;
    QSize picture_;
    QRect view_;
    QScrollBar* horizontal_ = nullptr;
    QScrollBar* vertical_ = nullptr;
    QImage enlarged_;  // scratch for paintEvent when it cannot write to the screen's image
};

// Writes the part of the source enlarged scale times that starts at origin (in the
// enlarged picture) into the size.width() x size.height() pixels of target from at
// (source Format_RGB32, target that or Format_ARGB32_Premultiplied): each source pixel a
// scale x scale block, nearest, white beyond it.
void EnlargePixels(const QImage& source, int scale, QPoint origin, QSize size, QImage* target,
                   QPoint at = QPoint(0, 0));

// ---- Input ----------------------------------------------------------------------------
// Posts WM_KEYDOWN / WM_KEYUP for a Qt key event to the window (its virtual key and the
// character TranslateMessage will make). False when the key has no virtual key.
bool PostKeyEvent(HWND window, const QKeyEvent* event, bool down);
// Posts a mouse button message with MK_ flags and client coordinates.
void PostMouseEvent(HWND window, const QMouseEvent* event, UINT message);
WPARAM VirtualKeyFromQt(int qtKey);
// The WM_CHAR code for a Qt key and modifiers; 0 when the key makes no character.
uint16_t CharacterFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
// Key messages (WM_KEYDOWN, WM_KEYUP, WM_SYSKEY*, WM_CHAR) carry in lParam: the repeat
// count 1 in the low word, the character TranslateMessage makes in bits 16..23, and the
// modifiers held at the time in bits 24 (Shift), 25 (Ctrl) and 26 (Alt). Keys with Alt
// are WM_SYSKEYDOWN / WM_SYSKEYUP, their characters WM_SYSCHAR.
constexpr LPARAM KEY_SHIFT_BIT = LPARAM(1) << 24;
constexpr LPARAM KEY_CONTROL_BIT = LPARAM(1) << 25;
constexpr LPARAM KEY_ALT_BIT = LPARAM(1) << 26;
inline LPARAM KeyLParam(uint16_t character, bool shift, bool control, bool alt)
{
    return MAKELPARAM(1, character & 0xFF) | (shift ? KEY_SHIFT_BIT : 0) | (control ? KEY_CONTROL_BIT : 0) |
           (alt ? KEY_ALT_BIT : 0);
}
inline uint16_t KeyCharacter(LPARAM lParam)
{
    return static_cast<uint16_t>((lParam >> 16) & 0xFF);
}
inline bool KeyShift(LPARAM lParam)
{
    return (lParam & KEY_SHIFT_BIT) != 0;
}
inline bool KeyControl(LPARAM lParam)
{
    return (lParam & KEY_CONTROL_BIT) != 0;
}
inline bool KeyAlt(LPARAM lParam)
{
    return (lParam & KEY_ALT_BIT) != 0;
}

// ---- Queue ------------------------------------------------------------------------------
void PostToQueue(const MSG& msg);
void PostToQueueFront(const MSG& msg);
// Removes the posted messages of a window being destroyed.
void DropMessagesFor(HWND window);
// Timers (timers.cpp): the timer's WM_TIMER has left the queue, so the next time-out
// posts one again; a destroyed window's timers stop.
void TimerMessageTaken(const MSG& msg);
void KillWindowTimers(HWND window);
// Posts one pump event (at most one outstanding): it drains our queue and paints while
// a nested Qt loop runs.
void RequestPump();
// Dispatches every posted message and pending paint now (no waiting).
void DrainQueue();
// Deletes the widgets of destroyed windows (Qt's deferred deletes), then hands freed
// memory back to the system when TrimMemoryAfterDeletes asked for it: the memory of many
// closed drafts would otherwise stay with the program. Run at top level only.
void RunDeferredDeletes();
void TrimMemoryAfterDeletes();

// ---- Device contexts -------------------------------------------------------------------
// A rectangle as its edges, right and bottom outside.
struct PixelRect {
    int left, top, right, bottom;
};

struct DeviceContext {
    HDC handle;
    HWND window;                        // none for a printer DC
    QPaintDevice* device = nullptr;     // the window's image, or the printer
    std::unique_ptr<QPainter> painter;  // active while drawing is possible
    bool clipped = false;               // true: drawing is clipped to clip
    QRegion clip;                       // device coordinates
    std::vector<PixelRect> clipRects;   // clip as rectangles, for the fills written directly
    PixelRect clipBounds{0, 0, 0, 0};   // the rectangles' bounds
    // A screen DC on a Format_RGB32 image, while its painter is active: the image's scan
    // lines, so that solid fills under MM_TEXT are written straight into them. The
    // painter's begin has detached the image; nothing replaces or detaches it while a DC
    // draws on it (ClientResized waits, and the image is only read elsewhere).
    uint32_t* pixels = nullptr;
    int pixelsPerLine = 0;
    int pixelsWidth = 0;
    int pixelsHeight = 0;
    HBRUSH brush;
    HFONT font;
    COLORREF textColour = 0x000000;
    COLORREF backColour = 0xFFFFFF;
    int16_t backMode = OPAQUE;
    int16_t mapMode = MM_TEXT;
    QSize windowExt{1, 1};
    QSize viewportExt{1, 1};
    bool printer = false;
    void* printData = nullptr;  // the print code's own state (PDF writer, PDF path, ...)
    bool memory = false;        // a memory DC: it draws on the bitmap selected into it
    HBITMAP bitmap;             // that bitmap (none at first)
};

// A DC drawing on the device. The painter is begun on it when device is not null;
// a printer DC may pass null and call BeginPainter once its page device is ready.
HDC NewDC(QPaintDevice* device, HWND window, bool printer);
void BeginPainter(DeviceContext* dc, QPaintDevice* device);
// Clips the DC's drawing to the region (device coordinates).
void SetClip(DeviceContext* dc, const QRegion& clip);
DeviceContext* FindDC(HDC dc);
// Ends the painter and frees the handle (not the print data).
void FreeDC(HDC dc);
// Whether a DC is drawing on the device now (its image must not be replaced meanwhile).
bool DeviceInUse(const QPaintDevice* device);
// Stops every DC drawing on a device that is going away; their handles stay valid
// and draw nothing.
void EndPaintingOn(const QPaintDevice* device);
// Logical to device: MM_TEXT identity; MM_ANISOTROPIC viewportExt / windowExt.
QTransform MappingTransform(const DeviceContext& dc);
// Puts MappingTransform on the painter: call after changing mapMode or the extents.
void ApplyMapping(DeviceContext* dc);
// The DC's painter while it is drawing; null otherwise.
QPainter* ActivePainter(DeviceContext* dc);
// The font a screen DC starts with: "DejaVu Sans", bold, 13 pixels.
QFont DefaultFont();

// ---- GDI objects -------------------------------------------------------------------------
enum class GdiKind { Brush, Font, Bitmap };
struct GdiObject {
    GdiKind kind = GdiKind::Brush;
    QColor colour;        // brushes
    uint32_t pixel = 0;   // brushes: the colour as a Format_RGB32 pixel
    bool hollow = false;  // NULL_BRUSH paints nothing
    bool stock = false;
    std::optional<QFont> font;       // fonts (a brush makes none: brushes come and go often)
    std::shared_ptr<QImage> bitmap;  // bitmaps: Format_RGB32 pixels
};
GdiObject* FindGdiObject(HGDIOBJ object);
// A new object; stock objects are made by GetStockObject.
HGDIOBJ NewGdiObject(const GdiObject& object);
// Whether a live DC has the bitmap selected.
bool BitmapSelected(HBITMAP bitmap);
// Brushes, fonts and bitmaps made and not yet deleted (stock objects not counted).
int LiveCreatedObjects();

// ---- Cursors and icons --------------------------------------------------------------------
// The icon LoadIcon made (a 32 x 32 picture); a blank icon for none or unknown handles.
QIcon IconFromHandle(HICON icon);
QIcon BlankIcon();

// ---- Resources -----------------------------------------------------------------------------
const ResourceTable* Resources();
// "#1000" or MAKEINTRESOURCE(1000) -> 1000; -1 for any other name.
int ResourceId(const char* name);
const MenuResource* FindMenuResource(const char* name);
const AcceleratorResource* FindAcceleratorResource(const char* name);
const DialogResource* FindDialogResource(const char* name);
const IconResource* FindIconResource(const char* name);

// ---- Menus and system close (menu.cpp) ------------------------------------------------
// Forgets the window's menu bar and system menu (call as its record goes).
void ForgetWindowMenus(HWND window);
// True when SC_CLOSE of the window's system menu (GetSystemMenu) is greyed: the window's
// title-bar close then does nothing.
bool SystemCloseGreyed(HWND window);

// ---- Closing (window_api.cpp) -----------------------------------------------------------
// The user's close of a window becomes its WM_CLOSE unless its system menu has Close
// greyed. A Qt close event (the title bar's close) posts it: the program's WM_CLOSE may
// ask about saving in a modal box and destroy the window, which belongs in the program's
// loop, not inside Qt's delivery of the event. An MDI child's SC_CLOSE (its system menu,
// Ctrl+F4) sends it, as on Windows: the close is done when SC_CLOSE returns.
enum class CloseDelivery { Post, Send };
void CloseUnlessGreyed(HWND window, CloseDelivery delivery);

// ---- Application --------------------------------------------------------------------------
// Creates the QApplication with the start-up policies (Round scale factors, Fusion),
// connects the end of the desktop session to AskSessionEnd and registers the layer's own
// window classes. The program (through EnsureApplication), the tests, the benchmarks and
// the fuzzers all start here.
void StartApplication(int& argc, char** argv);
// The end of the session, as Windows asks it: WM_QUERYENDSESSION to each top-level
// window until one refuses, then WM_ENDSESSION (whether it ends) to those asked.
// True when the session may end.
bool AskSessionEnd();
// The signals that end a program without asking (SIGTERM, SIGHUP, SIGINT): the handler
// only writes the signal's number to a pipe, which the application's event loop watches,
// so that in the loop every top-level window gets WM_ENDSESSION (wParam TRUE) and then
// the program ends, by ending (null: by the signal itself, its usual action restored).
// Called by main() and the tests; the watch starts once the application object stands.
void WatchEndSignals(void (*ending)(int signal) = nullptr);
// The pipe watched from now on, when WatchEndSignals came first (StartApplication).
void StartWatchingEndSignals();
// The usual actions back and the pipe closed (the tests').
void StopWatchingEndSignals();

// ---- The loader (loader.cpp) --------------------------------------------------------------
// The name the application object is made with when the program first needs it.
void KeepProgramName(char* name);
// RunWithoutDisplay's mark, and how a box is written then: the program's name, then the
// text on one line.
bool RunsWithoutDisplay();
void WriteBoxToStandardError(const std::string& text);
// Makes the application object unless there is one: called by the operations a program
// starts with (LoadIcon, CreateWindow, MessageBox), so that one that only prints needs
// no display.
void EnsureApplication();
// The clipboard's owner is going: it makes every form it offered and no program asked
// for yet (WM_RENDERALLFORMATS), so that they stay on the clipboard.
void RenderClipboardBeforeOwnerGoes(HWND window);
// The arguments as WinMain's command line: each quoted whole, a double quote doubled.
std::string CommandLineFromArguments(int count, char** arguments);

}  // namespace platform
