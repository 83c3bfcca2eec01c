// orbelin-icons OUTDIR [SHOOTERDIR]: the two games' application icons in the hicolor
// theme's layout, OUTDIR/hicolor/<n>x<n>/apps/<id>.png for every size a desktop asks for,
// and OUTDIR/hicolor/scalable/apps/<id>.svg; with SHOOTERDIR also the shooter's window
// icon, SHOOTERDIR/DAT/Obj/icon.bmp, which the game reads with no image library. Each icon is drawn once, on
// a 256-unit square, and scaled; the smallest sizes draw fewer details so that they stay readable.

#include "Paint.h"

#include <algorithm>
#include <cairo-svg.h>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>

namespace {

namespace fs = std::filesystem;

// Pixel widths of the square PNG icons; main makes one folder for each, such as 48x48, and hands
// the same number to the drawing function, which picks its details by it.
constexpr int sizes[] = {16, 32, 48, 64, 128, 256};
// A double, so that size / units is a real scale: 16 / 256 gives 0.0625, where two integers would
// give 0.
constexpr double units = 256;

// The shooter: drops of paint on a corner of canvas, the tube's drop in front.
void DrawDrizzlewick(cairo_t* cr, int size)
{
    Paint::RoundedRect(cr, 12, 12, 232, 232, 44);
    Paint::SetColour(cr, Paint::canvas);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 12);
    Paint::SetColour(cr, Paint::edge);
    cairo_stroke(cr);
    // The three drops behind need at least 48 pixels; below that a single drop, centred and
    // larger, stands for the whole picture.
    if (size >= 48) {
        Paint::Drop(cr, 82, 84, 40, Paint::paints[1]);
        Paint::Drop(cr, 174, 84, 40, Paint::paints[4]);
        Paint::Drop(cr, 82, 176, 40, Paint::paints[2]);
    }
    // Drawn last, so that it lies over the other drops where they meet.
    Paint::Drop(cr, size >= 48 ? 168 : 128, size >= 48 ? 170 : 128, size >= 48 ? 56 : 92, Paint::paints[0]);
}

// A stone of five-in-a-row: black or white, lit from the top left.
void Stone(cairo_t* cr, double x, double y, double r, bool black)
{
    // The inner circle sits up and to the left of the centre, which puts the highlight there; the
    // outer circle is the stone's own edge, where the dark stop is reached.
    const Paint::OPattern shade(cairo_pattern_create_radial(x - r * 0.35, y - r * 0.4, r * 0.1, x, y, r));
    Paint::AddColourStop(shade, 0, black ? 0x6A6A6A : 0xFFFFFF);
    Paint::AddColourStop(shade, 1, black ? 0x141414 : 0xC8C4BC);
    cairo_arc(cr, x, y, r, 0, 2 * std::numbers::pi);
    cairo_set_source(cr, shade);
    // The path is kept so that the stroke below can outline the same circle.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, r * 0.08);
    Paint::SetColour(cr, black ? 0x000000 : 0x8A857C);
    cairo_stroke(cr);
}

// Five-in-a-row: a corner of a board with five black stones in a row through white ones.
void DrawQuorrel(cairo_t* cr, int size)
{
    Paint::RoundedRect(cr, 12, 12, 232, 232, 36);
    const Paint::OPattern board(cairo_pattern_create_linear(0, 12, 0, 244));
    Paint::AddColourStop(board, 0, 0xE8C27A);
    Paint::AddColourStop(board, 1, 0xCF9E52);
    cairo_set_source(cr, board);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 8);
    Paint::SetColour(cr, 0x8A5A26);
    cairo_stroke(cr);
    // The grid spans 28 to 228 either way. Seven lines give a step of 200 / 6, about 33.3 units;
    // five lines give 50, hence fewer and larger stones on small icons.
    const int lines = size >= 48 ? 7 : 5;
    const double step = 200.0 / (lines - 1);
    // At 16 pixels the grid is left out and only the black stones remain on the board.
    if (size >= 32) {
        // Widths are in units, not pixels: 5 units are about 0.6 pixel at size 32, and 3 units are
        // 0.75 pixel at size 64, so the lines stay visible without growing heavy.
        cairo_set_line_width(cr, size >= 64 ? 3 : 5);
        Paint::SetColour(cr, 0x6E4A22);
        for (int i = 0; i < lines; ++i) {
            cairo_move_to(cr, 28 + step * i, 28);
            cairo_line_to(cr, 28 + step * i, 228);
            cairo_move_to(cr, 28, 28 + step * i);
            cairo_line_to(cr, 228, 28 + step * i);
        }
        cairo_stroke(cr);
    }
    const double r = step * 0.46;
    if (size >= 48) {
        // These three points lie off the diagonal, which the black stones below take.
        Stone(cr, 28 + step * 1, 28 + step * 4, r, false);
        Stone(cr, 28 + step * 4, 28 + step * 2, r, false);
        Stone(cr, 28 + step * 5, 28 + step * 3, r, false);
    }
    for (int i = 0; i < 5; ++i) {
        // On seven lines the row takes points 1 to 5 and leaves the corners free; on five lines it
        // takes 0 to 4, corner to corner.
        const int at = lines == 7 ? i + 1 : i;
        Stone(cr, 28 + step * at, 28 + step * at, lines == 7 ? r : r * 1.05, true);
    }
}

// The scale maps the 256-unit square onto the pixels, while draw still gets the pixel size to
// choose its details. Cairo keeps an earlier error in the surface, so the status of the final
// write also reports a surface that could not be made.
bool WritePng(const fs::path& file, int size, const std::function<void(cairo_t*, int)>& draw)
{
    cairo_surface_t* const surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* const cr = cairo_create(surface);
    cairo_scale(cr, size / units, size / units);
    draw(cr, size);
    cairo_destroy(cr);
    const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

// A 32-bit Windows bitmap with an alpha channel (a version 4 header with its masks), the
// form SDL loads with its transparency.
bool WriteBmp(const fs::path& file, int size, const std::function<void(cairo_t*, int)>& draw)
{
    cairo_surface_t* const surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* const cr = cairo_create(surface);
    cairo_scale(cr, size / units, size / units);
    draw(cr, size);
    cairo_destroy(cr);
    // Finishes pending drawing before the pixels are read directly below.
    cairo_surface_flush(surface);
    std::string bytes;
    // Appends the low `count` bytes of value, lowest first, as the format wants: put(32, 2) adds
    // 20 00 in hexadecimal.
    const auto put = [&bytes](std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    };
    constexpr std::uint32_t headerBytes = 108;
    // The pixels start after the 14-byte file header and the 108-byte information header, at byte
    // 122. A 64-pixel icon then takes 122 + 16384 = 16506 bytes.
    constexpr std::uint32_t offset = 14 + headerBytes;
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(size) * size * 4;
    bytes += "BM";
    put(offset + imageBytes, 4);
    put(0, 4);
    put(offset, 4);
    put(headerBytes, 4);
    put(static_cast<std::uint32_t>(size), 4);
    put(static_cast<std::uint32_t>(size), 4); // bottom-up rows
    put(1, 2);
    put(32, 2);
    put(3, 4); // masks give the channels
    put(imageBytes, 4);
    // Horizontal and vertical resolution in pixels per metre, about 72 to the inch.
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    // Masks for red, green, blue and alpha; they must agree with the order in which the pixel loop
    // packs its channels.
    put(0x00FF0000, 4);
    put(0x0000FF00, 4);
    put(0x000000FF, 4);
    put(0xFF000000, 4);
    put(0x73524742, 4); // "sRGB"
    // The colour endpoints and the three gamma values, left at zero. They bring the header to its
    // declared 108 bytes: 40 + 16 + 4 + 48.
    bytes.append(36 + 12, '\0');
    const unsigned char* const data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The last row goes first because the positive height above promises bottom-up rows. Four-byte
    // pixels need no padding at the end of a row.
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, 4);
            // Cairo keeps colours multiplied by their alpha; the file keeps them plain.
            const std::uint32_t alpha = pixel >> 24;
            // Divides with rounding: a channel of 64 under alpha 128 becomes (16320 + 64) / 128 =
            // 128. Alpha 0 has no colour to recover and would divide by zero.
            const auto plain = [alpha](std::uint32_t channel) {
                return alpha == 0 ? 0U : std::min(255U, (channel * 255 + alpha / 2) / alpha);
            };
            put(alpha << 24 | plain(pixel >> 16 & 0xFF) << 16 | plain(pixel >> 8 & 0xFF) << 8 |
                    plain(pixel & 0xFF),
                4);
        }
    cairo_surface_destroy(surface);
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    // Flushing first brings write errors that were still buffered into the result.
    return static_cast<bool>(out.flush());
}

// An SVG surface as large as the drawing square needs no scale, and the size passed to draw
// selects the full detail.
bool WriteSvg(const fs::path& file, const std::function<void(cairo_t*, int)>& draw)
{
    cairo_surface_t* const surface = cairo_svg_surface_create(file.c_str(), units, units);
    cairo_t* const cr = cairo_create(surface);
    draw(cr, static_cast<int>(units));
    cairo_destroy(cr);
    // Finishing writes out the document, so it must come before the status is read; otherwise a
    // failure at that point would go unseen.
    cairo_surface_finish(surface);
    const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fputs("usage: orbelin-icons OUTDIR [SHOOTERDIR]\n", stderr);
        return 1;
    }
    if (argc == 3) {
        const fs::path folder = fs::path(argv[2]) / "DAT" / "Obj";
        fs::create_directories(folder);
        if (!WriteBmp(folder / "icon.bmp", 64, DrawDrizzlewick)) {
            std::fprintf(stderr, "orbelin-icons: cannot write %s\n", folder.c_str());
            return 1;
        }
    }
    const fs::path theme = fs::path(argv[1]) / "hicolor";
    // Pairs the base name of the icon files with the function that draws them.
    const struct
    {
        const char* id;
        std::function<void(cairo_t*, int)> draw;
    } icons[] = {{"example.orbelin.Drizzlewick", DrawDrizzlewick}, {"example.orbelin.Quorrel", DrawQuorrel}};
    for (const auto& icon : icons) {
        for (const int size : sizes) {
            const fs::path folder = theme / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
            fs::create_directories(folder);
            // The extension is appended as text because the id itself contains dots:
            // replace_extension would take its last part for an extension and cut it off.
            if (!WritePng(folder / (std::string(icon.id) + ".png"), size, icon.draw)) {
                std::fprintf(stderr, "orbelin-icons: cannot write %s\n", folder.c_str());
                return 1;
            }
        }
        const fs::path folder = theme / "scalable" / "apps";
        fs::create_directories(folder);
        if (!WriteSvg(folder / (std::string(icon.id) + ".svg"), icon.draw)) {
            std::fprintf(stderr, "orbelin-icons: cannot write %s\n", folder.c_str());
            return 1;
        }
    }
    return 0;
}
