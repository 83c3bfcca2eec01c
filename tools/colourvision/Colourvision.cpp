// colourvision: how a picture looks to players with protanopia, deuteranopia and
// tritanopia, to judge art by eye; and the distances between colours, to judge a palette
// by number.
//
// usage: colourvision sheet IN.png OUT.png [ZOOM]
//            writes the picture as seen with normal vision and the three simulations,
//            two by two, each labelled; small pictures (board cells) can be enlarged
//            ZOOM times, pixel for pixel
//        colourvision table RRGGBB RRGGBB ...
//            prints the CIEDE2000 distance of every pair under each vision
#include "ColourVision.h"

#include <cairo.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using ColourVision::TVision;

constexpr int labelHeight = 22;

// Simulates every pixel of the source into the target at (x, y); alpha is kept.
void SimulateInto(cairo_surface_t* source, cairo_surface_t* target, int x, int y, TVision vision)
{
    cairo_surface_flush(source);
    cairo_surface_flush(target);
    const int w = cairo_image_surface_get_width(source);
    const int h = cairo_image_surface_get_height(source);
    const int sourceStride = cairo_image_surface_get_stride(source);
    const int targetStride = cairo_image_surface_get_stride(target);
    const unsigned char* from = cairo_image_surface_get_data(source);
    unsigned char* to = cairo_image_surface_get_data(target);
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const std::uint32_t pixel =
                reinterpret_cast<const std::uint32_t*>(from + row * sourceStride)[col];
            const std::uint32_t alpha = pixel & 0xFF000000u;
            // Premultiplied pixels: only opaque ones are exact, which is what screens show.
            const std::uint32_t seen = ColourVision::Simulate(pixel & 0xFFFFFF, vision);
            reinterpret_cast<std::uint32_t*>(to + (y + row) * targetStride)[x + col] = alpha | seen;
        }
    }
    cairo_surface_mark_dirty(target);
}

// The picture enlarged zoom times, every pixel a square block.
cairo_surface_t* Enlarged(cairo_surface_t* source, int zoom)
{
    const int w = cairo_image_surface_get_width(source) * zoom;
    const int h = cairo_image_surface_get_height(source) * zoom;
    cairo_surface_t* large = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(large);
    cairo_scale(cr, zoom, zoom);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    return large;
}

int Sheet(const char* in, const char* out, int zoom)
{
    cairo_surface_t* source = cairo_image_surface_create_from_png(in);
    if (cairo_surface_status(source) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot read %s\n", in);
        cairo_surface_destroy(source);
        return 1;
    }
    if (zoom > 1) {
        cairo_surface_t* large = Enlarged(source, zoom);
        cairo_surface_destroy(source);
        source = large;
    }
    const int w = cairo_image_surface_get_width(source);
    const int h = cairo_image_surface_get_height(source);
    const int cellH = h + labelHeight;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * w + 8, 2 * cellH + 8);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 15);
    for (std::size_t i = 0; i < ColourVision::visions.size(); ++i) {
        const int x = static_cast<int>(i % 2) * (w + 8);
        const int y = static_cast<int>(i / 2) * (cellH + 8);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_move_to(cr, x + 4, y + 16);
        cairo_show_text(cr, ColourVision::Name(ColourVision::visions[i]));
        SimulateInto(source, sheet, x, y + labelHeight, ColourVision::visions[i]);
    }
    cairo_destroy(cr);
    const cairo_status_t written = cairo_surface_write_to_png(sheet, out);
    cairo_surface_destroy(sheet);
    cairo_surface_destroy(source);
    if (written != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    return 0;
}

int Table(const std::vector<std::uint32_t>& colours)
{
    std::printf("%-15s", "pair");
    for (const TVision vision : ColourVision::visions)
        std::printf(" %13s", ColourVision::Name(vision));
    std::printf("\n");
    for (std::size_t i = 0; i < colours.size(); ++i) {
        for (std::size_t j = i + 1; j < colours.size(); ++j) {
            std::printf("%06X / %06X", colours[i], colours[j]);
            for (const TVision vision : ColourVision::visions)
                std::printf(" %13.1f", ColourVision::Difference(colours[i], colours[j], vision));
            std::printf("\n");
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "sheet" && (argc == 4 || argc == 5))
        return Sheet(argv[2], argv[3], argc == 5 ? std::atoi(argv[4]) : 1);
    if (command == "table" && argc > 3) {
        std::vector<std::uint32_t> colours;
        for (int i = 2; i < argc; ++i)
            colours.push_back(static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 16)));
        return Table(colours);
    }
    std::fprintf(stderr, "usage: %s sheet IN.png OUT.png [ZOOM]\n       %s table RRGGBB RRGGBB ...\n",
                 argv[0], argv[0]);
    return 2;
}
