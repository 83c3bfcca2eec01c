/*
 * Plays one wave file at a time through an SDL audio device that is opened on demand and closed
 * when idle. Play starts the sound at once on an open device; otherwise it notes the path in
 * waiting, and the watcher thread opens the device and starts it. Feed runs on SDL's audio thread
 * and copies out samples until the sound ends. The mutex guards the mixer's own state, while the
 * playing sound and its position are shared with Feed under the device's lock, which is taken
 * after the mutex.
 */
#include "Osdlmixer.h"

#include <SDL.h>
#include <algorithm>
#include <alsa/asoundlib.h>
#include <cstring>

namespace {

// ALSA writes every device it tried and failed to open to standard error; on a machine
// without a sound card the game plays silent and says nothing, as it does for a missing sound.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

constexpr int wantedFrequency = 44100;
constexpr int wantedChannels = 2;
constexpr int bufferSamples = 1024;

} // namespace

OSdlMixer::OSdlMixer(std::chrono::milliseconds rest) : rest(rest)
{
    watcher = std::thread([this] { Watch(); });
}

OSdlMixer::~OSdlMixer()
{
    {
        const std::scoped_lock guard(mutex);
        stopping = true;
    }
    wake.notify_all();
    // Joined before the device is closed, because the watcher could otherwise still open one
    // afterwards.
    watcher.join();
    CloseDevice();
    if (started)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool OSdlMixer::Start()
{
    snd_lib_error_set_handler(QuietAlsa);
    // A machine without a sound device plays silent from here on.
    const bool ready = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && OpenDevice();
    {
        const std::scoped_lock guard(mutex);
        started = ready;
        unavailable = !ready;
        lastStart = std::chrono::steady_clock::now();
        if (ready && !waiting.empty())
            StartSound(waiting);
        // Cleared on failure too, or IsPlaying would go on answering true for a sound that cannot
        // start.
        waiting.clear();
    }
    wake.notify_all();
    return ready;
}

bool OSdlMixer::OpenDevice()
{
    SDL_AudioSpec wanted{};
    wanted.freq = wantedFrequency;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = wantedChannels;
    wanted.samples = bufferSamples;
    wanted.callback = Feed;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    const SDL_AudioDeviceID opened = SDL_OpenAudioDevice(
        nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (opened == 0)
        return false;
    const std::scoped_lock guard(mutex);
    device = opened;
    // Sounds made for another format are made again.
    if (got.freq != frequency || got.format != format || got.channels != channels)
        sounds.clear();
    frequency = got.freq;
    format = got.format;
    channels = got.channels;
    silence = got.silence;
    // SDL opens a device paused. Feed is first called after this, when the format and silence
    // value are already set.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void OSdlMixer::CloseDevice()
{
    SDL_AudioDeviceID closing = 0;
    {
        const std::scoped_lock guard(mutex);
        closing = device;
        device = 0;
    }
    // Closed without the mutex: closing waits for SDL's audio thread, which takes it.
    if (closing != 0)
        SDL_CloseAudioDevice(closing);
    const std::scoped_lock guard(mutex);
    // The device is 0 by now, so no device lock is taken. A sound noted in waiting during the
    // close is kept.
    SetPlaying(nullptr);
}

void OSdlMixer::Feed(void* self, std::uint8_t* stream, int length)
{
    // SDL holds the device's lock around this call, which guards what plays; the mixer's
    // mutex is not taken here, since the mixer takes the device's lock while it holds it.
    auto* const mixer = static_cast<OSdlMixer*>(self);
    const auto wanted = static_cast<std::size_t>(length);
    std::size_t copied = 0;
    if (const TSound* const sound = mixer->playing.get()) {
        // With 10000 bytes of samples, 8192 already played and 4096 wanted, this copies 1808
        // bytes; the sound is then dropped and the other 2288 bytes are filled with silence.
        copied = std::min(wanted, sound->samples.size() - mixer->played);
        std::memcpy(stream, sound->samples.data() + mixer->played, copied);
        mixer->played += copied;
        if (mixer->played >= sound->samples.size()) {
            mixer->playing.reset();
            mixer->played = 0;
        }
    }
    std::memset(stream + copied, mixer->silence, wanted - copied);
}

void OSdlMixer::SetPlaying(std::shared_ptr<const TSound> sound)
{
    if (device != 0)
        SDL_LockAudioDevice(device);
    playing = std::move(sound);
    played = 0;
    if (device != 0)
        SDL_UnlockAudioDevice(device);
}

bool OSdlMixer::Playing()
{
    if (device != 0)
        SDL_LockAudioDevice(device);
    const bool busy = playing != nullptr;
    if (device != 0)
        SDL_UnlockAudioDevice(device);
    return busy;
}

bool OSdlMixer::IsPlaying()
{
    const std::scoped_lock guard(mutex);
    return !waiting.empty() || Playing();
}

bool OSdlMixer::Play(const std::filesystem::path& file)
{
    const std::scoped_lock guard(mutex);
    if (unavailable)
        return false;
    lastStart = std::chrono::steady_clock::now();
    if (device != 0)
        return StartSound(file.string());
    // Only one path is kept, so a later request replaces an earlier one. True means no more than
    // accepted here, as the file is not read until the device is open.
    waiting = file.string();
    wake.notify_all();
    return true;
}

void OSdlMixer::Stop()
{
    const std::scoped_lock guard(mutex);
    waiting.clear();
    SetPlaying(nullptr);
}

bool OSdlMixer::DeviceOpen()
{
    const std::scoped_lock guard(mutex);
    return device != 0;
}

bool OSdlMixer::StartSound(const std::string& file)
{
    auto found = sounds.find(file);
    if (found == sounds.end()) {
        SDL_AudioSpec source{};
        std::uint8_t* buffer = nullptr;
        std::uint32_t length = 0;
        if (SDL_LoadWAV(file.c_str(), &source, &buffer, &length) == nullptr)
            return false;
        // Once to the device's format, so that playing is only a copy.
        SDL_AudioCVT convert;
        const int built = SDL_BuildAudioCVT(&convert, source.format, source.channels, source.freq, format,
                                            static_cast<std::uint8_t>(channels), frequency);
        auto sound = std::make_shared<TSound>();
        if (built >= 0) {
            // SDL converts in place, so the buffer needs room for the largest intermediate size,
            // length times len_mult. It is cut afterwards to what was really produced: len_cvt, or
            // the original length when built is 0 and nothing had to change.
            sound->samples.resize(static_cast<std::size_t>(length) *
                                  static_cast<std::size_t>(convert.len_mult));
            std::memcpy(sound->samples.data(), buffer, length);
            convert.buf = sound->samples.data();
            convert.len = static_cast<int>(length);
            if (built == 0 || SDL_ConvertAudio(&convert) == 0)
                sound->samples.resize(static_cast<std::size_t>(built == 0 ? convert.len : convert.len_cvt));
            else
                sound->samples.clear();
        }
        SDL_FreeWAV(buffer);
        // A failed conversion ends up here as an empty sound. It is not cached, so the next
        // request reads the file again.
        if (sound->samples.empty())
            return false;
        found = sounds.emplace(file, std::move(sound)).first;
    }
    SetPlaying(found->second);
    return true;
}

void OSdlMixer::Watch()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(mutex);
    while (!stopping) {
        if (device == 0) {
            wake.wait(lock, [this] { return stopping || device != 0 || (started && !waiting.empty()); });
            if (stopping)
                break;
            // Start opened it.
            if (device != 0)
                continue;
            // Play and Stop only note what they want while the device is closed.
            lock.unlock();
            // OpenDevice locks the mutex itself, so it must not be held here. Stop may empty
            // waiting meanwhile, which is why it is checked again below.
            const bool opened = OpenDevice();
            lock.lock();
            if (!opened) {
                // Without this the wait above would return at once and the loop would retry
                // endlessly. A later Play sets waiting again and causes a new attempt.
                waiting.clear();
                continue;
            }
            if (!waiting.empty()) {
                StartSound(waiting);
                waiting.clear();
            }
            continue;
        }
        // The rest counts from the last request, not from the sound's end. With a rest of 3 s, a 5
        // s sound is found still playing at 3 s, then checked about every 250 ms, and the device
        // closes soon after it ends. A newer Play moves lastStart, which is read afresh each
        // round.
        const Clock::time_point restAt = lastStart + rest;
        const Clock::time_point now = Clock::now();
        if (now >= restAt && !Playing()) {
            lock.unlock();
            CloseDevice();
            lock.lock();
            continue;
        }
        wake.wait_until(lock, std::max(restAt, now + std::chrono::milliseconds(250)),
                        [this] { return stopping; });
    }
}
