#pragma once

// Writes the shooter's resource files: clip files (a 32-byte header, a table of image
// entries and frame entries, and image records) and plain 24-bit Windows .bmp files.
// Plain C++: no dependency on the game or its framework, so the art generator, the
// tests and the tools can all build files with it.
//
// Colours are pixel values as the game stores them: blue + green * 256 + red * 65536,
// so 0xRRGGBB written as a hexadecimal literal reads naturally (0xFF0000 is red).
//
// Typical use:
//
//     TImage ball(32, 32, 0xFF00FF);          // magenta background...
//     ball.colourKey = 0xFF00FF;              // ...which is transparent
//     ball.SetPixel(16, 16, 0x2040C0);
//
//     TClipBuilder clip;
//     clip.SetRate(12.0f);
//     const int still = clip.AddImage(ball);
//     clip.AddFrame(still, 0, 0, 0);
//     clip.AddFrame(still, 4, 0, 0, {3, 0});  // shares the image; then back to frame 0
//     clip.WriteClip("CLP/ball.clp");
//
//     ball.WriteBmp("DAT/obj/Int.dat");

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

// A picture in memory: width x height pixels, rows from the top row down, three bytes
// per pixel in the order blue, green, red, no padding between rows.
struct TImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    // The transparent colour of the picture in a clip (a pixel value as above).
    std::uint32_t colourKey = 0;

    TImage() = default;
    // A picture of that size with every pixel set to fill; colourKey stays 0. Negative
    // sizes count as 0.
    TImage(int width, int height, std::uint32_t fill = 0);

    // Pixel access by column x and row y counted from the top; points outside the
    // picture read as 0 and are not written.
    std::uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t colour);
    // Sets every pixel of the rectangle (clipped to the picture).
    void FillRect(int x, int y, int w, int h, std::uint32_t colour);

    // The picture as a 24-bit .bmp file: 14-byte file header, 40-byte info header, rows
    // bottom-up, each padded to a multiple of 4 bytes. Returns false if it cannot be
    // written.
    bool WriteBmp(const std::filesystem::path& path) const;
    std::vector<std::uint8_t> BmpBytes() const;
};

// Collects the images and frames of one clip and writes the clip file.
//
// Images get indexes 0, 1, 2, ... in the order they are added; each becomes one image
// entry of type 1 and one image record. A frame places an image at a position relative
// to the clip; several frames may name the same image, which the game then keeps once
// and shares between them. Frame scripts are lists of 32-bit commands run when the frame
// becomes current: 1 stop, 2 release the clip, 3 N go on to frame N, 4 N go to frame N
// and stop there.
class TClipBuilder
{
public:
    // Frames per second stored in the header (the game truncates it toward zero).
    void SetRate(float framesPerSecond) { rate = framesPerSecond; }

    // Adds a 24-bit image record of the picture and returns its image index. With
    // topDown the record stores its rows from the top (a negative height); otherwise
    // bottom-up, as device-independent bitmaps do.
    int AddImage(const TImage& image, bool topDown = false);

    // Adds an image record with its fields as given: the signed width and height, the
    // colour key, the bits of its three channels (5, 6, 5 for a 16-bit image) and the
    // pixel rows exactly as they are to be stored. Returns its image index.
    int AddRecord(std::int32_t width, std::int32_t height, std::uint32_t colourKey,
                  std::array<std::uint8_t, 3> channelBits, std::vector<std::uint8_t> rows);

    // Adds an image entry of another type than 1 with its own bytes. Readers skip such
    // entries; they take no image index.
    void AddOtherEntry(std::uint16_t type, std::vector<std::uint8_t> bytes = {});

    // Adds a frame showing the image with that index at (x, y, z) relative to the clip.
    // The index is written as given, so a test may name an image that does not exist.
    void AddFrame(int imageIndex, double x = 0, double y = 0, double z = 0,
                  std::vector<std::int32_t> script = {});

    // The whole clip file, and the same written to a file (false if it cannot be written).
    std::vector<std::uint8_t> Bytes() const;
    bool WriteClip(const std::filesystem::path& path) const;

    // The table block starts at headerSize and is TableSize() bytes long; the image
    // records follow it in the order they were added. Tests that damage a file use these.
    static constexpr std::size_t headerSize = 32;
    std::size_t TableSize() const;

private:
    struct TEntry
    {
        std::uint16_t type;
        std::vector<std::uint8_t> bytes;
    };
    struct TFrame
    {
        int image;
        double x, y, z;
        std::vector<std::int32_t> script;
    };

    float rate = 0.0f;
    std::vector<TEntry> entries;
    std::vector<TFrame> frames;
    int imageCount = 0;
};

// Writes bytes to a file, replacing it; false if it cannot be written.
bool WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
