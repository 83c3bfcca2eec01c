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

    // Packs samples as they come, block by block, so that a tune being rendered is never held
    // plain: only the part of a block not yet full waits here.
    class TPacker
    {
    public:
        // Appends whole frames of 16-bit little-endian stereo samples (count a multiple of 4).
        void Append(const char* bytes, std::size_t count);
        // The packed file with the 44-byte header given, which must describe the frames
        // appended; none when it does not.
        std::optional<TPackedWave> Finish(const std::string& header);

    private:
        void PackPending();

        std::vector<std::vector<std::uint8_t>> blocks;
        std::vector<char> pending;
        std::size_t frames = 0;
    };

    // The size of the WAVE file.
    std::size_t Size() const { return HeaderBytes + frames * 4; }
    // What the samples take packed.
    std::size_t PackedBytes() const;

    // Copies bytes of the WAVE file from the offset on; the number copied, fewer at its end.
    // The block unpacked last is kept, so reading on in order unpacks each block once.
    std::size_t Read(std::size_t offset, char* out, std::size_t count);

private:
    void Unpack(std::size_t block);

    std::string header;
    std::size_t frames = 0;
    // Each block in a buffer of its own: the packed tune grows without ever being copied whole
    // into a larger buffer, which would hold it twice for a moment.
    std::vector<std::vector<std::uint8_t>> blocks;
    std::size_t unpackedBlock = SIZE_MAX;
    std::vector<char> unpacked;
};
