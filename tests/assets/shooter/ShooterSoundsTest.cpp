/*
 * Parses the game's wave files and checks that each effect has the expected format, length and
 * loudness and fades at both ends. ReadWave turns a file into a TWave through Le, and the single
 * test measures the samples it collected. A file that is not a RIFF wave comes back with zero
 * fields and no samples, so it fails the checks instead of needing an error path.
 */
#include "ShooterFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct TWave
{
    std::uint16_t format = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    std::vector<std::int16_t> samples;
};

// Reads a little-endian number by starting from its last byte: 0x22 0x56 gives 0x56, then 0x5622,
// which is 22050. The caller must make sure that all the bytes lie inside the vector.
std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | b[at + static_cast<std::size_t>(i)];
    return value;
}

// Walks the RIFF chunks of a wave file for its format and its samples.
TWave ReadWave(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    TWave wave;
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return wave;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
        const std::size_t size = Le(b, at + 4, 4);
        // A chunk that claims more bytes than the file holds ends the walk, which keeps the reads
        // below inside the vector.
        if (at + 8 + size > b.size())
            break;
        if (id == "fmt " && size >= 16) {
            wave.format = static_cast<std::uint16_t>(Le(b, at + 8, 2));
            wave.channels = static_cast<std::uint16_t>(Le(b, at + 10, 2));
            wave.rate = Le(b, at + 12, 4);
            wave.bits = static_cast<std::uint16_t>(Le(b, at + 22, 2));
        } else if (id == "data") {
            // Samples are taken as 16-bit whatever the format chunk says, so they mean something
            // only once the test has confirmed bits. A single byte left over at the end is
            // dropped.
            for (std::size_t i = 0; i + 1 < size; i += 2)
                wave.samples.push_back(static_cast<std::int16_t>(Le(b, at + 8 + i, 2)));
        }
        // RIFF pads chunks of odd size to an even length without counting the pad byte: a chunk of
        // 5 bytes advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return wave;
}

struct TEffect
{
    const char* name;
    double maxSeconds;
};

TEST(ShooterSounds, EveryEffectIsShortMonoPcmPeakingNearMinus3dBWithoutClicks)
{
    const TEffect effects[] = {{"born", 0.5},    {"Fanfar", 3.0}, {"Bad", 2.5},    {"LostCol", 1.5},
                               {"Fly", 0.6},     {"Wall", 0.5},   {"Plux", 0.5},   {"Button", 0.2},
                               {"btPaint", 0.3}, {"Kill", 0.5},   {"Kill_2", 0.5}, {"over", 0.2},
                               {"congr", 1.5},   {"oh", 1.0},     {"wow", 1.0}};
    for (const TEffect& effect : effects) {
        const std::string name = std::string("WAV\\") + effect.name + ".wav";
        const std::filesystem::path path = Resolve(name);
        ASSERT_FALSE(path.empty()) << name << " is missing";
        const TWave wave = ReadWave(path);
        EXPECT_EQ(wave.format, 1) << name;
        EXPECT_EQ(wave.channels, 1) << name;
        EXPECT_EQ(wave.bits, 16) << name;
        EXPECT_TRUE(wave.rate == 22050 || wave.rate == 44100) << name;
        ASSERT_FALSE(wave.samples.empty()) << name;
        // Samples divided by rate is the duration only because the file has one channel.
        EXPECT_LE(static_cast<double>(wave.samples.size()) / wave.rate, effect.maxSeconds) << name;

        int peak = 0;
        for (const std::int16_t s : wave.samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        const double dbfs = 20 * std::log10(peak / 32768.0);
        // Accepts peaks from about 21900 to 24570 of 32768. A silent file gives minus infinity and
        // fails.
        EXPECT_NEAR(dbfs, -3.0, 0.5) << name;

        // Both ends fade from and to silence: the level takes at least a millisecond to
        // build up, so the speaker does not click.
        const std::size_t ramp = wave.rate / 1000;
        // A millisecond is 22 samples at 22050 Hz. Stopping at half the length keeps the two ramps
        // from overlapping in a very short sound.
        for (std::size_t i = 0; i < std::min(ramp, wave.samples.size() / 2); ++i) {
            // The limit rises in a straight line to the peak: for a peak of 23198 and a ramp of
            // 22, the first sample may reach about 1054 and the last one of the ramp the full
            // peak.
            const double limit = peak * static_cast<double>(i + 1) / static_cast<double>(ramp);
            EXPECT_LE(std::abs(wave.samples[i]), limit) << name << " starts with a click";
            EXPECT_LE(std::abs(wave.samples[wave.samples.size() - 1 - i]), limit)
                << name << " ends with a click";
        }
        EXPECT_EQ(wave.samples.front(), 0) << name;
        EXPECT_EQ(wave.samples.back(), 0) << name;
    }
}

} // namespace
