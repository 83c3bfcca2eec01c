#pragma once

// The X11 connection the toolkit uses and a widget's X window, for the few things Quorrel asks
// of the X server itself (its place, its first picture). Only where the program is built with
// xcb; on other platforms the callers do without.

#if QUORREL_HAVE_XCB
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

namespace XcbWindow {

// None when the toolkit does not run on X11 (Wayland).
inline xcb_connection_t* Connection()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// None until the widget has a window of the platform.
inline xcb_window_t Window(const QWidget& window)
{
    return window.windowHandle() != nullptr && window.windowHandle()->handle() != nullptr
               ? static_cast<xcb_window_t>(window.winId())
               : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

} // namespace XcbWindow
#endif
