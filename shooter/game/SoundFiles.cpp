/*
 * Turns a sound cue into a file name through a table indexed by the cue's number.
 */
#include "SoundFiles.h"

#include <array>

namespace {

// The rows must stay in the order of TSoundCue's values, since nothing but position ties a file to
// its cue.
constexpr std::array<const char*, soundCueCount> files = {
    "WAV\\born.wav",    // StainBorn
    "WAV\\Kill.wav",    // StainWiped
    "WAV\\Kill_2.wav",  // StainWiped2
    "WAV\\Fly.wav",     // DropFired
    "WAV\\Wall.wav",    // WallBounce
    "WAV\\Plux.wav",    // DropStuck
    "WAV\\btPaint.wav", // BoardPushed
    "WAV\\LostCol.wav", // ColourLost
    "WAV\\Fanfar.wav",  // GameWon
    "WAV\\Bad.wav",     // GameLost
};

} // namespace

const char* SoundFileFor(TSoundCue cue)
{
    const auto index = static_cast<std::size_t>(cue);
    // A value past the table gets the fallback string instead of a read outside the array.
    return index < files.size() ? files[index] : "";
}
