#include "Osdlmixer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

namespace {

constexpr int effectChannel = 0;

// ALSA writes every device it tried and failed to open to standard error; on a machine
// without a sound card the game plays silent and says nothing, as it does for a missing sound.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void OSdlMixer::TChunkCloser::operator()(Mix_Chunk* chunk) const
{
    Mix_FreeChunk(chunk);
}

std::unique_ptr<OSdlMixer> OSdlMixer::Open()
{
    snd_lib_error_set_handler(QuietAlsa);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(1);
    return std::unique_ptr<OSdlMixer>(new OSdlMixer());
}

OSdlMixer::~OSdlMixer()
{
    Mix_HaltChannel(-1);
    chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool OSdlMixer::IsPlaying()
{
    return Mix_Playing(effectChannel) != 0;
}

bool OSdlMixer::Play(const std::filesystem::path& file)
{
    auto found = chunks.find(file.string());
    if (found == chunks.end()) {
        // The file is closed here: SDL_mixer does not close it when it cannot decode it.
        SDL_RWops* const source = SDL_RWFromFile(file.c_str(), "rb");
        if (source == nullptr)
            return false;
        std::unique_ptr<Mix_Chunk, TChunkCloser> chunk(Mix_LoadWAV_RW(source, 0));
        SDL_RWclose(source);
        if (!chunk)
            return false;
        found = chunks.emplace(file.string(), std::move(chunk)).first;
    }
    return Mix_PlayChannel(effectChannel, found->second.get(), 0) == effectChannel;
}

void OSdlMixer::Stop()
{
    Mix_HaltChannel(effectChannel);
}
