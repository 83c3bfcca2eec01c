#include "TTuneRender.h"

#include <bit>
#include <cstdint>
#include <fluidsynth.h>
#include <memory>
#include <utility>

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

} // namespace

std::optional<std::string> TTuneRender::Wave(std::string_view midi, const std::string& soundFont, int rate,
                                             int maxSeconds, const std::atomic<bool>& cancel)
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
    const std::size_t blockBytes = static_cast<std::size_t>(BlockFrames) * Channels * SampleBytes;
    const std::size_t maxBytes = static_cast<std::size_t>(rate) * maxSeconds * Channels * SampleBytes;
    std::string wave(HeaderBytes, '\0');
    bool sound = false;
    while (fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING) {
        if (cancel.load(std::memory_order_relaxed) || wave.size() - HeaderBytes + blockBytes > maxBytes) {
            return std::nullopt;
        }
        const std::size_t at = wave.size();
        wave.resize(at + blockBytes);
        char* const block = wave.data() + at;
        if (fluid_synth_write_s16(synth.get(), BlockFrames, block, 0, Channels, block, 1, Channels) !=
            FLUID_OK) {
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
    }
    if (!sound) {
        return std::nullopt;
    }
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(wave.size() - HeaderBytes);
    wave.replace(0, 16, "RIFF\0\0\0\0WAVEfmt ", 16);
    PutLittleEndian(wave, 4, dataBytes + 36, 4);
    PutLittleEndian(wave, 16, 16, 4); // the format chunk's size
    PutLittleEndian(wave, 20, 1, 2);  // integer samples
    PutLittleEndian(wave, 22, Channels, 2);
    PutLittleEndian(wave, 24, static_cast<std::uint32_t>(rate), 4);
    PutLittleEndian(wave, 28, static_cast<std::uint32_t>(rate) * Channels * SampleBytes, 4);
    PutLittleEndian(wave, 32, Channels * SampleBytes, 2);
    PutLittleEndian(wave, 34, 8 * SampleBytes, 2);
    wave.replace(36, 4, "data", 4);
    PutLittleEndian(wave, 40, dataBytes, 4);
    return wave;
}
