// Drizzlewick: the colour-drop shooter. Opens the desktop through SDL and runs the game.

#include "Osdlplatform.h"
#include "Startup.h"

#include <cstdio>
#include <memory>

int main()
{
    const std::unique_ptr<OSdlPlatform> platform = OSdlPlatform::Open();
    if (!platform) {
        std::fputs("Drizzlewick needs a graphical desktop to open its window on.\n", stderr);
        return TDrizzlewick::exitWindowFailed;
    }
    OPlatform::SetCurrent(platform.get());
    TDrizzlewick game;
    const int code = game.Run();
    OPlatform::SetCurrent(nullptr);
    return code;
}
