/*
 * Stands between Xlib and the program for two kinds of trouble. Protocol errors pass through
 * FilterError, which swallows the harmless ones and forwards the rest to the handler that was set
 * before it. Loss of the connection goes to OnDisplayLost, which ends the process.
 */
#include "XErrorFilter.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <atomic>
#include <mutex>
#include <sys/types.h>
#include <unistd.h>

namespace {

XErrorHandler previousHandler = nullptr;

void (*displayLost)() = nullptr;
int displayLostExit = 1;
pid_t displayOwner = 0;
std::atomic<bool> lost{false};

int OnDisplayLost(Display*)
{
    // _exit skips atexit handlers and static destructors, which could touch the dead display or,
    // in a forked child, the parent's state.
    if (getpid() != displayOwner)
        _exit(displayLostExit);
    // Set before the callback runs, so that DisplayLost already answers true inside it.
    lost = true;
    if (displayLost != nullptr)
        displayLost();
    _exit(displayLostExit);
}

int FilterError(Display* display, XErrorEvent* error)
{
    if (IsHarmlessXError(error->error_code, error->request_code))
        return 0;
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

} // namespace

bool IsHarmlessXError(int errorCode, int requestCode)
{
    const bool staleWindow =
        errorCode == BadWindow &&
        (requestCode == X_SendEvent || requestCode == X_ChangeProperty || requestCode == X_SetInputFocus);
    // The focus asked for a window that was mapped when SDL looked, but that the window
    // manager minimised or hid before the server got the request.
    const bool focusOnHiddenWindow = errorCode == BadMatch && requestCode == X_SetInputFocus;
    return staleWindow || focusOnHiddenWindow;
}

void InstallXErrorFilter()
{
    static std::once_flag once;
    std::call_once(once, [] { previousHandler = XSetErrorHandler(FilterError); });
}

void InstallDisplayLossHandler(void (*onLost)(), int exitCode)
{
    displayLost = onLost;
    displayLostExit = exitCode;
    displayOwner = getpid();
    XSetIOErrorHandler(OnDisplayLost);
}

bool DisplayLost()
{
    return lost.load();
}
