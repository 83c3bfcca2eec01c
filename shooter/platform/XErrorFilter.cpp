#include "XErrorFilter.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <mutex>

namespace {

XErrorHandler previousHandler = nullptr;

int FilterError(Display* display, XErrorEvent* error)
{
    const bool staleWindow = error->error_code == BadWindow &&
                             (error->request_code == X_SendEvent || error->request_code == X_ChangeProperty);
    if (staleWindow)
        return 0;
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

} // namespace

void InstallXErrorFilter()
{
    static std::once_flag once;
    std::call_once(once, [] { previousHandler = XSetErrorHandler(FilterError); });
}
