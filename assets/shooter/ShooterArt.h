#pragma once

#include "ClipWriter.h"
#include "TSound.h"

#include <string>
#include <utility>
#include <vector>

// Every picture, clip and sound file of the shooter, by its path under the program
// folder ('/' separated, in the exact case the game names it).
struct TArtSet
{
    std::vector<std::pair<std::string, TClipBuilder>> clips;
    std::vector<std::pair<std::string, TImage>> bitmaps;
    std::vector<std::pair<std::string, TSound>> sounds;
};

TArtSet BuildShooterArt();
// Whether fontconfig has the studio's font; without it the lettering would silently come
// out in some other face.
bool StudioFontInstalled();

// The parts of the set, each in its own unit.
void AddBallArt(TArtSet& art);
void AddLauncherArt(TArtSet& art);
void AddTableArt(TArtSet& art);
void AddControlArt(TArtSet& art);
void AddDialogArt(TArtSet& art);
void AddSignArt(TArtSet& art);
void AddIntroArt(TArtSet& art);
void AddShooterSounds(TArtSet& art);
