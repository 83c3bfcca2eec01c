/*
 * Renders a widget off screen, copies its pixels into a pixmap on the X server and makes that the
 * window's background; a second call takes the background away again. The pixels are sent as they
 * lie in memory, so a depth or byte order that does not match ends the attempt before anything is
 * created on the server. Without an xcb connection or a window id both calls return with nothing
 * changed, and without QUORREL_HAVE_XCB their bodies are empty.
 */
#include "OFirstPicture.h"

#include "XcbWindow.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace OFirstPicture {

#if QUORREL_HAVE_XCB
namespace {

using XcbWindow::Connection;
using XcbWindow::Window;

// The window's depth, and whether the server takes its pixels as 32-bit words in the
// machine's little-endian order, the layout of the toolkit's RGB32 images.
int DepthForRgb32(xcb_connection_t* connection, xcb_window_t window)
{
    // Gives 24 or 32 when the image rows can be sent unconverted, and 0 for every other case, a
    // failed geometry request included.
    const xcb_setup_t* const setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        return 0;
    }
    xcb_get_geometry_reply_t* const geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (geometry == nullptr) {
        return 0;
    }
    const int depth = geometry->depth;
    std::free(geometry);
    for (xcb_format_iterator_t format = xcb_setup_pixmap_formats_iterator(setup); format.rem > 0;
         xcb_format_next(&format)) {
        if (format.data->depth == depth) {
            // The depth alone does not settle the pixel size: a server may store depth 24 in 24
            // bits, which gives 0 here.
            return (depth == 24 || depth == 32) && format.data->bits_per_pixel == 32 ? depth : 0;
        }
    }
    return 0;
}

} // namespace
#endif

void Set(QWidget& window)
{
#if QUORREL_HAVE_XCB
    xcb_connection_t* const connection = Connection();
    const xcb_window_t id = Window(window);
    if (connection == nullptr || id == XCB_WINDOW_NONE || window.devicePixelRatio() != 1.0) {
        return;
    }
    const int depth = DepthForRgb32(connection, id);
    if (depth == 0) {
        return;
    }
    // A window of depth 32 has an alpha byte, which X compositing expects premultiplied; at depth
    // 24 the fourth byte is unused.
    const QImage picture = window.grab().toImage().convertToFormat(
        depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (picture.isNull() || picture.size() != window.size()) {
        return;
    }
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, static_cast<std::uint8_t>(depth), pixmap, id,
                      static_cast<std::uint16_t>(picture.width()),
                      static_cast<std::uint16_t>(picture.height()));
    const xcb_gcontext_t context = xcb_generate_id(connection);
    xcb_create_gc(connection, context, pixmap, 0, nullptr);
    // In bands of rows that each fit one request.
    const std::size_t line = static_cast<std::size_t>(picture.bytesPerLine());
    // The limit is counted in units of four bytes, and 64 bytes are set aside for the request's
    // header. With a limit of 65535 units the room is 262076 bytes, so a picture 600 pixels wide,
    // 2400 bytes a line, goes in bands of 109 rows.
    const std::size_t room = static_cast<std::size_t>(xcb_get_maximum_request_length(connection)) * 4 - 64;
    const int band = std::max(1, static_cast<int>(room / line));
    for (int y = 0; y < picture.height(); y += band) {
        const int rows = std::min(band, picture.height() - y);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, context,
                      static_cast<std::uint16_t>(picture.width()), static_cast<std::uint16_t>(rows), 0,
                      static_cast<std::int16_t>(y), 0, static_cast<std::uint8_t>(depth),
                      static_cast<std::uint32_t>(line * rows), picture.constScanLine(y));
    }
    xcb_free_gc(connection, context);
    const std::uint32_t background = pixmap;
    xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXMAP, &background);
    // The window keeps the pixmap as long as it is its background.
    xcb_free_pixmap(connection, pixmap);
    // Requests wait in xcb's buffer until flushed.
    xcb_flush(connection);
#else
    (void)window;
#endif
}

void Clear(QWidget& window)
{
#if QUORREL_HAVE_XCB
    xcb_connection_t* const connection = Connection();
    const xcb_window_t id = Window(window);
    if (connection == nullptr || id == XCB_WINDOW_NONE) {
        return;
    }
    const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXMAP, &none);
    xcb_flush(connection);
#else
    (void)window;
#endif
}

} // namespace OFirstPicture
