#include "OCairoSurface.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The game's blit takes a pixel as transparent when each channel lies within a small
// tolerance of the key (10 when the window is zoomed); anything opaque must stay out.
constexpr int keyTolerance = 12;

std::uint32_t Channel(std::uint32_t colour, int shift)
{
    return (colour >> shift) & 0xFF;
}

bool NearKey(std::uint32_t colour, std::uint32_t key)
{
    for (const int shift : {0, 8, 16}) {
        const int d = static_cast<int>(Channel(colour, shift)) - static_cast<int>(Channel(key, shift));
        if (std::abs(d) > keyTolerance)
            return false;
    }
    return true;
}

// Moves the green channel far enough from the key's that the pixel stays visible.
std::uint32_t AwayFromKey(std::uint32_t colour, std::uint32_t key)
{
    if (!NearKey(colour, key))
        return colour;
    const std::uint32_t keyGreen = Channel(key, 8);
    const std::uint32_t green = keyGreen > 127 ? keyGreen - keyTolerance - 1 : keyGreen + keyTolerance + 1;
    return (colour & 0xFF00FF) | (green << 8);
}

} // namespace

OCairoSurface::OCairoSurface(int width, int height)
    : width(width), height(height), surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      context(cairo_create(surface))
{}

OCairoSurface::~OCairoSurface()
{
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

TImage OCairoSurface::Keyed(std::uint32_t matte, std::uint32_t key) const
{
    return Flatten(matte, key, true);
}

TImage OCairoSurface::Opaque(std::uint32_t matte, std::uint32_t key) const
{
    return Flatten(matte, key, false);
}

TImage OCairoSurface::Flatten(std::uint32_t matte, std::uint32_t key, bool keepTransparent) const
{
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    TImage image(width, height, key);
    image.colourKey = key;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            // Cairo stores premultiplied ARGB in native-endian 32-bit words.
            const std::uint32_t argb = row[x];
            const std::uint32_t alpha = argb >> 24;
            if (keepTransparent && alpha < 128)
                continue;
            std::uint32_t colour = 0;
            for (const int shift : {0, 8, 16}) {
                const std::uint32_t over =
                    Channel(argb, shift) + (Channel(matte, shift) * (255 - alpha) + 127) / 255;
                colour |= std::min<std::uint32_t>(over, 255) << shift;
            }
            image.SetPixel(x, y, AwayFromKey(colour, key));
        }
    }
    return image;
}
