#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A WAVE file of 16-bit stereo samples kept in memory losslessly packed to less than half its
// size, and read back byte for byte as the file it was: the rendered tune costs the game a
// third of the memory its plain samples would.
//
// The samples are packed in blocks of BlockFrames frames, as lossless audio coders do: the two
// channels become their mean and their difference, each sample is predicted from the two
// before it, and what the prediction misses is written in a Rice code, each channel of a block
// with the parameter that suits it best. Blocks are packed on their own, so any byte of the
// file is reached by unpacking one block.
class TPackedWave
{
public:
    static constexpr std::size_t HeaderBytes = 44;
    static constexpr std::size_t BlockFrames = 4096;

    // None when the bytes are not a canonical WAVE file of 16-bit stereo samples: a 44-byte
    // header whose data chunk holds whole frames to the end of the file.
    static std::optional<TPackedWave> Pack(const std::string& wave);

    // The size of the WAVE file.
    std::size_t Size() const { return HeaderBytes + frames * 4; }
    // What the samples take packed.
    std::size_t PackedBytes() const { return bits.size(); }

    // Copies bytes of the WAVE file from the offset on; the number copied, fewer at its end.
    // The block unpacked last is kept, so reading on in order unpacks each block once.
    std::size_t Read(std::size_t offset, char* out, std::size_t count);

private:
    void Unpack(std::size_t block);

    std::string header;
    std::size_t frames = 0;
    std::vector<std::uint8_t> bits;
    std::vector<std::size_t> blockStart;
    std::size_t unpackedBlock = SIZE_MAX;
    std::vector<char> unpacked;
};
