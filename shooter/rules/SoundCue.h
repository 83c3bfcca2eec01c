#pragma once

#include <cstdint>

// The sounds the rules ask for; the play window decides what each sounds like.
enum class TSoundCue : std::uint8_t
{
    StainBorn,   // a new stain leaves its birth place, or a stain starts to fall
    StainWiped,  // a stain of a match is wiped away (one of two looks)
    StainWiped2, // the other look
    DropFired,   // the drop leaves the launcher
    WallBounce,  // the drop banks off a wall
    DropStuck,   // the drop comes to rest
    BoardPushed, // a stain moves down with a penalty
    ColourLost,  // a colour has left play
    GameWon,
    GameLost
};
inline constexpr int soundCueCount = static_cast<int>(TSoundCue::GameLost) + 1;
