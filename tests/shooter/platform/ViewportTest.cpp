/*
 * Tests how a scene is scaled to a window, how window points map back to it, how its pixels reach
 * the screen, and how the desktop scale is read from settings. A TViewport made by Scaled or Fit
 * carries the scale, the offset of the image and the window size, and both the mapping and the
 * drawing take their geometry from it. TScene is the source image with three bytes per pixel and
 * TImage the target with four; the tests look for known colours at computed places.
 */
#include "Viewport.h"

#include "DesktopScale.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The desktop scale is the most a window gets. If it does not fit, the next smaller whole scale
// that fits is used, and below 1 the exact fraction. At 3 the scene needs 2400x1800, too much for
// 2000x1500, so 2 is used with 1600x1200. On 640x450 the limits are 640 / 800 = 0.8 and 450 / 600
// = 0.75, and the smaller one holds.
TEST(Viewport, ScaleOfAWindowForItsDesktopAndWorkArea)
{
    struct TCase
    {
        TSize scene;
        int desktopScale;
        TSize workArea;
        double scale;
    };
    const std::vector<TCase> cases = {
        {{800, 600}, 1, {1920, 1050}, 1},         {{800, 600}, 2, {2560, 1560}, 2},
        {{800, 600}, 2, {1280, 1000}, 1}, // twice would not fit: the usual size does
        {{800, 600}, 3, {2000, 1500}, 2}, // the largest whole scale that fits
        {{800, 600}, 1, {640, 480}, 0.8}, // a small screen: as large as fits
        {{800, 600}, 1, {640, 450}, 0.75},        {{339, 413}, 2, {640, 450}, 1},
        {{339, 413}, 1, {640, 400}, 400.0 / 413},
    };
    for (const TCase& c : cases)
        EXPECT_DOUBLE_EQ(WindowScale(c.scene, c.desktopScale, c.workArea), c.scale)
            << c.scene.width << "x" << c.scene.height << " at " << c.desktopScale << " on "
            << c.workArea.width << "x" << c.workArea.height;
}

// Window pixels map back to the scene pixel they show, at every scale and in full
// screen with its bars; the bars themselves give the nearest scene edge.
TEST(Viewport, PointerMapsBackToTheScene)
{
    struct TCase
    {
        TViewport view;
        TPoint window;
        TPoint scene;
    };
    const TSize scene{800, 600};
    // The limits are 1920 / 800 = 2.4 and 1080 / 600 = 1.8. At 1.8 the image is 1440 wide, which
    // leaves 480 pixels, 240 for each bar.
    const TViewport fullHd = TViewport::Fit(scene, {1920, 1080}); // scale 1.8, bars left and right
    // Fractions are dropped: window x 2 at scale 0.75 is 2.67 and gives 2. On the left bar y is
    // 500 / 1.8 = 277.8, so 277, while x is held at 0.
    const std::vector<TCase> cases = {
        {TViewport::Scaled(scene, 1), {799, 599}, {799, 599}},
        {TViewport::Scaled(scene, 2), {1599, 1199}, {799, 599}},
        {TViewport::Scaled(scene, 2), {3, 5}, {1, 2}},
        {TViewport::Scaled(scene, 0.75), {300, 225}, {400, 300}},
        {TViewport::Scaled(scene, 0.75), {2, 2}, {2, 2}},
        {fullHd, {240, 0}, {0, 0}},
        {fullHd, {960, 540}, {400, 300}},
        {fullHd, {1679, 1079}, {799, 599}},
        {fullHd, {10, 500}, {0, 277}},     // on the left bar
        {fullHd, {1900, 500}, {799, 277}}, // on the right bar
    };
    EXPECT_EQ(fullHd.left, 240);
    EXPECT_EQ(fullHd.top, 0);
    EXPECT_DOUBLE_EQ(fullHd.scale, 1.8);
    for (const TCase& c : cases) {
        const TPoint mapped = c.view.ToScene(c.window);
        EXPECT_EQ(mapped.x, c.scene.x) << c.view.scale << " at " << c.window.x << "," << c.window.y;
        EXPECT_EQ(mapped.y, c.scene.y) << c.view.scale << " at " << c.window.x << "," << c.window.y;
    }
}

// The source image, black at first because the vector is filled with zeros. The view points into
// bytes, so bytes must stay the first member.
struct TScene
{
    explicit TScene(TSize size)
        : bytes(static_cast<std::size_t>(TPixelBuffer::StrideFor(size.width)) * size.height),
          view{bytes.data(), size.width, size.height, TPixelBuffer::StrideFor(size.width)}
    {}
    // The right and bottom edges are excluded, and the area must lie inside the image, as nothing
    // here cuts it. Blue is stored first: 0xFF0000 becomes the bytes 00 00 FF.
    void Fill(const TRectI& area, std::uint32_t rgb)
    {
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                std::uint8_t* const pixel = view.Row(y) + x * 3;
                pixel[0] = static_cast<std::uint8_t>(rgb);
                pixel[1] = static_cast<std::uint8_t>(rgb >> 8);
                pixel[2] = static_cast<std::uint8_t>(rgb >> 16);
            }
    }
    std::vector<std::uint8_t> bytes;
    TPixelBuffer view;
};

// The target image, one 32-bit word per pixel. It starts as 0xABCDEF, a colour no check expects,
// so a pixel that was left unwritten shows up.
struct TImage
{
    explicit TImage(TSize size)
        : pixels(static_cast<std::size_t>(size.width) * size.height, 0xABCDEF), size(size)
    {}
    // The last value is the row length in bytes, not pixels. The result points into pixels, so
    // this object must outlive its use.
    TScreenImage Screen() { return {pixels.data(), size.width, size.height, size.width * 4}; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * size.width + x]; }
    std::vector<std::uint32_t> pixels;
    TSize size;
};

// The scene shows in its place at every scale: left half red, right half blue; the bars
// of full screen are black; a changed rectangle is written only where it shows, and at
// a scale that filters, with the pixels beside it.
TEST(Viewport, ScenesAreShownScaledInTheirPlace)
{
    TScene scene({80, 60});
    scene.Fill({0, 0, 40, 60}, 0xFF0000);
    scene.Fill({40, 0, 80, 60}, 0x0000FF);
    for (const TViewport& view : {TViewport::Scaled({80, 60}, 0.75), TViewport::Scaled({80, 60}, 1),
                                  TViewport::Scaled({80, 60}, 2), TViewport::Fit({80, 60}, {200, 100})}) {
        SCOPED_TRACE(view.scale);
        TImage image(view.window);
        // An empty list of changed rectangles asks for the whole scene.
        const std::vector<TRectI> written = ScaleToScreen(scene.view, {}, image.Screen(), view);
        ASSERT_EQ(written.size(), 1U);
        EXPECT_EQ(written[0].Width(), view.window.width) << "the whole window, bars included";
        const int middle = view.top + static_cast<int>(30 * view.scale);
        // Columns 10 and 70 lie well away from the colour edge at 40, where a scale that filters
        // may blend red and blue.
        EXPECT_EQ(image.At(view.left + static_cast<int>(10 * view.scale), middle), 0xFF0000U);
        EXPECT_EQ(image.At(view.left + static_cast<int>(70 * view.scale), middle), 0x0000FFU);
        // Only the fitted viewport has bars: at scale 100 / 60 the image takes about 133 of the
        // 200 columns.
        if (view.left > 0) {
            EXPECT_EQ(image.At(0, middle), 0U) << "the bars are black";
            EXPECT_EQ(image.At(view.window.width - 1, middle), 0U);
        }
    }

    const TViewport twice = TViewport::Scaled({80, 60}, 2);
    TImage image(twice.window);
    ScaleToScreen(scene.view, {}, image.Screen(), twice);
    // The scene changes after it was shown in full, and the next call is told only of this
    // rectangle. At scale 2 its columns 10 to 20 become 20 to 40 in the window.
    scene.Fill({10, 10, 20, 20}, 0x00FF00);
    const TRectI changed[] = {{10, 10, 20, 20}};
    const std::vector<TRectI> written = ScaleToScreen(scene.view, changed, image.Screen(), twice);
    ASSERT_EQ(written.size(), 1U);
    EXPECT_EQ(written[0].left, 20);
    EXPECT_EQ(written[0].right, 40);
    EXPECT_EQ(image.At(25, 25), 0x00FF00U);
    EXPECT_EQ(image.At(41, 25), 0xFF0000U) << "outside the rectangle nothing changed";

    const TViewport smaller = TViewport::Scaled({80, 60}, 0.75);
    // The temporary image lives until the end of this statement, long enough for the call that
    // writes to it. Columns 10 to 20 land on 7.5 to 15, and the written rectangle must reach
    // beyond both.
    const std::vector<TRectI> filtered =
        ScaleToScreen(scene.view, changed, TImage(smaller.window).Screen(), smaller);
    ASSERT_EQ(filtered.size(), 1U);
    EXPECT_LT(filtered[0].left, 7) << "a filtered rectangle takes its neighbours along";
    EXPECT_GT(filtered[0].right, 15);
}

// A readable GDK value wins over the font resolution. Otherwise the resolution is divided by 96
// and the fraction dropped: 144 gives 1, 192 gives 2 and 288 gives 3. With neither readable the
// scale is 1.
TEST(DesktopScale, IsReadFromGdkScaleOrTheFontResolution)
{
    struct TCase
    {
        const char* gdk;
        const char* resources;
        int scale;
    };
    const std::vector<TCase> cases = {
        {nullptr, "", 1},
        {nullptr, "Xft.antialias:\t1\nXft.dpi:\t96\n", 1},
        {nullptr, "Xft.dpi:\t144\n", 1},
        {nullptr, "Xcursor.size:\t48\nXft.dpi:\t192\nXft.hinting:\t1\n", 2},
        {nullptr, "Xft.dpi: 288", 3},
        {"2", "Xft.dpi:\t96\n", 2},
        {"1", "Xft.dpi:\t192\n", 1}, // the environment says what the desktop wants
        {"junk", "Xft.dpi:\t192\n", 2},
        {nullptr, "Xft.dpi:\tjunk\n", 1},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DesktopScaleFrom(c.gdk, c.resources), c.scale)
            << (c.gdk ? c.gdk : "-") << " " << c.resources;
}

} // namespace
