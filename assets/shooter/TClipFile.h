#pragma once

#include "ClipWriter.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

// Reads back what the generator wrote, as the game will read it: the frames of a clip
// file with their pictures, places and scripts, or a .bmp picture with the colour key
// taken from its first stored pixel. Only 24-bit pictures are accepted. Used by the
// preview to compose screens.
struct TClipFrame
{
    TImage image;
    double x = 0;
    double y = 0;
    std::vector<std::int32_t> script;
};

struct TClipFile
{
    float rate = 0;
    std::vector<TClipFrame> frames;
    // The clip's size: the extent of its frames.
    int width = 0;
    int height = 0;

    static std::optional<TClipFile> Read(const std::filesystem::path& path);
    static std::optional<TImage> ReadBmp(const std::filesystem::path& path);
};
