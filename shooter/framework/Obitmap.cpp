/*
 * Loads, builds, shares and draws device-independent bitmaps. LoadFile, LoadBmp, LoadStream and
 * CreateBlank first call Clear, then prepare a header block and a pixel block in local buffers and
 * hand both to Adopt, which makes them the bitmap's image. CopyFrom instead points a clone at its
 * source's buffers and raises the source's share count; while that count is not zero, the loaders
 * refuse and Clear leaves the image in place. Moves, resizes and visibility changes go through
 * SetVisible, which reports the area to repaint. Drawing turns a clip rectangle into a blit
 * request for the window, and the spans of opaque pixels are worked out on demand and cached.
 */
#include "Obitmap.h"

#include "Owindow.h"
#include "ResourcePath.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

static_assert(std::endian::native == std::endian::little, "image headers are read as stored");

namespace {

// A header built in memory: the info header, 1024 bytes of palette room and 12 bytes
// of room for colour masks.
constexpr unsigned builtHeaderBytes = 1076;
constexpr std::int32_t pixelsPerMetre = 2816;

// The top byte is widened to unsigned before the shift, and the final cast restores the sign: FF
// FF FF FF gives -1, as a negative height needs.
std::int32_t Read32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

bool ReadBytes(std::istream& stream, void* into, std::int64_t bytes)
{
    stream.read(static_cast<char*>(into), static_cast<std::streamsize>(bytes));
    // A short read counts as failure. Asking for zero bytes succeeds on a good stream, which
    // LoadBmp relies on for images without a palette.
    return static_cast<bool>(stream) && stream.gcount() == bytes;
}

// A negative height is accepted, since it marks rows stored top-down. The 64-bit parameters let
// the absolute value of the lowest 32-bit height be taken without overflow. With both sides at
// 16384 and 32 bits, an image has 65536 x 16384 = 1,073,741,824 bytes, which still fits an int.
bool SideInRange(std::int64_t width, std::int64_t height)
{
    return width >= 1 && width <= maxImageSide && height != 0 && std::llabs(height) <= maxImageSide;
}

// A header block of the given size with the info header at its start, set up as this
// framework builds headers itself.
std::unique_ptr<std::uint8_t[]> NewHeader(unsigned bytes, std::int32_t width, std::int32_t height, int bits)
{
    // make_unique zeroes the block, so the room after the info header starts out as zeros.
    auto block = std::make_unique<std::uint8_t[]>(bytes);
    TBitmapInfo info{};
    info.size = sizeof(TBitmapInfo);
    info.width = width;
    info.height = height;
    info.planes = 1;
    info.bitCount = static_cast<std::uint16_t>(bits);
    info.sizeImage = static_cast<std::uint32_t>(std::abs(height) * DibStride(width, bits));
    info.xPelsPerMeter = pixelsPerMetre;
    info.yPelsPerMeter = pixelsPerMetre;
    std::memcpy(block.get(), &info, sizeof info);
    return block;
}

} // namespace

bool IsPlainFile(const std::filesystem::path& file)
{
    // Asked of the name, not of an open stream: opening a pipe would wait for a writer.
    std::error_code error;
    // The overload with an error code returns false for a missing or unreadable path instead of
    // throwing.
    return !file.empty() && std::filesystem::is_regular_file(file, error);
}

// Measures by seeking to the end and back, so on success the caller's read position is unchanged.
// A stream that cannot seek gives -1, which callers must treat as a refusal.
std::int64_t StreamRemaining(std::istream& stream)
{
    const std::streampos here = stream.tellg();
    if (here < 0 || !stream.seekg(0, std::ios::end))
        return -1;
    const std::streampos end = stream.tellg();
    stream.seekg(here);
    if (end < 0 || !stream)
        return -1;
    return static_cast<std::int64_t>(end - here);
}

int DibStride(int width, int bits)
{
    // Rows are padded to whole 32-bit words. Three pixels of 24 bits are 72 bits: (72 + 31) / 32 =
    // 3 words, so 12 bytes for 9 bytes of colour. The product is 64-bit so that a large width
    // cannot overflow it.
    return static_cast<int>(((static_cast<std::int64_t>(width) * bits + 31) / 32) * 4);
}

// Turns each key byte into a lowest value and a span, so IsTransparent needs one unsigned
// comparison per byte. Key byte 250 with tolerance 10 gives low 240 and span 15: a pixel byte of
// 245 yields 5 and matches, while 230 wraps round to 246 and does not.
TPixelKey::TPixelKey(std::uint32_t key, int tolerance) : keyed(tolerance > 0 || key <= 0xFFFFFF)
{
    for (int b = 0; b < 3; ++b) {
        const int c = static_cast<int>((key >> (8 * b)) & 0xFF);
        const int lowest = c <= tolerance ? 0 : c - tolerance;
        const int highest = c >= 255 - tolerance ? 255 : c + tolerance;
        low[b] = static_cast<std::uint8_t>(lowest);
        span[b] = static_cast<std::uint8_t>(highest - lowest);
    }
}

OBitmap::~OBitmap() = default;

int OBitmap::ImageHeight() const
{
    return header ? std::abs(header->height) : 0;
}

// Takes over both blocks and points the raw fields into them. The palette is left alone: Clear has
// set it to null beforehand, and a caller that has one sets it afterwards.
void OBitmap::Adopt(std::unique_ptr<std::uint8_t[]> headerBlock, unsigned headerBlockBytes,
                    std::unique_ptr<std::uint8_t[]> pixelBlock, std::uint32_t key)
{
    ownedHeader = std::move(headerBlock);
    ownedPixels = std::move(pixelBlock);
    // The block begins with the info header; it is accessed in place from now on.
    header = std::launder(reinterpret_cast<TBitmapInfo*>(ownedHeader.get()));
    headerBytes = headerBlockBytes;
    pixels = ownedPixels.get();
    stride = DibStride(header->width, header->bitCount);
    opaqueRuns.reset();
    colourKey = key;
    // The base class's version is called on purpose: OBitmap::SetSize would hide and show the
    // bitmap around the change.
    OGraph::SetSize(header->width, std::abs(header->height), size.depth);
}

void OBitmap::Clear()
{
    // The links to and from a scaled copy are cut first, even for a bitmap with clones, so that
    // neither side keeps a pointer to the other.
    if (scaledOf && scaledOf->scaled == this)
        scaledOf->scaled = nullptr;
    scaledOf = nullptr;
    if (scaled) {
        OBitmap* const copy = scaled;
        scaled = nullptr;
        copy->scaledOf = nullptr;
        copy->Release();
    }
    // Clones point straight into this bitmap's buffers, so these must stay until the last clone
    // has let go.
    if (shareCount != 0)
        return;
    const bool wasVisible = visible;
    // Hiding comes before the size is zeroed, so the change is reported while the old extent still
    // stands. The visible flag is put back at the end.
    SetVisible(false);
    size = {};
    stride = 0;
    // A clone gives back its share here. The count is lowered before the release, and the clone's
    // own header and pixel pointers are merely nulled below, as the buffers belong to the source.
    if (IsLiveObject(source)) {
        OGraph* const shared = source;
        source = nullptr;
        --shared->shareCount;
        shared->Release();
    }
    ownedHeader.reset();
    ownedPixels.reset();
    opaqueRuns.reset();
    source = nullptr;
    sharedImage = nullptr;
    header = nullptr;
    pixels = nullptr;
    palette = nullptr;
    headerBytes = 0;
    if (wasVisible)
        SetVisible(true);
}

OGraph* OBitmap::Clone()
{
    auto* copy = new OBitmap;
    copy->CopyFrom(this);
    return copy;
}

template <typename Move> void OBitmap::MoveRedrawn(const Point3D& newAbs, Move move)
{
    const bool pixelMove = RoundPixel(newAbs.x) != RoundPixel(absPos.x) ||
                           RoundPixel(newAbs.y) != RoundPixel(absPos.y) ||
                           RoundPixel(newAbs.z) != RoundPixel(absPos.z);
    // Hiding reports the old place and showing reports the new one. A move that leaves all three
    // rounded coordinates as they were changes nothing on screen, so it skips both reports.
    if (visible && pixelMove) {
        SetVisible(false);
        move();
        SetVisible(true);
    } else {
        move();
    }
}

bool OBitmap::SetPosition(double x, double y, double z)
{
    // The new absolute position is needed before the base class moves the object. It is the old
    // one shifted by the change in relative position: absolute x 110 with relative x 10, set to
    // 15, becomes 115.
    const Point3D newAbs{absPos.x + x - relPos.x, absPos.y + y - relPos.y, absPos.z + z - relPos.z};
    MoveRedrawn(newAbs, [&] { OGraph::SetPosition(x, y, z); });
    return true;
}

bool OBitmap::SetSize(double width, double height, double depth)
{
    const bool wasVisible = visible;
    // Reports the old area before the resize and the new one after it. For a hidden bitmap both
    // SetVisible calls return at once.
    SetVisible(false);
    OGraph::SetSize(width, height, depth);
    SetVisible(wasVisible);
    return visible == wasVisible;
}

bool OBitmap::FollowParent(double dx, double dy, double dz)
{
    if (!IsLiveObject(parent))
        return true;
    const Point3D newAbs{parent->absPos.x + relPos.x, parent->absPos.y + relPos.y, parent->relPos.z};
    MoveRedrawn(newAbs, [&] { OGraph::FollowParent(dx, dy, dz); });
    return true;
}

bool OBitmap::LoadFile(std::string_view path)
{
    // Tested before Clear, so a refused load leaves a shared image untouched. Past this point the
    // old image is gone, and a load that fails leaves the bitmap empty.
    if (shareCount != 0)
        return false;
    Clear();
    const std::filesystem::path file = DataFilePath(path);
    if (!IsPlainFile(file))
        return false;
    std::ifstream stream(file, std::ios::binary);
    return stream && LoadBmp(stream);
}

bool OBitmap::LoadBmp(std::istream& stream)
{
    if (shareCount != 0)
        return false;
    Clear();
    // Counted from the stream's current position, so the image may begin in the middle of a longer
    // stream.
    const std::int64_t fileBytes = StreamRemaining(stream);

    // The file header's pixel offset is not used: the rows follow the palette.
    constexpr std::int64_t fileHeaderBytes = 14;
    std::array<std::uint8_t, fileHeaderBytes + 4> start{};
    if (fileBytes < 0 || !ReadBytes(stream, start.data(), static_cast<std::int64_t>(start.size())))
        return false;
    // The first read covers the 14 bytes of the file header and the 4-byte size that opens the
    // info header, because that size decides how much to read next.
    const auto infoBytes = static_cast<std::uint32_t>(Read32(start.data() + fileHeaderBytes));
    // Older, shorter info headers lay their fields out differently; they are not read.
    if (infoBytes < sizeof(TBitmapInfo) || infoBytes > fileBytes - fileHeaderBytes)
        return false;

    constexpr unsigned maskBytes = 12;
    constexpr unsigned paletteRoom = 1024;
    const unsigned blockBytes = infoBytes + paletteRoom + maskBytes;
    auto block = std::make_unique<std::uint8_t[]>(blockBytes);
    // The size field has already been consumed from the stream, so it is put back by hand and
    // reading goes on at offset 4.
    std::memcpy(block.get(), &infoBytes, 4);
    if (!ReadBytes(stream, block.get() + 4, infoBytes - 4))
        return false;
    TBitmapInfo info;
    std::memcpy(&info, block.get(), sizeof info);
    const int bits = info.bitCount;
    const bool depthKnown = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (!SideInRange(info.width, info.height) || !depthKnown)
        return false;

    // Tracks where the palette starts in the block. With a 40-byte header and compression 3, the
    // three colour masks come first and the palette moves from offset 40 to 52.
    unsigned afterHeader = infoBytes;
    if (infoBytes == sizeof(TBitmapInfo) && (bits == 16 || bits == 32) && info.compression == 3) {
        if (!ReadBytes(stream, block.get() + afterHeader, maskBytes))
            return false;
        afterHeader += maskBytes;
    }
    // A count of zero stands for the full palette of the depth: 16 entries for 4 bits, 256 for 8
    // bits, which fills the 1024 bytes of palette room exactly.
    if (info.clrUsed == 0 && bits <= 8)
        info.clrUsed = 1u << bits;
    // More palette entries than a header has room for mark a damaged file.
    if (info.clrUsed > paletteRoom / 4 || !ReadBytes(stream, block.get() + afterHeader, info.clrUsed * 4))
        return false;

    const std::int64_t rowBytes = DibStride(info.width, bits);
    const std::int64_t needed = std::llabs(info.height) * rowBytes;
    if (info.sizeImage == 0)
        info.sizeImage = static_cast<std::uint32_t>(needed);
    // Checked before the pixel buffer is allocated, so a size the stream cannot supply costs no
    // memory.
    const std::int64_t remaining = StreamRemaining(stream);
    if (remaining < info.sizeImage)
        return false;
    // Room for every row even when the file announces fewer bytes, so drawing never reads
    // past the buffer.
    auto rows = std::make_unique<std::uint8_t[]>(
        static_cast<std::size_t>(std::max<std::int64_t>(needed, info.sizeImage)));
    // The buffer was zeroed on allocation, so rows the file does not supply stay zero.
    if (!ReadBytes(stream, rows.get(), info.sizeImage))
        return false;

    // Writes the completed palette count and image size back into the block that becomes the
    // header.
    std::memcpy(block.get(), &info, sizeof info);
    const bool hasPalette = info.clrUsed > 0;
    // Taken before the block is moved into Adopt. The pointer stays valid because moving a
    // unique_ptr does not move the memory it owns.
    std::uint8_t* const paletteStart = block.get() + afterHeader;
    Adopt(std::move(block), blockBytes, std::move(rows), colourKey);
    palette = hasPalette ? paletteStart : nullptr;
    TakeColourKeyFromFirstPixel();
    return pixels != nullptr;
}

bool OBitmap::LoadStream(std::istream& stream, std::int64_t bytes)
{
    if (shareCount != 0)
        return false;
    Clear();
    constexpr std::int64_t recordHeaderBytes = 16;
    // A record needs at least one byte beyond its 16-byte header. The size is not used further;
    // the amount to read comes from the width, height and depth.
    if (bytes <= recordHeaderBytes)
        return false;
    std::array<std::uint8_t, recordHeaderBytes> record{};
    if (!ReadBytes(stream, record.data(), recordHeaderBytes))
        return false;
    const std::int32_t width = Read32(record.data());
    const std::int32_t height = Read32(record.data() + 4);
    const auto key = static_cast<std::uint32_t>(Read32(record.data() + 8));
    // The depth is the sum of three bytes, for example 5 + 6 + 5 = 16 or 8 + 8 + 8 = 24.
    const int bits = record[12] + record[13] + record[14];
    if (!SideInRange(width, height) || !(bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32))
        return false;
    const std::int64_t imageBytes = std::llabs(height) * static_cast<std::int64_t>(DibStride(width, bits));
    if (StreamRemaining(stream) < imageBytes)
        return false;
    // Four spare bytes let a pixel be read as a whole 32-bit word at the end of a row.
    auto rows = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(imageBytes + 4));
    if (!ReadBytes(stream, rows.get(), imageBytes))
        return false;
    Adopt(NewHeader(builtHeaderBytes, width, height, bits), builtHeaderBytes, std::move(rows), key);
    return true;
}

bool OBitmap::Reserved()
{
    return false;
}

void OBitmap::Draw(const RectD& clip)
{
    // Source and target have the same size, so this blit never scales.
    if (const std::optional<TBlitRequest> request = DrawRequest(clip))
        window->BlitBitmap(this, request->dx, request->dy, request->w, request->h, request->sx, request->sy,
                           request->w, request->h);
}

std::optional<TBlitRequest> OBitmap::DrawRequest(const RectD& clip) const
{
    if (!visible || !window || !pixels)
        return std::nullopt;
    if (IsLiveObject(parent) && !parent->visible)
        return std::nullopt;
    RectD r = clip;
    ClipToSelf(r);
    const RectI target = RoundRect(r);
    int w = target.right - target.left;
    int h = target.bottom - target.top;
    if (w <= 0 || h <= 0)
        return std::nullopt;
    // Caps the copy at the image's own pixel extent, in case rounding the clipped rectangle gives
    // a larger one.
    const RectI own = PixelRect();
    w = std::min(w, own.right - own.left);
    h = std::min(h, own.bottom - own.top);
    // The offset into the image is the distance from its own corner: an image at x 100 whose
    // clipped part begins at 130 is copied from column 30.
    return TBlitRequest{target.left, target.top, w, h, target.left - own.left, target.top - own.top};
}

void OBitmap::SetVisible(bool value)
{
    // The early return lets callers wrap a change in hide and show without reporting anything for
    // a bitmap that is already hidden.
    if (value == visible)
        return;
    visible = value;
    ReportChange(this, !visible, AbsRect());
}

void OBitmap::SetFade(int value)
{
    fade = value;
    if (visible)
        ReportChange(this, false, AbsRect());
}

void OBitmap::CreateBlank(double width, double height, int bits, std::uint32_t key)
{
    if (shareCount != 0)
        return;
    Clear();
    // Unlike in the loaders, a side may be zero here, and negative sizes become zero. The four
    // extra bytes then still give the bitmap a pixel buffer.
    const std::int32_t w = std::clamp(RoundPixel(width), 0, maxImageSide);
    const std::int32_t h = std::clamp(RoundPixel(height), 0, maxImageSide);
    const int depth = std::clamp(bits, 1, 32);
    const std::size_t imageBytes =
        static_cast<std::size_t>(h) * static_cast<std::size_t>(DibStride(w, depth));
    Adopt(NewHeader(builtHeaderBytes, w, h, depth), builtHeaderBytes,
          std::make_unique<std::uint8_t[]>(imageBytes + 4), key);
}

bool OBitmap::CopyFrom(OBitmap* other)
{
    Clear();
    if (!other || shareCount > 0)
        return false;
    // Cloning a clone links to the original source, so shares do not form chains. Position, size,
    // visibility, key and fade then come from that source, while script and alignment come from
    // other.
    OGraph* const shared = IsLiveObject(other->source) ? other->source : other;
    source = shared;
    ++shared->shareCount;
    SetPosition(shared->relPos.x, shared->relPos.y, shared->relPos.z);
    SetSize(shared->size.width, shared->size.height, shared->size.depth);
    SetVisible(shared->visible);
    colourKey = shared->colourKey;
    fade = shared->fade;
    script = other->script;
    align = other->align;
    auto* const image = dynamic_cast<OBitmap*>(shared);
    if (!image)
        return false;
    sharedImage = image;
    // These pointers are borrowed and the owned buffers stay empty. They remain valid because the
    // source keeps its buffers while its share count is above zero.
    header = image->header;
    headerBytes = image->headerBytes;
    pixels = image->pixels;
    stride = image->stride;
    palette = image->palette;
    return true;
}

// Uses the first stored pixel, which is the bottom left one unless the rows are top-down. At 24
// bits the bytes 10, 20, 30 give the key 0x1E140A. Depths without a case here keep the key they
// had.
void OBitmap::TakeColourKeyFromFirstPixel()
{
    if (!pixels)
        return;
    switch (BitCount()) {
    case 8:
        colourKey = pixels[0];
        break;
    case 16:
        colourKey = pixels[0] | (pixels[1] << 8);
        break;
    case 24:
        colourKey = pixels[0] | (pixels[1] << 8) | (pixels[2] << 16);
        break;
    case 32:
        colourKey = static_cast<std::uint32_t>(Read32(pixels));
        break;
    default:
        break;
    }
}

OBitmap* OBitmap::GetScaledCopy(double width, double height)
{
    // A cached copy less than one pixel off on both sides is reused, so a request for 200.6 is met
    // by a copy of width 200.
    if (scaled && std::abs(scaled->size.width - width) < 1 && std::abs(scaled->size.height - height) < 1)
        return scaled;
    if (scaled) {
        OBitmap* const old = scaled;
        scaled = nullptr;
        old->scaledOf = nullptr;
        old->Release();
    }
    if (!window)
        return nullptr;
    auto* const copy = new OBitmap;
    copy->CreateBlank(width, height, BitCount(), colourKey);
    window->ScaleInto(copy, this);
    // Needed because ScaleInto fills the pixels after CreateBlank; any spans found before that
    // would no longer fit.
    copy->PixelsChanged();
    // The links run both ways, so whichever bitmap is cleared first can unhook itself from the
    // other. The copy belongs to this bitmap, which releases it in Clear or when another size is
    // asked for.
    copy->scaledOf = this;
    scaled = copy;
    return copy;
}

OBitmap* AddBitmap(OWindow* window, std::string_view path)
{
    auto* const bitmap = new OBitmap;
    // A failed load ends with Release, since the destructor is protected. Without a window, the
    // loaded bitmap is returned without being added anywhere.
    if (!bitmap->LoadFile(path)) {
        bitmap->Release();
        return nullptr;
    }
    if (window)
        window->AddObject(bitmap);
    return bitmap;
}

// The cache holds one result. The returned reference lasts until a call with another key or
// tolerance, PixelsChanged or Clear replaces or drops it.
const TOpaqueRuns& OBitmap::OpaqueRuns(int tolerance)
{
    // A clone uses its source's spans only while it still shows the same pixels with the same key;
    // with a key of its own it builds its own spans.
    if (sharedImage && sharedImage == source && IsLiveObject(source) && sharedImage->pixels == pixels &&
        sharedImage->colourKey == colourKey)
        return sharedImage->OpaqueRuns(tolerance);
    if (opaqueRuns && opaqueRuns->key == colourKey && opaqueRuns->tolerance == tolerance)
        return *opaqueRuns;
    auto runs = std::make_unique<TOpaqueRuns>();
    runs->key = colourKey;
    runs->tolerance = tolerance;
    // For other depths or a missing image, width and rows become zero. The result then has no
    // spans, a single rowStart entry of 0, and whole set to false.
    const int width = BitCount() == 24 && pixels ? ImageWidth() : 0;
    const int rows = width > 0 ? ImageHeight() : 0;
    const TPixelKey test(colourKey, tolerance);
    runs->rowStart.reserve(static_cast<std::size_t>(rows) + 1);
    for (int r = 0; r < rows; ++r) {
        runs->rowStart.push_back(runs->spans.size());
        const std::uint8_t* const row =
            pixels + static_cast<std::size_t>(r) * static_cast<std::size_t>(stride);
        int x = 0;
        // Alternates between skipping transparent pixels and collecting opaque ones. In a row of
        // five where pixels 1, 2 and 4 are opaque, the spans are 1 to 3 and 4 to 5, with the end
        // excluded. A fully transparent row adds none.
        while (x < width) {
            while (x < width && test.IsTransparent(row + static_cast<std::size_t>(x) * 3))
                ++x;
            const int begin = x;
            while (x < width && !test.IsTransparent(row + static_cast<std::size_t>(x) * 3))
                ++x;
            if (x > begin)
                runs->spans.push_back({begin, x});
        }
    }
    // The closing entry gives the last row an end, so rowStart[r + 1] can be read for each row.
    runs->rowStart.push_back(runs->spans.size());
    // The span count alone proves nothing, since one row with two spans and another with none also
    // match the row count. So each span must cover the full width as well.
    runs->whole =
        rows > 0 && runs->spans.size() == static_cast<std::size_t>(rows) &&
        std::all_of(runs->spans.begin(), runs->spans.end(),
                    [width](const TOpaqueRuns::TSpan& span) { return span.begin == 0 && span.end == width; });
    opaqueRuns = std::move(runs);
    return *opaqueRuns;
}

bool OBitmap::IsOpaque(int tolerance)
{
    // Depth and pixels are tested first, so no span table is built for an image that cannot have
    // one.
    return BitCount() == 24 && pixels && OpaqueRuns(tolerance).whole;
}
