#pragma once

#include <filesystem>
#include <functional>

// The game's media player as the window uses it: the background music and the move sound.
// The player itself (OMusic) lives in the audio module with the mixer and the synthesizer, which
// the program loads only once its window has its first picture (OLateMediaPlayer).
class OMediaPlayer
{
public:
    virtual ~OMediaPlayer() = default;

    // Opens the audio device and the music file; false when either cannot be opened.
    virtual bool Open(const std::filesystem::path& musicFile) = 0;
    virtual void Close() = 0;
    // Plays the music once from the beginning.
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual bool Playing() const = 0;
    // Starts the sound without waiting for it; a missing or damaged file is silence.
    virtual void PlaySound(const std::filesystem::path& waveFile) = 0;

    // Called on the interface thread when a play command has run to its end.
    std::function<void()> onNotify;
};

// The audio module's one entry point: a new player, which the caller owns.
extern "C" {
using TNewMediaPlayer = OMediaPlayer* (*)();
}
constexpr const char* NewMediaPlayerName = "QuorrelNewMediaPlayer";
