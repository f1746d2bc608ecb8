// The window API over the records: CreateWindow, DestroyWindow, showing,
// enabling, the window tree, window words and text, the client area, DefWindowProc and
// EnumChildWindows.
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/user.h"

using platform::FindWindowRecord;
using platform::Window;
using platform::WindowKind;

// The instance argument is ignored. Passing an empty WidgetMaker leaves the choice to
// CreateWindowWith: the maker registered with a special class, else the default widgets.
HWND CreateWindow(const char* className, const char* windowName, DWORD style, int16_t x, int16_t y,
                  int16_t width, int16_t height, HWND parent, HMENU menu, HINSTANCE, void* param)
{
    // Qt needs its application object before the first widget is constructed, so this comes ahead
    // of the creation.
    platform::EnsureApplication();
    return platform::CreateWindowWith(className, windowName, style, x, y, width, height, parent, menu, param,
                                      platform::WidgetMaker());
}

// Messages go out in a fixed order: WM_DESTROY to the window, then its children's whole
// destruction, then WM_NCDESTROY. Program code may run at these points, so the record is looked up
// again afterwards instead of trusting the old pointer. Returns FALSE for an unknown handle or one
// whose destruction has already begun.
BOOL DestroyWindow(HWND handle)
{
    Window* window = FindWindowRecord(handle);
    if (!window || window->destroyed) return FALSE;
    platform::RenderClipboardBeforeOwnerGoes(handle);
    window = FindWindowRecord(handle);
    if (!window || window->destroyed) return FALSE;
    // Set before any message goes out: a procedure that calls DestroyWindow again from WM_DESTROY
    // is turned away by the check above instead of starting a second teardown.
    window->destroyed = true;
    // An active top-level window hands the activation to its owner's window as it goes,
    // as a window manager would, so the owner's keys keep working.
    QPointer<QWidget> successor;
    // Worked out before the hide below, after which the window would no longer count as active. A
    // parent is preferred to an owner, and the QPointer turns null should the chosen widget be
    // deleted meanwhile.
    if (window->outer && window->outer->isWindow() && window->outer->isActiveWindow())
        if (Window* owner = FindWindowRecord(window->parent ? window->parent : window->owner);
            owner && owner->outer)
            successor = owner->outer->window();
    if (window->outer) window->outer->hide();
    // Asked of the QWindow itself: QWidget::activateWindow does nothing while the focus
    // window is still the hidden one, which counts as the successor's transient child.
    if (successor && successor->isVisible() && successor->windowHandle())
        successor->windowHandle()->requestActivate();
    SendMessage(handle, WM_DESTROY, 0, 0);
    window = FindWindowRecord(handle);
    // ChildrenFrontToBack returns a vector of its own, so each nested call can take its handle out
    // of this window's children without upsetting the loop.
    for (HWND child : platform::ChildrenFrontToBack(handle)) DestroyWindow(child);
    SendMessage(handle, WM_NCDESTROY, 0, 0);
    window = FindWindowRecord(handle);
    if (!window) return TRUE;
    if (Window* parent = FindWindowRecord(window->parent)) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
    }
    platform::ForgetWindowMenus(handle);
    if (window->kind == WindowKind::MdiChild) platform::MdiChildDestroyed(window);
    if (window->outer) {
        // An invalid QVariant removes the property. The widget outlives the record until
        // deleteLater takes effect, and WindowFromWidget must not find this handle on it in the
        // meantime.
        window->outer->setProperty("loomWindowHandle", QVariant());
        // Deferred because the destruction may have been started from one of this widget's own
        // event handlers, which still has to return into it.
        window->outer->deleteLater();
    }
    // A default child window uses one widget as both outer and canvas, already cleared above; a
    // top-level window has a separate canvas to clear.
    if (window->canvas && window->canvas != window->outer)
        window->canvas->setProperty("loomWindowHandle", QVariant());
    platform::KillWindowTimers(handle);
    platform::DropMessagesFor(handle);
    if (GetCapture() == handle) ReleaseCapture();
    // The image is a member of the record, so painting on it has to end before the record is freed
    // on the next line.
    platform::EndPaintingOn(&window->image);
    platform::FreeWindowRecord(handle);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return FindWindowRecord(window) ? TRUE : FALSE;
}

// The result is the earlier visibility, not success: showing a hidden window returns FALSE. The
// record's flag and its WS_VISIBLE bit change together, even for a window without a widget.
BOOL ShowWindow(HWND handle, int16_t showCommand)
{
    Window* window = FindWindowRecord(handle);
    if (!window) return FALSE;
    BOOL wasVisible = window->visible ? TRUE : FALSE;
    window->visible = showCommand != SW_HIDE;
    if (window->visible)
        window->style |= WS_VISIBLE;
    else
        window->style &= ~WS_VISIBLE;
    QWidget* outer = window->outer;
    if (!outer) return wasVisible;
    switch (showCommand) {
        case SW_HIDE:
            outer->hide();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            outer->showMinimized();
            break;
        case SW_SHOWMAXIMIZED:
            outer->showMaximized();
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            outer->showNormal();
            break;
        default:
            outer->show();
            break;
    }
    if (window->visible && window->kind == platform::WindowKind::TopLevel) {
        // As a window manager would: the shown frame becomes the active window.
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) outer->raise();
        outer->activateWindow();
    }
    return wasVisible;
}

// Returns whether the window was disabled before the call, so a caller can restore that state
// later.
BOOL EnableWindow(HWND handle, BOOL enable)
{
    Window* window = FindWindowRecord(handle);
    if (!window) return FALSE;
    BOOL wasDisabled = window->enabled ? FALSE : TRUE;
    bool enabled = enable != FALSE;
    // Asking for the state the window already has sends no WM_ENABLE and leaves the widgets alone.
    if (window->enabled != enabled) {
        window->enabled = enabled;
        if (enabled)
            window->style &= ~WS_DISABLED;
        else
            window->style |= WS_DISABLED;
        platform::ShowEnabledState(window);
        // Sent last, so that a handler which asks IsWindowEnabled gets the new state.
        SendMessage(handle, WM_ENABLE, enabled ? 1 : 0, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND handle)
{
    Window* window = FindWindowRecord(handle);
    return window && window->enabled ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND handle)
{
    Window* window = FindWindowRecord(handle);
    if (!window || window->destroyed) return FALSE;
    // Qt's answer also takes the ancestors into account: a shown child of a hidden window is not
    // visible. Without a widget, the record's own flag has to do.
    if (window->outer) return window->outer->isVisible() ? TRUE : FALSE;
    return window->visible ? TRUE : FALSE;
}

HWND GetParent(HWND handle)
{
    Window* window = FindWindowRecord(handle);
    if (!window) return HWND();
    // NewRecordOf stores the creating call's parent as parent for a WS_CHILD window and as owner
    // otherwise, so this returns whichever one applies.
    return window->parent ? window->parent : window->owner;
}

HWND GetWindow(HWND handle, UINT relation)
{
    Window* window = FindWindowRecord(handle);
    if (!window) return HWND();
    if (relation == GW_CHILD) {
        std::vector<HWND> children = platform::ChildrenFrontToBack(handle);
        return children.empty() ? HWND() : children.front();
    }
    if (relation == GW_OWNER) return window->owner;
    // The list runs front to back, so GW_HWNDNEXT moves towards the back. With siblings 7, 5, 3,
    // the next after 5 is 3 and the previous is 7; stepping past either end gives a null handle.
    std::vector<HWND> siblings = platform::Siblings(window);
    auto at = std::find(siblings.begin(), siblings.end(), handle);
    switch (relation) {
        case GW_HWNDFIRST:
            return siblings.empty() ? HWND() : siblings.front();
        case GW_HWNDLAST:
            return siblings.empty() ? HWND() : siblings.back();
        case GW_HWNDNEXT:
            return at == siblings.end() || at + 1 == siblings.end() ? HWND() : *(at + 1);
        case GW_HWNDPREV:
            return at == siblings.end() || at == siblings.begin() ? HWND() : *(at - 1);
    }
    return HWND();
}

WORD GetWindowWord(HWND handle, int16_t offset)
{
    Window* window = FindWindowRecord(handle);
    // Both bytes must lie inside the extra bytes. With 4 of them, offset 2 is the last accepted,
    // since 3 + 2 exceeds 4. The 0 returned for a refusal cannot be told from a stored 0.
    if (!window || offset < 0 || static_cast<size_t>(offset) + 2 > window->extraBytes.size()) return 0;
    // The low byte comes first: bytes 0x34, 0x12 read as 0x1234. SetWindowWord writes in the same
    // order.
    return static_cast<WORD>(window->extraBytes[offset] | (window->extraBytes[offset + 1] << 8));
}

WORD SetWindowWord(HWND handle, int16_t offset, WORD value)
{
    Window* window = FindWindowRecord(handle);
    if (!window || offset < 0 || static_cast<size_t>(offset) + 2 > window->extraBytes.size()) return 0;
    WORD previous = GetWindowWord(handle, offset);
    window->extraBytes[offset] = static_cast<uint8_t>(value & 0xFF);
    window->extraBytes[offset + 1] = static_cast<uint8_t>(value >> 8);
    return previous;
}

void SetWindowText(HWND handle, const char* text)
{
    Window* window = FindWindowRecord(handle);
    if (!window) return;
    window->text = text ? text : "";
    // A child window has no title bar, so its text stays in the record alone.
    if (window->outer && window->kind != platform::WindowKind::Child)
        window->outer->setWindowTitle(platform::TextToQt(window->text));
}

int16_t GetWindowText(HWND handle, char* buffer, int16_t maxCount)
{
    Window* window = FindWindowRecord(handle);
    if (!buffer || maxCount <= 0) return 0;
    // The check on maxCount has already ensured room for one byte, so an unknown window still
    // leaves a terminated, empty string.
    if (!window) {
        buffer[0] = '\0';
        return 0;
    }
    // One place is kept for the terminator: "Hello" with maxCount 5 is cut to "Hell" and returns
    // 4.
    size_t count = std::min(window->text.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(buffer, window->text.data(), count);
    buffer[count] = '\0';
    return static_cast<int16_t>(count);
}

void GetClientRect(HWND handle, RECT* rect)
{
    if (!rect) return;
    *rect = RECT{0, 0, 0, 0};
    Window* window = FindWindowRecord(handle);
    if (!window) return;
    QRect area = platform::ClientArea(window);
    // The origin stays at 0,0, so right and bottom are the width and height. For a canvas they
    // count the window's own pixels, not enlarged ones.
    rect->right = static_cast<int16_t>(area.width());
    rect->bottom = static_cast<int16_t>(area.height());
}

// Post lets a caller inside a widget's event handler, such as FrameWidget::closeEvent, return
// before the procedure sees WM_CLOSE; the other delivery runs the procedure at once.
void platform::CloseUnlessGreyed(HWND window, CloseDelivery delivery)
{
    if (!IsWindow(window) || SystemCloseGreyed(window)) return;
    if (delivery == CloseDelivery::Post)
        PostMessage(window, WM_CLOSE, 0, 0);
    else
        SendMessage(window, WM_CLOSE, 0, 0);
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        // Nothing is drawn, but the BeginPaint and EndPaint pair is how a window acknowledges its
        // update region under the Windows convention.
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND: {
            platform::Window* record = FindWindowRecord(window);
            // Returning 0 reports that the background was not erased; 1 below says that it was.
            if (!record || !record->windowClass || !record->windowClass->background) return 0;
            RECT client;
            GetClientRect(window, &client);
            FillRect(HDC(wParam), &client, record->windowClass->background);
            return 1;
        }
        // A program that wants to ask before closing handles WM_CLOSE itself and passes it on here
        // only to go ahead.
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_QUERYENDSESSION:
            return 1;
        case WM_SETTEXT:
            SetWindowText(window, reinterpret_cast<const char*>(lParam));
            return 1;
        // The mask drops the low four bits of wParam, which Windows reserves for itself, so 0xF063
        // still counts as SC_CLOSE (0xF060).
        case WM_SYSCOMMAND:
            // Sent whatever the system menu shows: only an MDI child's SC_CLOSE heeds a
            // greyed Close (DefMDIChildProc).
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(window, WM_CLOSE, 0, 0);
            return 0;
        // The wheel delta is taken from the low word of lParam and made signed, so 0xFF88 becomes
        // -120.
        case WM_MOUSEWHEEL:
            // A scaled window's view scrolls: down and up, sideways with Shift.
            if (platform::Window* record = FindWindowRecord(window); record && record->canvas)
                record->canvas->scrollByWheel(static_cast<int16_t>(LOWORD(lParam)), (wParam & MK_SHIFT) != 0);
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 closes the top-level window.
            if (wParam == VK_F4) {
                HWND top = window;
                // Climbs parents but not owners, so the key pressed in a dialog's child stops at
                // the dialog and does not reach the window that owns it.
                while (platform::Window* record = FindWindowRecord(top)) {
                    if (!record->parent) break;
                    top = record->parent;
                }
                // Goes through WM_SYSCOMMAND so that the top window's procedure can act on
                // SC_CLOSE before it turns into WM_CLOSE.
                SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
    }
    return 0;
}

namespace {

// Depth first, each window before its children; owned popups (dialogs) are not children.
bool VisitChildren(HWND parent, WNDENUMPROC procedure, LPARAM data)
{
    // The callback may create or destroy windows, so the walk uses a copy of the list and looks up
    // each handle when its turn comes.
    const std::vector<HWND> snapshot = platform::ChildrenFrontToBack(parent);
    for (HWND child : snapshot) {
        Window* record = FindWindowRecord(child);
        if (!record || record->destroyed || record->kind == WindowKind::Dialog) continue;
        if (!procedure(child, data)) return false;
        // The callback may have destroyed the child it was given. A false from any depth is passed
        // up and ends the whole enumeration.
        if (IsWindow(child) && !VisitChildren(child, procedure, data)) return false;
    }
    return true;
}

}  // namespace

// FALSE means a bad argument or a callback that stopped the walk; a window without children gives
// TRUE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC procedure, LPARAM data)
{
    if (!procedure || !IsWindow(parent)) return FALSE;
    return VisitChildren(parent, procedure, data) ? TRUE : FALSE;
}
