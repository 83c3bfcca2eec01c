#pragma once

#include "PlatformTypes.h"
#include "TextFont.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

// What the windows need of a text engine: the extent of a UTF-8 string in a font, and
// drawing it into a buffer. Every operation is safe from any thread.
class TTextEngine
{
public:
    virtual ~TTextEngine() = default;

    // Width and cell height of a UTF-8 string; a zero size when the font cannot be had.
    virtual TSize Measure(const TextFont& font, std::string_view text) = 0;
    // Draws text at (x, y), the top left of its cell, clipped to clip, in colour, over an
    // opaque cell of backColour when one is given.
    virtual void Draw(const TPixelBuffer& target, const TextFont& font, std::string_view text, int x, int y,
                      const TRectI& clip, std::uint32_t colour, std::optional<std::uint32_t> backColour) = 0;
};

// The engine of this program. Tests and tools link the one that rasterises in the program
// itself; the game links one that loads the rasteriser, with its font libraries, from a
// module once it is first needed, so that they are not loaded before the first picture.
std::unique_ptr<TTextEngine> NewTextEngine();
