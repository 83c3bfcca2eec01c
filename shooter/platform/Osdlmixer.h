#pragma once

#include "Omixer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The effects voice on SDL's own audio: one sound at a time, wave files converted once to
// the device's format and kept. The game's sounds are plain wave files, so no decoder
// library is loaded for them.
//
// Nothing of the sound system is touched until Start, which the platform calls once the
// first picture is on the screen: the audio back ends and their libraries are not what a
// player waits for. The sound device is closed while the game is silent for a while (rest),
// and opened again for the next sound: an open device keeps SDL's audio thread feeding it
// silence, which is most of what the game costs at rest. Opening takes the sound system a
// moment, so it happens on a thread of the mixer's own and the sound asked for meanwhile
// starts once the device is there; Play never waits for it.
class OSdlMixer final : public OMixer
{
public:
    explicit OSdlMixer(std::chrono::milliseconds rest = std::chrono::seconds(3));
    ~OSdlMixer() override;
    OSdlMixer(const OSdlMixer&) = delete;
    OSdlMixer& operator=(const OSdlMixer&) = delete;

    // Main thread, once: sets up SDL's audio. False when there is none; the game is then
    // silent, as it is for a missing sound.
    bool Start();

    bool IsPlaying() override;
    bool Play(const std::filesystem::path& file) override;
    void Stop() override;
    // Whether the sound device is open now.
    bool DeviceOpen();

private:
    struct TSound
    {
        std::vector<std::uint8_t> samples; // in the device's format
    };

    // The device opened with the mutex not held; false when it cannot be.
    bool OpenDevice();
    void CloseDevice();
    // Starts a sound on the open device (mutex held); false when the file is no wave.
    bool StartSound(const std::string& file);
    // SDL's audio thread asks for the next samples.
    static void Feed(void* self, std::uint8_t* stream, int length);
    // What plays, set and asked under the device's lock (mutex held).
    void SetPlaying(std::shared_ptr<const TSound> sound);
    bool Playing();
    // The mixer's thread: opens the device for a waiting sound and closes it after rest.
    void Watch();

    const std::chrono::milliseconds rest;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool started = false;
    bool unavailable = false;
    std::uint32_t device = 0;
    // What the device plays in (frequency, format, channels), once it has been open.
    int frequency = 0;
    std::uint16_t format = 0;
    int channels = 0;
    std::uint8_t silence = 0;
    // A sound asked for while the device was closed.
    std::string waiting;
    std::chrono::steady_clock::time_point lastStart;
    std::map<std::string, std::shared_ptr<const TSound>> sounds;
    // What the audio thread plays, under the device's lock while the device is open.
    std::shared_ptr<const TSound> playing;
    std::size_t played = 0;
    std::thread watcher;
};
