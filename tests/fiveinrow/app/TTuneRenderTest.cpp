// The tune rendered into memory is the tune the mixer's own MIDI player plays, sample for
// sample: the same synthesizer, sound font and gain. What the rendering does not take is
// left to the mixer.
#include "TTuneRender.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int Rate = 44100;
constexpr std::size_t HeaderBytes = 44;

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const fs::path Folder = QUORREL_DIR;

// The 16-bit samples between the first and the last that are not silence: the mixer's
// device plays silence before the tune starts and after it ends.
std::vector<std::int16_t> Sounding(const char* bytes, std::size_t size)
{
    std::vector<std::int16_t> samples(size / 2);
    std::memcpy(samples.data(), bytes, samples.size() * 2);
    const auto first = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
    const auto last =
        std::find_if(samples.rbegin(), samples.rend(), [](std::int16_t s) { return s != 0; }).base();
    return first < last ? std::vector<std::int16_t>(first, last) : std::vector<std::int16_t>();
}

// What the mixer plays of the tune through its own synthesizer, taken from SDL's disk audio
// driver, which writes the device's output to a file as fast as it is made. None when the
// mixer does not take the tune.
std::optional<std::vector<std::int16_t>> MixerSamples(const std::string& midi, const std::string& font)
{
    const fs::path out = fs::temp_directory_path() / ("quorrel-tune-" + std::to_string(getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
    EXPECT_EQ(Mix_OpenAudio(Rate, AUDIO_S16SYS, 2, 2048), 0) << Mix_GetError();
    Mix_SetSoundFonts(font.c_str());
    Mix_Music* const music =
        Mix_LoadMUSType_RW(SDL_RWFromConstMem(midi.data(), static_cast<int>(midi.size())), MUS_MID, 1);
    if (music != nullptr) {
        Mix_PlayMusic(music, 1);
        while (Mix_PlayingMusic() != 0)
            SDL_Delay(5);
        Mix_FreeMusic(music);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    const std::string bytes = FileBytes(out);
    fs::remove(out);
    if (music == nullptr)
        return std::nullopt;
    return Sounding(bytes.data(), bytes.size());
}

std::vector<std::int16_t> Rendered(const std::string& wave)
{
    return Sounding(wave.data() + HeaderBytes, wave.size() - HeaderBytes);
}

double Loudness(const std::vector<std::int16_t>& samples)
{
    double sum = 0;
    for (const std::int16_t s : samples)
        sum += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

constexpr std::size_t BlockSamples = 2 * TTuneRender::BlockFrames;

TEST(TTuneRenderTest, TheShippedTuneIsWhatTheMixersOwnPlayerPlays)
{
    const std::string midi = FileBytes(Folder / "music.mid");
    const std::string font = (Folder / "music.sf2").string();
    ASSERT_FALSE(midi.empty());
    const std::atomic<bool> cancel = false;
    const auto wave = TTuneRender::Wave(midi, font, Rate, 180, cancel);
    ASSERT_TRUE(wave.has_value());
    ASSERT_GT(wave->size(), HeaderBytes);
    EXPECT_EQ(wave->substr(0, 4), "RIFF");
    EXPECT_EQ(wave->substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(wave->substr(36, 4), "data");
    const std::vector<std::int16_t> rendered = Rendered(*wave);
    // 24 bars of four beats at 96 beats a minute, and the last notes' release.
    EXPECT_NEAR(static_cast<double>(rendered.size()) / (2.0 * Rate), 61.0, 2.0);

    const auto mixer = MixerSamples(midi, font);
    ASSERT_TRUE(mixer.has_value());
    EXPECT_NEAR(static_cast<double>(mixer->size()), static_cast<double>(rendered.size()), BlockSamples)
        << "the same length";
    EXPECT_NEAR(Loudness(rendered), Loudness(*mixer), Loudness(*mixer) / 500) << "the same loudness";
    // The same notes with the same instruments: nearly every sample is the same; a few notes
    // the synthesizer starts a step apart in the two runs differ.
    std::size_t same = 0;
    for (std::size_t i = 0; i < std::min(rendered.size(), mixer->size()); ++i)
        same += rendered[i] == (*mixer)[i] ? 1 : 0;
    EXPECT_GT(static_cast<double>(same), 0.99 * static_cast<double>(rendered.size()));
}

TEST(TTuneRenderTest, WhatTheRenderingDoesNotTakeIsLeftToTheMixer)
{
    const std::string midi = FileBytes(Folder / "music.mid");
    const std::string font = (Folder / "music.sf2").string();
    const std::atomic<bool> go = false;
    const std::atomic<bool> cancelled = true;
    const struct
    {
        const char* name;
        std::string font;
        int maxSeconds;
        const std::atomic<bool>& cancel;
    } cases[] = {
        {"no sound font", "/nonexistent/music.sf2", 180, go},
        {"a sound font that is none", (Folder / "music.mid").string(), 180, go},
        {"a tune longer than the limit", font, 30, go},
        {"a rendering cancelled", font, 180, cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(TTuneRender::Wave(midi, c.font, Rate, c.maxSeconds, c.cancel).has_value());
    }
}

// A damaged or odd tune that the synthesizer still plays is rendered as the mixer would play
// it, so the game meets it as before: a tune that ends at once still ends at once.
// The rendering keeps fewer voices than the mixer's player until a tune needs more: a chord
// of 70 notes sounds as the mixer plays it, no note of it cut short.
TEST(TTuneRenderTest, AChordOfManyVoicesIsWhatTheMixersOwnPlayerPlays)
{
    std::string events;
    for (int note = 30; note < 100; ++note)
        events += std::string("\0\x90", 2) + static_cast<char>(note) + '\x64';
    events += std::string("\x83\x00\x80\x1e\0", 5); // after 384 ticks, the first note off
    for (int note = 31; note < 100; ++note)
        events += std::string("\0\x80", 2) + static_cast<char>(note) + '\0';
    events += std::string("\0\xff\x2f\0", 4);
    std::string length(4, '\0');
    for (int i = 0; i < 4; ++i)
        length[i] = static_cast<char>(events.size() >> (8 * (3 - i)) & 0xFF);
    const std::string midi = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + "MTrk" + length + events;
    // The system's General MIDI font, whose piano every note of the chord has.
    const std::string font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    ASSERT_TRUE(fs::exists(font));
    const std::atomic<bool> cancel = false;
    const auto wave = TTuneRender::Wave(midi, font, Rate, 180, cancel);
    ASSERT_TRUE(wave.has_value());
    const std::vector<std::int16_t> rendered = Rendered(*wave);
    const auto mixer = MixerSamples(midi, font);
    ASSERT_TRUE(mixer.has_value());
    EXPECT_NEAR(static_cast<double>(mixer->size()), static_cast<double>(rendered.size()), BlockSamples);
    EXPECT_NEAR(Loudness(rendered), Loudness(*mixer), Loudness(*mixer) / 500) << "the same loudness";
    std::size_t same = 0;
    for (std::size_t i = 0; i < std::min(rendered.size(), mixer->size()); ++i)
        same += rendered[i] == (*mixer)[i] ? 1 : 0;
    EXPECT_GT(static_cast<double>(same), 0.99 * static_cast<double>(rendered.size()));
    // The packed rendering is the same file.
    const auto packed = TTuneRender::Packed(midi, font, Rate, 180, cancel);
    ASSERT_TRUE(packed.has_value());
    EXPECT_EQ(packed->Size(), wave->size());
}

TEST(TTuneRenderTest, AnOddTuneRendersAsTheMixerPlaysIt)
{
    const std::string midi = FileBytes(Folder / "music.mid");
    const std::string font = (Folder / "music.sf2").string();
    const std::string header("MThd\0\0\0\6\0\0\0\1\0\x60", 14);
    const struct
    {
        const char* name;
        std::string midi;
    } cases[] = {
        {"a tune cut short", midi.substr(0, midi.size() / 2)},
        {"a track holding only its end", header + std::string("MTrk\0\0\0\4\0\xff\x2f\0", 12)},
        {"a single note", header + std::string("MTrk\0\0\0\x0d\0\x90\x3c\x64\x60\x80\x3c\0\0\xff\x2f\0", 21)},
    };
    const std::atomic<bool> go = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto wave = TTuneRender::Wave(c.midi, font, Rate, 180, go);
        const auto mixer = MixerSamples(c.midi, font);
        if (!wave) {
            EXPECT_TRUE(!mixer || mixer->empty()) << "the mixer played what the rendering refused";
            continue;
        }
        ASSERT_TRUE(mixer.has_value()) << "the rendering took what the mixer refuses";
        EXPECT_NEAR(static_cast<double>(Rendered(*wave).size()), static_cast<double>(mixer->size()),
                    BlockSamples);
    }
}

} // namespace
