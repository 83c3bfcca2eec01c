/*
 * Sends an X11 window a made-up MapNotify if the watch outlives its patience. On other window
 * systems no thread is started and the destructor has nothing to do.
 */
#include "MapWatch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <chrono>
#include <string>

TMapWatch::TMapWatch(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    // The name and window are copied here so that the thread never touches SDL's own connection.
    const std::string displayName = DisplayString(info.info.x11.display);
    const Window target = info.info.x11.window;
    watcher = std::thread([this, displayName, target] {
        {
            std::unique_lock lock(mutex);
            // The predicate catches a finish signalled before the wait began.
            if (done.wait_for(lock, std::chrono::milliseconds(patienceMs), [this] { return finished; }))
                return;
        }
        Display* const display = XOpenDisplay(displayName.c_str());
        if (display == nullptr)
            return;
        // An empty event mask sends the event to the client that made the window: SDL alone.
        XEvent report{};
        report.xmap.type = MapNotify;
        report.xmap.event = target;
        report.xmap.window = target;
        XSendEvent(display, target, False, NoEventMask, &report);
        XCloseDisplay(display);
    });
}

TMapWatch::~TMapWatch()
{
    if (!watcher.joinable())
        return;
    {
        const std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_one();
    // The thread uses this object's mutex and condition, so it must end before they are destroyed.
    watcher.join();
}
