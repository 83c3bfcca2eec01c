#pragma once

#include "PlatformTypes.h"

#include <cstdint>
#include <span>
#include <vector>

// A 32-bit client image (0x00RRGGBB per pixel), as window systems show them.
struct TScreenImage
{
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0; // bytes per row
};

// Copies rectangles of a 24-bit buffer onto a client image; no rectangles means the whole
// buffer. When the sizes differ, the buffer is stretched over the whole image (nearest
// pixel) and each rectangle lands on its stretched place. Returns the image rectangles
// written.
std::vector<TRectI> CopyToScreen(const TPixelBuffer& source, std::span<const TRectI> rects,
                                 const TScreenImage& screen);
