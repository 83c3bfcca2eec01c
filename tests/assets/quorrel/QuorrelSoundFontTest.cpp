/*
 * Checks that a sound font cut down to the notes of one tune plays that tune just as the full
 * General MIDI font does, and that broken input is refused with a reason. The fixture writes the
 * tune, gathers its presets and keys and builds the subset once for the suite; its tests read
 * these shared results and damage only copies. FluidSynth is the judge, loading and rendering both
 * fonts. Chunk offsets are looked up in the bytes, so damage lands on a chosen field. The
 * tune-reading tests need no font: they feed small handmade MIDI files to TunePresetKeys.
 */
#include "QuorrelSoundFont.h"

#include "QuorrelSounds.h"

#include <fluidsynth.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;
using TPreset = std::pair<int, int>;

constexpr int Rate = 44100;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string_view View(const Bytes& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void WriteAll(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian, read from the highest byte down: the bytes 10 27 (hex) with width 2 give 0x27,
// then 0x2710, which is 10000. Reading past the end throws through at().
std::uint32_t Get(const Bytes& b, std::size_t at, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | b.at(at + static_cast<std::size_t>(i));
    return value;
}

// The inverse of Get: overwrites in place, lowest byte first, and drops bits beyond the width.
// 0x8001 with width 2 is stored as 01 80.
void Set(Bytes& b, std::size_t at, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        b.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
}

// Where the header of chunk `id` (a list's type, or a chunk inside one of the three lists) of a
// well-formed sound font starts.
std::size_t ChunkAt(const Bytes& font, std::string_view id)
{
    // Twelve bytes of file header (tag, size, form type) come before the first list. A stored size
    // leaves out the tag and the size field themselves, hence the 8 added at each step.
    for (std::size_t list = 12; list + 12 <= font.size(); list += 8 + Get(font, list + 4, 4)) {
        const std::size_t end = list + 8 + Get(font, list + 4, 4);
        if (View(font).substr(list + 8, 4) == id)
            return list;
        // A list's own header takes 12 bytes because its type follows the size, so the inner
        // chunks start there. Their data begins 8 bytes past the offset returned.
        for (std::size_t at = list + 12; at + 8 <= end; at += 8 + Get(font, at + 4, 4))
            if (View(font).substr(at, 4) == id)
                return at;
    }
    // The failure is recorded without stopping the test, so the caller carries on with offset 0.
    ADD_FAILURE() << "no chunk " << id;
    return 0;
}

// The first record of table `id` whose 16-bit field at `offset` is `value`.
std::size_t RecordWith(const Bytes& font, std::string_view id, std::size_t recordSize, std::size_t offset,
                       std::uint32_t value)
{
    // With record size 4, offset 0 and value 41 in "pgen", this finds the first generator record
    // of type 41; callers add 2 to reach that record's amount.
    const std::size_t chunk = ChunkAt(font, id);
    for (std::size_t at = chunk + 8; at < chunk + 8 + Get(font, chunk + 4, 4); at += recordSize)
        if (Get(font, at + offset, 2) == value)
            return at;
    ADD_FAILURE() << "no record in " << id;
    return 0;
}

// A synthesizer of its own for each rendering, as the game's mixer makes one for each tune.
class TSynth
{
public:
    explicit TSynth(const fs::path& font)
    {
        // The rate must be set before the synthesizer is created from these settings. It makes a
        // rendering of Rate frames exactly one second long.
        fluid_settings_setnum(settings, "synth.sample-rate", Rate);
        synth = new_fluid_synth(settings);
        // The final 1 makes the channels pick their presets anew from the loaded font. The outcome
        // is only stored here; tests assert it before they render.
        loaded = fluid_synth_sfload(synth, font.c_str(), 1) != FLUID_FAILED;
    }
    ~TSynth()
    {
        // The synthesizer uses the settings for as long as it lives, so it has to go first.
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
    }
    // A copy would hold the same two pointers and free them a second time.
    TSynth(const TSynth&) = delete;
    TSynth& operator=(const TSynth&) = delete;

    // Interleaved stereo, as the mixer takes it. The synthesizer dithers 16-bit output, so
    // silence there is a whisper of a step or two.
    std::vector<std::int16_t> Render(int frames)
    {
        std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames));
        for (int at = 0; at < frames; at += 512) {
            // A frame is two samples, so frame 512 starts at sample 1024.
            std::int16_t* block = out.data() + 2 * static_cast<std::size_t>(at);
            // Both channels go to the same block: left from index 0 and right from index 1, each
            // in steps of 2. The last block is cut to fit: 1000 frames are written as 512 and then
            // 488.
            fluid_synth_write_s16(synth, std::min(512, frames - at), block, 0, 2, block, 1, 2);
        }
        return out;
    }

    // Undithered: silence is zero.
    std::vector<float> RenderFloat(int frames)
    {
        std::vector<float> out(2 * static_cast<std::size_t>(frames));
        for (int at = 0; at < frames; at += 512) {
            float* block = out.data() + 2 * static_cast<std::size_t>(at);
            fluid_synth_write_float(synth, std::min(512, frames - at), block, 0, 2, block, 1, 2);
        }
        return out;
    }

    // The player keeps time by the samples rendered, so the tune advances inside Render with no
    // audio device. It has to be playing before Render starts, and it is deleted while its
    // synthesizer still exists.
    std::vector<std::int16_t> RenderTune(const fs::path& tune, int seconds)
    {
        fluid_player_t* player = new_fluid_player(synth);
        fluid_player_add(player, tune.c_str());
        fluid_player_play(player);
        std::vector<std::int16_t> out = Render(seconds * Rate);
        fluid_player_stop(player);
        delete_fluid_player(player);
        return out;
    }

    std::set<TPreset> Presets() const
    {
        // Needs a loaded font, since index 0 names the one on top of the stack. The position of
        // the iteration is kept in the font, so it is restarted before reading.
        std::set<TPreset> presets;
        fluid_sfont_t* font = fluid_synth_get_sfont(synth, 0);
        fluid_sfont_iteration_start(font);
        while (fluid_preset_t* preset = fluid_sfont_iteration_next(font))
            presets.insert({fluid_preset_get_banknum(preset), fluid_preset_get_num(preset)});
        return presets;
    }

    // Created by this initializer, before the constructor body sets the rate on it.
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = nullptr;
    bool loaded = false;
};

// Here `from` and `count` are in samples, not stereo frames, and count must not be 0. The sum is a
// double because a few squares of loud 16-bit samples already overflow an int. Samples 3 and -4
// give (9 + 16) / 2 = 12.5.
template <class Sample>
double MeanSquare(const std::vector<Sample>& samples, std::size_t from, std::size_t count)
{
    double sum = 0;
    for (std::size_t i = from; i < from + count; ++i)
        sum += double(samples.at(i)) * samples.at(i);
    return sum / double(count);
}

// The game's tune, the system's General MIDI font and the subset made of them.
class QuorrelSoundFont : public testing::Test
{
protected:
    // Runs once before the fixture's first test. Each step needs the one before it: the tune file
    // gives the wanted keys, and these with the full font give the subset, which is also written
    // out for the synthesizer to load. A failed assertion skips the steps after it.
    static void SetUpTestSuite()
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("quorrel-sound-font-" + std::to_string(getpid()));
        fs::create_directories(folder);
        ASSERT_TRUE(WriteQuorrelTune(folder / "music.mid"));
        std::string error;
        ASSERT_TRUE(TunePresetKeys(ReadAll(folder / "music.mid"), wanted, error)) << error;
        font = ReadAll(GENERAL_MIDI_FONT);
        ASSERT_TRUE(SubsetSoundFont(font, wanted, subset, error)) << error;
        WriteAll(folder / "music.sf2", subset);
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }

    // Static because a new fixture object is made for each test, while these must last for the
    // whole suite.
    static inline fs::path folder;
    static inline TPresetKeys wanted;
    static inline std::string font;
    static inline Bytes subset;
};

TEST_F(QuorrelSoundFont, HoldsTheTunesPresetsAndAnEmptyStartingPreset)
{
    std::set<TPreset> played;
    for (const auto& [preset, keys] : wanted)
        played.insert(preset);
    // Vibraphone, electric piano, acoustic bass and the standard drum kit.
    EXPECT_EQ(played, (std::set<TPreset>{{0, 4}, {0, 11}, {0, 32}, {128, 0}}));

    TSynth synth(folder / "music.sf2");
    ASSERT_TRUE(synth.loaded);
    std::set<TPreset> expected = played;
    // The tune plays no note with bank 0 program 0, so it is not among the played presets, yet the
    // subset has to hold it.
    expected.insert({0, 0});
    EXPECT_EQ(synth.Presets(), expected);
}

TEST_F(QuorrelSoundFont, PlaysTheTuneAsTheWholeFontDoes)
{
    // Six seconds are 6 * 88200 = 529200 samples. Second 2, for instance, covers samples 176400 to
    // 264599.
    constexpr int Seconds = 6;
    // Two new synthesizers with equal settings start from the same state, which is what makes a
    // sample-by-sample comparison meaningful.
    TSynth small(folder / "music.sf2");
    TSynth whole(GENERAL_MIDI_FONT);
    ASSERT_TRUE(small.loaded);
    ASSERT_TRUE(whole.loaded);
    const std::vector<std::int16_t> heard = small.RenderTune(folder / "music.mid", Seconds);
    const std::vector<std::int16_t> reference = whole.RenderTune(folder / "music.mid", Seconds);
    // Far above the dither of silence (a mean square of about one step) in every second.
    for (int second = 0; second < Seconds; ++second)
        EXPECT_GT(MeanSquare(heard, 2u * Rate * second, 2u * Rate), 100.0 * 100.0) << "second " << second;
    ASSERT_EQ(heard.size(), reference.size());
    // Counted rather than checked one at a time, so a mismatch is reported as one figure and not
    // as up to 529200 failures.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < heard.size(); ++i)
        differing += heard[i] != reference[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "of " << heard.size() << " samples";
}

TEST_F(QuorrelSoundFont, SoundsOnlyTheKeysTheTunePlays)
{
    struct TCase
    {
        const char* what;
        int channel;
        int program;
        int key;
        // What the subset should do; the whole font is expected to sound in every case.
        bool sounds;
    };
    const TCase cases[] = {
        {"kick", 9, 0, 36, true},
        {"rim", 9, 0, 37, true},
        {"closed hi-hat", 9, 0, 42, true},
        {"snare, never played", 9, 0, 38, false},
        {"crash cymbal, never played", 9, 0, 49, false},
        {"vibraphone", 0, 11, 72, true},
        {"acoustic bass", 2, 32, 40, true},
        {"piano, where channels start", 0, 0, 60, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole font is the control: it shows that silence from the subset comes from a key
        // left out and not from a note that makes no sound anyway.
        for (const bool subsetFont : {true, false}) {
            TSynth synth(subsetFont ? folder / "music.sf2" : fs::path(GENERAL_MIDI_FONT));
            ASSERT_TRUE(synth.loaded);
            // Channels count from 0, so 9 is the drum channel. It starts in bank 128, where
            // program 0 is the standard kit.
            fluid_synth_program_change(synth.synth, c.channel, c.program);
            fluid_synth_noteon(synth.synth, c.channel, c.key, 100);
            // A quarter of a second is 11025 frames, or 22050 samples, which is why the count is
            // Rate / 2.
            const double energy = MeanSquare(synth.RenderFloat(Rate / 4), 0, Rate / 2);
            // The whole font sounds every one of them, so a silent key is one left out.
            // The reverb keeps a tiny offset against denormal numbers: silence is some 1e-16.
            EXPECT_EQ(energy > 1e-8, c.sounds || !subsetFont)
                << (subsetFont ? "subset" : "whole font") << ", mean square " << energy;
        }
    }
}

TEST_F(QuorrelSoundFont, SubsettingTheSubsetKeepsItsPresetsAndSamples)
{
    Bytes again;
    std::string error;
    ASSERT_TRUE(SubsetSoundFont(View(subset), wanted, again, error)) << error;
    // Only the sample data and the preset data have to match; the information list is not
    // compared.
    for (const std::string_view list : {"sdta", "pdta"}) {
        const std::size_t first = ChunkAt(subset, list);
        const std::size_t second = ChunkAt(again, list);
        // Eight more than the stored size takes in the tag and the size field, so a difference in
        // length shows as well.
        EXPECT_EQ(View(subset).substr(first, 8 + Get(subset, first + 4, 4)),
                  View(again).substr(second, 8 + Get(again, second + 4, 4)))
            << list;
    }
}

// The build made the game's font from the same tune and font, byte for byte.
TEST_F(QuorrelSoundFont, TheGameShipsTheSubsetOfItsTune)
{
    // A file that can't be opened reads as an empty string, so a missing font fails here as "built
    // 0 bytes".
    const std::string built = ReadAll(fs::path(QUORREL_DIR) / "music.sf2");
    EXPECT_TRUE(built == View(subset)) << "built " << built.size() << " bytes, subset " << subset.size();
}

TEST_F(QuorrelSoundFont, RefusesDamagedFonts)
{
    struct TCase
    {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    // The header stores the file's length less its first 8 bytes: 1000 bytes are stored as 992.
    // Cases that change the length call this to leave the intended damage as the only one.
    const auto setRiffSizeToFile = [](Bytes& f) { Set(f, 4, static_cast<std::uint32_t>(f.size() - 8), 4); };
    const TCase cases[] = {
        {"empty file", [](Bytes& f) { f.clear(); }},
        {"cut inside the file header", [](Bytes& f) { f.resize(10); }},
        {"cut in the sample data", [](Bytes& f) { f.resize(ChunkAt(f, "smpl") + 100); }},
        {"cut in the sample headers", [](Bytes& f) { f.resize(ChunkAt(f, "shdr") + 30); }},
        {"cut in the sample headers, file header mended",
         [&](Bytes& f) {
             f.resize(ChunkAt(f, "shdr") + 30);
             setRiffSizeToFile(f);
         }},
        {"file size past the end", [](Bytes& f) { Set(f, 4, Get(f, 4, 4) + 100, 4); }},
        {"not a sound font", [](Bytes& f) { f[8] = 'X'; }},
        {"format version 3", [](Bytes& f) { Set(f, ChunkAt(f, "ifil") + 8, 3, 2); }},
        {"no preset data", [](Bytes& f) { f[ChunkAt(f, "pdta") + 11] = 'x'; }},
        {"sample data size past the end", [](Bytes& f) { Set(f, ChunkAt(f, "smpl") + 4, 0xfffffff0u, 4); }},
        {"sample header size past the end", [](Bytes& f) { Set(f, ChunkAt(f, "shdr") + 4, 0x7ffffff0u, 4); }},
        {"preset headers not whole records",
         [&](Bytes& f) {
             // Two zero bytes are added to the end of the table, and all three enclosing sizes
             // grow with them: the table's, its list's and the file's. Records are 38 bytes, so a
             // table of six grows from 228 to 230 and no longer divides evenly.
             const std::size_t at = ChunkAt(f, "phdr");
             const std::uint32_t size = Get(f, at + 4, 4);
             Set(f, at + 4, size + 2, 4);
             f.insert(f.begin() + static_cast<long>(at + 8 + size), 2, 0);
             const std::size_t list = ChunkAt(f, "pdta");
             Set(f, list + 4, Get(f, list + 4, 4) + 2, 4);
             setRiffSizeToFile(f);
         }},
        {"preset zone index past the end", [](Bytes& f) { Set(f, ChunkAt(f, "phdr") + 8 + 24, 999, 2); }},
        {"zone generator indices falling back", [](Bytes& f) { Set(f, ChunkAt(f, "pbag") + 8, 500, 2); }},
        {"instrument modulator index past the end",
         [](Bytes& f) { Set(f, ChunkAt(f, "ibag") + 8 + 2, 999, 2); }},
        {"instrument index past the end",
         [](Bytes& f) { Set(f, RecordWith(f, "pgen", 4, 0, 41) + 2, 999, 2); }},
        {"sample index past the end", [](Bytes& f) { Set(f, RecordWith(f, "igen", 4, 0, 53) + 2, 999, 2); }},
        {"sample end past the sample data",
         [](Bytes& f) { Set(f, ChunkAt(f, "shdr") + 8 + 24, 0x7fffffff, 4); }},
        {"sample start after its end", [](Bytes& f) { Set(f, ChunkAt(f, "shdr") + 8 + 20, 0x7ffffff0, 4); }},
        {"stereo link past the end",
         [](Bytes& f) {
             const std::size_t sample = ChunkAt(f, "shdr") + 8;
             // Type 4 marks a left sample, which gives the link field set next its meaning as a
             // stereo partner.
             Set(f, sample + 44, 4, 2);
             Set(f, sample + 42, 999, 2);
         }},
        {"sample in ROM", [](Bytes& f) { Set(f, ChunkAt(f, "shdr") + 8 + 44, 0x8001, 2); }},
    };
    for (const TCase& c : cases) {
        Bytes damaged = subset;
        c.damage(damaged);
        // Filled beforehand so that a refusal has to clear the output; leaving it untouched would
        // fail the check below.
        Bytes out = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(SubsetSoundFont(View(damaged), wanted, out, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }

    // An undamaged font can still be refused: a preset that is wanted but absent from it must be
    // named in the error.
    TPresetKeys missing = wanted;
    missing[{3, 120}].set(60);
    Bytes out;
    std::string error;
    EXPECT_FALSE(SubsetSoundFont(font, missing, out, error));
    EXPECT_NE(error.find("bank 3 program 120"), std::string::npos) << error;
}

// Bytes changed and files cut anywhere: each either subsets or is refused with a reason.
TEST_F(QuorrelSoundFont, SurvivesRandomDamage)
{
    // A fixed seed repeats the same damage on each run, so the round number in a failure is enough
    // to find it again.
    std::mt19937 random(7);
    const std::size_t presetData = ChunkAt(subset, "pdta");
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = subset;
        // The kinds take turns, 1000 rounds each: 0 cuts the file, 1 changes bytes from the preset
        // data onward, 2 changes bytes anywhere.
        const int kind = round % 3;
        if (kind == 0) {
            damaged.resize(std::uniform_int_distribution<std::size_t>(0, subset.size() - 1)(random));
            // A file cut below 8 bytes has no complete size field to mend.
            if (damaged.size() >= 8)
                Set(damaged, 4, static_cast<std::uint32_t>(damaged.size() - 8), 4);
        } else {
            // Mostly the preset data, where the indices are.
            const std::size_t from = kind == 1 ? presetData : 0;
            // One to six bytes are overwritten. Some may land on the same place or keep their old
            // value, so a round may still succeed.
            for (int i = std::uniform_int_distribution<int>(1, 6)(random); i > 0; --i)
                damaged[std::uniform_int_distribution<std::size_t>(from, subset.size() - 1)(random)] =
                    static_cast<std::uint8_t>(random());
        }
        Bytes out;
        std::string error;
        // Either result is allowed, but the three signs must agree: success means no error and
        // some output, refusal means an error and no output.
        const bool made = SubsetSoundFont(View(damaged), wanted, out, error);
        EXPECT_EQ(made, error.empty()) << "round " << round;
        EXPECT_EQ(made, !out.empty()) << "round " << round;
    }
}

// ---- reading the tune ------------------------------------------------------------------

// A type 1 file of the given tracks, each closed with its end-of-track event.
std::string Midi(const std::vector<Bytes>& tracks)
{
    // The header's six data bytes are format 1, the track count and 0x01e0, which is 480 ticks per
    // quarter note. The count is written in one byte, enough for these few tracks.
    std::string file = {'M', 'T',       'h', 'd', 0, 0, 0, 6, 0, 1, 0, static_cast<char>(tracks.size()),
                        1,   (char)0xe0};
    for (Bytes track : tracks) {
        track.insert(track.end(), {0x00, 0xff, 0x2f, 0x00});
        file += "MTrk";
        // Lengths in MIDI files are big-endian. This one includes the end event added above: four
        // bytes of events give 00 00 00 08.
        for (int shift = 24; shift >= 0; shift -= 8)
            file += static_cast<char>(track.size() >> shift);
        file.append(track.begin(), track.end());
    }
    return file;
}

TEST(QuorrelTunePresets, ReadsThePresetAndKeyOfEveryNote)
{
    struct TCase
    {
        const char* what;
        std::vector<Bytes> tracks;
        std::map<TPreset, std::vector<int>> expected;
    };
    // In the last case the programs change at ticks 0 and 128 (81 00), and the notes start at 16
    // and 16 + 256 = 272. They must get programs 7 and 9; reading one track after the other would
    // give both 9. In the running status case the final 41 00 follows a note-off status, so key 65
    // must not appear.
    const TCase cases[] = {
        {"program change", {{0x00, 0xc0, 0x05, 0x00, 0x90, 0x3c, 0x40}}, {{{0, 5}, {60}}}},
        {"no program change plays program 0", {{0x00, 0x91, 0x40, 0x40}}, {{{0, 0}, {64}}}},
        {"bank select on a melodic channel",
         {{0x00, 0xb0, 0x00, 0x08, 0x00, 0xc0, 0x10, 0x00, 0x90, 0x30, 0x40}},
         {{{8, 16}, {48}}}},
        {"the drum channel stays in the percussion bank",
         {{0x00, 0xb9, 0x00, 0x05, 0x00, 0xc9, 0x08, 0x00, 0x99, 0x24, 0x40}},
         {{{128, 8}, {36}}}},
        {"running status; velocity 0 is a note-off, not a note",
         {{0x00, 0x90, 0x3c, 0x40, 0x10, 0x3c, 0x00, 0x00, 0x3e, 0x40, 0x10, 0x80, 0x3e, 0x00, 0x00, 0x41,
           0x00}},
         {{{0, 0}, {60, 62}}}},
        {"meta and system exclusive events are skipped",
         {{0x00, 0xff, 0x01, 0x03, 'a', 'b', 'c', 0x00, 0xf0, 0x02, 0x7e, 0xf7, 0x00, 0x90, 0x3c, 0x40}},
         {{{0, 0}, {60}}}},
        {"program changes in one track hold for the notes of another from then on",
         {{0x00, 0xc0, 0x07, 0x81, 0x00, 0xc0, 0x09}, {0x10, 0x90, 0x3c, 0x40, 0x82, 0x00, 0x90, 0x3e, 0x40}},
         {{{0, 7}, {60}}, {{0, 9}, {62}}}},
    };
    for (const TCase& c : cases) {
        TPresetKeys keys;
        std::string error;
        ASSERT_TRUE(TunePresetKeys(Midi(c.tracks), keys, error)) << c.what << ": " << error;
        // Turns the key sets into ascending lists, which compare directly with the expected ones.
        std::map<TPreset, std::vector<int>> found;
        for (const auto& [preset, set] : keys)
            for (int key = 0; key < 128; ++key)
                if (set.test(static_cast<std::size_t>(key)))
                    found[preset].push_back(key);
        EXPECT_EQ(found, c.expected) << c.what;
    }
}

TEST(QuorrelTunePresets, RefusesDamagedFiles)
{
    // Thirty bytes: 14 of file header, 8 of track header and 8 of events. The track count's low
    // byte is at index 11, which one case below replaces.
    const std::string good = Midi({{0x00, 0x90, 0x3c, 0x40}});
    struct TCase
    {
        const char* what;
        std::string file;
    };
    // The case without an end of track is spelled out by hand because Midi adds that event itself.
    // Its explicit length, 14 + 8 + 4 = 26, is needed because the literal contains zero bytes.
    const TCase cases[] = {
        {"empty", ""},
        {"not a MIDI file", "RIFF" + good.substr(4)},
        {"cut inside the track", good.substr(0, good.size() - 3)},
        {"more tracks than the file has", good.substr(0, 11) + '\x02' + good.substr(12)},
        {"no end of track", std::string("MThd\0\0\0\6\0\1\0\1\1\xe0MTrk\0\0\0\4\0\x90\x3c\x40", 26)},
        {"data without a status byte", Midi({{0x00, 0x3c, 0x40}})},
        {"variable-length number of five bytes", Midi({{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3c, 0x40}})},
        {"meta event past its track", Midi({{0x00, 0xff, 0x01, 0x7f, 'a'}})},
        {"data byte above 127", Midi({{0x00, 0x90, 0x3c, 0xc0}})},
    };
    for (const TCase& c : cases) {
        TPresetKeys keys;
        std::string error;
        EXPECT_FALSE(TunePresetKeys(c.file, keys, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // Keys found before the damage must not be handed out: the file that claims two tracks has
        // a valid note in its first.
        EXPECT_TRUE(keys.empty()) << c.what;
    }
}

} // namespace
