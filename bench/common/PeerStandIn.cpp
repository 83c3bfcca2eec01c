// A stand-in for a peer game, that the peer probe can be tried where no peer is installed: it
// shows at once a large window of the root's black and a small white one, neither of which is a
// first picture, and after the delay given in milliseconds a large white window, which is. It
// stays until it is ended.
//
//   peer_stand_in [DELAY_MS]

#include <X11/Xlib.h>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

void Show(Display* display, int x, int y, unsigned width, unsigned height, unsigned long pixel)
{
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, width, height, 0, pixel, pixel);
    XMapWindow(display, window);
    XSync(display, False);
}

} // namespace

int main(int argc, char** argv)
{
    const int delayMs = argc > 1 ? std::atoi(argv[1]) : 0;
    Display* const display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const int screen = DefaultScreen(display);
    Show(display, 0, 0, 400, 300, BlackPixel(display, screen));
    Show(display, 500, 0, 60, 60, WhitePixel(display, screen));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    Show(display, 100, 350, 320, 240, WhitePixel(display, screen));
    for (;;)
        pause();
}
