// A program that takes the X clipboard, for the end-to-end tests:
//   loomwright_clipboard_owner hang          owns it and never answers a request
//   loomwright_clipboard_owner serve FILE TYPE...   offers FILE's bytes as each TYPE
//   loomwright_clipboard_owner read TYPE     prints the clipboard's bytes in TYPE and ends
// It prints "ready" once it owns the clipboard and one line "asked TARGET" for every
// request; SIGUSR1 makes it take the clipboard again (a change for every other program);
// it ends on SIGTERM or when another program takes the clipboard.
#include <poll.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Set from signal handlers and read by the main loop. volatile sig_atomic_t is the kind of object
// a handler may write without risk of a torn value.
volatile std::sig_atomic_t takeAgain = 0;
volatile std::sig_atomic_t stop = 0;

// Passing 0 for only_if_exists creates the atom when no program has used the name yet. Gives
// XCB_ATOM_NONE when the server sends no reply.
xcb_atom_t Intern(xcb_connection_t* connection, const std::string& name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

std::string NameOf(xcb_connection_t* connection, xcb_atom_t atom)
{
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr);
    // The name in the reply has no terminating zero, so its length has to be passed along. A
    // failed lookup prints as "?".
    std::string name = reply ? std::string(xcb_get_atom_name_name(reply),
                                           static_cast<size_t>(xcb_get_atom_name_name_length(reply)))
                             : "?";
    std::free(reply);
    return name;
}

// Asks the clipboard's owner for the type and prints what it gives (in one piece);
// 1 when it gives nothing within 3 s.
int Read(const std::string& type)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // The window is never shown. It exists because a selection request needs a window to be
    // answered to and to hold the property with the data.
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, 0, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t property = Intern(connection, "CLIPBOARD_OWNER_READ");
    xcb_convert_selection(connection, window, Intern(connection, "CLIPBOARD"), Intern(connection, type),
                          property, XCB_CURRENT_TIME);
    // xcb buffers requests, so without the flush the owner might not be asked while this loop
    // waits.
    xcb_flush(connection);
    // Each pass counts as 20 ms, even one that handles an unrelated event, so 3 s is the longest
    // wait and not an exact one.
    for (int waited = 0; waited < 3000; waited += 20) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&socket, 1, 20);
            continue;
        }
        // The top bit marks events sent by another client, which is how selection answers arrive,
        // so it is masked off before comparing.
        const bool answered = (event->response_type & 0x7F) == XCB_SELECTION_NOTIFY;
        const bool given =
            answered && reinterpret_cast<xcb_selection_notify_event_t*>(event)->property != XCB_ATOM_NONE;
        // Both flags are worked out before this, because the event can't be read once it is freed.
        std::free(event);
        if (!answered) continue;
        // An answer without a property is the owner's refusal of this type.
        if (!given) return 1;
        // Deletes the property as it is read. The length is counted in 4-byte units, so 1 << 24
        // allows up to 64 MiB.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24),
            nullptr);
        if (!reply) return 1;
        std::fwrite(xcb_get_property_value(reply), 1,
                    static_cast<size_t>(xcb_get_property_value_length(reply)), stdout);
        std::free(reply);
        return 0;
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    // "serve" needs a file and at least one type, "read" exactly one type. A wrong call ends with
    // 2, and a missing display or an unanswered read with 1.
    if (mode != "hang" && !(mode == "serve" && argc > 3) && !(mode == "read" && argc == 3)) {
        std::fprintf(stderr, "usage: %s hang | serve FILE TYPE... | read TYPE\n", argv[0]);
        return 2;
    }
    if (mode == "read") return Read(argv[2]);
    std::string bytes;
    if (mode == "serve") {
        std::ifstream file(argv[2], std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // The handlers just set flags, since xcb calls aren't allowed inside a signal handler. The
    // loop below does the work.
    std::signal(SIGUSR1, [](int) { takeAgain = 1; });
    std::signal(SIGTERM, [](int) { stop = 1; });

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, 0, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = Intern(connection, "CLIPBOARD");
    const xcb_atom_t targets = Intern(connection, "TARGETS");
    std::vector<xcb_atom_t> types;
    for (int i = 3; i < argc; ++i) types.push_back(Intern(connection, argv[i]));

    // Taking the clipboard again with the same window sends no SelectionClear, so a repeated take
    // doesn't end this program's own loop.
    auto take = [&]() {
        xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
        xcb_flush(connection);
    };
    take();
    std::printf("ready\n");
    // Output to a pipe is buffered in blocks, so without the flush a test waiting for "ready"
    // would not see it.
    std::fflush(stdout);

    while (!stop && !xcb_connection_has_error(connection)) {
        if (takeAgain) {
            // Cleared before taking, so a signal that arrives during the take leads to another one
            // instead of being lost.
            takeAgain = 0;
            take();
        }
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
            // The timeout bounds how long a signal flag can go unnoticed to about 50 ms when no
            // event comes in.
            poll(&socket, 1, 50);
            continue;
        }
        const int type = event->response_type & 0x7F;
        // Another program now owns the clipboard, so there is nothing left to serve.
        if (type == XCB_SELECTION_CLEAR) {
            std::free(event);
            break;
        }
        if (type == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
            // Printed in both modes, so a test can tell that a request arrived even when it will
            // never be answered.
            std::printf("asked %s\n", NameOf(connection, request->target).c_str());
            std::fflush(stdout);
            if (mode == "serve") {
                xcb_selection_notify_event_t answer{};
                answer.response_type = XCB_SELECTION_NOTIFY;
                // Time, selection and target are echoed from the request so that the asking
                // program can match the answer to it.
                answer.time = request->time;
                answer.requestor = request->requestor;
                answer.selection = request->selection;
                answer.target = request->target;
                // Means refusal, and stays so unless a branch below stores data and names the
                // property.
                answer.property = XCB_ATOM_NONE;
                // Older clients may send no property. The convention is then to use the target
                // atom as the property's name.
                const xcb_atom_t property = request->property ? request->property : request->target;
                // TARGETS asks which types are on offer. The list begins with TARGETS itself, so
                // serving two types answers with three atoms, stored as 32-bit items.
                if (request->target == targets) {
                    std::vector<xcb_atom_t> offered{targets};
                    offered.insert(offered.end(), types.begin(), types.end());
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property,
                                        XCB_ATOM_ATOM, 32, static_cast<uint32_t>(offered.size()),
                                        offered.data());
                    answer.property = property;
                } else {
                    // Stores the file's bytes under the type that was asked for. A type not given
                    // on the command line matches nothing and the request is refused.
                    for (xcb_atom_t offered : types) {
                        if (offered != request->target) continue;
                        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property,
                                            offered, 8, static_cast<uint32_t>(bytes.size()), bytes.data());
                        answer.property = property;
                    }
                }
                // Sent after the property is written, because the asking program reads the
                // property as soon as this event reaches it.
                xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&answer));
                xcb_flush(connection);
            }
            // "hang": the request is never answered.
        }
        // Freed last, since request points into the event.
        std::free(event);
    }
    // Closing the connection destroys the window, and with it any hold on the clipboard.
    xcb_disconnect(connection);
    return 0;
}
