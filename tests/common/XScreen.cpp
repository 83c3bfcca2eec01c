/*
 * Looks at a display directly through Xlib: finds a program's window by title and size, or
 * whichever window has painted something, and reads single pixels to tell painted from black.
 * Searches cover the root's children and one level below, where a reparenting window manager puts
 * program windows inside its frames. Windows may vanish between two requests, so failed requests
 * count as "not shown" rather than as errors. The methods need an open connection, which the
 * constructor does not guarantee.
 */
#include "XScreen.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <chrono>
#include <poll.h>

namespace harness {

namespace {

// Xlib's default handler would exit the process. With this one, a request on a window that has
// just gone merely fails, and callers go by its return value. The handler applies to the whole
// process.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

std::vector<Window> Children(Display* display, Window parent)
{
    Window rootReturn = 0;
    Window parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &rootReturn, &parentReturn, &children, &count))
        return {};
    // The server lists them from the bottom of the stack to the top.
    std::vector<Window> list(children, children + count);
    if (children)
        XFree(children);
    return list;
}

bool WaitForEvent(Display* display, Clock::time_point deadline,
                  const std::function<bool(const XEvent&)>& found)
{
    const int fd = ConnectionNumber(display);
    for (;;) {
        // Events Xlib has already read no longer wake poll, so its queue is emptied first. Events
        // that found turns down are dropped, and a match already queued counts even past the
        // deadline.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (found(event))
                return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd waiting{fd, POLLIN, 0};
        poll(&waiting, 1, static_cast<int>(left.count()));
    }
}

TScreen::TScreen(const std::string& name, std::string title)
    : display(XOpenDisplay(name.c_str())), title(std::move(title))
{
    XSetErrorHandler(IgnoreXError);
    if (!display)
        return;
    root = DefaultRootWindow(display);
    black = BlackPixel(display, DefaultScreen(display));
    netWmName = XInternAtom(display, "_NET_WM_NAME", False);
}

TScreen::~TScreen()
{
    if (display)
        XCloseDisplay(display);
}

void TScreen::ParkPointer()
{
    // With no source window the move is absolute, to the top left corner of the root.
    XWarpPointer(display, None, root, 0, 0, 0, 0, 0, 0);
    XSync(display, False);
}

std::optional<Window> TScreen::Shown(int width, int height)
{
    for (const Window top : Children(display, root)) {
        if (!Viewable(top))
            continue;
        if (IsProgramWindow(top, width, height))
            return top;
        for (const Window child : Children(display, top))
            if (IsProgramWindow(child, width, height))
                return child;
    }
    return std::nullopt;
}

std::optional<std::pair<int, int>> TScreen::Origin(Window window)
{
    int x = 0;
    int y = 0;
    Window child = 0;
    // Translates the window's own point 0,0 to root coordinates, so frames around it are accounted
    // for.
    if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
        return std::nullopt;
    return std::pair{x, y};
}

bool TScreen::Painted(Window window, const std::vector<std::pair<int, int>>& points)
{
    // One black or unreadable point is enough to fail; an empty list passes.
    for (const auto& [x, y] : points) {
        XImage* const image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return false;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        if (pixel == black)
            return false;
    }
    return true;
}

void TScreen::RequestClose(Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 has the data read as longs: the protocol's atom, then a time.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

bool TScreen::ShownAndPainted(Window window, const std::vector<std::pair<int, int>>& points)
{
    // While the server is grabbed no other client can unmap or redraw the window between the check
    // and the pixel reads. The result is kept in a variable so that the grab is released whatever
    // it is.
    XGrabServer(display);
    const bool drawn = Viewable(window) && Painted(window, points);
    XUngrabServer(display);
    // Sends the release out now; left in Xlib's buffer, it would keep the other clients blocked.
    XSync(display, False);
    return drawn;
}

// Searches as Shown does, but goes by a minimum size and painted content instead of title and
// exact size.
std::optional<Window> TScreen::AnyPainted(int minWidth, int minHeight)
{
    for (const Window top : Children(display, root)) {
        if (!Viewable(top))
            continue;
        if (ShowsAnything(top, minWidth, minHeight))
            return top;
        for (const Window child : Children(display, top))
            if (ShowsAnything(child, minWidth, minHeight))
                return child;
    }
    return std::nullopt;
}

std::optional<std::pair<int, int>> TScreen::Size(Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return std::nullopt;
    return std::pair{attributes.width, attributes.height};
}

bool TScreen::Viewable(Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

bool TScreen::IsProgramWindow(Window window, int width, int height)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
        attributes.width != width || attributes.height != height)
        return false;
    // Either property may carry the title, but it must match exactly.
    return Text(window, netWmName) == title || Text(window, XA_WM_NAME) == title;
}

std::string TScreen::Text(Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length counts units of 32 bits, so at most 256 bytes are read and a longer text is cut.
    if (XGetWindowProperty(display, window, property, 0, 64, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success)
        return {};
    std::string text;
    if (data && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return text;
}

bool TScreen::ShowsAnything(Window window, int minWidth, int minHeight)
{
    constexpr int GridSteps = 5;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
        attributes.width < minWidth || attributes.height < minHeight)
        return false;
    for (int row = 0; row < GridSteps; ++row)
        for (int column = 0; column < GridSteps; ++column) {
            // The middles of a grid's cells, so that no point falls on a border.
            const int x = attributes.width * (2 * column + 1) / (2 * GridSteps);
            // For a height of 100 the rows lie at 10, 30, 50, 70 and 90.
            const int y = attributes.height * (2 * row + 1) / (2 * GridSteps);
            // None where the point lies off the screen.
            XImage* const image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
            if (!image)
                continue;
            // A window of 32 bits keeps its alpha beside the colour; only the colour tells black.
            const unsigned long colour = image->red_mask | image->green_mask | image->blue_mask;
            const unsigned long pixel = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            // With colour masks of 0xFFFFFF and black 0, a pixel of 0xFF000000 still counts as
            // black. Without masks the whole pixel is compared.
            if (colour ? (pixel & colour) != (black & colour) : pixel != black)
                return true;
        }
    return false;
}

} // namespace harness
