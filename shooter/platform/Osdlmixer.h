#pragma once

#include "Omixer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct Mix_Chunk;

// The effects voice on SDL2_mixer: one channel, wave files loaded once and kept.
//
// The sound device is closed while the game is silent for a while (rest), and opened
// again for the next sound: an open device keeps SDL's audio thread feeding it silence,
// paused or not, which is most of what the game costs at rest. Opening takes the sound
// system a moment, so it happens on a thread of the mixer's own and the sound asked for
// meanwhile starts once the device is there; Play never waits for it.
class OSdlMixer final : public OMixer
{
public:
    // The mixer on the default audio device, or none when no device can be opened.
    static std::unique_ptr<OSdlMixer> Open(std::chrono::milliseconds rest = std::chrono::seconds(3));
    ~OSdlMixer() override;
    OSdlMixer(const OSdlMixer&) = delete;
    OSdlMixer& operator=(const OSdlMixer&) = delete;

    bool IsPlaying() override;
    bool Play(const std::filesystem::path& file) override;
    void Stop() override;
    // Whether the sound device is open now.
    bool DeviceOpen();

private:
    explicit OSdlMixer(std::chrono::milliseconds rest);

    struct TChunkCloser
    {
        void operator()(Mix_Chunk* chunk) const;
    };

    // The device opened, or closed, with the mutex not held.
    static bool OpenDevice();
    // After the device opened: chunks made for another sample format are dropped.
    void TakeDeviceFormat();
    // Starts a sound on the open device (mutex held).
    bool StartSound(const std::string& file);
    // The mixer's thread: opens the device for a waiting sound and closes it after rest.
    void Watch();

    const std::chrono::milliseconds rest;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool deviceOpen = false;
    // A sound asked for while the device was closed.
    std::string waiting;
    std::chrono::steady_clock::time_point lastStart;
    int frequency = 0;
    std::uint16_t format = 0;
    int channels = 0;
    std::map<std::string, std::unique_ptr<Mix_Chunk, TChunkCloser>> chunks;
    std::thread watcher;
};
