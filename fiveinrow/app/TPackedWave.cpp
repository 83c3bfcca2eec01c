/*
 * Packs 16-bit stereo samples block by block and unpacks them on demand. TPacker cuts the incoming
 * bytes into blocks, PackBlock splits each into mean and difference, and PutResiduals writes one
 * after the other into a single bit stream; Unpack undoes these steps in the same order. Read
 * finds the block for an offset by division, which works because each block but the last holds
 * exactly BlockFrames frames. Writer and reader must agree on bit order, predictor and escape, so
 * a change to one needs its mirror in the other.
 */
#include "TPackedWave.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

// Starts at the highest byte and shifts down to the lowest, for up to four bytes. The caller must
// have checked that they lie within the string.
std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

// A residual this many times the Rice parameter's range or more is written whole instead, so
// that a click in the tune never costs thousands of bits.
constexpr std::uint32_t EscapeQuotient = 24;

// Writes bits from the top of each byte downwards, the order in which TBitReader takes them. The
// unused low bits of the last byte stay zero.
class TBitWriter
{
public:
    explicit TBitWriter(std::vector<std::uint8_t>& out) : out(out) {}
    void Put(std::uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            PutBit((value >> i) & 1);
        }
    }
    void PutBit(std::uint32_t bit)
    {
        // Zero means the last byte is full or there is none yet, so a new one is begun.
        if (used == 0) {
            out.push_back(0);
        }
        out.back() = static_cast<std::uint8_t>(out.back() | bit << (7 - used));
        used = (used + 1) % 8;
    }

private:
    std::vector<std::uint8_t>& out;
    int used = 0;
};

// Reads through a 64-bit window, so that the run of ones before each residual's zero is counted
// at once: the mixer unpacks a block on its audio thread every tenth of a second.
class TBitReader
{
public:
    TBitReader(const std::vector<std::uint8_t>& in, std::size_t at) : in(in), at(at) {}
    std::uint32_t Get(int count)
    {
        // A Rice parameter of 0 asks for no bits, and shifting a 64-bit value by 64 would be
        // undefined.
        if (count == 0) {
            return 0;
        }
        Fill();
        const auto value = static_cast<std::uint32_t>(window >> (64 - count));
        Take(count);
        return value;
    }
    // The ones before the next zero, which is taken too; at most limit ones, after which no
    // zero follows.
    std::uint32_t Ones(std::uint32_t limit)
    {
        Fill();
        const auto ones = static_cast<std::uint32_t>(std::countl_one(window));
        if (ones >= limit) {
            Take(static_cast<int>(limit));
            return limit;
        }
        Take(static_cast<int>(ones) + 1);
        return ones;
    }

private:
    void Fill()
    {
        // Leaves at least 57 bits held, enough for the longest single request, the 32 bits of an
        // escaped residual. Past the end of the block zeros are fed in, so topping up the window
        // early reads nothing out of bounds.
        while (held <= 56) {
            const std::uint64_t byte = at < in.size() ? in[at] : 0;
            ++at;
            window |= byte << (56 - held);
            held += 8;
        }
    }
    void Take(int count)
    {
        window <<= count;
        held -= count;
    }

    const std::vector<std::uint8_t>& in;
    std::size_t at;
    std::uint64_t window = 0;
    int held = 0;
};

// Continues the line through the last two samples: after 10 and 12 it expects 14. The first sample
// is expected to be 0 and the second to equal the first.
std::int32_t Predicted(const std::int32_t* x, std::size_t i)
{
    return i == 0 ? 0 : i == 1 ? x[0] : 2 * x[i - 1] - x[i - 2];
}

// Interleaves the signs so that small misses of either sign become small numbers: 0, -1, 1, -2, 2
// become 0, 1, 2, 3, 4.
std::uint32_t ZigZag(std::int32_t value)
{
    return value >= 0 ? 2u * static_cast<std::uint32_t>(value)
                      : 2u * static_cast<std::uint32_t>(-(value + 1)) + 1;
}

std::int32_t UnZigZag(std::uint32_t value)
{
    return (value & 1) != 0 ? -static_cast<std::int32_t>(value >> 1) - 1
                            : static_cast<std::int32_t>(value >> 1);
}

void PutResiduals(TBitWriter& writer, const std::int32_t* x, std::size_t count)
{
    std::array<std::uint32_t, TPackedWave::BlockFrames> residual{};
    for (std::size_t i = 0; i < count; ++i) {
        residual[i] = ZigZag(x[i] - Predicted(x, i));
    }
    // The parameter that writes the block in the fewest bits.
    int best = 0;
    std::uint64_t bestBits = UINT64_MAX;
    // A difference lies within 65535 of zero, so a residual stays below 2^19 after ZigZag and this
    // range of k covers it. The five bits written for k hold up to 31.
    for (int k = 0; k < 24; ++k) {
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t quotient = residual[i] >> k;
            // A residual costs its quotient in ones, a zero and k low bits: 13 with k = 2 has
            // quotient 3 and takes 3 + 1 + 2 = 6 bits, 1110 then 01. An escaped one costs 24 ones
            // and 32 bits.
            total += quotient >= EscapeQuotient ? EscapeQuotient + 32 : quotient + 1 + k;
        }
        if (total < bestBits) {
            bestBits = total;
            best = k;
        }
    }
    writer.Put(static_cast<std::uint32_t>(best), 5);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t quotient = residual[i] >> best;
        if (quotient >= EscapeQuotient) {
            // No zero follows these ones, since Ones stops at its limit without taking one; a zero
            // here would shift all that comes after.
            writer.Put((1u << EscapeQuotient) - 1, static_cast<int>(EscapeQuotient));
            writer.Put(residual[i], 32);
            continue;
        }
        writer.Put((1u << quotient) - 1, static_cast<int>(quotient));
        writer.PutBit(0);
        writer.Put(residual[i] & ((1u << best) - 1), best);
    }
}

void GetResiduals(TBitReader& reader, std::int32_t* x, std::size_t count)
{
    const int k = static_cast<int>(reader.Get(5));
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t quotient = reader.Ones(EscapeQuotient);
        const std::uint32_t residual =
            quotient == EscapeQuotient ? reader.Get(32) : quotient << k | reader.Get(k);
        // The prediction uses samples already restored in x, so they must be decoded in ascending
        // order.
        x[i] = UnZigZag(residual) + Predicted(x, i);
    }
}

} // namespace

namespace {

// Whether the header is that of a canonical WAVE file of 16-bit stereo samples whose data chunk
// holds dataBytes.
bool CanonicalHeader(const std::string& wave, std::size_t dataBytes)
{
    // The size is tested first, so the fixed offsets that follow are within the string. The fields
    // not compared here, such as the sample rate, are kept with the header and given back
    // unchanged.
    return wave.size() >= TPackedWave::HeaderBytes && wave.compare(0, 4, "RIFF") == 0 &&
           wave.compare(8, 8, "WAVEfmt ") == 0 && LittleEndian(wave, 16, 4) == 16 &&
           LittleEndian(wave, 20, 2) == 1 && LittleEndian(wave, 22, 2) == 2 &&
           LittleEndian(wave, 34, 2) == 16 && wave.compare(36, 4, "data") == 0 &&
           LittleEndian(wave, 40, 4) == dataBytes && dataBytes % 4 == 0;
}

// One block of frames, the two channels as their mean and their difference.
std::vector<std::uint8_t> PackBlock(const char* samples, std::size_t count)
{
    std::array<std::int32_t, TPackedWave::BlockFrames> mean{};
    std::array<std::int32_t, TPackedWave::BlockFrames> difference{};
    for (std::size_t i = 0; i < count; ++i) {
        const auto* frame = reinterpret_cast<const std::uint8_t*>(samples + 4 * i);
        const auto left = static_cast<std::int16_t>(frame[0] | frame[1] << 8);
        const auto right = static_cast<std::int16_t>(frame[2] | frame[3] << 8);
        // The halving rounds down and loses the sum's lowest bit, but the difference has the same
        // parity and so preserves it. Left 5 and right 2 give mean 3 and difference 3.
        mean[i] = (left + right) >> 1;
        difference[i] = left - right;
    }
    std::vector<std::uint8_t> bits;
    TBitWriter writer(bits);
    PutResiduals(writer, mean.data(), count);
    PutResiduals(writer, difference.data(), count);
    // Gives back the room the buffer gained while growing, as the block is kept for as long as the
    // packed wave.
    bits.shrink_to_fit();
    return bits;
}

} // namespace

std::optional<TPackedWave> TPackedWave::Pack(const std::string& wave)
{
    // The size test must come first, or the unsigned subtraction would wrap.
    if (wave.size() < HeaderBytes || !CanonicalHeader(wave, wave.size() - HeaderBytes)) {
        return std::nullopt;
    }
    TPacker packer;
    packer.Append(wave.data() + HeaderBytes, wave.size() - HeaderBytes);
    return packer.Finish(wave.substr(0, HeaderBytes));
}

void TPackedWave::TPacker::Append(const char* bytes, std::size_t count)
{
    const std::size_t blockBytes = BlockFrames * 4;
    while (count > 0) {
        // Full blocks are packed straight from the caller's bytes, but only while nothing is
        // pending; otherwise they would overtake the earlier samples.
        if (pending.empty() && count >= blockBytes) {
            blocks.push_back(PackBlock(bytes, BlockFrames));
            frames += BlockFrames;
            bytes += blockBytes;
            count -= blockBytes;
            continue;
        }
        const std::size_t taken = std::min(count, blockBytes - pending.size());
        pending.insert(pending.end(), bytes, bytes + taken);
        bytes += taken;
        count -= taken;
        if (pending.size() == blockBytes) {
            PackPending();
        }
    }
}

void TPackedWave::TPacker::PackPending()
{
    const std::size_t count = pending.size() / 4;
    if (count > 0) {
        blocks.push_back(PackBlock(pending.data(), count));
        frames += count;
    }
    pending.clear();
}

// The tail is packed before the header is checked, because only then does frames count everything
// appended. That tail may be a short block, so nothing may be appended after a refused header; a
// success leaves the packer empty for another wave.
std::optional<TPackedWave> TPackedWave::TPacker::Finish(const std::string& header)
{
    PackPending();
    if (!CanonicalHeader(header, frames * 4) || header.size() != HeaderBytes) {
        return std::nullopt;
    }
    TPackedWave packed;
    packed.header = header;
    packed.frames = frames;
    packed.blocks = std::move(blocks);
    blocks.clear();
    frames = 0;
    return packed;
}

std::size_t TPackedWave::PackedBytes() const
{
    std::size_t bytes = 0;
    for (const std::vector<std::uint8_t>& block : blocks) {
        bytes += block.size();
    }
    return bytes;
}

void TPackedWave::Unpack(std::size_t block)
{
    const std::size_t first = block * BlockFrames;
    // The last block may be short, and its bit stream holds no count of its own, so the number of
    // frames comes from the total.
    const std::size_t count = std::min(BlockFrames, frames - first);
    std::array<std::int32_t, BlockFrames> mean{};
    std::array<std::int32_t, BlockFrames> difference{};
    TBitReader reader(blocks[block], 0);
    GetResiduals(reader, mean.data(), count);
    GetResiduals(reader, difference.data(), count);
    unpacked.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        // The difference's lowest bit is the one the mean's halving dropped.
        const std::int32_t sum = mean[i] * 2 | (difference[i] & 1);
        // Sum and difference are both even or both odd, so the halving is exact: mean 3 and
        // difference 3 give sum 7, then left 5 and right 2.
        const auto left = static_cast<std::uint16_t>((sum + difference[i]) >> 1);
        const auto right = static_cast<std::uint16_t>((sum - difference[i]) >> 1);
        unpacked[4 * i] = static_cast<char>(left & 0xFF);
        unpacked[4 * i + 1] = static_cast<char>(left >> 8);
        unpacked[4 * i + 2] = static_cast<char>(right & 0xFF);
        unpacked[4 * i + 3] = static_cast<char>(right >> 8);
    }
    unpackedBlock = block;
}

// One call may span the header and several blocks, a piece per turn. It replaces the unpacked
// block as it goes, so calls on the same object must not overlap.
std::size_t TPackedWave::Read(std::size_t offset, char* out, std::size_t count)
{
    std::size_t copied = 0;
    while (copied < count && offset < Size()) {
        std::size_t piece = 0;
        if (offset < HeaderBytes) {
            piece = std::min(count - copied, HeaderBytes - offset);
            std::memcpy(out + copied, header.data() + offset, piece);
        } else {
            const std::size_t sample = offset - HeaderBytes;
            const std::size_t block = sample / (BlockFrames * 4);
            // The initial SIZE_MAX matches no real block, so the first read of samples unpacks.
            if (block != unpackedBlock) {
                Unpack(block);
            }
            const std::size_t within = sample - block * BlockFrames * 4;
            // Since offset is below Size(), within lies inside the unpacked bytes; each piece is
            // at least one byte and the loop moves on.
            piece = std::min(count - copied, unpacked.size() - within);
            std::memcpy(out + copied, unpacked.data() + within, piece);
        }
        copied += piece;
        offset += piece;
    }
    return copied;
}
