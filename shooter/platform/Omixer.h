#pragma once

#include <filesystem>

// The audio device as the sound player sees it: one voice for effects.
class OMixer
{
public:
    virtual ~OMixer() = default;
    virtual bool IsPlaying() = 0;
    // Starts a wave file on the voice; false when the file cannot be played.
    virtual bool Play(const std::filesystem::path& file) = 0;
    virtual void Stop() = 0;
};
