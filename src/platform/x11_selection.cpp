// Another X program's clipboard, read on a connection of the layer's own: a request for
// one target, its answer awaited with poll() up to the caller's limit, and the answer's
// property read whole, in pieces when the owner sends it that way (INCR).
#include "platform/x11_selection.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "platform/state.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t Intern(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The connection and its hidden window, made on the first request; null when the X
// server cannot be reached.
SelectionState* Connected()
{
    SelectionState& selection = state().selection;
    if (selection.connection) return &selection;
    if (selection.tried) return nullptr;
    selection.tried = true;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    selection.window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;  // the pieces of a large answer
    xcb_create_window(connection, 0, selection.window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    selection.clipboard = Intern(connection, "CLIPBOARD");
    selection.targets = Intern(connection, "TARGETS");
    selection.incremental = Intern(connection, "INCR");
    // A late answer to a request that timed out lands in another property than the
    // request being waited for.
    for (size_t i = 0; i < std::size(selection.properties); ++i) {
        const std::string name = "LOOMWRIGHT_CLIPBOARD_" + std::to_string(i);
        selection.properties[i] = Intern(connection, name.c_str());
    }
    selection.connection = connection;
    return &selection;
}

xcb_atom_t AtomOf(SelectionState& selection, const char* name)
{
    for (const auto& [known, atom] : selection.atoms)
        if (known == name) return atom;
    const xcb_atom_t atom = Intern(selection.connection, name);
    selection.atoms.emplace_back(name, atom);
    return atom;
}

// The next event that matches, waiting no later than the deadline; null when none came.
template <typename Matches>
Reply<xcb_generic_event_t> WaitForEvent(xcb_connection_t* connection, Clock::time_point deadline,
                                        Matches matches)
{
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            Reply<xcb_generic_event_t> held(event);
            if (matches(event)) return held;
        }
        if (xcb_connection_has_error(connection)) return nullptr;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return nullptr;
        pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&socket, 1, static_cast<int>(left.count()));
    }
}

int EventType(const xcb_generic_event_t* event)
{
    return event->response_type & 0x7F;
}

// Appends the property's value to *bytes and deletes it (which tells an owner sending
// pieces to send the next); false when it is more than limit bytes in all.
bool TakeProperty(SelectionState& selection, xcb_atom_t property, size_t limit, std::string* bytes,
                  xcb_atom_t* type)
{
    constexpr uint32_t PIECE = 1 << 16;  // in 4-byte units
    uint32_t offset = 0;
    for (;;) {
        const xcb_get_property_cookie_t cookie = xcb_get_property(
            selection.connection, 0, selection.window, property, XCB_GET_PROPERTY_TYPE_ANY, offset, PIECE);
        const Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(selection.connection, cookie, nullptr));
        if (!reply) return false;
        *type = reply->type;
        const auto length = static_cast<size_t>(xcb_get_property_value_length(reply.get()));
        if (bytes->size() + length > limit) return false;
        bytes->append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
        if (reply->bytes_after == 0) break;
        offset += static_cast<uint32_t>(length / 4);
    }
    xcb_delete_property(selection.connection, selection.window, property);
    xcb_flush(selection.connection);
    return true;
}

SelectionAnswer Convert(xcb_atom_t target, Clock::time_point deadline, size_t limit, std::string* bytes)
{
    SelectionState* connected = Connected();
    if (!connected) return SelectionAnswer::Silent;
    SelectionState& selection = *connected;
    xcb_connection_t* connection = selection.connection;
    const xcb_atom_t property = selection.properties[selection.nextProperty];
    selection.nextProperty = (selection.nextProperty + 1) % std::size(selection.properties);
    xcb_delete_property(connection, selection.window, property);
    xcb_convert_selection(connection, selection.window, selection.clipboard, target, property,
                          XCB_CURRENT_TIME);
    xcb_flush(connection);

    const Reply<xcb_generic_event_t> answer =
        WaitForEvent(connection, deadline, [&](const xcb_generic_event_t* event) {
            if (EventType(event) != XCB_SELECTION_NOTIFY) return false;
            const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
            return notify->requestor == selection.window && notify->selection == selection.clipboard &&
                   notify->target == target &&
                   (notify->property == property || notify->property == XCB_ATOM_NONE);
        });
    if (!answer) return SelectionAnswer::Silent;
    if (reinterpret_cast<const xcb_selection_notify_event_t*>(answer.get())->property == XCB_ATOM_NONE)
        return SelectionAnswer::Refused;

    bytes->clear();
    xcb_atom_t type = XCB_ATOM_NONE;
    if (!TakeProperty(selection, property, limit, bytes, &type)) return SelectionAnswer::Refused;
    if (type != selection.incremental) return SelectionAnswer::Data;
    // In pieces: each new value of the property is the next piece, an empty one the end.
    bytes->clear();
    for (;;) {
        const Reply<xcb_generic_event_t> piece =
            WaitForEvent(connection, deadline, [&](const xcb_generic_event_t* event) {
                if (EventType(event) != XCB_PROPERTY_NOTIFY) return false;
                const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                return notify->window == selection.window && notify->atom == property &&
                       notify->state == XCB_PROPERTY_NEW_VALUE;
            });
        if (!piece) return SelectionAnswer::Silent;
        const size_t before = bytes->size();
        if (!TakeProperty(selection, property, limit, bytes, &type)) return SelectionAnswer::Refused;
        if (bytes->size() == before) return SelectionAnswer::Data;
    }
}

Clock::time_point DeadlineIn(int milliseconds)
{
    return Clock::now() + std::chrono::milliseconds(milliseconds);
}

}  // namespace

SelectionAnswer ReadClipboardSelection(const char* target, int milliseconds, size_t limit, std::string* bytes)
{
    SelectionState* selection = Connected();
    if (!selection) return SelectionAnswer::Silent;
    return Convert(AtomOf(*selection, target), DeadlineIn(milliseconds), limit, bytes);
}

SelectionAnswer ReadClipboardTargets(int milliseconds, std::vector<std::string>* targets)
{
    targets->clear();
    SelectionState* selection = Connected();
    if (!selection) return SelectionAnswer::Silent;
    std::string bytes;
    const SelectionAnswer answer = Convert(selection->targets, DeadlineIn(milliseconds), 1 << 16, &bytes);
    if (answer != SelectionAnswer::Data) return answer;
    // The names are asked all at once, then their answers taken; the server answers them.
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        xcb_atom_t atom;
        std::memcpy(&atom, bytes.data() + at, 4);
        cookies.push_back(xcb_get_atom_name(selection->connection, atom));
    }
    for (const xcb_get_atom_name_cookie_t& cookie : cookies) {
        const Reply<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(selection->connection, cookie, nullptr));
        if (reply)
            targets->emplace_back(xcb_get_atom_name_name(reply.get()),
                                  static_cast<size_t>(xcb_get_atom_name_name_length(reply.get())));
    }
    return SelectionAnswer::Data;
}

}  // namespace platform
