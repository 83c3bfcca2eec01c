/*
 * Builds .bmp and clip files as byte vectors in memory and hands each finished vector to
 * WriteFileBytes, the one place that touches the disk. Pictures pass through StoredRows, which
 * turns the unpadded top-down pixels into padded rows; BmpBytes and AddImage both rely on it. A
 * TClipBuilder only gathers entries and frames, and Bytes lays out header, table and records
 * afterwards, because record offsets depend on the size of the whole table. Numbers go out byte by
 * byte through the Put helpers, lowest byte first, whatever the host's byte order.
 */
#include "ClipWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutDouble(std::vector<std::uint8_t>& out, double value)
{
    // Takes the bit pattern of the double, not its numeric value, so fractions and signs survive
    // unchanged.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int shift = 0; shift < 64; shift += 8)
        out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

// Bytes per stored row of a device-independent bitmap.
std::size_t Stride(int width, int bits)
{
    // Rounds the row's bits up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31)
    // / 32 = 4 units, so 16 bytes.
    return static_cast<std::size_t>(((width * bits + 31) / 32) * 4);
}

// The picture's rows as a 24-bit device-independent bitmap stores them: padded to a
// multiple of 4 bytes, bottom-up unless topDown.
std::vector<std::uint8_t> StoredRows(const TImage& image, bool topDown)
{
    const std::size_t stride = Stride(image.width, 24);
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    // Starts zeroed because the copy below fills only rowBytes of each stride; the padding bytes
    // thus stay 0.
    std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(image.height), 0);
    for (int y = 0; y < image.height; ++y) {
        // With height 3 and bottom-up storage, picture row 0 lands in stored row 2 and row 2 in
        // stored row 0.
        const int stored = topDown ? y : image.height - 1 - y;
        std::memcpy(rows.data() + static_cast<std::size_t>(stored) * stride,
                    image.pixels.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    }
    return rows;
}

} // namespace

// The pixel buffer is sized from the clamped members, not the parameters of the same name. This
// relies on width and height being declared before pixels, since members are initialised in
// declaration order.
TImage::TImage(int width, int height, std::uint32_t fill)
    : width(std::max(width, 0)), height(std::max(height, 0)),
      pixels(static_cast<std::size_t>(this->width) * static_cast<std::size_t>(this->height) * 3)
{
    FillRect(0, 0, this->width, this->height, fill);
}

std::uint32_t TImage::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3];
    return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
}

void TImage::SetPixel(int x, int y, std::uint32_t colour)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3];
    p[0] = static_cast<std::uint8_t>(colour);
    p[1] = static_cast<std::uint8_t>(colour >> 8);
    p[2] = static_cast<std::uint8_t>(colour >> 16);
}

void TImage::FillRect(int x, int y, int w, int h, std::uint32_t colour)
{
    // Clips to the picture first, so x = -2 with w = 5 fills columns 0 to 2. A zero or negative w
    // or h leaves the loops empty.
    const int right = std::min(x + w, width);
    const int bottom = std::min(y + h, height);
    for (int row = std::max(y, 0); row < bottom; ++row)
        for (int column = std::max(x, 0); column < right; ++column)
            SetPixel(column, row, colour);
}

std::vector<std::uint8_t> TImage::BmpBytes() const
{
    const std::vector<std::uint8_t> rows = StoredRows(*this, false);
    constexpr std::uint32_t headersSize = 14 + 40;
    std::vector<std::uint8_t> out;
    out.reserve(headersSize + rows.size());
    out.push_back('B');
    out.push_back('M');
    Put32(out, headersSize + static_cast<std::uint32_t>(rows.size()));
    Put32(out, 0);
    // The pixel data starts right after both headers, at byte 54, as no palette is written.
    Put32(out, headersSize);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(rows.size()));
    Put32(out, 2816);
    Put32(out, 2816);
    Put32(out, 0);
    Put32(out, 0);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

bool TImage::WriteBmp(const std::filesystem::path& path) const
{
    return WriteFileBytes(path, BmpBytes());
}

int TClipBuilder::AddImage(const TImage& image, bool topDown)
{
    // The sign of the height tells a reader the row order, so it must agree with the flag given to
    // StoredRows.
    return AddRecord(image.width, topDown ? -image.height : image.height, image.colourKey, {8, 8, 8},
                     StoredRows(image, topDown));
}

int TClipBuilder::AddRecord(std::int32_t width, std::int32_t height, std::uint32_t colourKey,
                            std::array<std::uint8_t, 3> channelBits, std::vector<std::uint8_t> rows)
{
    // A record is a 16-byte head (three 32-bit fields, three channel bytes and one zero byte)
    // followed by the rows.
    std::vector<std::uint8_t> record;
    record.reserve(16 + rows.size());
    Put32(record, static_cast<std::uint32_t>(width));
    Put32(record, static_cast<std::uint32_t>(height));
    Put32(record, colourKey);
    record.insert(record.end(), channelBits.begin(), channelBits.end());
    record.push_back(0);
    record.insert(record.end(), rows.begin(), rows.end());
    entries.push_back({1, std::move(record)});
    // Counted apart from entries.size(), because AddOtherEntry also adds entries but must not
    // shift image indexes.
    return imageCount++;
}

void TClipBuilder::AddOtherEntry(std::uint16_t type, std::vector<std::uint8_t> bytes)
{
    entries.push_back({type, std::move(bytes)});
}

void TClipBuilder::AddFrame(int imageIndex, double x, double y, double z, std::vector<std::int32_t> script)
{
    frames.push_back({imageIndex, x, y, z, std::move(script)});
}

std::size_t TClipBuilder::TableSize() const
{
    // Must match what Bytes writes: 12 bytes per entry, and 32 per frame plus 4 per script
    // command. One entry and two frames, one of them with two commands, give 12 + 32 + 40 = 84.
    std::size_t size = entries.size() * 12;
    for (const TFrame& frame : frames)
        size += 32 + 4 * frame.script.size();
    return size;
}

std::vector<std::uint8_t> TClipBuilder::Bytes() const
{
    constexpr std::uint32_t magic = 137;
    const std::size_t tableSize = TableSize();
    std::vector<std::uint8_t> out;
    Put32(out, magic);
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(tableSize));
    Put32(out, 0);
    Put32(out, 0);
    // The rate is stored as the bits of a 32-bit float, not converted to an integer.
    Put32(out, std::bit_cast<std::uint32_t>(rate));
    Put32(out, static_cast<std::uint32_t>(entries.size()));
    Put32(out, static_cast<std::uint32_t>(frames.size()));

    // Offsets count from the start of the file. With a table of 84 bytes the first record lies at
    // 32 + 84 = 116, and each later one follows directly on the last.
    std::size_t offset = headerSize + tableSize;
    for (const TEntry& entry : entries) {
        Put32(out, static_cast<std::uint32_t>(offset));
        Put32(out, static_cast<std::uint32_t>(entry.bytes.size()));
        Put16(out, entry.type);
        Put16(out, 0);
        offset += entry.bytes.size();
    }
    for (const TFrame& frame : frames) {
        PutDouble(out, frame.x);
        PutDouble(out, frame.y);
        PutDouble(out, frame.z);
        Put16(out, static_cast<std::uint16_t>(frame.image));
        // The command count precedes the commands, as frame entries vary in length and a reader
        // needs it to find the next one.
        Put16(out, static_cast<std::uint16_t>(frame.script.size()));
        Put32(out, 0);
        for (const std::int32_t command : frame.script)
            Put32(out, static_cast<std::uint32_t>(command));
    }
    // Records must go out in the same order as the entry loop above, with nothing between them, or
    // the offsets already written would point to the wrong bytes.
    for (const TEntry& entry : entries)
        out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
    return out;
}

bool TClipBuilder::WriteClip(const std::filesystem::path& path) const
{
    return WriteFileBytes(path, Bytes());
}

bool WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushes before testing the stream, so that a failure to hand over buffered bytes also
    // returns false instead of passing unnoticed in the destructor.
    return static_cast<bool>(out.flush());
}
