#include "ShooterArt.h"

#include "Paint.h"

#include <cairo.h>
#include <cstring>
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

bool StudioFontInstalled()
{
    const OFontCaches caches;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(Paint::fontFamily));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* family = nullptr;
    const bool found = match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                       std::strcmp(reinterpret_cast<const char*>(family), Paint::fontFamily) == 0;
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
}
