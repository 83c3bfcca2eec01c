#pragma once

#include "Ograph.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

// The 40-byte info header of a device-independent bitmap, as stored (little-endian).
struct TBitmapInfo
{
    std::uint32_t size;
    std::int32_t width;
    std::int32_t height;
    std::uint16_t planes;
    std::uint16_t bitCount;
    std::uint32_t compression;
    std::uint32_t sizeImage;
    std::int32_t xPelsPerMeter;
    std::int32_t yPelsPerMeter;
    std::uint32_t clrUsed;
    std::uint32_t clrImportant;
};
static_assert(sizeof(TBitmapInfo) == 40);

// The transparency test of the pixel copy: a 24-bit pixel (blue, green, red) is
// transparent when each of its bytes lies within the tolerance of the key's byte, the
// range stopping at 0 and 255; with tolerance 0 only the key itself is, and a key beyond
// 24 bits matches nothing.
class TPixelKey
{
public:
    TPixelKey(std::uint32_t key, int tolerance);
    bool IsTransparent(const std::uint8_t* pixel) const
    {
        return keyed && static_cast<std::uint8_t>(pixel[0] - low[0]) <= span[0] &&
               static_cast<std::uint8_t>(pixel[1] - low[1]) <= span[1] &&
               static_cast<std::uint8_t>(pixel[2] - low[2]) <= span[2];
    }

private:
    bool keyed = false;
    std::uint8_t low[3] = {};
    std::uint8_t span[3] = {};
};

// Where a 24-bit image is drawn for one colour key and tolerance: for each stored row,
// the spans of pixels that are not transparent, so that drawing copies whole spans.
struct TOpaqueRuns
{
    struct TSpan
    {
        int begin = 0;
        int end = 0;
    };
    std::uint32_t key = 0;
    int tolerance = -1;
    // Every pixel of the image is drawn: each row is one span over the whole width. Such
    // an image hides whatever lies behind it wherever it is drawn without translucency.
    bool whole = false;
    // The spans of stored row r are spans[rowStart[r]] up to spans[rowStart[r + 1]].
    std::vector<std::size_t> rowStart;
    std::vector<TSpan> spans;
};

// The part of an image that drawing it into a clip rectangle copies, in scene pixels: w x h
// pixels from (sx, sy) of the image to (dx, dy) of the scene.
struct TBlitRequest
{
    int dx = 0;
    int dy = 0;
    int w = 0;
    int h = 0;
    int sx = 0;
    int sy = 0;
};

// Images larger than this on either side are taken for damaged files.
inline constexpr int maxImageSide = 16384;

// One image: a device-independent bitmap with a colour key marking its transparent
// colour. A clone shares the pixels of its source and keeps the source alive through
// the source's share count; a bitmap with clones refuses to change its image.
class OBitmap : public OGraph
{
public:
    OBitmap() = default;

protected:
    ~OBitmap() override;

public:
    void Clear() override;
    OGraph* Clone() override;
    bool SetPosition(double x, double y, double z) override;
    bool SetSize(double width, double height, double depth) override;
    bool FollowParent(double dx, double dy, double dz) override;
    // Loads a Windows .bmp file.
    bool LoadFile(std::string_view path) override;
    // Reads one image record of a clip file from the stream's current position; bytes is
    // the record's size as the clip file gives it.
    bool LoadStream(std::istream& stream, std::int64_t bytes) override;
    bool Reserved() override;
    void Draw(const RectD& clip) override;
    void SetVisible(bool value) override;
    void SetFade(int value) override;

    // Reads a whole Windows .bmp file from the stream's position (what LoadFile does
    // once the file is open).
    bool LoadBmp(std::istream& stream);
    // Replaces the image with a zero-filled one of that size.
    void CreateBlank(double width, double height, int bits, std::uint32_t key);
    // Becomes a clone of other, sharing its pixels.
    bool CopyFrom(OBitmap* other);
    void TakeColourKeyFromFirstPixel();
    // The cached copy of the image scaled to width x height (for a zoomed window).
    OBitmap* GetScaledCopy(double width, double height);
    // The opaque spans of a 24-bit image for its colour key and the tolerance, made on
    // first use and kept while the image stays the same. A clone answers with its
    // source's spans, whose pixels it shows.
    const TOpaqueRuns& OpaqueRuns(int tolerance);
    // Code that writes into pixels after the image has been drawn calls this, so that
    // the spans are found again.
    void PixelsChanged() { opaqueRuns.reset(); }
    // Whether every pixel of this 24-bit image is drawn at that tolerance of its key (its
    // fade aside); known from the opaque spans, so it changes with the pixels.
    bool IsOpaque(int tolerance);
    // What Draw(clip) asks the window to copy; none when it draws nothing.
    std::optional<TBlitRequest> DrawRequest(const RectD& clip) const;

    int BitCount() const { return header ? header->bitCount : 0; }
    // The image's own width and height as the header gives them (rows may be stored
    // top-down, when the header's height is negative).
    int ImageWidth() const { return header ? header->width : 0; }
    int ImageHeight() const;
    bool TopDown() const { return header && header->height < 0; }
    // The palette entries (blue, green, red, reserved) of an image that has them.
    const std::uint8_t* Palette() const { return palette; }

    OBitmap* scaled = nullptr;
    OBitmap* scaledOf = nullptr;
    TBitmapInfo* header = nullptr;
    unsigned headerBytes = 0;
    std::uint8_t* pixels = nullptr;
    int stride = 0;

private:
    // Moves to the new absolute position, hiding and showing the bitmap around the move
    // when its pixel position changes.
    template <typename Move> void MoveRedrawn(const Point3D& newAbs, Move move);
    void Adopt(std::unique_ptr<std::uint8_t[]> headerBlock, unsigned headerBlockBytes,
               std::unique_ptr<std::uint8_t[]> pixelBlock, std::uint32_t key);

    // The buffers of an image this bitmap loaded or created; empty for a clone, whose
    // header and pixels point at its source's.
    std::unique_ptr<std::uint8_t[]> ownedHeader;
    std::unique_ptr<std::uint8_t[]> ownedPixels;
    std::uint8_t* palette = nullptr;
    // The source as a bitmap, kept so that a clone finds its source's spans without
    // asking the source's kind at every blit.
    OBitmap* sharedImage = nullptr;
    std::unique_ptr<TOpaqueRuns> opaqueRuns;
};

// Whether a resource file is a plain file the loaders may open: a folder, a device or a pipe
// in its place is treated as missing, so loading never hangs or reads without end.
bool IsPlainFile(const std::filesystem::path& file);

// Bytes between the stream's position and its end, or -1 when that cannot be told.
// Loaders check what a file announces against it before they allocate or read.
std::int64_t StreamRemaining(std::istream& stream);

// Bytes per stored row of an image of that width and depth.
int DibStride(int width, int bits);

// Loads a .bmp file and adds it to the window; a file that does not load is ignored.
OBitmap* AddBitmap(OWindow* window, std::string_view path);
