#include "WaylandSession.h"

#include "Wait.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace harness {

TWaylandCompositor::TWaylandCompositor(TScreenSize size, TBackend backend)
{
    runtime = fs::temp_directory_path() / ("wayland-e2e-" + std::to_string(getpid()));
    fs::remove_all(runtime);
    fs::create_directories(runtime);
    if (backend == TBackend::X11) {
        display.emplace(size);
        if (!display->name)
            return;
    }
    // The protocol's libraries refuse a runtime folder others may read.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path config = runtime / "weston.ini";
    std::ofstream(config) << "[shell]\nbackground-color=0xff" << std::hex << background << std::dec
                          << "\npanel-position=none\n";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string socket = "wayland-e2e";
    std::vector<std::string> arguments{"weston",
                                       "--socket=" + socket,
                                       "--width=" + std::to_string(size.width),
                                       "--height=" + std::to_string(size.height),
                                       "--config=" + config.string(),
                                       "--logger-scopes=log,proto",
                                       "--log=" + Log().string()};
    if (backend == TBackend::X11) {
        arguments.insert(arguments.begin() + 1, {"--backend=x11-backend.so", "--use-pixman"});
        xDisplay = *display->name;
    } else {
        arguments.insert(arguments.begin() + 1, "--backend=headless-backend.so");
    }
    server.emplace(arguments);
    // Up once the shell has drawn the desktop; the headless one once it takes clients.
    ready = WaitUntil(
        [&] {
            if (!fs::exists(runtime / socket))
                return false;
            if (backend == TBackend::Headless)
                return true;
            // Weston draws the X pointer over its output wherever it lies: two corners of the
            // three are enough.
            const std::optional<TScreenshot> shot = Screenshot();
            if (!shot)
                return false;
            const int right = shot->width - 10;
            const int bottom = shot->height - 10;
            return (shot->At(10, 10) == background) + (shot->At(right, 10) == background) +
                       (shot->At(right, bottom) == background) >=
                   2;
        },
        10s);
    if (!ready) {
        server.reset();
        return;
    }
    // Weston draws the pointer over its output, where a window it places may touch it: it
    // goes to the far corner, out of the way of what the tests measure.
    // (A single jump may come before the output takes the pointer; a second move follows.)
    if (backend == TBackend::X11)
        Shell("DISPLAY=" + xDisplay + " xdotool mousemove " + std::to_string(size.width / 2) + " " +
              std::to_string(size.height / 2) + " sleep 0.2 mousemove " + std::to_string(size.width - 1) +
              " " + std::to_string(size.height - 1) + " sleep 0.2");
    // Programs find this desktop and no X display; the toolkits are told to use it, and
    // to play no sound on a machine that may have no sound card.
    setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
    unsetenv("DISPLAY");
    setenv("SDL_VIDEODRIVER", "wayland", 1);
    setenv("QT_QPA_PLATFORM", "wayland", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TWaylandCompositor::~TWaylandCompositor()
{
    server.reset();
    fs::remove_all(runtime);
}

std::optional<TScreenshot> TWaylandCompositor::Screenshot() const
{
    return harness::Screenshot("wayland-e2e-shot-", xDisplay);
}

bool TWaylandCompositor::WaitUntilRequested(const std::string& request, Clock::duration limit) const
{
    return WaitUntil(
        [&] {
            std::ifstream in(Log());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            return text.find(request) != std::string::npos;
        },
        limit, 100ms);
}

bool TWaylandCompositor::WaitUntilShown(const std::function<bool(TShownArea)>& fits,
                                        Clock::duration limit) const
{
    return WaitUntil(
        [&] {
            const std::optional<TScreenshot> shot = Screenshot();
            return shot && fits(Shown(*shot));
        },
        limit, 100ms);
}

TShownArea TWaylandCompositor::Shown(const TScreenshot& shot)
{
    TShownArea area;
    std::vector<int> down(static_cast<std::size_t>(shot.width), 0);
    for (int y = 0; y < shot.height; ++y) {
        int across = 0;
        for (int x = 0; x < shot.width; ++x) {
            const bool shown = shot.At(x, y) != background;
            across = shown ? across + 1 : 0;
            down[x] = shown ? down[x] + 1 : 0;
            area.width = std::max(area.width, across);
            area.height = std::max(area.height, down[x]);
        }
    }
    return area;
}

} // namespace harness
