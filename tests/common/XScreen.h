#pragma once

// A connection of the driving program's own to a display, through Xlib: the windows of a
// program found by title and size, their pixels read, events awaited. (Kept apart from the
// other headers: Xlib's macros, such as None and Bool, clash with names elsewhere.)

#include "Process.h"

#include <X11/Xlib.h>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace harness {

// The children of a window, bottom to top; none when it is gone.
std::vector<Window> Children(Display* display, Window parent);

// Reads the display's events until one is found, or until the deadline; whether one was.
bool WaitForEvent(Display* display, Clock::time_point deadline,
                  const std::function<bool(const XEvent&)>& found);

// Finds a program's windows by title and size, and reads their pixels. Windows come and go
// between listing them and asking about them; a window that vanished is simply not the one
// looked for, so X errors are dropped instead of ending the driving program.
class TScreen
{
public:
    TScreen(const std::string& name, std::string title);
    ~TScreen();
    TScreen(const TScreen&) = delete;
    TScreen& operator=(const TScreen&) = delete;

    bool Connected() const { return display != nullptr; }

    // In the screen's top left corner, outside every window the program opens, so that it
    // never follows the pointer.
    void ParkPointer();

    // The program's viewable window of this size, if there is one. A window manager would put
    // the program's window inside a frame, so the frames' children are looked at too.
    std::optional<Window> Shown(int width, int height);

    // Where the window's top left corner lies on the screen.
    std::optional<std::pair<int, int>> Origin(Window window);

    // Whether every one of the points differs from black in the window: an unpainted window
    // shows the black root (Xvfb -br) through it.
    bool Painted(Window window, const std::vector<std::pair<int, int>>& points);

    // Asks the window to close as a window manager does when the player clicks its close
    // button: the WM_DELETE_WINDOW message of the WM_PROTOCOLS the window takes part in.
    void RequestClose(Window window);

    // Whether the window is still on the screen; a destroyed one is not.
    bool StillShown(Window window) { return Viewable(window); }

    // Whether the window is viewable and already drawn at the points, seen at one instant: the
    // server serves no other client during the look, so no paint slips in between the two.
    bool ShownAndPainted(Window window, const std::vector<std::pair<int, int>>& points);

    // The first viewable top-level window of at least this size, whatever its title and
    // program, that shows anything but the root's black at one of a grid of points over it; a
    // frame's children are looked at too. The first picture of a program whose windows are not
    // known beforehand.
    std::optional<Window> AnyPainted(int minWidth, int minHeight);

    // The window's width and height.
    std::optional<std::pair<int, int>> Size(Window window);

private:
    bool Viewable(Window window);
    bool IsProgramWindow(Window window, int width, int height);
    bool ShowsAnything(Window window, int minWidth, int minHeight);
    // A title property as its bytes, in whichever 8-bit encoding it was stored.
    std::string Text(Window window, Atom property);

    Display* const display;
    const std::string title;
    Window root = 0;
    unsigned long black = 0;
    Atom netWmName = 0;
};

} // namespace harness
