#pragma once

// A Wayland desktop of the test's own: Debian's weston in a runtime folder of its own, its
// output a window on a virtual X server of its own. Weston's headless backend would need no X
// server, but it offers no seat, and SDL 2.26 ends with a segmentation fault in its start-up on
// a compositor without one; every desktop has a seat, and through the X backend's one the
// pointer and keys of the virtual X server reach the Wayland programs. Those programs are
// given no X display. The desktop's background is one plain colour and it has no panel, so
// that whatever a program shows stands out by its colour.

#include "XSession.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace e2e {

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

    explicit TWaylandCompositor(TScreenSize size = {}) : display(size)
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
            "/usr/bin/weston", "--backend=x11-backend.so", "--use-pixman", "--socket=" + socket,
            "--width=" + std::to_string(size.width), "--height=" + std::to_string(size.height),
            "--config=" + config.string(), "--logger-scopes=log,proto", "--log=" + Log().string()});
        xDisplay = *display.name;
        // Up once the shell has drawn the desktop.
        for (int i = 0; i < 200 && !ready; ++i) {
            if (fs::exists(runtime / socket)) {
                const std::optional<TScreenshot> shot = Screenshot();
                ready = shot && shot->At(10, 10) == background;
            }
            if (!ready)
                std::this_thread::sleep_for(50ms);
        }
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
    ~TWaylandCompositor()
    {
        server.reset();
        fs::remove_all(runtime);
    }
    TWaylandCompositor(const TWaylandCompositor&) = delete;
    TWaylandCompositor& operator=(const TWaylandCompositor&) = delete;

    // The whole desktop as the compositor last drew it.
    std::optional<TScreenshot> Screenshot() const
    {
        const fs::path file = runtime / "shot.ppm";
        if (!Shell("DISPLAY=" + xDisplay + " import -window root -depth 8 ppm:" + file.string()))
            return std::nullopt;
        return ReadScreenshot(file);
    }

    // The compositor's log, with every protocol message its clients sent.
    fs::path Log() const { return runtime / "weston.log"; }

    // Whether a client has sent the request, as the log writes it (such as
    // xdg_toplevel@12.set_app_id("example")), within the limit.
    bool WaitUntilRequested(const std::string& request, std::chrono::milliseconds limit = 10s) const
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            std::ifstream in(Log());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text.find(request) != std::string::npos)
                return true;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    // Whether what shows on the desktop comes to fit, within the limit. A window is told from
    // the pointer by its size: its width is the longest run of pixels not the desktop's in any
    // row, its height the longest in any column.
    bool WaitUntilShown(const std::function<bool(TShownArea)>& fits,
                        std::chrono::milliseconds limit = 20s) const
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            if (const std::optional<TScreenshot> shot = Screenshot(); shot && fits(Shown(*shot)))
                return true;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    static TShownArea Shown(const TScreenshot& shot)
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

    // The X display the compositor's output shows on, where xdotool reaches its seat.
    std::string xDisplay;
    fs::path runtime;
    bool ready = false;
    // Declared before the compositor, which it outlives.
    TVirtualDisplay display;
    std::optional<TChild> server;
};

} // namespace e2e
