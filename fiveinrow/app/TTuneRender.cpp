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

// The voices the synthesizer keeps at first. Each costs some 9 KB whether it sounds or not, and
// the mixer's player keeps the synthesizer's default of 256: a third of the game's memory
// beside its tune, for music that sounds a dozen notes at once. A tune that ever comes near
// the lean count is rendered again with the default, before the synthesizer could have had to
// cut a voice short where the mixer's would have let it sound: the samples are the mixer's
// either way. The count is looked at after every 64 frames, the synthesizer's own step, in
// which new notes start only at its beginning.
constexpr int LeanPolyphony = 64;
constexpr int CrowdedVoices = LeanPolyphony - 16;
constexpr int StepFrames = 64;

enum class TRendering
{
    Done,
    Failed,
    Crowded,
};

// Plays the tune through the synthesizer, with the polyphony given (0: the synthesizer's own),
// and hands each block of samples, little-endian, to take, counting the bytes in written.
TRendering RenderWith(int polyphony, std::string_view midi, const std::string& soundFont, int rate,
                      int maxSeconds, const std::atomic<bool>& cancel,
                      const std::function<void(const char*, std::size_t)>& take, std::size_t& written)
{
    const std::unique_ptr<fluid_settings_t, TSettingsGone> settings(new_fluid_settings());
    if (!settings || fluid_settings_setnum(settings.get(), "synth.sample-rate", rate) != FLUID_OK ||
        (polyphony != 0 && fluid_settings_setint(settings.get(), "synth.polyphony", polyphony) != FLUID_OK)) {
        return TRendering::Failed;
    }
    const std::unique_ptr<fluid_synth_t, TSynthGone> synth(new_fluid_synth(settings.get()));
    if (!synth || fluid_synth_sfload(synth.get(), soundFont.c_str(), 1) == FLUID_FAILED) {
        return TRendering::Failed;
    }
    // The mixer sets the gain from its music volume, 1.2 at the full volume it keeps.
    fluid_synth_set_gain(synth.get(), 1.2f);
    const std::unique_ptr<fluid_player_t, TPlayerGone> player(new_fluid_player(synth.get()));
    if (!player || fluid_player_add_mem(player.get(), midi.data(), midi.size()) != FLUID_OK ||
        fluid_player_play(player.get()) != FLUID_OK) {
        return TRendering::Failed;
    }
    const std::size_t blockBytes =
        static_cast<std::size_t>(TTuneRender::BlockFrames) * Channels * SampleBytes;
    const std::size_t maxBytes = static_cast<std::size_t>(rate) * maxSeconds * Channels * SampleBytes;
    std::vector<char> block(blockBytes);
    written = 0;
    bool sound = false;
    while (fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING) {
        if (cancel.load(std::memory_order_relaxed) || written + blockBytes > maxBytes) {
            return TRendering::Failed;
        }
        // In the synthesizer's own steps, which gives the very samples one call for the block
        // would.
        for (int frame = 0; frame < TTuneRender::BlockFrames; frame += StepFrames) {
            if (fluid_synth_write_s16(synth.get(), StepFrames, block.data(), Channels * frame, Channels,
                                      block.data(), Channels * frame + 1, Channels) != FLUID_OK) {
                return TRendering::Failed;
            }
            if (polyphony != 0 && fluid_synth_get_active_voice_count(synth.get()) >= CrowdedVoices) {
                return TRendering::Crowded;
            }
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
    return sound ? TRendering::Done : TRendering::Failed;
}

// The tune with few voices, or again from the start with the synthesizer's own number when it
// comes near them (restart forgets what take was given); the bytes handed, or none as Wave
// describes.
std::optional<std::size_t> Render(std::string_view midi, const std::string& soundFont, int rate,
                                  int maxSeconds, const std::atomic<bool>& cancel,
                                  const std::function<void()>& restart,
                                  const std::function<void(const char*, std::size_t)>& take)
{
    std::size_t written = 0;
    TRendering outcome = RenderWith(LeanPolyphony, midi, soundFont, rate, maxSeconds, cancel, take, written);
    if (outcome == TRendering::Crowded) {
        restart();
        outcome = RenderWith(0, midi, soundFont, rate, maxSeconds, cancel, take, written);
    }
    if (outcome != TRendering::Done) {
        return std::nullopt;
    }
    return written;
}

} // namespace

std::optional<std::string> TTuneRender::Wave(std::string_view midi, const std::string& soundFont, int rate,
                                             int maxSeconds, const std::atomic<bool>& cancel)
{
    std::string wave(HeaderBytes, '\0');
    const std::optional<std::size_t> written = Render(
        midi, soundFont, rate, maxSeconds, cancel, [&wave] { wave.resize(HeaderBytes); },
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
    const std::optional<std::size_t> written = Render(
        midi, soundFont, rate, maxSeconds, cancel, [&packer] { packer = TPackedWave::TPacker(); },
        [&packer](const char* block, std::size_t bytes) { packer.Append(block, bytes); });
    if (!written) {
        return std::nullopt;
    }
    return packer.Finish(WaveHeader(rate, static_cast<std::uint32_t>(*written)));
}
