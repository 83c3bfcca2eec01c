#include "ShooterArt.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

namespace {

// Cairo and fontconfig keep font caches for the whole process; the art is made once,
// so they are handed back when it is done and leak checkers see a clean exit.
class OFontCaches
{
public:
    OFontCaches() = default;
    ~OFontCaches()
    {
        cairo_debug_reset_static_data();
        FcFini();
    }
    OFontCaches(const OFontCaches&) = delete;
    OFontCaches& operator=(const OFontCaches&) = delete;
};

} // namespace

TArtSet BuildShooterArt()
{
    const OFontCaches caches;
    TArtSet art;
    AddBallArt(art);
    AddLauncherArt(art);
    AddTableArt(art);
    AddControlArt(art);
    AddDialogArt(art);
    AddSignArt(art);
    AddIntroArt(art);
    AddShooterSounds(art);
    return art;
}
