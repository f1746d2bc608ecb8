// The system's arrow and hourglass cursors and icons from the resource table.
#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <map>

#include "platform/internal.h"
#include "platform/user.h"

namespace {

// Hands out cursor and icon handles for resource names and turns them back into Qt objects. The
// two cursors have fixed numbers, and SetCursor mirrors the hourglass into Qt's application-wide
// override cursor. Icons are drawn from their templates on first load and kept under their handle,
// where IconFromHandle finds them.
constexpr uint16_t ARROW_CURSOR = 1;
constexpr uint16_t WAIT_CURSOR = 2;

HCURSOR currentCursor(ARROW_CURSOR);
bool waitOverride = false;

std::map<uint16_t, QIcon>& Icons()
{
    static std::map<uint16_t, QIcon> icons;
    return icons;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

QIcon IconFromTemplate(const ICONTEMPLATE& icon)
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 32; ++y) {
        const char* row = icon.rows[y];
        // A null row or one shorter than 32 characters leaves the rest white; a character that is
        // no hex digit also stays white but still takes up its column.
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
    auto found = Icons().find(icon.value);
    return found == Icons().end() ? BlankIcon() : found->second;
}

}  // namespace platform

HCURSOR LoadCursor(HINSTANCE, const char* name)
{
    int id = platform::ResourceId(name);
    if (id == platform::ResourceId(IDC_ARROW)) return HCURSOR(ARROW_CURSOR);
    if (id == platform::ResourceId(IDC_WAIT)) return HCURSOR(WAIT_CURSOR);
    return HCURSOR();
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = currentCursor;
    currentCursor = cursor;
    bool wait = cursor.value == WAIT_CURSOR;
    // Qt stacks override cursors, so waitOverride allows one push at a time: two hourglass calls
    // followed by an arrow need just one restore.
    if (wait && !waitOverride && QGuiApplication::instance()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        waitOverride = true;
    } else if (!wait && waitOverride) {
        QGuiApplication::restoreOverrideCursor();
        waitOverride = false;
    }
    return previous;
}

HCURSOR GetCursor()
{
    return currentCursor;
}

HICON LoadIcon(HINSTANCE, const char* name)
{
    platform::EnsureApplication();
    int id = platform::ResourceId(name);
    if (id < 0) return HICON();
    static std::map<int, uint16_t> handleById;
    auto known = handleById.find(id);
    if (known != handleById.end()) return HICON(known->second);
    // Handles count up from 0x0100 by the number of ids known, so the third icon gets 0x0102. An
    // id without a resource is remembered too, with a blank icon.
    uint16_t handle = static_cast<uint16_t>(0x0100 + handleById.size());
    const IconResource* resource = platform::FindIconResource(name);
    Icons()[handle] = resource && resource->icon ? IconFromTemplate(*resource->icon) : platform::BlankIcon();
    handleById[id] = handle;
    return HICON(handle);
}
