/*
 * Loads clip files and 24-bit bitmaps from disk into top-down pictures. Both readers pull the
 * whole file into memory, check ranges and decode little-endian numbers through TCursor, and leave
 * the pixel rows to Pixels. A clip is read in one pass: header, picture table, then frames, with
 * one running offset carried from the table into the frames. Data that fails a check ends the read
 * with an empty optional, so callers never get a half-filled clip.
 */
#include "TClipFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path)
{
    // A file that cannot be opened yields an empty vector, which both readers then refuse at their
    // first length check.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keeps a reference to the bytes, so the vector must outlive it. The number readers do no range
// check of their own; call Has for the range first.
class TCursor
{
public:
    explicit TCursor(const std::vector<std::uint8_t>& bytes) : bytes(bytes) {}
    bool Has(std::size_t at, std::size_t count) const
    {
        // Comparing with the bytes left avoids the sum at + count, which could wrap round. With 40
        // bytes, at 36 and count 8, it tests 8 <= 4 and fails.
        return at <= bytes.size() && count <= bytes.size() - at;
    }
    std::uint32_t U32(std::size_t at) const
    {
        return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
               (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
    }
    std::uint16_t U16(std::size_t at) const
    {
        return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
    }
    double F64(std::size_t at) const
    {
        std::uint64_t bits = 0;
        // Bytes are gathered from the highest down, so the result does not depend on the byte
        // order of the machine.
        for (int i = 7; i >= 0; --i)
            bits = (bits << 8) | bytes[at + static_cast<std::size_t>(i)];
        return std::bit_cast<double>(bits);
    }

private:
    const std::vector<std::uint8_t>& bytes;
};

// A 24-bit pixel block in device-independent layout turned into a top-down picture.
std::optional<TImage> Pixels(const std::vector<std::uint8_t>& bytes, std::size_t at, int width, int height)
{
    const int rows = std::abs(height);
    // Stored rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes
    // 16. The copy below leaves the padding out.
    const std::size_t stride = static_cast<std::size_t>(((width * 24 + 31) / 32) * 4);
    if (width <= 0 || rows <= 0 || !TCursor(bytes).Has(at, stride * static_cast<std::size_t>(rows)))
        return std::nullopt;
    TImage image(width, rows);
    for (int y = 0; y < rows; ++y) {
        // A positive height means the bottom row is stored first, so with 3 rows, y 0 reads stored
        // row 2. A negative height means the rows are already top-down.
        const int stored = height > 0 ? rows - 1 - y : y;
        std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3,
                    bytes.data() + at + static_cast<std::size_t>(stored) * stride,
                    static_cast<std::size_t>(width) * 3);
    }
    return image;
}

} // namespace

std::optional<TClipFile> TClipFile::Read(const std::filesystem::path& path)
{
    const std::vector<std::uint8_t> bytes = ReadAll(path);
    const TCursor in(bytes);
    if (!in.Has(0, 32) || in.U32(0) != 137)
        return std::nullopt;
    TClipFile clip;
    clip.rate = std::bit_cast<float>(in.U32(20));
    const std::uint32_t imageCount = in.U32(24);
    const std::uint32_t frameCount = in.U32(28);
    std::size_t at = 32;
    std::vector<TImage> images;
    for (std::uint32_t i = 0; i < imageCount; ++i, at += 12) {
        if (!in.Has(at, 12))
            return std::nullopt;
        // Skipped entries take no place in images, so frame indices count only the kept ones: with
        // kinds 1, 0, 1 the third entry becomes picture 1.
        if (in.U16(at + 8) != 1)
            continue;
        const std::size_t offset = in.U32(at);
        // Every picture of the shooter is 24-bit: 8 bits in each channel.
        if (!in.Has(offset, 16) || bytes[offset + 12] != 8 || bytes[offset + 13] != 8 ||
            bytes[offset + 14] != 8)
            return std::nullopt;
        const auto width = static_cast<std::int32_t>(in.U32(offset));
        const auto height = static_cast<std::int32_t>(in.U32(offset + 4));
        std::optional<TImage> image = Pixels(bytes, offset + 16, width, height);
        if (!image)
            return std::nullopt;
        image->colourKey = in.U32(offset + 8);
        images.push_back(std::move(*image));
    }
    // Frames start right where the picture table ends. Each takes 32 bytes plus 4 per script
    // entry, so a script of 3 moves the offset on by 44.
    for (std::uint32_t f = 0; f < frameCount; ++f) {
        if (!in.Has(at, 32))
            return std::nullopt;
        TClipFrame frame;
        frame.x = in.F64(at);
        frame.y = in.F64(at + 8);
        const auto index = static_cast<std::int16_t>(in.U16(at + 24));
        const std::uint16_t length = in.U16(at + 26);
        at += 32;
        if (index < 0 || static_cast<std::size_t>(index) >= images.size() || !in.Has(at, 4u * length))
            return std::nullopt;
        for (std::uint16_t k = 0; k < length; ++k, at += 4)
            frame.script.push_back(static_cast<std::int32_t>(in.U32(at)));
        // Copied rather than moved, because a later frame may name the same picture.
        frame.image = images[static_cast<std::size_t>(index)];
        // The clip grows to hold the furthest right and bottom edges. Positions lose their
        // fraction first: x 10.7 with width 20 reaches 30.
        clip.width = std::max(clip.width, static_cast<int>(frame.x) + frame.image.width);
        clip.height = std::max(clip.height, static_cast<int>(frame.y) + frame.image.height);
        clip.frames.push_back(std::move(frame));
    }
    return clip;
}

std::optional<TImage> TClipFile::ReadBmp(const std::filesystem::path& path)
{
    const std::vector<std::uint8_t> bytes = ReadAll(path);
    const TCursor in(bytes);
    if (!in.Has(0, 54) || bytes[0] != 'B' || bytes[1] != 'M' || in.U16(28) != 24)
        return std::nullopt;
    // The pixels follow the 14-byte file header and the info header, whose size is stored at byte
    // 14; a size of 40 puts them at 54.
    const std::size_t pixels = 14 + in.U32(14);
    std::optional<TImage> image =
        Pixels(bytes, pixels, static_cast<std::int32_t>(in.U32(18)), static_cast<std::int32_t>(in.U32(22)));
    // The key is the first stored pixel, which is the bottom-left corner when the height is
    // positive. It is read only after Pixels succeeds, which proves those three bytes exist.
    if (image)
        image->colourKey = bytes[pixels] | (bytes[pixels + 1] << 8) | (bytes[pixels + 2] << 16);
    return image;
}
