/*
 * Composes a tune as a MIDI file and synthesises a knock as a WAV file, from the tables and
 * formulas below and no input but the target path. For the tune, the part functions turn tables or
 * fixed patterns into lists of notes, InstrumentTrack turns a list into channel messages, and
 * TrackChunk sorts these and encodes the gaps between them. The parts line up because they all
 * count ticks from the start of the tune and cover the same 24 bars. Both writers build the whole
 * file in memory, hand it to WriteFile and return what it reports.
 */
#include "QuorrelSounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

bool WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    // Replaces a file that is already there. If the open fails, the stream stays in its failed
    // state, the write does nothing and the result is false.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// Appends the low `width` bytes, highest first, as MIDI files want them; higher bits are dropped.
// 480 in two bytes gives 01 E0. The width must not exceed 4, the size of the value.
void PutBigEndian(Bytes& out, std::uint32_t value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// The same with the lowest byte first, for WAV fields: 22050 in four bytes gives 22 56 00 00.
void PutLittleEndian(Bytes& out, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// ---- the tune ----------------------------------------------------------------------

constexpr int TicksPerBeat = 480;
constexpr int BeatsPerBar = 4;
constexpr int TicksPerBar = TicksPerBeat * BeatsPerBar;
constexpr int MicrosecondsPerBeat = 625000; // 96 beats a minute: 24 bars take a minute

// A note without a channel; InstrumentTrack supplies that for the whole list. Ticks count from the
// start of the tune, not of the bar.
struct TNote
{
    int start;  // ticks
    int length; // ticks
    int pitch;
    int velocity;
};

struct TChord
{
    int root;                 // pitch class, C = 0
    // The first tone is 0 in all four tables. ChordNotes skips it and plays the other three, while
    // BassNotes plays the root and the next two.
    std::array<int, 4> tones; // semitones above the root
};

constexpr std::array<int, 4> Minor7 = {0, 3, 7, 10};
constexpr std::array<int, 4> Major7 = {0, 4, 7, 11};
constexpr std::array<int, 4> Dominant7 = {0, 4, 7, 10};
constexpr std::array<int, 4> HalfDiminished = {0, 3, 6, 10};

// Three eight-bar sections, A, B and a varied A whose last bars turn back to the start.
const TChord Progression[24] = {
    {9, Minor7},          {2, Minor7},          {7, Dominant7}, {0, Major7},    {5, Major7},
    {11, HalfDiminished}, {4, Dominant7},       {9, Minor7},    {5, Major7},    {7, Dominant7},
    {4, Minor7},          {9, Minor7},          {2, Minor7},    {7, Dominant7}, {0, Major7},
    {4, Dominant7},       {9, Minor7},          {2, Minor7},    {7, Dominant7}, {0, Major7},
    {5, Major7},          {11, HalfDiminished}, {4, Dominant7}, {4, Dominant7},
};

// One bar of melody per string: note name with octave (or R for a rest), a colon and the
// length in beats.
const char* const Melody[24] = {
    "E5:1.5 D5:0.5 C5:1 A4:1",      "F5:1 E5:0.5 D5:0.5 C5:1 D5:1",
    "B4:1.5 D5:0.5 F5:1 E5:1",      "E5:3 R:1",
    "A5:1.5 G5:0.5 F5:1 E5:1",      "D5:1 F5:1 A5:1 G5:1",
    "G#5:1.5 F5:0.5 E5:1 D5:1",     "C5:3 R:1",
    "C5:0.5 D5:0.5 E5:1 A5:1 G5:1", "F5:1.5 E5:0.5 D5:1 B4:1",
    "G5:1 E5:1 B4:1 D5:1",          "C5:2 E5:1 A5:1",
    "A5:1.5 G5:0.5 F5:1 D5:1",      "B5:1 A5:0.5 G5:0.5 F5:1 D5:1",
    "E5:1 G5:1 B5:1 C6:1",          "B5:2 G#5:1 E5:1",
    "A5:1.5 G5:0.5 E5:1 C5:1",      "D5:1 F5:0.5 A5:0.5 C6:1 A5:1",
    "G5:1.5 F5:0.5 D5:1 B4:1",      "C5:1 E5:1 G5:2",
    "F5:1 A5:1 C6:1 A5:1",          "F5:1.5 D5:0.5 B4:1 A4:1",
    "B4:1 D5:1 G#4:1 B4:1",         "E5:2 R:2",
};

// Takes a capital A to G, an optional sharp and a one-digit octave, with no check on any of them.
// "G#5" gives 7 + 1 + 12 * 6 = 80, and "B4" gives 71.
int PitchOf(const std::string& name)
{
    static constexpr int Steps[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    std::size_t i = 0;
    int pitch = Steps[name[i++] - 'A'];
    if (name[i] == '#') {
        ++pitch;
        ++i;
    }
    const int octave = name[i] - '0';
    // Octaves change at C, and the added one puts C4 at 60.
    return 12 * (octave + 1) + pitch;
}

std::vector<TNote> MelodyNotes()
{
    std::vector<TNote> notes;
    for (int bar = 0; bar < 24; ++bar) {
        std::istringstream tokens(Melody[bar]);
        std::string token;
        // The tick restarts from the bar number, so a bar whose lengths do not add up to four
        // beats cannot shift the bars after it.
        int tick = bar * TicksPerBar;
        while (tokens >> token) {
            const auto colon = token.find(':');
            const int length =
                static_cast<int>(std::lround(std::stod(token.substr(colon + 1)) * TicksPerBeat));
            const std::string name = token.substr(0, colon);
            if (name != "R") {
                // Notes on the beat a little stronger, so the line breathes.
                const int velocity = tick % TicksPerBeat == 0 ? 84 : 70;
                // Sounds 30 ticks short of the written length, which leaves a small gap before the
                // next note: half a beat, 240 ticks, sounds for 210.
                notes.push_back({tick, length - 30, PitchOf(name), velocity});
            }
            // Advances by the full length, for rests too; a rest is nothing but this step.
            tick += length;
        }
    }
    return notes;
}

// The chord tone of the pitch class nearest above `low`.
int InRange(int pitchClass, int low)
{
    // Starts in the octave of `low`, so one step up is enough and the result lies in low to low +
    // 11. With low 53, class 0 gives 48 and then 60, while class 5 gives 53 at once.
    int pitch = low - (low % 12) + pitchClass;
    while (pitch < low) {
        pitch += 12;
    }
    return pitch;
}

std::vector<TNote> ChordNotes()
{
    std::vector<TNote> notes;
    for (int bar = 0; bar < 24; ++bar) {
        const TChord& chord = Progression[bar];
        for (int half = 0; half < 2; ++half) {
            const int start = bar * TicksPerBar + half * 2 * TicksPerBeat;
            // The root is left to the bass. Folding the other tones into 53 to 64 keeps the chords
            // close together: A minor 7 becomes 60, 64 and 55.
            for (int i = 1; i < 4; ++i) {
                notes.push_back({start, 2 * TicksPerBeat - 40,
                                 InRange((chord.root + chord.tones[i]) % 12, 53), half == 0 ? 58 : 48});
            }
        }
    }
    return notes;
}

// A walking bass: root, third, fifth and a chromatic step into the next bar's root.
std::vector<TNote> BassNotes()
{
    std::vector<TNote> notes;
    for (int bar = 0; bar < 24; ++bar) {
        const TChord& chord = Progression[bar];
        // Wraps round, so the last bar leads into the first when the tune loops: its line is 40,
        // 44, 47 and then 32, a semitone below the opening 33.
        const TChord& next = Progression[(bar + 1) % 24];
        const int root = InRange(chord.root, 33);
        const int nextRoot = InRange(next.root, 33);
        const int line[4] = {root, root + chord.tones[1], root + chord.tones[2], nextRoot - 1};
        for (int beat = 0; beat < 4; ++beat) {
            notes.push_back({bar * TicksPerBar + beat * TicksPerBeat, TicksPerBeat - 40, line[beat],
                             beat == 0 ? 90 : 74});
        }
    }
    return notes;
}

// Brushed drums: a soft kick on one and three, rim on two and four, swung hi-hat eighths.
std::vector<TNote> DrumNotes()
{
    constexpr int Kick = 36;
    constexpr int Rim = 37;
    constexpr int HiHat = 42;
    std::vector<TNote> notes;
    for (int bar = 0; bar < 24; ++bar) {
        for (int beat = 0; beat < 4; ++beat) {
            const int tick = bar * TicksPerBar + beat * TicksPerBeat;
            notes.push_back({tick, 60, beat % 2 == 0 ? Kick : Rim, beat % 2 == 0 ? 70 : 50});
            notes.push_back({tick, 60, HiHat, 46});
            // The off-beat comes 320 ticks into the beat instead of 240, which makes the swing.
            // Multiplying first keeps the integer division exact.
            notes.push_back({tick + TicksPerBeat * 2 / 3, 60, HiHat, 32});
        }
    }
    return notes;
}

// Writes seven bits a byte, highest group first, with the top bit set on all bytes but the last.
// The groups come out lowest first, so the buffer is emptied backwards: 480 gives 83 60, and 0
// gives a single 00.
void PutVariableLength(Bytes& out, std::uint32_t value)
{
    // Five groups of seven bits hold any 32-bit value.
    std::uint8_t buffer[5];
    int count = 0;
    buffer[count++] = value & 0x7f;
    while ((value >>= 7) != 0) {
        buffer[count++] = static_cast<std::uint8_t>(0x80 | (value & 0x7f));
    }
    while (count > 0) {
        out.push_back(buffer[--count]);
    }
}

// A complete message, status byte first, at a tick counted from the start. The data must not be
// empty, since the sort reads its first byte.
struct TEvent
{
    int tick;
    Bytes data;
};

// Accepts events in any order. `endTick` must not lie before the last event, because the gap to it
// is written as an unsigned number.
Bytes TrackChunk(std::vector<TEvent> events, int endTick)
{
    // Note-offs sort before note-ons of the same tick, so repeated notes restart cleanly.
    std::stable_sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) {
        // The sort has to be stable: program and controller messages at tick 0 were added before
        // the notes and must stay ahead of them.
        if (a.tick != b.tick) {
            return a.tick < b.tick;
        }
        const bool aOff = (a.data[0] & 0xf0) == 0x80;
        const bool bOff = (b.data[0] & 0xf0) == 0x80;
        return aOff && !bOff;
    });
    Bytes body;
    int last = 0;
    for (const TEvent& e : events) {
        PutVariableLength(body, static_cast<std::uint32_t>(e.tick - last));
        body.insert(body.end(), e.data.begin(), e.data.end());
        last = e.tick;
    }
    // The end mark stands at `endTick`, not at the last note, so closing rests count and all
    // tracks end together for the loop.
    PutVariableLength(body, static_cast<std::uint32_t>(endTick - last));
    body.insert(body.end(), {0xff, 0x2f, 0x00});
    Bytes chunk = {'M', 'T', 'r', 'k'};
    // The length covers the body alone, so the body must be finished first.
    PutBigEndian(chunk, static_cast<std::uint32_t>(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

// Channels count from 0, so 9 is the drum channel. A negative program leaves out the program
// change, as the drum track does. Program, volume, pitch and velocity must fit in seven bits.
Bytes InstrumentTrack(int channel, int program, int volume, const std::vector<TNote>& notes, int endTick)
{
    const auto ch = static_cast<std::uint8_t>(channel);
    std::vector<TEvent> events;
    if (program >= 0) {
        events.push_back({0, {static_cast<std::uint8_t>(0xc0 | ch), static_cast<std::uint8_t>(program)}});
    }
    events.push_back({0, {static_cast<std::uint8_t>(0xb0 | ch), 7, static_cast<std::uint8_t>(volume)}});
    events.push_back({0, {static_cast<std::uint8_t>(0xb0 | ch), 91, 40}}); // a little reverb
    for (const TNote& n : notes) {
        const auto pitch = static_cast<std::uint8_t>(n.pitch);
        events.push_back(
            {n.start, {static_cast<std::uint8_t>(0x90 | ch), pitch, static_cast<std::uint8_t>(n.velocity)}});
        events.push_back({n.start + n.length, {static_cast<std::uint8_t>(0x80 | ch), pitch, 0}});
    }
    return TrackChunk(std::move(events), endTick);
}

// ---- the click ---------------------------------------------------------------------

constexpr int SampleRate = 22050;

} // namespace

bool WriteQuorrelTune(const std::filesystem::path& path)
{
    const int endTick = 24 * TicksPerBar;
    Bytes file = {'M', 'T', 'h', 'd'};
    PutBigEndian(file, 6, 4);
    PutBigEndian(file, 1, 2); // type 1
    // Has to match the number of entries in `tracks` below, the conductor track included.
    PutBigEndian(file, 5, 2); // tracks
    PutBigEndian(file, TicksPerBeat, 2);

    std::vector<TEvent> conductor;
    // The 7 is the length of the name that follows and must change with it.
    conductor.push_back({0, {0xff, 0x03, 7, 'Q', 'u', 'o', 'r', 'r', 'e', 'l'}});
    conductor.push_back({0,
                         {0xff, 0x51, 0x03, static_cast<std::uint8_t>(MicrosecondsPerBeat >> 16),
                          static_cast<std::uint8_t>(MicrosecondsPerBeat >> 8),
                          static_cast<std::uint8_t>(MicrosecondsPerBeat)}});
    // Four quarters to the bar: the lower figure is stored as a power of two, so 2 means 4.
    conductor.push_back({0, {0xff, 0x58, 0x04, 4, 2, 24, 8}});
    const Bytes tracks[] = {
        TrackChunk(std::move(conductor), endTick),
        InstrumentTrack(0, 11, 100, MelodyNotes(), endTick), // vibraphone
        InstrumentTrack(1, 4, 80, ChordNotes(), endTick),    // electric piano
        InstrumentTrack(2, 32, 105, BassNotes(), endTick),   // acoustic bass
        InstrumentTrack(9, -1, 80, DrumNotes(), endTick),
    };
    for (const Bytes& track : tracks) {
        file.insert(file.end(), track.begin(), track.end());
    }
    return WriteFile(path, file);
}

bool WriteQuorrelClick(const std::filesystem::path& path)
{
    // Integer arithmetic: 1984 samples, the half sample being dropped.
    constexpr int Samples = SampleRate * 90 / 1000;
    std::vector<std::int16_t> samples(Samples);
    // A fixed seed gives the same noise on each run. The unsigned product is meant to wrap round.
    std::uint32_t noise = 12345;
    for (int i = 0; i < Samples; ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        noise = noise * 1664525u + 1013904223u;
        // Uses the top 24 bits, since the low bits of such a generator repeat after short periods.
        // The result runs from -1 to just below 1.
        const double white = (static_cast<double>(noise >> 8) / (1 << 24)) * 2 - 1;
        // The hard contact, then the short ring of the wood.
        const double contact = white * std::exp(-t / 0.0015);
        // Three partials, the highest fading fastest and the lowest slowest, so the tone darkens
        // as it dies away.
        const double body = 0.6 * std::sin(2 * std::numbers::pi * 1750 * t) * std::exp(-t / 0.012) +
                            0.35 * std::sin(2 * std::numbers::pi * 3150 * t) * std::exp(-t / 0.006) +
                            0.25 * std::sin(2 * std::numbers::pi * 620 * t) * std::exp(-t / 0.02);
        // Rises from zero over about nine samples, so the sound does not start with a jump.
        const double attack = std::min(1.0, t / 0.0004);
        // Clamping before the scaling keeps the value within 32000 either way, inside the 16-bit
        // range.
        samples[i] = static_cast<std::int16_t>(
            std::lround(std::clamp(0.55 * attack * (contact + body), -1.0, 1.0) * 32000));
    }
    Bytes file = {'R', 'I', 'F', 'F'};
    const auto dataBytes = static_cast<std::uint32_t>(Samples * 2);
    // The RIFF size leaves out its own first eight bytes: 44 bytes of header less 8, plus the
    // samples, here 4004.
    PutLittleEndian(file, 36 + dataBytes, 4);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLittleEndian(file, 16, 4);
    PutLittleEndian(file, 1, 2); // PCM
    PutLittleEndian(file, 1, 2); // mono
    PutLittleEndian(file, SampleRate, 4);
    // Bytes a second, then bytes a sample frame and bits a sample. All three follow from 16-bit
    // mono and must change together with it.
    PutLittleEndian(file, SampleRate * 2, 4);
    PutLittleEndian(file, 2, 2);
    PutLittleEndian(file, 16, 2);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    PutLittleEndian(file, dataBytes, 4);
    for (const std::int16_t s : samples) {
        PutLittleEndian(file, static_cast<std::uint16_t>(s), 2);
    }
    return WriteFile(path, file);
}
