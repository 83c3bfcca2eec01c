#include "Osdlmixer.h"

#include <SDL.h>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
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
    std::unique_ptr<OSdlMixer> mixer = OSdlMixer::Open();
    if (!mixer)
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

} // namespace
