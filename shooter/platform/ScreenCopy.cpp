/*
 * Converts 24-bit pixels to 32-bit ones, rectangle by rectangle. Each rectangle is clipped to the
 * buffer, then either copied pixel for pixel when both sizes agree or scaled to its place in the
 * image, where each target pixel looks up its source pixel. Rectangles left empty by the clipping
 * are missing from the result, so it can be shorter than the list passed in.
 */
#include "ScreenCopy.h"

namespace {

std::uint32_t ScreenPixel(const std::uint8_t* bgr)
{
    // The buffer stores blue first: the bytes 0x10, 0x20, 0x30 give 0x302010.
    return static_cast<std::uint32_t>(bgr[2]) << 16 | static_cast<std::uint32_t>(bgr[1]) << 8 | bgr[0];
}

std::uint32_t* ScreenRow(const TScreenImage& screen, int y)
{
    // The pitch counts bytes, so the step to the row is made on a byte pointer.
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(screen.pixels) +
                                            static_cast<std::ptrdiff_t>(y) * screen.pitch);
}

// The part of the image that shows the buffer rectangle r when the buffer of size
// (from) is stretched to (to) along one axis.
int ScaleDown(int value, int from, int to)
{
    return static_cast<int>(static_cast<long long>(value) * to / from);
}

// Rounds up where ScaleDown rounds down, so a stretched rectangle covers each pixel it touches.
// From 640 to 800, the value 3 lies at 3.75: ScaleDown gives 3, ScaleUp 4.
int ScaleUp(int value, int from, int to)
{
    return static_cast<int>((static_cast<long long>(value) * to + from - 1) / from);
}

} // namespace

std::vector<TRectI> CopyToScreen(const TPixelBuffer& source, std::span<const TRectI> rects,
                                 const TScreenImage& screen)
{
    std::vector<TRectI> written;
    if (source.IsEmpty() || screen.pixels == nullptr || screen.width <= 0 || screen.height <= 0)
        return written;
    const TRectI whole{0, 0, source.width, source.height};
    const std::span<const TRectI> parts = rects.empty() ? std::span<const TRectI>(&whole, 1) : rects;
    const bool sameSize = source.width == screen.width && source.height == screen.height;

    for (const TRectI& part : parts) {
        const TRectI r = part.Intersect(whole);
        if (r.IsEmpty())
            continue;
        if (sameSize) {
            for (int y = r.top; y < r.bottom; ++y) {
                const std::uint8_t* from = source.Row(y) + r.left * 3;
                std::uint32_t* to = ScreenRow(screen, y) + r.left;
                for (int x = r.left; x < r.right; ++x, from += 3)
                    *to++ = ScreenPixel(from);
            }
            written.push_back(r);
            continue;
        }
        const TRectI target = TRectI{ScaleDown(r.left, source.width, screen.width),
                                     ScaleDown(r.top, source.height, screen.height),
                                     ScaleUp(r.right, source.width, screen.width),
                                     ScaleUp(r.bottom, source.height, screen.height)}
                                  .Intersect({0, 0, screen.width, screen.height});
        if (target.IsEmpty())
            continue;
        for (int y = target.top; y < target.bottom; ++y) {
            // Samples at the centre of the target pixel, in whole numbers. Stretching 2 rows to 4
            // reads rows 0, 0, 1, 1. The result stays below source.height because 2y + 1 is less
            // than twice the screen's height.
            const int sourceY = static_cast<int>((2LL * y + 1) * source.height / (2LL * screen.height));
            const std::uint8_t* row = source.Row(sourceY);
            std::uint32_t* to = ScreenRow(screen, y) + target.left;
            for (int x = target.left; x < target.right; ++x) {
                const int sourceX = static_cast<int>((2LL * x + 1) * source.width / (2LL * screen.width));
                *to++ = ScreenPixel(row + sourceX * 3);
            }
        }
        written.push_back(target);
    }
    return written;
}
