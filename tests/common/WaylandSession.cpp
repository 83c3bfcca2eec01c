#include "WaylandSession.h"

#include "Wait.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace harness {

TWaylandCompositor::TWaylandCompositor(TScreenSize size) : display(size)
{
    runtime = fs::temp_directory_path() / ("wayland-e2e-" + std::to_string(getpid()));
    fs::remove_all(runtime);
    fs::create_directories(runtime);
    if (!display.name)
        return;
    // The protocol's libraries refuse a runtime folder others may read.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path config = runtime / "weston.ini";
    std::ofstream(config) << "[core]\nidle-time=0\n"
                          << "[shell]\nbackground-color=0xff" << std::hex << background << std::dec
                          << "\npanel-position=none\nlocking=false\nanimation=none\n"
                          << "startup-animation=none\nclose-animation=none\nfocus-animation=none\n"
                          << "[input-method]\npath=\n";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string socket = "wayland-e2e";
    server.emplace(std::vector<std::string>{
        "weston", "--backend=x11-backend.so", "--use-pixman", "--socket=" + socket,
        "--width=" + std::to_string(size.width), "--height=" + std::to_string(size.height),
        "--config=" + config.string(), "--logger-scopes=log,proto", "--log=" + Log().string()});
    xDisplay = *display.name;
    // Up once the shell has drawn the desktop.
    ready = WaitUntil(
        [&] {
            if (!fs::exists(runtime / socket))
                return false;
            const std::optional<TScreenshot> shot = Screenshot();
            return shot && shot->At(10, 10) == background;
        },
        10s);
    if (!ready) {
        server.reset();
        return;
    }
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
