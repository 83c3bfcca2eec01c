#include "TTuneRender.h"

#include <bit>
#include <cstdint>
#include <fluidsynth.h>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct TSettingsGone
{
    void operator()(fluid_settings_t* settings) const { delete_fluid_settings(settings); }
};
struct TSynthGone
{
    void operator()(fluid_synth_t* synth) const { delete_fluid_synth(synth); }
};
struct TPlayerGone
{
    void operator()(fluid_player_t* player) const { delete_fluid_player(player); }
};

void PutLittleEndian(std::string& out, std::size_t at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
    }
}

constexpr std::size_t HeaderBytes = 44;
constexpr int Channels = 2;
constexpr int SampleBytes = 2;

// The 44-byte header of a WAVE file of 16-bit stereo samples at the rate, dataBytes long.
std::string WaveHeader(int rate, std::uint32_t dataBytes)
{
    std::string header(HeaderBytes, '\0');
    header.replace(0, 16, "RIFF\0\0\0\0WAVEfmt ", 16);
    PutLittleEndian(header, 4, dataBytes + 36, 4);
    PutLittleEndian(header, 16, 16, 4); // the format chunk's size
    PutLittleEndian(header, 20, 1, 2);  // integer samples
    PutLittleEndian(header, 22, Channels, 2);
    PutLittleEndian(header, 24, static_cast<std::uint32_t>(rate), 4);
    PutLittleEndian(header, 28, static_cast<std::uint32_t>(rate) * Channels * SampleBytes, 4);
    PutLittleEndian(header, 32, Channels * SampleBytes, 2);
    PutLittleEndian(header, 34, 8 * SampleBytes, 2);
    header.replace(36, 4, "data", 4);
    PutLittleEndian(header, 40, dataBytes, 4);
    return header;
}

// Plays the tune through the synthesizer and hands each block of samples, little-endian, to
// take; the number of bytes handed, or none as Wave describes.
std::optional<std::size_t> Render(std::string_view midi, const std::string& soundFont, int rate,
                                  int maxSeconds, const std::atomic<bool>& cancel,
                                  const std::function<void(const char*, std::size_t)>& take)
{
    const std::unique_ptr<fluid_settings_t, TSettingsGone> settings(new_fluid_settings());
    if (!settings || fluid_settings_setnum(settings.get(), "synth.sample-rate", rate) != FLUID_OK) {
        return std::nullopt;
    }
    const std::unique_ptr<fluid_synth_t, TSynthGone> synth(new_fluid_synth(settings.get()));
    if (!synth || fluid_synth_sfload(synth.get(), soundFont.c_str(), 1) == FLUID_FAILED) {
        return std::nullopt;
    }
    // The mixer sets the gain from its music volume, 1.2 at the full volume it keeps.
    fluid_synth_set_gain(synth.get(), 1.2f);
    const std::unique_ptr<fluid_player_t, TPlayerGone> player(new_fluid_player(synth.get()));
    if (!player || fluid_player_add_mem(player.get(), midi.data(), midi.size()) != FLUID_OK ||
        fluid_player_play(player.get()) != FLUID_OK) {
        return std::nullopt;
    }
    const std::size_t blockBytes =
        static_cast<std::size_t>(TTuneRender::BlockFrames) * Channels * SampleBytes;
    const std::size_t maxBytes = static_cast<std::size_t>(rate) * maxSeconds * Channels * SampleBytes;
    std::vector<char> block(blockBytes);
    std::size_t written = 0;
    bool sound = false;
    while (fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING) {
        if (cancel.load(std::memory_order_relaxed) || written + blockBytes > maxBytes) {
            return std::nullopt;
        }
        if (fluid_synth_write_s16(synth.get(), TTuneRender::BlockFrames, block.data(), 0, Channels,
                                  block.data(), 1, Channels) != FLUID_OK) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < blockBytes && !sound; ++i) {
            sound = block[i] != 0;
        }
        // A WAVE file's samples are little-endian; the synthesizer writes the machine's order.
        if constexpr (std::endian::native == std::endian::big) {
            for (std::size_t i = 0; i + 1 < blockBytes; i += 2) {
                std::swap(block[i], block[i + 1]);
            }
        }
        take(block.data(), blockBytes);
        written += blockBytes;
    }
    if (!sound) {
        return std::nullopt;
    }
    return written;
}

} // namespace

std::optional<std::string> TTuneRender::Wave(std::string_view midi, const std::string& soundFont, int rate,
                                             int maxSeconds, const std::atomic<bool>& cancel)
{
    std::string wave(HeaderBytes, '\0');
    const std::optional<std::size_t> written =
        Render(midi, soundFont, rate, maxSeconds, cancel,
               [&wave](const char* block, std::size_t bytes) { wave.append(block, bytes); });
    if (!written) {
        return std::nullopt;
    }
    wave.replace(0, HeaderBytes, WaveHeader(rate, static_cast<std::uint32_t>(*written)));
    return wave;
}

std::optional<TPackedWave> TTuneRender::Packed(std::string_view midi, const std::string& soundFont, int rate,
                                               int maxSeconds, const std::atomic<bool>& cancel)
{
    TPackedWave::TPacker packer;
    const std::optional<std::size_t> written =
        Render(midi, soundFont, rate, maxSeconds, cancel,
               [&packer](const char* block, std::size_t bytes) { packer.Append(block, bytes); });
    if (!written) {
        return std::nullopt;
    }
    return packer.Finish(WaveHeader(rate, static_cast<std::uint32_t>(*written)));
}
