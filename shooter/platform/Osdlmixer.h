#pragma once

#include "Omixer.h"

#include <map>
#include <memory>
#include <string>

struct Mix_Chunk;

// The effects voice on SDL2_mixer: one channel, wave files loaded once and kept.
class OSdlMixer final : public OMixer
{
public:
    // The mixer on the default audio device, or none when no device can be opened.
    static std::unique_ptr<OSdlMixer> Open();
    ~OSdlMixer() override;
    OSdlMixer(const OSdlMixer&) = delete;
    OSdlMixer& operator=(const OSdlMixer&) = delete;

    bool IsPlaying() override;
    bool Play(const std::filesystem::path& file) override;
    void Stop() override;

private:
    OSdlMixer() = default;

    struct TChunkCloser
    {
        void operator()(Mix_Chunk* chunk) const;
    };

    std::map<std::string, std::unique_ptr<Mix_Chunk, TChunkCloser>> chunks;
};
