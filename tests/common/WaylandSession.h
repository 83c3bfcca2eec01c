#pragma once

// A Wayland desktop of the test's own: Debian's weston in a runtime folder of its own, with
// weston's own defaults (its window animations among them) but for a plain background and no
// panel, so that whatever a program shows stands out by its colour. With the X11 backend its
// output is a window on a virtual X server of its own, and through the backend's seat the
// pointer and keys of that server reach the Wayland programs. The headless backend shows
// nothing and offers no seat at all, as a kiosk or a remote session may. Programs are given
// no X display.

#include "Process.h"
#include "Screenshot.h"
#include "VirtualDisplay.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace harness {

// The size of what a program shows on the desktop.
struct TShownArea
{
    int width = 0;
    int height = 0;
};

class TWaylandCompositor
{
public:
    static constexpr std::uint32_t background = 0x204060;

    enum class TBackend
    {
        X11,
        Headless
    };

    explicit TWaylandCompositor(TScreenSize size = {}, TBackend backend = TBackend::X11);
    ~TWaylandCompositor();
    TWaylandCompositor(const TWaylandCompositor&) = delete;
    TWaylandCompositor& operator=(const TWaylandCompositor&) = delete;

    // The whole desktop as the compositor last drew it.
    std::optional<TScreenshot> Screenshot() const;

    // The compositor's log, with every protocol message its clients sent.
    fs::path Log() const { return runtime / "weston.log"; }

    // Whether a client has sent the request, as the log writes it (such as
    // xdg_toplevel@12.set_app_id("example")), within the limit.
    bool WaitUntilRequested(const std::string& request, Clock::duration limit = 10s) const;

    // Whether what shows on the desktop comes to fit, within the limit. A window is told from
    // the pointer by its size: its width is the longest run of pixels not the desktop's in any
    // row, its height the longest in any column.
    bool WaitUntilShown(const std::function<bool(TShownArea)>& fits, Clock::duration limit = 20s) const;

    static TShownArea Shown(const TScreenshot& shot);

    // The X display the compositor's output shows on, where xdotool reaches its seat; none
    // with the headless backend.
    std::string xDisplay;
    fs::path runtime;
    bool ready = false;
    // The X backend's virtual display; declared before the compositor, which it outlives.
    std::optional<TVirtualDisplay> display;
    std::optional<TChild> server;
};

} // namespace harness
