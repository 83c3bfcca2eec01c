/*
 * Asks the X server directly for a window's position and frame, and sends it moves and hints,
 * where XCB is built in and the window has an X id. Elsewhere the position, frame and move
 * functions use the toolkit's own geometry, and the rest do nothing or return an empty result.
 * Queries wait for a reply from the server, whereas changes are only queued and then flushed.
 * ExpectedFrameExtents builds on FrameExtents, asking the window manager and then reading the same
 * property until it appears; IsFrameChange recognises later changes to that property.
 */
#include "OWindowPlace.h"

#include "XcbWindow.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

namespace OWindowPlace {

#if QUORREL_HAVE_XCB
namespace {

using XcbWindow::Connection;
using XcbWindow::Window;

// Waits for the server's reply. The 0 lets the server create an atom it does not know yet;
// XCB_ATOM_NONE comes back when there is no reply.
xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name)
{
    xcb_atom_t atom = XCB_ATOM_NONE;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr);
    if (reply != nullptr) {
        atom = reply->atom;
        std::free(reply);
    }
    return atom;
}

// Whether the running window manager lists the hint among those it supports; false without one.
bool ManagerSupports(xcb_connection_t* connection, std::string_view hint)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t wanted = Atom(connection, hint);
    // The length is in units of four bytes, so up to 1024 atoms are read.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 1024),
        nullptr);
    bool supported = false;
    if (reply != nullptr && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The value's length is in bytes: 240 bytes are 60 atoms.
        const int count = xcb_get_property_value_length(reply) / 4;
        supported = std::find(atoms, atoms + count, wanted) != atoms + count;
    }
    // Also reached without a reply, since free accepts a null pointer.
    std::free(reply);
    return supported;
}

// Looked up once and kept for the process, so that IsFrameChange does not wait for the server at
// each property event it checks.
xcb_atom_t FrameExtentsAtom(xcb_connection_t* connection)
{
    static const xcb_atom_t atom = Atom(connection, "_NET_FRAME_EXTENTS");
    return atom;
}

} // namespace
#endif

// The server translates the window's own corner (0, 0) into root coordinates, so any frame windows
// in between are accounted for. Without a reply the toolkit's mapping is used.
QPoint ClientOrigin(const QWidget& window)
{
#if QUORREL_HAVE_XCB
    xcb_connection_t* const connection = Connection();
    const xcb_window_t id = Window(window);
    if (connection != nullptr && id != XCB_WINDOW_NONE) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr);
        if (reply != nullptr) {
            const QPoint origin(reply->dst_x, reply->dst_y);
            std::free(reply);
            return origin;
        }
    }
#endif
    return window.mapToGlobal(QPoint(0, 0));
}

QMargins FrameExtents(const QWidget& window)
{
#if QUORREL_HAVE_XCB
    xcb_connection_t* const connection = Connection();
    const xcb_window_t id = Window(window);
    if (connection != nullptr && id != XCB_WINDOW_NONE) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, id, FrameExtentsAtom(connection), XCB_ATOM_CARDINAL, 0, 4),
            nullptr);
        QMargins extents;
        // Four 32-bit values make 16 bytes; a property of another shape is ignored.
        if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
            const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            // left, right, top, bottom
            extents = QMargins(static_cast<int>(value[0]), static_cast<int>(value[2]),
                               static_cast<int>(value[1]), static_cast<int>(value[3]));
        }
        std::free(reply);
        // Zero margins are returned when the property is absent, rather than the toolkit's
        // figures, so that ExpectedFrameExtents can tell that nothing is known yet.
        return extents;
    }
#endif
    // The frame is the outer rectangle less the inner: a frame starting at x 100 around a client
    // area at 104 has a left margin of 4.
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

QMargins ExpectedFrameExtents(QWidget& window)
{
    const QMargins known = FrameExtents(window);
    if (!known.isNull()) {
        return known;
    }
#if QUORREL_HAVE_XCB
    xcb_connection_t* const connection = Connection();
    // Asked only of a manager that lists the request; with any other the wait below would pass for
    // nothing.
    if (connection != nullptr && ManagerSupports(connection, "_NET_REQUEST_FRAME_EXTENTS")) {
        const xcb_window_t id = Window(window);
        if (id == XCB_WINDOW_NONE) {
            return {};
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = id;
        request.type = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
        // Sent to the root window with these masks, the event reaches the client that manages
        // top-level windows, which is the window manager.
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&request));
        // The request must leave the buffer before the wait begins.
        xcb_flush(connection);
        // The manager answers at once; the wait is bounded all the same.
        for (int i = 0; i < 25; ++i) {
            // Each round reads the property afresh. The pauses add up to at most 25 times 10 ms, a
            // quarter of a second, on the calling thread.
            const QMargins frame = FrameExtents(window);
            if (!frame.isNull()) {
                return frame;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
#endif
    return {};
}

void MoveClient(QWidget& window, QPoint origin)
{
#if QUORREL_HAVE_XCB
    xcb_connection_t* const connection = Connection();
    const xcb_window_t id = Window(window);
    if (connection != nullptr && id != XCB_WINDOW_NONE) {
        // Sent straight to the server: the toolkit skips a move to where it believes the
        // window already is, and that belief is what may be wrong. The window's gravity is
        // static, so the point is the client area's, whatever frame the manager draws.
        const std::uint32_t values[] = {static_cast<std::uint32_t>(origin.x()),
                                        static_cast<std::uint32_t>(origin.y())};
        xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        xcb_flush(connection);
        return;
    }
#endif
    // The native window takes the position of its client area; a widget that has none yet can only
    // be moved as a widget.
    if (window.windowHandle() != nullptr) {
        window.windowHandle()->setPosition(origin);
    } else {
        window.move(origin);
    }
}

// Reads the whole property, changes the state and writes it back, because replacing it with the
// state alone would lose the other hints, such as the icon and the window group.
void MapNormal(QWidget& window)
{
#if QUORREL_HAVE_XCB
    xcb_connection_t* const connection = Connection();
    const xcb_window_t id = Window(window);
    if (connection == nullptr || id == XCB_WINDOW_NONE) {
        return;
    }
    // WM_HINTS: flags, input, initial state, then six fields this leaves alone.
    constexpr std::uint32_t StateHint = 1u << 1;
    constexpr std::uint32_t NormalState = 1;
    std::uint32_t hints[9] = {};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr);
    if (reply != nullptr && reply->format == 32) {
        // A shorter property leaves the remaining fields zero, and a longer one cannot run past
        // the 36 bytes of the array.
        const int length = std::min(xcb_get_property_value_length(reply), static_cast<int>(sizeof hints));
        std::memcpy(hints, xcb_get_property_value(reply), static_cast<std::size_t>(length));
    }
    std::free(reply);
    // The state field counts only when its flag is set; the other flags stay, so flags of 1 become
    // 3.
    hints[0] |= StateHint;
    hints[2] = NormalState;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                        hints);
    xcb_flush(connection);
#else
    (void)window;
#endif
}

void SendNow()
{
#if QUORREL_HAVE_XCB
    if (xcb_connection_t* const connection = Connection()) {
        // Flushing writes the requests out but does not wait until the server has carried them
        // out.
        xcb_flush(connection);
    }
#endif
}

bool IsFrameChange(const QByteArray& eventType, void* message, const QWidget& window)
{
#if QUORREL_HAVE_XCB
    // The message may be read as an XCB event only when the type says so; this test must come
    // before the casts.
    if (eventType != "xcb_generic_event_t" || message == nullptr) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, so it is masked off and both kinds match.
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
    xcb_connection_t* const connection = Connection();
    // The property's state is not looked at, so its removal counts as a change too.
    return connection != nullptr && property->window == Window(window) &&
           property->atom == FrameExtentsAtom(connection);
#else
    (void)eventType;
    (void)message;
    (void)window;
    return false;
#endif
}

} // namespace OWindowPlace
