// The system's arrow and hourglass cursors and icons from the resource table.
#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>

#include "platform/internal.h"
#include "platform/state.h"
#include "platform/user.h"

namespace {

// The cursor state starts with the arrow (platform/state.h).
constexpr uint16_t ARROW_CURSOR = 1;
// LoadCursor hands out this value as the handle and SetCursor compares against it, so both must
// keep using the same constant.
constexpr uint16_t WAIT_CURSOR = 2;

// Both letter cases count, so 'b' and 'B' give 11; any other character gives -1, which the caller
// must test before using it as an index.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Each character of a row is one pixel, its hex digit indexing the icon's palette: 'a' takes entry
// 10. A missing row, the rest of a short row and any character that is no hex digit stay white
// from the fill.
QIcon IconFromTemplate(const ICONTEMPLATE& icon)
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 32; ++y) {
        const char* row = icon.rows[y];
        // Testing row[x] stops at the string's ending zero, so a row shorter than 32 is never read
        // past its end.
        for (int x = 0; row && x < 32 && row[x]; ++x) {
            int entry = HexDigit(row[x]);
            if (entry >= 0) image.setPixel(x, y, platform::ToQColor(icon.palette[entry]).rgb());
        }
    }
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace

namespace platform {

QIcon BlankIcon()
{
    QPixmap blank(32, 32);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

QIcon IconFromHandle(HICON icon)
{
    const QIcon* found = state().cursors.icons.find(icon.value);
    return found ? *found : BlankIcon();
}

}  // namespace platform

HCURSOR LoadCursor(HINSTANCE, const char* name)
{
    int id = platform::ResourceId(name);
    if (id == platform::ResourceId(IDC_ARROW)) return HCURSOR(ARROW_CURSOR);
    if (id == platform::ResourceId(IDC_WAIT)) return HCURSOR(WAIT_CURSOR);
    return HCURSOR();
}

// Qt keeps override cursors on a stack, so waitShown pairs one push with one pop: setting the
// hourglass twice pushes once, and the next other cursor takes it off. Without an application the
// handle is still recorded, but nothing is shown.
HCURSOR SetCursor(HCURSOR cursor)
{
    platform::CursorState& cursors = platform::state().cursors;
    HCURSOR previous = cursors.cursor;
    cursors.cursor = cursor;
    bool wait = cursor.value == WAIT_CURSOR;
    if (wait && !cursors.waitShown && QGuiApplication::instance()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        cursors.waitShown = true;
    } else if (!wait && cursors.waitShown) {
        QGuiApplication::restoreOverrideCursor();
        cursors.waitShown = false;
    }
    return previous;
}

HCURSOR GetCursor()
{
    return platform::state().cursors.cursor;
}

HICON LoadIcon(HINSTANCE, const char* name)
{
    // QPixmap needs a running GUI application, so this comes before an icon is built.
    platform::EnsureApplication();
    int id = platform::ResourceId(name);
    if (id < 0) return HICON();
    platform::CursorState& cursors = platform::state().cursors;
    auto known = cursors.iconsByResource.find(id);
    if (known != cursors.iconsByResource.end()) return HICON(known->second);
    const IconResource* resource = platform::FindIconResource(name);
    // An id with no icon resource gets a blank icon under a handle of its own, which is then
    // remembered like a real one.
    const uint16_t handle = cursors.icons.issue(std::make_unique<QIcon>(
        resource && resource->icon ? IconFromTemplate(*resource->icon) : platform::BlankIcon()));
    // A failed issue gives 0 and is not remembered, so a later call for the same id tries again.
    if (handle) cursors.iconsByResource[id] = handle;
    return HICON(handle);
}
