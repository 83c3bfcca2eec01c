#include "Osdlplatform.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// The program must be able to tell the player that there is no display, so opening the
// platform without one reports it instead of failing later.
TEST(SdlPlatformOpen, ReportsAMissingDisplay)
{
    const char* const display = std::getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    unsetenv("DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    EXPECT_EQ(OSdlPlatform::Open(), nullptr);
    unsetenv("SDL_VIDEODRIVER");
    if (display != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
}

} // namespace
