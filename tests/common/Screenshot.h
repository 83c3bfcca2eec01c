#pragma once

// Screenshots of a virtual display, read pixel by pixel.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace harness {

// Whether a pixel is (nearly) the colour, with room for the scaler's rounding.
bool Near(std::uint32_t pixel, std::uint32_t colour, int tolerance = 8);

struct TScreenshot
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    // 0xRRGGBB; outside the screen, 0xFFFFFFFF.
    std::uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0xFFFFFFFF;
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        return static_cast<std::uint32_t>(rgb[at]) << 16 | rgb[at + 1] << 8 | rgb[at + 2];
    }
};

// A picture in the binary PPM form with 8 bits a channel, which is removed once read.
std::optional<TScreenshot> ReadScreenshot(const std::filesystem::path& file);

// The whole screen of the display (DISPLAY when none is named); prefix names the scratch file.
std::optional<TScreenshot> Screenshot(const std::string& prefix, const std::string& display = {});

} // namespace harness
