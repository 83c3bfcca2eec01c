#pragma once

#include "TPackedWave.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

// The background tune rendered once into samples, so that the synthesizer is idle while it
// plays: a minute of music then costs the mixer a copy per buffer instead of a synthesis.
class TTuneRender
{
public:
    // The tune (the bytes of a Standard MIDI File) played through FluidSynth with the sound
    // font, as the mixer's own MIDI player plays it: the synthesizer's defaults at the device's
    // rate, full gain, 16-bit stereo, in the player's blocks of 4096 frames until the player
    // reports the end. Given as a RIFF WAVE file, which the mixer plays as music from memory.
    //
    // None when FluidSynth takes neither the font nor the tune, when the tune gives no sound
    // at all, when it runs longer than maxSeconds (its samples would cost more memory than
    // the synthesizer's time is worth), or when cancel is set, which is looked at between
    // blocks.
    static std::optional<std::string> Wave(std::string_view midi, const std::string& soundFont, int rate,
                                           int maxSeconds, const std::atomic<bool>& cancel);

    // The same tune packed as it is rendered (TPackedWave), so that its plain samples are never
    // held whole: the memory the rendering takes is the packed tune's and a block's.
    static std::optional<TPackedWave> Packed(std::string_view midi, const std::string& soundFont, int rate,
                                             int maxSeconds, const std::atomic<bool>& cancel);

    static constexpr int BlockFrames = 4096;
};
