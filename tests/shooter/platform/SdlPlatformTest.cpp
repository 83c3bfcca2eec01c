#include "Osdlplatform.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>

namespace {

// The program must be able to tell the player that there is no display, so opening the
// platform without one reports it instead of failing later, and never falls back to a
// driver that draws nowhere: no display named, or one named that is not running.
TEST(SdlPlatformOpen, ReportsAMissingDisplay)
{
    const auto saved = [](const char* name) {
        const char* const value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    const std::optional<std::string> display = saved("DISPLAY");
    const std::optional<std::string> wayland = saved("WAYLAND_DISPLAY");
    const std::optional<std::string> driver = saved("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");

    unsetenv("DISPLAY");
    EXPECT_EQ(OSdlPlatform::Open(), nullptr) << "no display named";
    setenv("DISPLAY", ":239", 1);
    EXPECT_EQ(OSdlPlatform::Open(), nullptr) << "a display that is not running";
    unsetenv("DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    EXPECT_EQ(OSdlPlatform::Open(), nullptr) << "the driver named has no display";

    for (const auto& [name, value] : {std::pair{"DISPLAY", display}, std::pair{"WAYLAND_DISPLAY", wayland},
                                      std::pair{"SDL_VIDEODRIVER", driver}}) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
}

} // namespace
