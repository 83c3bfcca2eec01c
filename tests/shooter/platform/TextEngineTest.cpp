/*
 * Tests the measuring and drawing of text through the headless platform against known font
 * metrics. Font builds the request, MeasureText gives the cell size, and DrawText writes into a
 * TCanvas whose white background makes touched pixels countable. Expected widths are worked out
 * from the 2048-unit em of the faces, with a tolerance because glyph advances are rounded to
 * pixels.
 */
#include "Oheadlessplatform.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

TextFont Font(const char* face, int height, int weight = 400)
{
    TextFont font;
    // The last byte is left out of the copy; strncpy pads a shorter name with zeros, which also
    // ends the string.
    std::strncpy(font.face, face, sizeof font.face - 1);
    font.height = height;
    font.weight = weight;
    return font;
}

class TextEngine : public ::testing::Test
{
protected:
    OHeadlessPlatform platform;
};

TEST_F(TextEngine, PositiveHeightIsTheCellHeight)
{
    for (const char* face : {"Arial", "Courier New", "Times New Roman"}) {
        for (const int height : {12, 16, 18, 20, 24, 30, 37, 48}) {
            const TSize size = platform.MeasureText(Font(face, height), "Hg");
            EXPECT_EQ(size.height, height) << face << " " << height;
        }
    }
}

// A negative height asks for the em size, so the cell comes out taller: 20 * 2288 / 2048 is 22.3,
// and 22 or 23 pixels pass.
TEST_F(TextEngine, NegativeHeightIsTheCharacterHeight)
{
    // Arial's cell is 2288/2048 of its em square.
    EXPECT_NEAR(platform.MeasureText(Font("Arial", -20), "Hg").height, 20 * 2288 / 2048.0, 1.0);
}

TEST_F(TextEngine, ArialMeasuresWithArialsAdvanceWidths)
{
    // Advance widths of Arial in units of its 2048-unit em: H 1479, e 1139, l 455, o 1139.
    const int height = 24;
    // A 24 pixel cell holds an em of 24 * 2048 / 2288 = 21.5 pixels. The five advances add up to
    // 4667 units, so Hello should be about 49 pixels wide.
    const double em = height * 2048.0 / 2288.0;
    const double expected = (1479 + 1139 + 455 + 455 + 1139) / 2048.0 * em;
    EXPECT_NEAR(platform.MeasureText(Font("Arial", height), "Hello").width, expected, 2.0);
    EXPECT_EQ(platform.MeasureText(Font("Arial", height), "").width, 0);
}

TEST_F(TextEngine, CourierNewIsMonospaced)
{
    // Eight characters in a 30 pixel cell come to 8 * 1229 * 30 / 2320 = 127 pixels; the tolerance
    // of 4 allows half a pixel of rounding for each.
    const TextFont font = Font("Courier New", 30);
    const int narrow = platform.MeasureText(font, "iiiiiiii").width;
    EXPECT_EQ(narrow, platform.MeasureText(font, "WWWWWWWW").width);
    // Every Courier New glyph advances 1229/2048 em.
    EXPECT_NEAR(narrow, 8 * 1229 / 2048.0 * 30 * 2048.0 / 2320.0, 4.0); // cell 2320/2048 em
}

// Width serves as the probe, since the bold face advances further. The weights tried give only two
// widths, and the change from regular to bold falls between 500 and 600.
TEST_F(TextEngine, WeightPicksTheNearestFaceOfTheFamily)
{
    const auto width = [this](int weight) {
        return platform.MeasureText(Font("Arial", 24, weight), "Weights").width;
    };
    const int regular = width(400);
    const int bold = width(700);
    EXPECT_GT(bold, regular);
    EXPECT_EQ(width(0), regular) << "0 is the normal weight";
    EXPECT_EQ(width(300), regular);
    EXPECT_EQ(width(500), regular);
    EXPECT_EQ(width(600), bold);
    EXPECT_EQ(width(800), bold);
    EXPECT_EQ(width(900), bold);
}

TEST_F(TextEngine, WidthStretchesTheGlyphsHorizontallyOnly)
{
    // The text has 14 characters, so an average width of 8 asks for about 112 pixels. The check
    // allows 28 either way, because these letters need not average out like the whole face.
    const auto measure = [this](int width) {
        TextFont font = Font("Arial", 24);
        font.width = width;
        return platform.MeasureText(font, "Stretched text");
    };
    const TSize narrow = measure(8);
    const TSize wide = measure(16);
    EXPECT_NEAR(wide.width, 2 * narrow.width, 8); // hinting rounds each advance
    EXPECT_EQ(narrow.height, 24);
    EXPECT_EQ(wide.height, 24);
    EXPECT_NEAR(measure(8).width, 14 * 8, 14 * 8 / 4) << "about the asked average per character";
}

// A white image with three bytes per pixel, drawn into and then inspected. The view points into
// this object's own bytes, so the view of a copy would still point at the original.
struct TCanvas
{
    TCanvas(int width, int height)
        : bytes(static_cast<std::size_t>(TPixelBuffer::StrideFor(width)) * height, 0xFF),
          view{bytes.data(), width, height, TPixelBuffer::StrideFor(width)}
    {}
    // 0x00RRGGBB
    std::uint32_t At(int x, int y) const
    {
        // Bytes lie in the order blue, green, red, so 00 00 FF in memory is returned as 0xFF0000.
        const std::uint8_t* pixel = view.Row(y) + x * 3;
        return static_cast<std::uint32_t>(pixel[2]) << 16 | pixel[1] << 8 | pixel[0];
    }
    // Counts the pixels that are not pure white. The right and bottom edges are excluded, and the
    // area must lie inside the canvas, as the loops do not cut it.
    int InkedIn(const TRectI& area) const
    {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                count += At(x, y) != 0xFFFFFF ? 1 : 0;
        return count;
    }
    // Must stay before view: members are initialised in this order, and view takes the data
    // pointer.
    std::vector<std::uint8_t> bytes;
    TPixelBuffer view;
};

TEST_F(TextEngine, DrawsAntialiasedInkInsideTheCellAndClip)
{
    TCanvas canvas(200, 60);
    const TextFont font = Font("Arial", 30);
    const TSize size = platform.MeasureText(font, "MW");
    platform.DrawText(canvas.view, font, "MW", 10, 10, {0, 0, 200, 60}, 0x0000FF, std::nullopt);
    EXPECT_GT(canvas.InkedIn({10, 10, 10 + size.width, 10 + size.height}), 50);
    EXPECT_EQ(canvas.InkedIn({0, 0, 200, 10}), 0) << "nothing above the cell";
    // The cell ends at 10 + width; starting at 12 + width lets a glyph overhang by two pixels.
    EXPECT_EQ(canvas.InkedIn({12 + size.width, 0, 200, 60}), 0) << "nothing right of the text";

    bool red = false;
    bool partial = false;
    for (int y = 10; y < 10 + size.height; ++y)
        for (int x = 10; x < 10 + size.width; ++x) {
            red = red || canvas.At(x, y) == 0xFF0000; // colour 0x0000FF is red in a Windows colour value
            // Red ink on white leaves the red byte at 255 while green falls from 255 to 0 with
            // coverage, so a green value in between is a partly covered pixel.
            const std::uint32_t green = canvas.At(x, y) >> 8 & 0xFF;
            partial = partial || (green > 0 && green < 0xFF);
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(partial) << "edges are antialiased";

    TCanvas clipped(200, 60);
    // The clip ends at x = 20, in the middle of the text: column 19 may hold ink, column 20 may
    // not.
    platform.DrawText(clipped.view, font, "MW", 10, 10, {0, 0, 20, 60}, 0, std::nullopt);
    EXPECT_GT(clipped.InkedIn({10, 10, 20, 60}), 0);
    EXPECT_EQ(clipped.InkedIn({20, 0, 200, 60}), 0);
}

// Giving a background colour fills the whole measured cell, not just the area behind the glyphs.
// The test looks at the first and last pixel of the cell and at the first one beyond it each way.
// Both colours have three equal bytes, so byte order plays no part here.
TEST_F(TextEngine, OpaqueRunFillsItsCellWithTheBackground)
{
    TCanvas canvas(200, 60);
    const TextFont font = Font("Arial", 20);
    const TSize size = platform.MeasureText(font, "a b");
    platform.DrawText(canvas.view, font, "a b", 5, 5, {0, 0, 200, 60}, 0xAAAAAA, 0x555555U);
    EXPECT_EQ(canvas.At(5, 5), 0x555555U);
    EXPECT_EQ(canvas.At(5 + size.width - 1, 5 + size.height - 1), 0x555555U);
    EXPECT_EQ(canvas.At(5 + size.width, 5), 0xFFFFFFU);
    EXPECT_EQ(canvas.At(5, 5 + size.height), 0xFFFFFFU);
}

// A byte outside a well-formed sequence counts as the character with the same number: a lone E9 is
// U+00E9, whose proper encoding is C3 A9.
TEST_F(TextEngine, StringsAreUtf8AndAStrayByteIsItsLatin1Character)
{
    const TextFont font = Font("Arial", 24);
    const auto width = [&](const char* text) { return platform.MeasureText(font, text).width; };
    // In Arial an e with an acute accent advances as far as a plain e.
    EXPECT_EQ(width("caf\xC3\xA9"), width("cafe"));
    EXPECT_GT(width("\xD0\x96"), 0);
    EXPECT_GT(width("\xF0\x9F\x8E\xA8"), 0) << "a character the face lacks still takes room";
    const struct
    {
        const char* stray;
        const char* meant;
    } cases[] = {
        {"caf\xE9", "caf\xC3\xA9"},
        {"x\xE9y", "x\xC3\xA9y"},
        // The lead byte of a three-byte sequence must not swallow the letters after it.
        {"\xE2xy", "\xC3\xA2xy"},
        {"\xE2\x82xy", "\xC3\xA2\xC2\x82xy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(width(c.stray), width(c.meant)) << c.meant;
        // Equal widths could hide different glyphs, so the drawn pixels are compared as well. The
        // ink check on meant rules out two blank canvases passing as equal.
        TCanvas stray(200, 40);
        TCanvas meant(200, 40);
        platform.DrawText(stray.view, font, c.stray, 5, 5, {0, 0, 200, 40}, 0, std::nullopt);
        platform.DrawText(meant.view, font, c.meant, 5, 5, {0, 0, 200, 40}, 0, std::nullopt);
        EXPECT_GT(meant.InkedIn({0, 0, 200, 40}), 0) << c.meant;
        EXPECT_EQ(stray.bytes, meant.bytes) << c.meant;
    }
}

TEST_F(TextEngine, DrawingOutsideTheBufferIsHarmless)
{
    // The first clip reaches far beyond the 20 by 20 canvas, so drawing must also be cut to the
    // buffer. The cell runs from y = -10 to 30 and its background covers the canvas from top to
    // bottom, which accounts for the ink. The second text starts wholly outside.
    TCanvas canvas(20, 20);
    platform.DrawText(canvas.view, Font("Arial", 40), "Wide text", -30, -10, {-100, -100, 500, 500}, 0,
                      0x123456U);
    platform.DrawText(canvas.view, Font("Arial", 40), "Wide text", 500, 500, {0, 0, 20, 20}, 0, std::nullopt);
    EXPECT_GT(canvas.InkedIn({0, 0, 20, 20}), 0);
}

} // namespace
