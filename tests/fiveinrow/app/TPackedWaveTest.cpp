// The packed tune reads back as the very file it was, from any offset and in reads of any
// size, for every kind of signal: silence, the loudest square wave, noise that defeats the
// prediction, and a minute of the shipped tune, which packs to less than half.
#include "TPackedWave.h"

#include "TTuneRender.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>

namespace {

// Builds the whole file in memory: a 44-byte header, then four bytes per frame, left before right.
// The sample function is called once per frame, in order from 0, so it may carry state, as the
// noise case does.
std::string WaveOf(std::size_t frames, const std::function<std::pair<int, int>(std::size_t)>& sample)
{
    std::string wave = "RIFF____WAVEfmt ";
    // Appends the lowest bytes of the value, least significant first, as RIFF wants them: 44100 is
    // 0xAC44 and goes out in four bytes as 44 AC 00 00.
    const auto put = [&wave](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wave += static_cast<char>(value >> (8 * i) & 0xFF);
    };
    // The order of these fields fixes the offsets that the refusal test below changes: the sample
    // format lands at 20, the channels at 22, the bits per sample at 34 and the data length at 40.
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(44100, 4);
    put(44100 * 4, 4);
    put(4, 2);
    put(16, 2);
    wave += "data";
    put(static_cast<std::uint32_t>(frames * 4), 4);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto [left, right] = sample(i);
        // The cast keeps the two's complement bits of a negative sample: -32768 becomes 0x8000 and
        // is written as 00 80.
        put(static_cast<std::uint16_t>(left), 2);
        put(static_cast<std::uint16_t>(right), 2);
    }
    wave.replace(4, 4, std::string(4, '\0'));
    // The RIFF length leaves out its own eight leading bytes and can only be filled in once the
    // samples are there: ten frames make 84 bytes, so 76 is stored.
    for (int i = 0; i < 4; ++i)
        wave[4 + i] = static_cast<char>((wave.size() - 8) >> (8 * i) & 0xFF);
    return wave;
}

// Reads from the start to the first read that returns nothing. The offset moves by what was
// returned, not by what was asked for, so a short read leaves no gap; a read that ends too early
// shows as a shorter string in the caller's comparison.
std::string ReadAll(TPackedWave& packed, std::size_t piece)
{
    std::string back;
    std::string buffer(piece, '\0');
    for (std::size_t offset = 0;;) {
        const std::size_t got = packed.Read(offset, buffer.data(), piece);
        if (got == 0)
            return back;
        // Only the bytes just read are taken, since after a short read the rest of the buffer
        // still holds the piece before.
        back.append(buffer, 0, got);
        offset += got;
    }
}

TEST(TPackedWaveTest, EverySignalReadsBackExactlyInReadsOfAnySize)
{
    // The fixed seed makes a failure repeatable. Each call of the noise function draws new
    // numbers, so a case builds its wave once and compares everything with that one string.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> any(-32768, 32767);
    const struct
    {
        const char* name;
        std::size_t frames;
        std::function<std::pair<int, int>(std::size_t)> sample;
    } cases[] = {
        {"no samples", 0,
         [](std::size_t) {
             return std::pair{0, 0};
         }},
        {"silence over several blocks", 3 * TPackedWave::BlockFrames + 17,
         [](std::size_t) {
             return std::pair{0, 0};
         }},
        {"the loudest square wave, the channels opposed", 2 * TPackedWave::BlockFrames,
         [](std::size_t i) {
             // Fifty frames high, then fifty low. With the channels at opposite ends, left minus
             // right is 65535 or -65535, which does not fit in 16 bits.
             const int high = (i / 50) % 2 == 0;
             return high ? std::pair{32767, -32768} : std::pair{-32768, 32767};
         }},
        {"noise", TPackedWave::BlockFrames + 1,
         [&](std::size_t) {
             return std::pair{any(random), any(random)};
         }},
        {"a sine in one channel, its negative in the other", 10000,
         [](std::size_t i) {
             // A peak of 30000 keeps both the sample and its negative inside 16 bits.
             const int s = static_cast<int>(std::lround(30000 * std::sin(0.01 * static_cast<double>(i))));
             return std::pair{s, -s};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string wave = WaveOf(c.frames, c.sample);
        std::optional<TPackedWave> packed = TPackedWave::Pack(wave);
        ASSERT_TRUE(packed.has_value());
        EXPECT_EQ(packed->Size(), wave.size());
        // Reads of 1 and 7 bytes start and stop inside the four-byte frames, and 100000 asks for
        // more than the 40044 bytes of the sine file in one go.
        for (const std::size_t piece :
             {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{100000}})
            EXPECT_TRUE(ReadAll(*packed, piece) == wave) << "in reads of " << piece;
        // Out of order, as a seek makes the mixer read.
        for (const std::size_t offset :
             {wave.size() / 2 + 3, std::size_t{0}, wave.size() - 1, std::size_t{45}}) {
            char byte = 0;
            // Needed for the file without samples: it has 44 bytes, so offset 45 lies past its
            // end, while the other three offsets, 25, 0 and 43, are still inside.
            if (offset < wave.size()) {
                ASSERT_EQ(packed->Read(offset, &byte, 1), 1u);
                EXPECT_EQ(byte, wave[offset]) << "at " << offset;
            }
        }
        char past = 0;
        // A read right at the end gives zero bytes, which is what ReadAll stops on.
        EXPECT_EQ(packed->Read(wave.size(), &past, 1), 0u);
        // Packed as it comes, in pieces of any whole number of frames, it is the same file.
        for (const std::size_t frames : {std::size_t{1}, std::size_t{4095}, TPackedWave::BlockFrames}) {
            TPackedWave::TPacker packer;
            // The packer gets sample bytes only; the header follows in Finish. The last piece is
            // cut to what is left: noise of one frame more than a block, in pieces of a block,
            // ends with a piece of four bytes. Without samples the loop never runs, and Finish
            // must still succeed.
            for (std::size_t at = TPackedWave::HeaderBytes; at < wave.size(); at += 4 * frames)
                packer.Append(wave.data() + at, std::min(4 * frames, wave.size() - at));
            std::optional<TPackedWave> streamed = packer.Finish(wave.substr(0, TPackedWave::HeaderBytes));
            ASSERT_TRUE(streamed.has_value()) << "in pieces of " << frames << " frames";
            // An equal packed size shows that the way the input was cut up leaves no trace in the
            // result.
            EXPECT_EQ(streamed->PackedBytes(), packed->PackedBytes())
                << "in pieces of " << frames << " frames";
            EXPECT_TRUE(ReadAll(*streamed, 4096) == wave) << "in pieces of " << frames << " frames";
        }
    }
}

TEST(TPackedWaveTest, APackerTakesOnlyAHeaderThatTellsTheFramesItWasGiven)
{
    const std::string wave = WaveOf(10, [](std::size_t i) { return std::pair{static_cast<int>(i), 0}; });
    TPackedWave::TPacker packer;
    // Nine frames are 36 bytes, while the header made for ten frames says 40.
    packer.Append(wave.data() + TPackedWave::HeaderBytes, 4 * 9);
    EXPECT_FALSE(packer.Finish(wave.substr(0, TPackedWave::HeaderBytes)).has_value());
}

TEST(TPackedWaveTest, OnlyTheWaveFilesOfTheRenderingArePacked)
{
    const std::string good = WaveOf(10, [](std::size_t i) { return std::pair{static_cast<int>(i), 0}; });
    // Works on a copy, so each case differs from the good file in one byte. That is enough for the
    // data length too: ten frames store 40 in its low byte, and 44 promises one frame more than
    // the file holds.
    const auto changed = [&good](std::size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        return bytes;
    };
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no bytes", ""},
        {"not RIFF", changed(0, 'X')},
        {"not integer samples", changed(20, 3)},
        {"one channel", changed(22, 1)},
        {"8-bit samples", changed(34, 8)},
        {"a data chunk longer than the file", changed(40, 44)},
        {"a file cut inside a frame", good.substr(0, good.size() - 1)},
    };
    // The unchanged file is taken, so each refusal below is down to the one thing changed.
    EXPECT_TRUE(TPackedWave::Pack(good).has_value());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(TPackedWave::Pack(c.bytes).has_value());
    }
}

TEST(TPackedWaveTest, TheShippedTunePacksToLessThanHalfAndReadsBackExactly)
{
    std::ifstream in(std::filesystem::path(QUORREL_DIR) / "music.mid", std::ios::binary);
    const std::string midi((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::atomic<bool> cancel = false;
    const auto wave = TTuneRender::Wave(midi, (std::filesystem::path(QUORREL_DIR) / "music.sf2").string(),
                                        44100, 180, cancel);
    ASSERT_TRUE(wave.has_value());
    std::optional<TPackedWave> packed = TPackedWave::Pack(*wave);
    ASSERT_TRUE(packed.has_value());
    // Both sides are in bytes, and the wave's size includes its header.
    EXPECT_LT(packed->PackedBytes(), wave->size() / 2);
    EXPECT_TRUE(ReadAll(*packed, 8192) == *wave);

    // Packed while it renders, it is the very same file.
    std::optional<TPackedWave> rendered = TTuneRender::Packed(
        midi, (std::filesystem::path(QUORREL_DIR) / "music.sf2").string(), 44100, 180, cancel);
    ASSERT_TRUE(rendered.has_value());
    // The tune is rendered a second time here, so this also needs two renderings of the same tune
    // to agree in every sample.
    EXPECT_TRUE(ReadAll(*rendered, 8192) == *wave);
}

} // namespace
