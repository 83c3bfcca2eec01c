/*
 * Cuts a SoundFont 2 file down to what one MIDI tune sounds. The tune is read first and gives a
 * map from bank and program to the keys struck; that map then steers a walk through the font from
 * presets to instruments to samples, keeping the zones those keys reach. The kept records are
 * copied into new tables with their indices renumbered, and the result is wrapped as a new RIFF
 * file. Tables and zones are views into the caller's bytes, so these must stay alive until the new
 * file is built. Broken input is thrown as TFault and becomes an error text at the public
 * functions.
 */
#include "QuorrelSoundFont.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <system_error>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that breaks its format; thrown deep in the readers and turned into the error text at
// the public functions, so every check is one line where the read happens.
struct TFault
{
    // Names no file; WriteTuneSoundFont puts the path in front of it.
    std::string what;
};

// Does not return, so a function with a result may end in this call without a return statement.
[[noreturn]] void Fail(std::string what)
{
    throw TFault{std::move(what)};
}

// The cast makes bytes from 0x80 up come out as 128 to 255 even where char is signed.
std::uint8_t Byte(std::string_view bytes, std::size_t at)
{
    if (at >= bytes.size()) {
        Fail("the data ends early");
    }
    return static_cast<std::uint8_t>(bytes[at]);
}

// Reads up to four bytes, lowest first: 34 12 with width 2 gives 0x1234. The first test comes
// before the subtraction, so an offset past the end cannot wrap round to a large remainder.
std::uint32_t Little(std::string_view bytes, std::size_t at, int width)
{
    if (at > bytes.size() || bytes.size() - at < static_cast<std::size_t>(width)) {
        Fail("the data ends early");
    }
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// The counterpart of Little for MIDI files, which store the highest byte first: 01 E0 with width 2
// gives 480.
std::uint32_t Big(std::string_view bytes, std::size_t at, int width)
{
    if (at > bytes.size() || bytes.size() - at < static_cast<std::size_t>(width)) {
        Fail("the data ends early");
    }
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// Bits above the given width are dropped silently. The table indices written with width 2 rely on
// CloseTables to refuse counts that would not fit.
void PutLittle(Bytes& out, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Overwrites bytes that are already there and checks no bounds: the caller must have appended the
// whole record first.
void SetLittle(Bytes& out, std::size_t at, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

void Append(Bytes& out, std::string_view bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Makes names from a damaged font fit for an error text. Bytes from 0x80 up become '?' whether
// char is signed or not, since they fail one of the two comparisons.
std::string Printable(std::string_view id)
{
    std::string text;
    for (const char c : id) {
        text += c >= 0x20 && c < 0x7f ? c : '?';
    }
    return text;
}

// ---- the tune ----------------------------------------------------------------------

std::uint32_t VariableLength(std::string_view track, std::size_t& at)
{
    // Seven bits come from each byte, and a set top bit means that another follows: 81 48 gives 1
    // * 128 + 72 = 200. Four bytes make 28 bits, so the value cannot overflow. On return the
    // position is just past the number.
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t byte = Byte(track, at++);
        value = (value << 7) | (byte & 0x7fu);
        if ((byte & 0x80) == 0) {
            return value;
        }
    }
    Fail("a variable-length number is longer than four bytes");
}

// One channel message. The high four bits of the status are its kind, the low four its channel.
struct TMidiEvent
{
    // Counted from the start of the track, not from the event before, so that events of different
    // tracks can be sorted together.
    std::uint64_t tick;
    std::uint8_t status;
    std::uint8_t first;
    // Zero for the kinds that carry a single data byte.
    std::uint8_t second;
};

// Appends the channel messages of one track. Time starts again at 0 with each call, so the caller
// has to sort once the tracks are in.
void ReadTrack(std::string_view track, std::vector<TMidiEvent>& events)
{
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    std::size_t at = 0;
    while (at < track.size()) {
        tick += VariableLength(track, at);
        // Only looked at here: the position moves on just when this byte proves to be a status.
        std::uint8_t status = Byte(track, at);
        if (status >= 0x80) {
            ++at;
        } else if (running != 0) {
            // Running status: the byte just seen is already the first data byte, so the position
            // stays. After 90 3C 40, a time step and then 3E 40 is a second note-on.
            status = running;
        } else {
            Fail("a track has data without a status byte");
        }
        if (status == 0xff || status == 0xf0 || status == 0xf7) {
            const bool meta = status == 0xff;
            const std::uint8_t type = meta ? Byte(track, at++) : 0;
            const std::uint32_t length = VariableLength(track, at);
            // The reads before this fail at the end of the track, so the position is never past it
            // and the subtraction cannot wrap.
            if (length > track.size() - at) {
                Fail("a meta or system exclusive event runs past its track");
            }
            at += length;
            // End of track. Bytes left in the chunk after it are ignored.
            if (meta && type == 0x2f) {
                return;
            }
            continue;
        }
        // F0, F7 and FF were handled above; the other system messages have no length from which to
        // skip them.
        if (status >= 0xf0) {
            Fail("a track holds a system message that a file cannot");
        }
        // Only a channel message, 0x80 to 0xEF, gets here, so a later event cannot inherit a
        // system status.
        running = status;
        const int kind = status & 0xf0;
        const std::uint8_t first = Byte(track, at++);
        // Program change (Cx) and channel pressure (Dx) have one data byte. Reading a second would
        // swallow the next event's time step.
        const std::uint8_t second = kind == 0xc0 || kind == 0xd0 ? 0 : Byte(track, at++);
        if (first >= 0x80 || second >= 0x80) {
            Fail("a channel message has a data byte above 127");
        }
        events.push_back({tick, status, first, second});
    }
    // Reached when the bytes run out before an end-of-track event, which also covers an empty
    // track.
    Fail("a track has no end-of-track event");
}

// ---- the sound font ----------------------------------------------------------------

constexpr std::uint16_t GenKeyRange = 43;
// In a preset zone, the generator that names the instrument to play; it ends the zone's list.
constexpr std::uint16_t GenInstrument = 41;
// The same for an instrument zone, naming a sample.
constexpr std::uint16_t GenSampleId = 53;
constexpr std::size_t ZeroSamplesAfter = 46; // silence the format asks for after every sample
// With the low bytes of 24-bit samples, half as much again, the sample data stays near 1.5 GiB,
// well within what a 32-bit chunk size can state.
constexpr std::size_t MaxSubsetFrames = std::size_t{1} << 29; // 1 GiB of 16-bit samples

// Both views point into the font. The body leaves out the eight header bytes and the padding byte.
struct TChunk
{
    std::string_view id;
    std::string_view body;
};

// The chunks of a list body, each bounds-checked against the list.
std::vector<TChunk> Chunks(std::string_view list, const std::string& where)
{
    std::vector<TChunk> chunks;
    std::size_t at = 0;
    while (at < list.size()) {
        if (list.size() - at < 8) {
            Fail(where + " ends inside a chunk header");
        }
        const std::string_view id = list.substr(at, 4);
        const std::uint32_t size = Little(list, at + 4, 4);
        // At least eight bytes remain after the test above, so this subtraction cannot wrap.
        if (size > list.size() - at - 8) {
            Fail("chunk '" + Printable(id) + "' in " + where + " runs past the end of its list");
        }
        chunks.push_back({id, list.substr(at + 8, size)});
        // A body of odd size is followed by a padding byte that its size does not count: size 5
        // moves on by 8 + 5 + 1 = 14. If the last chunk lacks that byte, the position lands one
        // past the end and the loop still stops.
        at += 8 + std::size_t{size} + (size & 1u);
    }
    return chunks;
}

// The first chunk of that name wins. A missing one is an error, so this serves only for chunks the
// subset cannot do without; the optional 'sm24' is searched for separately.
std::string_view Find(const std::vector<TChunk>& chunks, std::string_view id)
{
    for (const TChunk& chunk : chunks) {
        if (chunk.id == id) {
            return chunk.body;
        }
    }
    Fail("the font has no '" + std::string(id) + "' chunk");
}

// The first four bytes of a LIST body are its type; the chunks inside start after them.
std::vector<TChunk> List(const std::vector<TChunk>& chunks, std::string_view type)
{
    for (const TChunk& chunk : chunks) {
        if (chunk.id == "LIST" && chunk.body.size() >= 4 && chunk.body.substr(0, 4) == type) {
            return Chunks(chunk.body.substr(4), "list '" + std::string(type) + "'");
        }
    }
    Fail("the font has no '" + std::string(type) + "' list");
}

// A table of fixed-size records that ends with a terminal record.
struct TTable
{
    std::string_view bytes;
    std::size_t recordSize;
    std::string id;

    // Counts the terminal record too, so the real entries are one fewer.
    std::size_t Count() const { return bytes.size() / recordSize; }
    std::string_view At(std::size_t i) const
    {
        // The terminal record may be read: the end of the last real entry's range stands in it.
        if (i >= Count()) {
            Fail("an index past the end of '" + id + "'");
        }
        return bytes.substr(i * recordSize, recordSize);
    }
};

// The returned table has at least one record, so Count() - 1 cannot wrap. A 'phdr' of 114 bytes is
// 3 records of 38, which is two presets and the terminal one.
TTable Table(const std::vector<TChunk>& pdta, const char* id, std::size_t recordSize)
{
    const TTable table{Find(pdta, id), recordSize, id};
    if (table.bytes.size() % recordSize != 0 || table.Count() == 0) {
        Fail(std::string("chunk '") + id + "' is not a whole number of records ending with a terminal one");
    }
    return table;
}

// Checks that the index field at `offset` of each record of `headers` never falls and that the
// last one (the terminal record's) stays within `target`, whose own last record is terminal:
// then every record's range [index, next record's index) lies within `target`.
void CheckIndices(const TTable& headers, std::size_t offset, const TTable& target)
{
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < headers.Count(); ++i) {
        const std::uint32_t index = Little(headers.At(i), offset, 2);
        if (index < previous) {
            Fail("the indices of '" + headers.id + "' into '" + target.id + "' fall back");
        }
        previous = index;
    }
    // The last index may equal the place of the terminal record but not go beyond it: 0, 2, 5 into
    // a table of 6 records passes, and the second range is 2 up to but not including 5.
    if (previous >= target.Count()) {
        Fail("the indices of '" + headers.id + "' point past the end of '" + target.id + "'");
    }
}

struct TZone
{
    // The source records as they stand; only the target's number changes when PutZones copies
    // them.
    std::vector<std::string_view> generators;
    // With lastModulator, a half-open range in the source modulator table; the two are equal when
    // the zone has no modulators.
    std::size_t firstModulator;
    std::size_t lastModulator;
    std::optional<std::uint16_t> target; // the instrument or sample the zone plays
    // The keys that sound the zone: all 128 when it has no key range. ReachedZones then narrows a
    // zone with a target to the wanted ones.
    std::bitset<128> keys;
};

// The zone at `bag`: its generators up to and including the one naming what it plays
// (generators after that have no effect), and its range of modulators.
TZone ReadZone(const TTable& bags, const TTable& generators, std::size_t bag, std::uint16_t targetGenerator)
{
    // The end of each range is in the following bag, so bag + 1 must exist. CheckIndices ensures
    // it, as a header's range stops at the terminal bag at the latest.
    TZone zone;
    const std::uint32_t firstGenerator = Little(bags.At(bag), 0, 2);
    const std::uint32_t lastGenerator = Little(bags.At(bag + 1), 0, 2);
    zone.firstModulator = Little(bags.At(bag), 2, 2);
    zone.lastModulator = Little(bags.At(bag + 1), 2, 2);
    zone.keys.set();
    for (std::uint32_t g = firstGenerator; g < lastGenerator; ++g) {
        const std::string_view record = generators.At(g);
        zone.generators.push_back(record);
        const auto type = static_cast<std::uint16_t>(Little(record, 0, 2));
        // A key range counts only as a zone's first generator; the synthesizer ignores any other.
        if (type == GenKeyRange && g == firstGenerator) {
            zone.keys.reset();
            // The low key is in byte 2, the high key in byte 3: 36 and 40 set five keys. The
            // second condition keeps a high byte of up to 255 inside the bitset. A low key above
            // the high one sets nothing, and the zone then counts as never sounding.
            for (int key = Byte(record, 2); key <= Byte(record, 3) && key < 128; ++key) {
                zone.keys.set(static_cast<std::size_t>(key));
            }
        }
        if (type == targetGenerator) {
            zone.target = static_cast<std::uint16_t>(Little(record, 2, 2));
            break;
        }
    }
    return zone;
}

// The zones of header `index` that sound any of `keys`, and a global zone if there is one
// (only the first zone may be global; any other zone without a target is never played).
std::vector<TZone> ReachedZones(const TTable& headers, std::size_t bagOffset, std::size_t index,
                                const TTable& bags, const TTable& generators, std::uint16_t targetGenerator,
                                const std::bitset<128>& keys, std::size_t targets)
{
    std::vector<TZone> zones;
    const std::uint32_t first = Little(headers.At(index), bagOffset, 2);
    const std::uint32_t last = Little(headers.At(index + 1), bagOffset, 2);
    for (std::uint32_t bag = first; bag < last; ++bag) {
        TZone zone = ReadZone(bags, generators, bag, targetGenerator);
        if (!zone.target) {
            // A global zone is kept whatever its keys, because its generators are defaults for the
            // zones after it. Its key range is not applied to those zones here.
            if (bag == first) {
                zones.push_back(std::move(zone));
            }
            continue;
        }
        // A zone over 60 to 72 with 59, 60 and 64 wanted keeps 60 and 64. For a preset zone, these
        // are the keys for which its instrument is then searched.
        zone.keys &= keys;
        if (zone.keys.none()) {
            continue;
        }
        // Tested after the keys, so a bad target in a zone that the tune does not reach causes no
        // failure.
        if (*zone.target >= targets) {
            Fail("a zone of '" + headers.id + "' names a " +
                 (targetGenerator == GenInstrument ? "instrument" : "sample") + " past the end of the font");
        }
        zones.push_back(std::move(zone));
    }
    return zones;
}

// One set is filled for the presets and another for the instruments.
struct TOutTables
{
    // Whole records are appended, so the index of the next one is the size divided by the record
    // size: 4 for bags and generators, 10 for modulators.
    Bytes headers, bags, modulators, generators;
};

// Appends `zones` to the output tables, their targets renumbered through `renumber`.
template <class Renumber>
void PutZones(TOutTables& out, const std::vector<TZone>& zones, const TTable& modulators,
              std::uint16_t targetGenerator, Renumber renumber)
{
    for (const TZone& zone : zones) {
        // Both indices must be taken before the zone's own records are appended, since they mark
        // its start. Its end is the start in the next bag, or in the terminal bag that CloseTables
        // adds.
        PutLittle(out.bags, static_cast<std::uint32_t>(out.generators.size() / 4), 2);
        PutLittle(out.bags, static_cast<std::uint32_t>(out.modulators.size() / 10), 2);
        for (const std::string_view record : zone.generators) {
            const std::size_t at = out.generators.size();
            Append(out.generators, record);
            // At most the last record matches, because ReadZone stops at the target. A global zone
            // has none and is copied unchanged.
            if (Little(record, 0, 2) == targetGenerator) {
                SetLittle(out.generators, at + 2, renumber(Little(record, 2, 2)), 2);
            }
        }
        for (std::size_t m = zone.firstModulator; m < zone.lastModulator; ++m) {
            Append(out.modulators, modulators.At(m));
        }
    }
}

// The terminal records, and the size checks that the 16-bit indices of the format allow.
void CloseTables(TOutTables& out, std::string_view terminalName, std::size_t headerSize,
                 std::size_t bagOffset)
{
    // The terminal records hold these counts as 16-bit numbers. PutZones may already have written
    // shortened indices by now; failing here discards the tables before they are used.
    if (out.bags.size() / 4 >= 0xffff || out.generators.size() / 4 >= 0xffff ||
        out.modulators.size() / 10 >= 0xffff) {
        Fail("the subset needs more zones than the format can index");
    }
    Bytes terminal(headerSize, 0);
    std::copy(terminalName.begin(), terminalName.end(), terminal.begin());
    // Has to run before the terminal bag is appended: with 3 bags written, the terminal header
    // gets 3, which is where the terminal bag goes. The next two lines likewise precede the
    // terminal generator and modulator.
    SetLittle(terminal, bagOffset, static_cast<std::uint32_t>(out.bags.size() / 4), 2);
    out.headers.insert(out.headers.end(), terminal.begin(), terminal.end());
    PutLittle(out.bags, static_cast<std::uint32_t>(out.generators.size() / 4), 2);
    PutLittle(out.bags, static_cast<std::uint32_t>(out.modulators.size() / 10), 2);
    out.modulators.insert(out.modulators.end(), 10, 0);
    out.generators.insert(out.generators.end(), 4, 0);
}

// The size field states the body without padding: a body of 3 bytes takes 8 + 3 + 1 = 12 bytes but
// says 3.
Bytes Chunk(std::string_view id, const Bytes& body)
{
    Bytes chunk(id.begin(), id.end());
    PutLittle(chunk, static_cast<std::uint32_t>(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    if (body.size() % 2 != 0) {
        chunk.push_back(0);
    }
    return chunk;
}

// The four type bytes are part of the body and so count in the size of the list.
Bytes ListChunk(std::string_view type, const std::vector<Bytes>& chunks)
{
    Bytes body(type.begin(), type.end());
    for (const Bytes& chunk : chunks) {
        body.insert(body.end(), chunk.begin(), chunk.end());
    }
    return Chunk("LIST", body);
}

// An INFO text: zero-terminated, padded with zeros to an even length.
Bytes InfoText(std::string_view text)
{
    // "abc" takes 4 bytes with its zero; "ab" takes 4 as well, with a second zero. These zeros
    // count in the chunk size, unlike the padding byte of Chunk.
    Bytes body(text.begin(), text.end());
    body.push_back(0);
    if (body.size() % 2 != 0) {
        body.push_back(0);
    }
    return body;
}

std::string TextOf(std::string_view body)
{
    // Without a zero, find gives the largest size_t, and min brings it back to the whole body. A
    // 20-byte name that fills its field needs this.
    return std::string(body.substr(0, std::min(body.find('\0'), body.size())));
}

// Works in fixed stages: check the tables, choose presets, instruments and samples from the top
// down, number what was chosen, then copy. A fault at any stage throws, so no partial file is
// returned.
Bytes Subset(std::string_view font, const TPresetKeys& wanted)
{
    if (font.size() < 12 || font.substr(0, 4) != "RIFF" || font.substr(8, 4) != "sfbk") {
        Fail("not a SoundFont 2 file");
    }
    const std::uint32_t riffSize = Little(font, 4, 4);
    // The RIFF size counts from byte 8 and so includes the four bytes of 'sfbk'; the lists start
    // at byte 12 with 4 fewer. Bytes after the stated size are ignored.
    if (riffSize < 4 || riffSize > font.size() - 8) {
        Fail("the file is shorter than its header says");
    }
    const std::vector<TChunk> top = Chunks(font.substr(12, riffSize - 4), "the file");
    const std::vector<TChunk> info = List(top, "INFO");
    const std::vector<TChunk> sdta = List(top, "sdta");
    const std::vector<TChunk> pdta = List(top, "pdta");

    const std::string_view version = Find(info, "ifil");
    if (version.size() != 4 || Little(version, 0, 2) != 2) {
        Fail("the font is not of format version 2");
    }
    const std::string_view smpl = Find(sdta, "smpl");
    if (smpl.size() % 2 != 0) {
        Fail("the sample data is not a whole number of 16-bit samples");
    }
    const std::size_t sampleFrames = smpl.size() / 2;
    // The low bytes of 24-bit samples, when the font has them in the size the samples ask for.
    std::string_view sm24;
    for (const TChunk& chunk : sdta) {
        // There is one low byte for each 16-bit sample, perhaps with one more to make the size
        // even: 5 samples go with 5 or 6 bytes. With another size the chunk is passed over and the
        // subset has 16-bit samples only.
        if (chunk.id == "sm24" &&
            (chunk.body.size() == sampleFrames || chunk.body.size() == sampleFrames + 1)) {
            sm24 = chunk.body;
        }
    }

    const TTable phdr = Table(pdta, "phdr", 38);
    const TTable pbag = Table(pdta, "pbag", 4);
    const TTable pmod = Table(pdta, "pmod", 10);
    const TTable pgen = Table(pdta, "pgen", 4);
    const TTable inst = Table(pdta, "inst", 22);
    const TTable ibag = Table(pdta, "ibag", 4);
    const TTable imod = Table(pdta, "imod", 10);
    const TTable igen = Table(pdta, "igen", 4);
    const TTable shdr = Table(pdta, "shdr", 46);
    // These six checks let the zone readers and PutZones follow bag, generator and modulator
    // ranges without leaving a table. Instrument and sample numbers are not covered and are tested
    // where they are met.
    CheckIndices(phdr, 24, pbag);
    CheckIndices(pbag, 0, pgen);
    CheckIndices(pbag, 2, pmod);
    CheckIndices(inst, 20, ibag);
    CheckIndices(ibag, 0, igen);
    CheckIndices(ibag, 2, imod);
    const std::size_t presetCount = phdr.Count() - 1;
    const std::size_t instrumentCount = inst.Count() - 1;
    const std::size_t sampleCount = shdr.Count() - 1;

    // The presets, by their place in the font; the first of equal bank and program is the one
    // the synthesizer finds.
    std::map<std::size_t, std::bitset<128>> presets;
    for (const auto& [bankProgram, keys] : wanted) {
        std::optional<std::size_t> found;
        for (std::size_t p = 0; p < presetCount && !found; ++p) {
            const std::string_view record = phdr.At(p);
            if (static_cast<int>(Little(record, 22, 2)) == bankProgram.first &&
                static_cast<int>(Little(record, 20, 2)) == bankProgram.second) {
                found = p;
            }
        }
        // One missing preset fails the whole subset; no other preset is put in its place.
        if (!found) {
            Fail("the font has no preset of bank " + std::to_string(bankProgram.first) + " program " +
                 std::to_string(bankProgram.second));
        }
        presets[*found] |= keys;
    }

    std::map<std::size_t, std::vector<TZone>> presetZones;
    // Keys are gathered over the presets: if one reaches an instrument with key 60 and another
    // with 64, the instrument is kept once, with the zones for both.
    std::map<std::size_t, std::bitset<128>> instrumentKeys;
    for (const auto& [p, keys] : presets) {
        presetZones[p] = ReachedZones(phdr, 24, p, pbag, pgen, GenInstrument, keys, instrumentCount);
        for (const TZone& zone : presetZones[p]) {
            if (zone.target) {
                instrumentKeys[*zone.target] |= zone.keys;
            }
        }
    }
    std::map<std::size_t, std::vector<TZone>> instrumentZones;
    std::set<std::size_t> samples;
    // Must wait until the loop over the presets is finished, when each instrument has its full set
    // of keys.
    for (const auto& [i, keys] : instrumentKeys) {
        instrumentZones[i] = ReachedZones(inst, 20, i, ibag, igen, GenSampleId, keys, sampleCount);
        for (const TZone& zone : instrumentZones[i]) {
            if (zone.target) {
                samples.insert(*zone.target);
            }
        }
    }
    // The other half of a stereo pair comes along, so every link stays valid.
    std::vector<std::size_t> pending(samples.begin(), samples.end());
    // Only a sample not yet in the set is queued, so two halves that link to each other end the
    // loop: 7 queues 8, and 8 finds 7 already there.
    while (!pending.empty()) {
        const std::string_view record = shdr.At(pending.back());
        pending.pop_back();
        const std::uint32_t type = Little(record, 44, 2);
        // The data of such a sample is not in the file, so there is nothing to copy.
        if ((type & 0x8000u) != 0) {
            Fail("the font plays samples from ROM");
        }
        // The right, left and linked types, 2, 4 and 8, have a bit in this mask; mono, 1, has
        // none, and its link field is not followed.
        if ((type & 0x000eu) != 0) {
            const std::uint32_t link = Little(record, 42, 2);
            if (link >= sampleCount) {
                Fail("a stereo sample links to a sample past the end of the font");
            }
            if (samples.insert(link).second) {
                pending.push_back(link);
            }
        }
    }

    std::map<std::size_t, std::uint32_t> newInstrument;
    for (const auto& [i, zones] : instrumentZones) {
        // The right side is evaluated before the left inserts the entry, so numbering starts at 0:
        // instruments 4, 9 and 30 become 0, 1 and 2. The headers are written in the same map
        // order, which makes each number the place of its header.
        newInstrument[i] = static_cast<std::uint32_t>(newInstrument.size());
    }
    std::map<std::size_t, std::uint32_t> newSample;
    for (const std::size_t s : samples) {
        // Numbered the same way; the samples are later written in the order of this set.
        newSample[s] = static_cast<std::uint32_t>(newSample.size());
    }

    TOutTables presetOut;
    // Every channel starts on program 0 (the drum channel in bank 128, the others in bank 0)
    // until the tune chooses, and the synthesizer warns about each channel whose starting
    // preset is missing. Where the tune plays none there, an empty preset stands in.
    for (const auto& start : {std::pair{0, 0}, std::pair{128, 0}}) {
        if (!wanted.contains(start)) {
            Bytes header(38, 0);
            const std::string_view name = "Silence";
            std::copy(name.begin(), name.end(), header.begin());
            SetLittle(header, 22, static_cast<std::uint32_t>(start.first), 2);
            // No bag is added for this preset, so the next header starts at the same index and the
            // range is empty. The program field stays 0 from the zeroed header.
            SetLittle(header, 24, static_cast<std::uint32_t>(presetOut.bags.size() / 4), 2);
            presetOut.headers.insert(presetOut.headers.end(), header.begin(), header.end());
        }
    }
    for (const auto& [p, zones] : presetZones) {
        const std::size_t at = presetOut.headers.size();
        Append(presetOut.headers, phdr.At(p));
        // Set before PutZones adds the preset's bags. The rest of the header, such as name, bank
        // and program, stays as in the source.
        SetLittle(presetOut.headers, at + 24, static_cast<std::uint32_t>(presetOut.bags.size() / 4), 2);
        PutZones(presetOut, zones, pmod, GenInstrument, [&](std::uint32_t i) { return newInstrument.at(i); });
    }
    CloseTables(presetOut, "EOP", 38, 24);

    TOutTables instrumentOut;
    for (const auto& [i, zones] : instrumentZones) {
        const std::size_t at = instrumentOut.headers.size();
        Append(instrumentOut.headers, inst.At(i));
        SetLittle(instrumentOut.headers, at + 20, static_cast<std::uint32_t>(instrumentOut.bags.size() / 4),
                  2);
        // The lookup cannot miss: each target of a kept zone was put into the sample set, which
        // was numbered above.
        PutZones(instrumentOut, zones, imod, GenSampleId, [&](std::uint32_t s) { return newSample.at(s); });
    }
    CloseTables(instrumentOut, "EOI", 22, 20);

    Bytes sampleData;
    Bytes lowBytes;
    Bytes sampleHeaders;
    for (const std::size_t s : samples) {
        const std::string_view record = shdr.At(s);
        const std::uint32_t start = Little(record, 20, 4);
        const std::uint32_t end = Little(record, 24, 4);
        // Both are counted in samples, with the end exclusive. A start equal to the end passes and
        // gives an empty sample. The clamp below also needs the start not to exceed the end.
        if (start > end || end > sampleFrames) {
            Fail("sample '" + Printable(TextOf(record.substr(0, 20))) + "' lies outside the sample data");
        }
        // Sample headers may share their data; a font whose headers repeat it without end is
        // not made into a file of gigabytes.
        if (sampleData.size() / 2 + (end - start) + ZeroSamplesAfter > MaxSubsetFrames) {
            Fail("the subset's samples would take more than 1 GiB");
        }
        const auto newStart = static_cast<std::uint32_t>(sampleData.size() / 2);
        // A loop reaching outside its sample is held inside it, as the synthesizer plays it.
        const auto moved = [&](std::uint32_t point) {
            // With start 1000, end 5000 and new start 300, point 1200 moves to 500, and point 6000
            // is held at 5000 and moves to 4300.
            return newStart + (std::clamp(point, start, end) - start);
        };
        const std::size_t at = sampleHeaders.size();
        Append(sampleHeaders, record);
        SetLittle(sampleHeaders, at + 20, newStart, 4);
        SetLittle(sampleHeaders, at + 24, newStart + (end - start), 4);
        SetLittle(sampleHeaders, at + 28, moved(Little(record, 28, 4)), 4);
        SetLittle(sampleHeaders, at + 32, moved(Little(record, 32, 4)), 4);
        if ((Little(record, 44, 2) & 0x000eu) != 0) {
            // The partner was pulled in by the search for linked samples, so it has a new number.
            SetLittle(sampleHeaders, at + 42, newSample.at(Little(record, 42, 2)), 2);
        }
        // Two bytes for each sample. Headers that share data in the source each get a copy of
        // their own.
        Append(sampleData, smpl.substr(2 * std::size_t{start}, 2 * std::size_t{end - start}));
        sampleData.insert(sampleData.end(), 2 * ZeroSamplesAfter, 0);
        if (!sm24.empty()) {
            // One byte for each sample, with the same count of silent ones after it, keeps the low
            // bytes in step with the 16-bit data.
            Append(lowBytes, sm24.substr(start, end - start));
            lowBytes.insert(lowBytes.end(), ZeroSamplesAfter, 0);
        }
    }
    Bytes terminalSample(46, 0);
    std::memcpy(terminalSample.data(), "EOS", 3);
    sampleHeaders.insert(sampleHeaders.end(), terminalSample.begin(), terminalSample.end());

    // With " (subset)" and the closing zero the new name takes at most 210 bytes, within the 256
    // the format allows.
    const std::string sourceName = TextOf(Find(info, "INAM")).substr(0, 200);
    std::vector<Bytes> infoChunks = {
        Chunk("ifil", Bytes(version.begin(), version.end())),
        Chunk("isng", InfoText("EMU8000")),
        Chunk("INAM", InfoText(sourceName + " (subset)")),
    };
    for (const TChunk& chunk : info) {
        // These four are written separately: three above and the comment after the loop, which
        // replaces the source's own.
        if (chunk.id == "ifil" || chunk.id == "isng" || chunk.id == "INAM" || chunk.id == "ICMT") {
            continue;
        }
        // The ROM version is a number; every other entry is text.
        infoChunks.push_back(chunk.id == "iver" ? Chunk(chunk.id, Bytes(chunk.body.begin(), chunk.body.end()))
                                                : Chunk(chunk.id, InfoText(TextOf(chunk.body))));
    }
    infoChunks.push_back(Chunk("ICMT", InfoText("Taken from " + sourceName +
                                                ": only the presets, zones and samples one tune plays.")));

    std::vector<Bytes> sampleChunks = {Chunk("smpl", sampleData)};
    if (!sm24.empty()) {
        sampleChunks.push_back(Chunk("sm24", lowBytes));
    }
    // The format fixes the order of the three lists and of the nine chunks inside 'pdta'.
    const std::vector<Bytes> lists = {
        ListChunk("INFO", infoChunks),
        ListChunk("sdta", sampleChunks),
        ListChunk("pdta", {Chunk("phdr", presetOut.headers), Chunk("pbag", presetOut.bags),
                           Chunk("pmod", presetOut.modulators), Chunk("pgen", presetOut.generators),
                           Chunk("inst", instrumentOut.headers), Chunk("ibag", instrumentOut.bags),
                           Chunk("imod", instrumentOut.modulators), Chunk("igen", instrumentOut.generators),
                           Chunk("shdr", sampleHeaders)}),
    };
    Bytes body = {'s', 'f', 'b', 'k'};
    for (const Bytes& list : lists) {
        body.insert(body.end(), list.begin(), list.end());
    }
    return Chunk("RIFF", body);
}

std::optional<std::string> ReadFile(const std::filesystem::path& path, std::uintmax_t limit,
                                    std::string& error)
{
    std::error_code code;
    // The overload with an error code does not throw, so a missing path gives false and ends in
    // the same message.
    if (!std::filesystem::is_regular_file(path, code)) {
        error = path.string() + " is not a file";
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    // The limit is tested before the buffer is made, so an oversized file costs no memory.
    if (code || size > limit) {
        error = path.string() + " cannot be read or is too large";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // Also fails when the file has become shorter since its size was taken.
    if (!file.read(bytes.data(), static_cast<std::streamsize>(size))) {
        error = path.string() + " cannot be read";
        return std::nullopt;
    }
    return bytes;
}

} // namespace

// Merges the tracks into one timeline and plays it through with a bank and a program for each
// channel, noting the keys struck. On failure the map is left empty, so a half-read tune cannot be
// mistaken for a complete one.
bool TunePresetKeys(std::string_view midi, TPresetKeys& keys, std::string& error)
{
    keys.clear();
    try {
        if (midi.size() < 14 || midi.substr(0, 4) != "MThd") {
            Fail("not a Standard MIDI File");
        }
        const std::uint32_t headerSize = Big(midi, 4, 4);
        // Six bytes hold the format, the track count and the time division. A longer header is
        // accepted, and the tracks are looked for after its stated end.
        if (headerSize < 6 || headerSize > midi.size() - 8) {
            Fail("the MIDI header is damaged");
        }
        const std::uint32_t trackCount = Big(midi, 10, 2);
        std::vector<TMidiEvent> events;
        std::size_t at = 8 + std::size_t{headerSize};
        // Only 'MTrk' chunks advance the count; the position moves on with each chunk.
        for (std::uint32_t track = 0; track < trackCount;) {
            if (midi.size() - at < 8) {
                Fail("the file has fewer tracks than its header says");
            }
            const std::string_view id = midi.substr(at, 4);
            const std::uint32_t size = Big(midi, at + 4, 4);
            if (size > midi.size() - at - 8) {
                Fail("a chunk runs past the end of the file");
            }
            // Chunks of unknown kinds are skipped, as the format asks.
            if (id == "MTrk") {
                ReadTrack(midi.substr(at + 8, size), events);
                ++track;
            }
            // MIDI chunks have no padding byte, unlike those of the font.
            at += 8 + std::size_t{size};
        }
        // Tracks play together: a program change in one track holds for the notes after it in
        // every other.
        std::stable_sort(events.begin(), events.end(),
                         [](const TMidiEvent& a, const TMidiEvent& b) { return a.tick < b.tick; });
        // The sort above is stable, so a program change at the same tick as a note, but ahead of
        // it in its track, still applies to it. Each channel starts on bank 0 and program 0.
        std::array<int, 16> bank{};
        std::array<int, 16> program{};
        for (const TMidiEvent& e : events) {
            const int channel = e.status & 0x0f;
            switch (e.status & 0xf0) {
            case 0xb0:
                // Of the controllers only number 0, bank select, has an effect here.
                if (e.first == 0) {
                    bank[channel] = e.second;
                }
                break;
            case 0xc0:
                program[channel] = e.first;
                break;
            case 0x90:
                // A note-on with velocity 0 is a note-off and strikes nothing. Otherwise, note 60
                // on channel 3 with program 48 in bank 0 sets key 60 of {0, 48}, and note 36 on
                // channel 9 with program 0 sets key 36 of {128, 0}. ReadTrack has refused data
                // above 127, so the key fits the bitset.
                if (e.second > 0) {
                    // The drum channel keeps the percussion bank whatever bank the tune selects.
                    keys[{channel == 9 ? 128 : bank[channel], program[channel]}].set(e.first);
                }
                break;
            default:
                break;
            }
        }
        return true;
    } catch (const TFault& fault) {
        keys.clear();
        error = fault.what;
        return false;
    }
}

// Replaces the output whole on success and empties it on a format fault. Other exceptions, such as
// running out of memory, pass through to the caller.
bool SubsetSoundFont(std::string_view font, const TPresetKeys& wanted, std::vector<std::uint8_t>& out,
                     std::string& error)
{
    try {
        out = Subset(font, wanted);
        return true;
    } catch (const TFault& fault) {
        out.clear();
        error = fault.what;
        return false;
    }
}

bool WriteTuneSoundFont(const std::filesystem::path& tune, const std::filesystem::path& font,
                        const std::filesystem::path& out, std::string& error)
{
    // At most 16 MiB for the tune; the font below may have up to 2 GiB.
    const std::optional<std::string> tuneBytes = ReadFile(tune, 16u << 20, error);
    if (!tuneBytes) {
        return false;
    }
    TPresetKeys keys;
    if (!TunePresetKeys(*tuneBytes, keys, error)) {
        // The parser's texts name no file, while those of ReadFile already do, so the path is
        // added only here and after the subset call.
        error = tune.string() + ": " + error;
        return false;
    }
    const std::optional<std::string> fontBytes = ReadFile(font, std::uintmax_t{1} << 31, error);
    if (!fontBytes) {
        return false;
    }
    Bytes subset;
    if (!SubsetSoundFont(*fontBytes, keys, subset, error)) {
        error = font.string() + ": " + error;
        return false;
    }
    // Written aside and moved into place, so a failed run never leaves half a font behind.
    std::filesystem::path part = out;
    // Added to the full name, as in tune.sf2.part. The file lies in the same folder as its target,
    // so the move need not cross file systems.
    part += ".part";
    {
        // The enclosing block closes the file before the rename, which Windows may refuse for an
        // open one.
        std::ofstream file(part, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(subset.data()), static_cast<std::streamsize>(subset.size()));
        // Brings buffered write errors to light before the file is moved. A failed open shows here
        // too, since the stream is then already in a failed state.
        if (!file.flush()) {
            error = "cannot write " + part.string();
            return false;
        }
    }
    std::error_code code;
    // Replaces a file already at the target path.
    std::filesystem::rename(part, out, code);
    if (code) {
        error = "cannot write " + out.string() + ": " + code.message();
        return false;
    }
    return true;
}
