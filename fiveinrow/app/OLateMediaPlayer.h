#pragma once

#include "OMediaPlayer.h"

#include <memory>
#include <string>
#include <vector>

// The window's media player, which loads the audio module (the mixer, FluidSynth and the sound
// servers' libraries, a third of what the program would load at its start) at its first Open,
// which the window asks for once it has its first picture: the program starts and draws
// without them. Until the module is loaded, and where it cannot be, the player is silent, as
// one without an audio device.
class OLateMediaPlayer : public OMediaPlayer
{
public:
    OLateMediaPlayer() = default;
    ~OLateMediaPlayer() override;
    OLateMediaPlayer(const OLateMediaPlayer&) = delete;
    OLateMediaPlayer& operator=(const OLateMediaPlayer&) = delete;

    // False also when the module cannot be loaded.
    bool Open(const std::filesystem::path& musicFile) override;
    void Close() override;
    void Play() override;
    void Stop() override;
    bool Playing() const override;
    void PlaySound(const std::filesystem::path& waveFile) override;

    // Where the module is looked for, in this order: beside the program (the build tree), then
    // in the private library folder of an installed game. An empty list looks nowhere.
    std::vector<std::filesystem::path> modulePlaces = DefaultPlaces();
    static std::vector<std::filesystem::path> DefaultPlaces();

    static constexpr const char* ModuleName = "quorrel-audio.so";

private:
    bool Load();

    bool tried = false;
    std::unique_ptr<OMediaPlayer> player;
};
