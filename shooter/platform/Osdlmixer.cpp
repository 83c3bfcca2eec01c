#include "Osdlmixer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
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

OSdlMixer::OSdlMixer(std::chrono::milliseconds rest) : rest(rest) {}

std::unique_ptr<OSdlMixer> OSdlMixer::Open(std::chrono::milliseconds rest)
{
    snd_lib_error_set_handler(QuietAlsa);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    if (!OpenDevice()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<OSdlMixer> mixer(new OSdlMixer(rest));
    mixer->deviceOpen = true;
    mixer->lastStart = std::chrono::steady_clock::now();
    mixer->TakeDeviceFormat();
    mixer->watcher = std::thread([mixer = mixer.get()] { mixer->Watch(); });
    return mixer;
}

OSdlMixer::~OSdlMixer()
{
    {
        const std::scoped_lock guard(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (watcher.joinable())
        watcher.join();
    if (deviceOpen)
        Mix_HaltChannel(-1);
    chunks.clear();
    if (deviceOpen)
        Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool OSdlMixer::OpenDevice()
{
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0)
        return false;
    Mix_AllocateChannels(1);
    return true;
}

void OSdlMixer::TakeDeviceFormat()
{
    int newFrequency = 0;
    Uint16 newFormat = 0;
    int newChannels = 0;
    Mix_QuerySpec(&newFrequency, &newFormat, &newChannels);
    if (newFrequency != frequency || newFormat != format || newChannels != channels)
        chunks.clear();
    frequency = newFrequency;
    format = newFormat;
    channels = newChannels;
}

bool OSdlMixer::IsPlaying()
{
    const std::scoped_lock guard(mutex);
    return !waiting.empty() || (deviceOpen && Mix_Playing(effectChannel) != 0);
}

bool OSdlMixer::Play(const std::filesystem::path& file)
{
    const std::scoped_lock guard(mutex);
    lastStart = std::chrono::steady_clock::now();
    if (deviceOpen)
        return StartSound(file.string());
    waiting = file.string();
    wake.notify_all();
    return true;
}

void OSdlMixer::Stop()
{
    const std::scoped_lock guard(mutex);
    waiting.clear();
    if (deviceOpen)
        Mix_HaltChannel(effectChannel);
}

bool OSdlMixer::DeviceOpen()
{
    const std::scoped_lock guard(mutex);
    return deviceOpen;
}

bool OSdlMixer::StartSound(const std::string& file)
{
    auto found = chunks.find(file);
    if (found == chunks.end()) {
        // The file is closed here: SDL_mixer does not close it when it cannot decode it.
        SDL_RWops* const source = SDL_RWFromFile(file.c_str(), "rb");
        if (source == nullptr)
            return false;
        std::unique_ptr<Mix_Chunk, TChunkCloser> chunk(Mix_LoadWAV_RW(source, 0));
        SDL_RWclose(source);
        if (!chunk)
            return false;
        found = chunks.emplace(file, std::move(chunk)).first;
    }
    return Mix_PlayChannel(effectChannel, found->second.get(), 0) == effectChannel;
}

void OSdlMixer::Watch()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(mutex);
    while (!stopping) {
        if (!deviceOpen) {
            wake.wait(lock, [this] { return stopping || !waiting.empty(); });
            if (stopping)
                break;
            // Play and Stop only note what they want while the device is closed.
            lock.unlock();
            const bool opened = OpenDevice();
            lock.lock();
            if (!opened) {
                waiting.clear();
                continue;
            }
            deviceOpen = true;
            TakeDeviceFormat();
            if (!waiting.empty()) {
                StartSound(waiting);
                waiting.clear();
            }
            continue;
        }
        const Clock::time_point restAt = lastStart + rest;
        const Clock::time_point now = Clock::now();
        if (now >= restAt && Mix_Playing(-1) == 0) {
            // Closed without the mutex: closing waits for SDL's audio thread to end.
            deviceOpen = false;
            lock.unlock();
            Mix_CloseAudio();
            lock.lock();
            continue;
        }
        wake.wait_until(lock, std::max(restAt, now + std::chrono::milliseconds(250)),
                        [this] { return stopping; });
    }
}
