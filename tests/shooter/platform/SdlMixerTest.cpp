#include "Osdlmixer.h"

#include <SDL.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

void WriteLittleEndian(std::ofstream& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>(value >> (8 * i) & 0xFF));
}

// A mono 8-bit wave file of the given length, filled with a quiet square wave.
void WriteWave(const fs::path& file, int milliseconds)
{
    const std::uint32_t rate = 22050;
    const std::uint32_t samples = rate * static_cast<std::uint32_t>(milliseconds) / 1000;
    std::ofstream out(file, std::ios::binary);
    out << "RIFF";
    WriteLittleEndian(out, 36 + samples, 4);
    out << "WAVEfmt ";
    WriteLittleEndian(out, 16, 4);
    WriteLittleEndian(out, 1, 2); // PCM
    WriteLittleEndian(out, 1, 2); // mono
    WriteLittleEndian(out, rate, 4);
    WriteLittleEndian(out, rate, 4);
    WriteLittleEndian(out, 1, 2);
    WriteLittleEndian(out, 8, 2);
    out << "data";
    WriteLittleEndian(out, samples, 4);
    for (std::uint32_t i = 0; i < samples; ++i)
        out.put(static_cast<char>((i / 50) % 2 != 0 ? 0x90 : 0x70));
}

TEST(SdlMixer, PlaysStopsAndRefusesWhatIsNoWave)
{
    // The dummy driver mixes in real time without a sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto mixer = std::make_unique<OSdlMixer>();
    if (!mixer->Start())
        GTEST_SKIP() << "SDL's dummy audio driver is not available";

    const fs::path folder = fs::temp_directory_path() / "sdl-mixer-test";
    fs::create_directories(folder);
    WriteWave(folder / "long.wav", 3000);
    std::ofstream(folder / "text.wav") << "not a wave";

    EXPECT_FALSE(mixer->IsPlaying());
    EXPECT_TRUE(mixer->Play(folder / "long.wav"));
    EXPECT_TRUE(mixer->IsPlaying());
    mixer->Stop();
    EXPECT_FALSE(mixer->IsPlaying());
    EXPECT_FALSE(mixer->Play(folder / "text.wav"));
    EXPECT_FALSE(mixer->Play(folder / "missing.wav"));
    fs::remove_all(folder);
    mixer.reset();
    SDL_Quit(); // SDL keeps some state until it is shut down as a whole
}

// The sound system is set up only when the mixer is started. At rest the device is closed,
// so that SDL's audio thread ends; the next sound opens it again without Play waiting, and
// plays once it is there.
TEST(SdlMixer, StartsLateClosesTheDeviceAtRestAndOpensItForTheNextSound)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto mixer = std::make_unique<OSdlMixer>(std::chrono::milliseconds(100));
    const fs::path folder = fs::temp_directory_path() / "sdl-mixer-rest-test";
    fs::create_directories(folder);
    WriteWave(folder / "short.wav", 200);
    const auto waitFor = [](auto condition) {
        for (int i = 0; i < 500 && !condition(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return condition();
    };
    // Before its start the sound system is not touched: a sound waits for it.
    EXPECT_TRUE(mixer->Play(folder / "short.wav"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(mixer->DeviceOpen());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    if (!mixer->Start())
        GTEST_SKIP() << "SDL's dummy audio driver is not available";
    EXPECT_TRUE(mixer->DeviceOpen());
    EXPECT_TRUE(mixer->IsPlaying()) << "the sound that waited plays";

    EXPECT_TRUE(mixer->Play(folder / "short.wav"));
    EXPECT_TRUE(mixer->DeviceOpen()) << "a playing sound keeps the device";
    EXPECT_TRUE(waitFor([&] { return !mixer->DeviceOpen(); })) << "the device closes once the game is silent";
    EXPECT_FALSE(mixer->IsPlaying());

    EXPECT_TRUE(mixer->Play(folder / "short.wav"));
    EXPECT_TRUE(mixer->IsPlaying()) << "the sound waits for the device, or plays";
    EXPECT_TRUE(waitFor([&] { return mixer->DeviceOpen(); })) << "the next sound opens it again";
    mixer->Stop();
    EXPECT_FALSE(mixer->IsPlaying());
    EXPECT_TRUE(waitFor([&] { return !mixer->DeviceOpen(); }));
    fs::remove_all(folder);
    mixer.reset();
    SDL_Quit();
}

} // namespace
