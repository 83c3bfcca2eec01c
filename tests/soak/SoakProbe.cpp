// Asks a program's windows whether it still answers, as the soak needs it after random input:
//
//   soak-probe WINDOW...
//
// Each window is pinged (_NET_WM_PING, which both toolkits answer from their event loop) and,
// when it shows on the screen, exposed: an Expose event makes the program draw the window again,
// which the Damage extension reports. Exit code 0 when every window did both within a second,
// 1 when one did not (the reason on standard error), 2 when the display cannot be opened.
// A window that is gone by the time it is asked counts as answering: the program ended it.

#include "XScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/shape.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool windowGone = false;

int NoteError(Display*, XErrorEvent* error)
{
    if (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch)
        windowGone = true;
    return 0;
}

using harness::Clock;
using harness::WaitForEvent;

bool Supports(Display* display, Window window, Atom protocol)
{
    Atom* protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count))
        return false;
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || protocols[i] == protocol;
    XFree(protocols);
    return found;
}

// The window's bounding shape (its rectangle when it has none) in root coordinates.
Region ShapeOnRoot(Display* display, Window window, Window root)
{
    Region region = XCreateRegion();
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
        return region;
    int count = 0;
    int ordering = 0;
    if (XRectangle* shape = XShapeGetRectangles(display, window, ShapeBounding, &count, &ordering)) {
        for (int i = 0; i < count; ++i) {
            XRectangle moved = shape[i];
            moved.x = static_cast<short>(moved.x + x);
            moved.y = static_cast<short>(moved.y + y);
            XUnionRectWithRegion(&moved, region, region);
        }
        XFree(shape);
    }
    return region;
}

void Intersect(Region region, Region with)
{
    XIntersectRegion(region, with, region);
    XDestroyRegion(with);
}

void Subtract(Region region, Region taken)
{
    XSubtractRegion(region, taken, region);
    XDestroyRegion(taken);
}

// Whether any of the window shows: its shape, cut to the screen and to each window it lies
// in, less every window stacked above its top-level window.
bool ShowsOnScreen(Display* display, Window window, Window root)
{
    Region shown = ShapeOnRoot(display, window, root);
    Region screen = XCreateRegion();
    XRectangle whole{0, 0, static_cast<unsigned short>(DisplayWidth(display, DefaultScreen(display))),
                     static_cast<unsigned short>(DisplayHeight(display, DefaultScreen(display)))};
    XUnionRectWithRegion(&whole, screen, screen);
    Intersect(shown, screen);

    Window top = window;
    for (;;) {
        Window parent = 0;
        Window rootReturn = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, top, &rootReturn, &parent, &children, &count) || windowGone) {
            XDestroyRegion(shown);
            return false;
        }
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        Intersect(shown, ShapeOnRoot(display, parent, root));
        top = parent;
    }

    // Bottom to top: what comes after the top-level window covers it.
    bool above = false;
    for (const Window other : harness::Children(display, root)) {
        if (other == top) {
            above = true;
            continue;
        }
        // A window above that goes while it is asked covers nothing; the error it
        // raises is not the probed window's.
        XWindowAttributes attributes;
        if (above && XGetWindowAttributes(display, other, &attributes) && !windowGone &&
            attributes.map_state == IsViewable && attributes.c_class == InputOutput)
            Subtract(shown, ShapeOnRoot(display, other, root));
        windowGone = false;
    }
    const bool empty = XEmptyRegion(shown);
    XDestroyRegion(shown);
    return !empty;
}

// Empty when the window answered, else why not.
std::string Ask(Display* display, Window window, int damageEvent)
{
    windowGone = false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || windowGone)
        return {};
    const Window root = attributes.root;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);

    if (Supports(display, window, ping)) {
        // The answer comes back to the root window with the stamp we sent; SDL sends it for
        // substructure listeners, Qt for structure ones.
        static long stamp = 1000;
        ++stamp;
        XSelectInput(display, root, SubstructureNotifyMask | StructureNotifyMask);
        XEvent message = {};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = protocols;
        message.xclient.format = 32;
        message.xclient.data.l[0] = static_cast<long>(ping);
        message.xclient.data.l[1] = stamp;
        message.xclient.data.l[2] = static_cast<long>(window);
        XSendEvent(display, window, False, NoEventMask, &message);
        XFlush(display);
        const bool answered =
            WaitForEvent(display, Clock::now() + std::chrono::seconds(1), [&](const XEvent& event) {
                return event.type == ClientMessage && event.xclient.message_type == protocols &&
                       static_cast<Atom>(event.xclient.data.l[0]) == ping && event.xclient.data.l[1] == stamp;
            });
        XSelectInput(display, root, NoEventMask);
        if (windowGone)
            return {};
        if (!answered)
            return "no answer to a ping within a second";
    }

    // The server sends an Expose only for what shows on the screen, so a window of which
    // nothing shows (moved off the screen but for a rounded-off corner, or covered by another
    // window such as its own dialog) is only pinged.
    const bool onScreen = ShowsOnScreen(display, window, root);
    if (attributes.map_state == IsViewable && onScreen && attributes.width > 2 && attributes.height > 2) {
        // A new damage object starts out with all that shows of the window as damaged and
        // reports that at once; only what is drawn after it has been emptied is the
        // program's redraw.
        const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
        XDamageSubtract(display, damage, None, None);
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        XClearArea(display, window, 0, 0, 0, 0, True);
        XFlush(display);
        const bool drawn =
            WaitForEvent(display, Clock::now() + std::chrono::seconds(1), [&](const XEvent& event) {
                return event.type == damageEvent + XDamageNotify &&
                       reinterpret_cast<const XDamageNotifyEvent&>(event).drawable == window;
            });
        XDamageDestroy(display, damage);
        XSync(display, False);
        if (windowGone)
            return {};
        // A window unmapped or covered in the meantime has nothing to draw.
        if (!drawn && XGetWindowAttributes(display, window, &attributes) && !windowGone &&
            attributes.map_state == IsViewable && ShowsOnScreen(display, window, root))
            return "no redraw within a second of an Expose";
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "soak-probe: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(NoteError);
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "soak-probe: the display has no Damage extension\n");
        return 2;
    }
    int result = 0;
    for (int i = 1; i < argc; ++i) {
        const Window window = std::strtoul(argv[i], nullptr, 0);
        const std::string why = Ask(display, window, damageEvent);
        if (!why.empty()) {
            std::fprintf(stderr, "window %s: %s\n", argv[i], why.c_str());
            result = 1;
        }
    }
    XCloseDisplay(display);
    return result;
}
