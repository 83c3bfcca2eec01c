/*
 * Draws the game's pictures with cairo and saves each as a PNG: the strip of board cells, three
 * background tiles, the counter digits, two buttons and the about picture. Shapes and text go
 * through a cairo context, while the tiles are computed pixel by pixel in FillPixels from hashed
 * noise that wraps at the tile's edges. No random source or clock is used, so the textures repeat
 * from run to run. Surfaces and contexts are owned by the function that draws the picture, which
 * frees them on return; the library caches are released last, by a separate call.
 */
#include "QuorrelPictures.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <numbers>

namespace {

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

constexpr double Pi = std::numbers::pi;

// Red, green and blue from 0 to 1, without alpha. Values are not checked here; FillPixels clamps
// them when it packs a pixel.
struct TColour
{
    double r, g, b;
};

// Goes from a at t = 0 to b at t = 1. The clamp matters: the marble passes sums that can fall a
// little outside that range.
TColour Mix(const TColour& a, const TColour& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

TColour Rgb(int r, int g, int b)
{
    return {r / 255.0, g / 255.0, b / 255.0};
}

void SetColour(cairo_t* cr, const TColour& c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// A fixed integer hash, so that every run draws the same textures.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

double Lattice(int x, int y, int period, std::uint32_t seed)
{
    // The second addition and remainder bring negative cells into range too: with a period of 4,
    // cell -1 becomes 3 and cell 4 becomes 0. Opposite edges of a tile thus share their lattice
    // values.
    const int wx = ((x % period) + period) % period;
    const int wy = ((y % period) + period) % period;
    // The low 16 bits of the hash become a value from 0 to 1, both ends included.
    return (Hash(static_cast<std::uint32_t>(wx), static_cast<std::uint32_t>(wy), seed) & 0xffffu) / 65535.0;
}

// Value noise that repeats every `period` lattice cells, so a tile built from it joins
// seamlessly with its neighbours.
double PeriodicNoise(double u, double v, int period, std::uint32_t seed)
{
    const int x0 = static_cast<int>(std::floor(u));
    const int y0 = static_cast<int>(std::floor(v));
    const double fx = u - x0;
    const double fy = v - y0;
    // Smooths the position inside the cell: 0.25 becomes 0.15625, and 0.5 stays 0.5. The slope is
    // zero at the lattice points, so no creases show where cells meet.
    const double sx = fx * fx * (3 - 2 * fx);
    const double sy = fy * fy * (3 - 2 * fy);
    const double a = Lattice(x0, y0, period, seed);
    const double b = Lattice(x0 + 1, y0, period, seed);
    const double c = Lattice(x0, y0 + 1, period, seed);
    const double d = Lattice(x0 + 1, y0 + 1, period, seed);
    // Blends along the cell's upper edge, then along its lower edge, and moves from the first
    // result to the second by sy.
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Fractal sum over a square tile of `size` pixels; the first octave has `cells` cells.
double TileFbm(double x, double y, int size, int cells, int octaves, std::uint32_t seed)
{
    double sum = 0;
    double amplitude = 0.5;
    double norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave doubles the cells and halves the weight. With 4 cells and 4 octaves the tile
        // holds 4, 8, 16 and 32 cells across, whole numbers, so every octave wraps at the tile's
        // edge. The changing seed keeps the octaves from repeating one pattern.
        const int period = cells << o;
        sum += amplitude * PeriodicNoise(x * period / size, y * period / size, period, seed + o);
        norm += amplitude;
        amplitude *= 0.5;
    }
    // Dividing by the sum of the weights, 0.9375 for four octaves, keeps the result between 0 and
    // 1.
    return sum / norm;
}

SurfacePtr NewSurface(int width, int height)
{
    return SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
}

ContextPtr NewContext(cairo_surface_t* surface)
{
    return ContextPtr(cairo_create(surface), cairo_destroy);
}

// Calls pixel(x, y) for each pixel and overwrites the surface with the colours it returns. The
// pixels are opaque, so cairo's multiplication by alpha changes nothing and the channels can be
// packed as they are.
template <typename PixelFunction> void FillPixels(cairo_surface_t* surface, PixelFunction pixel)
{
    // Writing behind cairo's back needs a flush before and a dirty mark after, so that cairo
    // neither holds back drawing nor keeps using old contents.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) {
        // The stride counts bytes, so the row is found in the byte array before the cast to 32-bit
        // pixels.
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const TColour c = pixel(x, y);
            const auto channel = [](double v) {
                return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            };
            row[x] = 0xff000000u | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
        }
    }
    cairo_surface_mark_dirty(surface);
}

bool Save(cairo_surface_t* surface, const std::filesystem::path& path)
{
    return cairo_surface_write_to_png(surface, path.string().c_str()) == CAIRO_STATUS_SUCCESS;
}

// ---- board cells -------------------------------------------------------------------

struct TSkinStyle
{
    TColour paper;  // the empty cell
    TColour grid;   // its top and left rule
    int playerMark; // 0 cross, 1 ball, 2 square
    TColour player;
    int computerMark; // 0 ring, 1 ball, 2 star, 3 square
    TColour computer;
    bool textured; // chalky strokes
};

// Paints a 20 x 20 cell with its corner at (ox, oy). The rule runs along the top and left only, so
// cells laid side by side share single one-pixel lines.
void EmptyCell(cairo_t* cr, const TSkinStyle& s, double ox, double oy)
{
    cairo_pattern_t* paper = cairo_pattern_create_linear(ox, oy, ox + 20, oy + 20);
    const TColour light = Mix(s.paper, Rgb(255, 255, 255), 0.35);
    cairo_pattern_add_color_stop_rgb(paper, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(paper, 1, s.paper.r, s.paper.g, s.paper.b);
    cairo_rectangle(cr, ox, oy, 20, 20);
    cairo_set_source(cr, paper);
    cairo_fill(cr);
    cairo_pattern_destroy(paper);
    SetColour(cr, s.grid);
    cairo_rectangle(cr, ox, oy, 20, 1);
    cairo_rectangle(cr, ox, oy, 1, 20);
    cairo_fill(cr);
}

// The shadow, shifted down and right, is painted first and the ball covers most of it. With the
// radius of 7 used on the skins, the ball and its shadow stay inside a 20-pixel cell.
void Ball(cairo_t* cr, const TColour& c, double cx, double cy, double r)
{
    SetColour(cr, Rgb(0, 0, 0), 0.25);
    cairo_arc(cr, cx + 1, cy + 1.2, r, 0, 2 * Pi);
    cairo_fill(cr);
    // The small inner circle sits up and left of the centre, so the light seems to come from
    // there; the plain colour is reached at 45 percent of the way to the dark rim.
    cairo_pattern_t* shade = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.1, cx, cy, r);
    const TColour hi = Mix(c, Rgb(255, 255, 255), 0.7);
    const TColour lo = Mix(c, Rgb(0, 0, 0), 0.45);
    cairo_pattern_add_color_stop_rgb(shade, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(shade, 0.45, c.r, c.g, c.b);
    cairo_pattern_add_color_stop_rgb(shade, 1, lo.r, lo.g, lo.b);
    cairo_arc(cr, cx, cy, r, 0, 2 * Pi);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
}

void Cross(cairo_t* cr, const TSkinStyle& s, double ox, double oy)
{
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Only builds the path, moved by (dx, dy). cairo_stroke consumes a path, so each of the three
    // passes below, shadow, body and highlight, builds it again.
    const auto strokes = [&](double dx, double dy) {
        cairo_move_to(cr, ox + 5.5 + dx, oy + 5.5 + dy);
        cairo_line_to(cr, ox + 14.5 + dx, oy + 14.5 + dy);
        cairo_move_to(cr, ox + 14.5 + dx, oy + 5.5 + dy);
        cairo_line_to(cr, ox + 5.5 + dx, oy + 14.5 + dy);
    };
    cairo_set_line_width(cr, 3.2);
    strokes(0.8, 0.8);
    SetColour(cr, Rgb(0, 0, 0), 0.2);
    cairo_stroke(cr);
    strokes(0, 0);
    SetColour(cr, s.player);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.0);
    strokes(-0.5, -0.5);
    SetColour(cr, Mix(s.player, Rgb(255, 255, 255), s.textured ? 0.55 : 0.35), 0.6);
    cairo_stroke(cr);
}

// Built like the cross: shadow, body, then a thin highlight.
void Ring(cairo_t* cr, const TSkinStyle& s, double ox, double oy)
{
    cairo_set_line_width(cr, 2.8);
    cairo_arc(cr, ox + 10.8, oy + 10.8, 5.2, 0, 2 * Pi);
    SetColour(cr, Rgb(0, 0, 0), 0.2);
    cairo_stroke(cr);
    cairo_arc(cr, ox + 10, oy + 10, 5.2, 0, 2 * Pi);
    SetColour(cr, s.computer);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.0);
    // Angles grow clockwise on the screen because y runs down, so this arc goes from the left side
    // over the top, on the side the light comes from.
    cairo_arc(cr, ox + 10, oy + 10, 5.2, Pi * 1.05, Pi * 1.6);
    SetColour(cr, Mix(s.computer, Rgb(255, 255, 255), s.textured ? 0.6 : 0.45), 0.8);
    cairo_stroke(cr);
}

void Star(cairo_t* cr, const TColour& c, double cx, double cy)
{
    // Ten points 36 degrees apart, alternating between the outer radius 8.2 and the inner 3.6. The
    // first is at -90 degrees, so a tip points straight up.
    const auto path = [&](double dx, double dy) {
        for (int i = 0; i < 10; ++i) {
            const double radius = i % 2 == 0 ? 8.2 : 3.6;
            const double angle = -Pi / 2 + i * Pi / 5;
            const double px = cx + dx + radius * std::cos(angle);
            const double py = cy + dy + radius * std::sin(angle);
            if (i == 0) {
                cairo_move_to(cr, px, py);
            } else {
                cairo_line_to(cr, px, py);
            }
        }
        cairo_close_path(cr);
    };
    path(0.8, 0.8);
    SetColour(cr, Rgb(0, 0, 0), 0.25);
    cairo_fill(cr);
    path(0, 0);
    cairo_pattern_t* shade = cairo_pattern_create_linear(cx, cy - 8, cx, cy + 8);
    const TColour hi = Mix(c, Rgb(255, 255, 255), 0.5);
    const TColour lo = Mix(c, Rgb(120, 60, 0), 0.4);
    cairo_pattern_add_color_stop_rgb(shade, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(shade, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    cairo_set_line_width(cr, 0.8);
    SetColour(cr, Mix(c, Rgb(90, 50, 0), 0.6));
    cairo_stroke(cr);
}

// The dark square is one pixel larger than the one painted over it, which leaves a shaded strip at
// the right and bottom. Whole-pixel coordinates keep all the edges sharp.
void Square(cairo_t* cr, const TColour& c, double ox, double oy)
{
    cairo_rectangle(cr, ox + 4, oy + 4, 13, 13);
    SetColour(cr, Mix(c, Rgb(0, 0, 0), 0.35));
    cairo_fill(cr);
    cairo_rectangle(cr, ox + 4, oy + 4, 12, 12);
    SetColour(cr, c);
    cairo_fill(cr);
    cairo_rectangle(cr, ox + 5, oy + 5, 10, 2);
    SetColour(cr, Mix(c, Rgb(255, 255, 255), 0.35));
    cairo_fill(cr);
}

// Grain over a chalky mark: lightens, in a fixed pattern, a few of the pixels where the mark
// differs from the empty cell at the left of the row, so the paper around it stays clean.
void Chalk(cairo_surface_t* surface, int ox, int oy, std::uint32_t seed)
{
    // The marks were drawn through a cairo context; they must have reached the pixels before these
    // are read and changed.
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const auto distance = [](std::uint32_t a, std::uint32_t b) {
        int sum = 0;
        for (const int shift : {0, 8, 16}) {
            sum += std::abs(static_cast<int>(a >> shift & 0xff) - static_cast<int>(b >> shift & 0xff));
        }
        return sum;
    };
    // Starts at 1 to leave out the cell's top and left rules.
    for (int y = 1; y < 20; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + (oy + y) * stride);
        for (int x = 1; x < 20; ++x) {
            std::uint32_t& p = row[ox + x];
            // row[x] is the same spot in the empty cell of column 0, so that cell must already be
            // painted and stay unmarked. The distance adds the differences of three channels, 0 to
            // 765; below 90 a pixel counts as paper. The hash then lets through about one in four
            // of the rest.
            if (distance(p, row[x]) < 90 ||
                Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) % 4 != 0) {
                continue;
            }
            // Capped at 255, so that a bright channel does not spill into its neighbour: 230
            // becomes 255, not 285.
            const auto lift = [](std::uint32_t v) { return std::min<std::uint32_t>(255, v + 55); };
            p = 0xff000000u | lift(p >> 16 & 0xff) << 16 | lift(p >> 8 & 0xff) << 8 | lift(p & 0xff);
        }
    }
    cairo_surface_mark_dirty(surface);
}

bool SkinStrip(const std::filesystem::path& path)
{
    // The two sides of a skin differ in shape; where they share one (skins 4 and 8), a
    // light stone meets a dark one, so that players who cannot tell the hues apart still
    // tell the stones apart.
    const TSkinStyle styles[8] = {
        {Rgb(250, 244, 222), Rgb(196, 184, 150), 0, Rgb(30, 50, 150), 0, Rgb(200, 30, 40), false},
        {Rgb(228, 244, 232), Rgb(160, 196, 170), 0, Rgb(20, 130, 60), 0, Rgb(130, 40, 160), false},
        {Rgb(240, 226, 200), Rgb(180, 150, 110), 0, Rgb(120, 70, 30), 0, Rgb(110, 120, 135), true},
        {Rgb(236, 238, 242), Rgb(180, 184, 194), 1, Rgb(80, 160, 255), 1, Rgb(170, 20, 35), false},
        {Rgb(248, 246, 220), Rgb(200, 196, 150), 1, Rgb(40, 170, 60), 2, Rgb(250, 200, 40), false},
        {Rgb(226, 238, 250), Rgb(160, 184, 210), 0, Rgb(230, 110, 20), 0, Rgb(0, 140, 140), false},
        {Rgb(236, 230, 246), Rgb(180, 168, 204), 0, Rgb(30, 40, 110), 0, Rgb(200, 30, 130), true},
        {Rgb(252, 252, 252), Rgb(200, 200, 200), 2, Rgb(70, 150, 250), 3, Rgb(175, 25, 30), false},
    };
    // Three columns of 20 pixels, the empty cell, the player's mark and the computer's, and a row
    // for each of the eight skins.
    const SurfacePtr surface = NewSurface(60, 160);
    const ContextPtr cr = NewContext(surface.get());
    for (int row = 0; row < 8; ++row) {
        const TSkinStyle& s = styles[row];
        const double oy = row * 20;
        for (int column = 0; column < 3; ++column) {
            EmptyCell(cr.get(), s, column * 20, oy);
        }
        // Cross and Square take the corner of the cell, Ball its centre; hence x = 20 for the
        // first two and 30 for the third.
        switch (s.playerMark) {
        case 0:
            Cross(cr.get(), s, 20, oy);
            break;
        case 1:
            Ball(cr.get(), s.player, 30, oy + 10, 7);
            break;
        default:
            Square(cr.get(), s.player, 20, oy);
            break;
        }
        switch (s.computerMark) {
        case 0:
            Ring(cr.get(), s, 40, oy);
            break;
        case 1:
            Ball(cr.get(), s.computer, 50, oy + 10, 7);
            break;
        case 2:
            // Half a pixel lower than the ball: a star reaches 8.2 up from its centre but only
            // about 6.6 down, so this balances it in the cell.
            Star(cr.get(), s.computer, 50, oy + 10.5);
            break;
        default:
            Square(cr.get(), s.computer, 40, oy);
            break;
        }
        // Comes after both marks are drawn, since Chalk works on finished pixels. The different
        // seeds give the two marks and the different rows their own grain.
        if (s.textured) {
            Chalk(surface.get(), 20, static_cast<int>(oy), 100 + row);
            Chalk(surface.get(), 40, static_cast<int>(oy), 200 + row);
        }
    }
    return Save(surface.get(), path);
}

// ---- background tiles --------------------------------------------------------------

bool PinkMarble(const std::filesystem::path& path)
{
    const SurfacePtr surface = NewSurface(200, 200);
    FillPixels(surface.get(), [](int x, int y) {
        // Noise from 0 to 1, which shifts the phase of the wave below by up to 7 radians and so
        // bends straight bands into veins.
        const double turbulence = TileFbm(x, y, 200, 4, 4, 11);
        // Integer wave numbers keep the veins continuous across the tile's edges.
        const double wave = std::sin(2 * Pi * (2.0 * x / 200 + 1.0 * y / 200) + 7.0 * turbulence);
        // Is 1 where the wave crosses zero and falls off fast: at a wave of 0.5 it is already 0.5
        // to the sixth power, about 0.016. That makes the veins thin.
        const double vein = std::pow(1 - std::abs(wave), 6);
        const double cloud = TileFbm(x, y, 200, 8, 3, 23);
        TColour c = Mix(Rgb(214, 120, 152), Rgb(246, 204, 218), 0.5 + 0.5 * wave * 0.6 + (cloud - 0.5) * 0.6);
        c = Mix(c, Rgb(255, 244, 248), vein * 0.85);
        return c;
    });
    return Save(surface.get(), path);
}

bool BlueMottle(const std::filesystem::path& path)
{
    const SurfacePtr surface = NewSurface(200, 200);
    FillPixels(surface.get(), [](int x, int y) {
        const double large = TileFbm(x, y, 200, 5, 4, 31);
        const double fine = TileFbm(x, y, 200, 25, 2, 47);
        // Sums of octaves gather near 0.5, so the contrast is stretched around that middle: large
        // = 0.7 with fine = 0.5 gives 0.94. The clamp also keeps t within range for the power
        // below.
        const double t = std::clamp((large - 0.5) * 2.2 + 0.5 + (fine - 0.5) * 0.5, 0.0, 1.0);
        // The fourth power keeps the lightest blue to the peaks: t = 0.5 adds under 4 percent of
        // it, t = 1 adds 60.
        return Mix(Mix(Rgb(8, 16, 52), Rgb(30, 58, 128), t), Rgb(70, 100, 170), std::pow(t, 4) * 0.6);
    });
    return Save(surface.get(), path);
}

bool BrickWall(const std::filesystem::path& path)
{
    const SurfacePtr surface = NewSurface(64, 64);
    FillPixels(surface.get(), [](int x, int y) {
        const int course = y / 16;
        // Odd courses are shifted by half a brick, 16 pixels. The remainder wraps the row, so the
        // brick cut by the tile's right edge goes on at its left: in course 1, x = 63 gives 15 and
        // x = 0 gives 16, both in brick 0.
        const int shifted = (x + (course % 2) * 16) % 64;
        const int brick = shifted / 32;
        const int bx = shifted % 32;
        const int by = y % 16;
        const double grain = TileFbm(x, y, 64, 8, 3, 59);
        // The last two rows and columns of each 32 x 16 cell are mortar, which leaves a brick face
        // of 30 x 14.
        const bool mortar = by >= 14 || bx >= 30;
        if (mortar) {
            return Mix(Rgb(150, 140, 124), Rgb(196, 188, 170), grain);
        }
        // Hashed from the brick and the course, not the pixel, so a brick has one tone throughout,
        // also where the tile's edge divides it.
        const double tone =
            (Hash(static_cast<std::uint32_t>(brick), static_cast<std::uint32_t>(course), 71) % 100) / 100.0;
        TColour c = Mix(Rgb(138, 48, 34), Rgb(178, 78, 50), tone);
        c = Mix(c, Rgb(90, 30, 22), (1 - grain) * 0.45);
        if (by == 0 || bx == 0) {
            c = Mix(c, Rgb(230, 150, 120), 0.35); // light catches the upper and left edges
        }
        // The last row and column of the face, next to the mortar, lie in shade.
        if (by == 13 || bx == 29) {
            c = Mix(c, Rgb(40, 10, 5), 0.35);
        }
        return c;
    });
    return Save(surface.get(), path);
}

// ---- counter digits, glyphs and the about picture ----------------------------------

bool DigitStrip(const std::filesystem::path& path)
{
    const SurfacePtr surface = NewSurface(220, 28);
    const ContextPtr cr = NewContext(surface.get());
    // The plain background is the transparent colour of the counter; the outline is drawn
    // without smoothing so that no blended pixel survives around the digits.
    SetColour(cr.get(), Rgb(255, 0, 255));
    cairo_paint(cr.get());
    cairo_select_font_face(cr.get(), "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr.get(), 25);
    for (int d = 0; d < 10; ++d) {
        const char text[2] = {static_cast<char>('0' + d), 0};
        cairo_text_extents_t extents;
        cairo_text_extents(cr.get(), text, &extents);
        // Centres the ink of the digit, not its advance, in a cell 22 pixels wide. For digit 1
        // with an ink width of 12 and a bearing of 1, x = 22 + 5 - 1 = 26, and the ink runs from
        // 27 to 39 around the middle, 33.
        const double x = 22 * d + (22 - extents.width) / 2 - extents.x_bearing;
        const double y = 13 - extents.height / 2 - extents.y_bearing;
        cairo_new_path(cr.get());
        cairo_move_to(cr.get(), x, y);
        cairo_text_path(cr.get(), text);
        // Set again for each digit, because the fill below turns smoothing back on and the context
        // remembers it.
        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr.get(), 3.4);
        cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
        SetColour(cr.get(), Rgb(226, 178, 40));
        // The outline goes first and the fill then covers its inner half, so about 1.7 of the 3.4
        // pixels show. The smoothed edge of the fill falls on the outline and blends with it, not
        // with the transparent colour.
        cairo_stroke_preserve(cr.get());
        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_DEFAULT);
        cairo_pattern_t* fill = cairo_pattern_create_linear(0, 2, 0, 25);
        cairo_pattern_add_color_stop_rgb(fill, 0, 0.35, 0.6, 1.0);
        cairo_pattern_add_color_stop_rgb(fill, 1, 0.05, 0.18, 0.62);
        cairo_set_source(cr.get(), fill);
        cairo_fill(cr.get());
        cairo_pattern_destroy(fill);
    }
    return Save(surface.get(), path);
}

// A 15 x 15 button; its 14 x 14 top-left holds the whole face, because that is the part
// the window copies.
bool Glyph(const std::filesystem::path& path, const TColour& face, bool cross)
{
    const SurfacePtr surface = NewSurface(15, 15);
    const ContextPtr cr = NewContext(surface.get());
    SetColour(cr.get(), Mix(face, Rgb(0, 0, 0), 0.5));
    // The dark colour fills the whole picture, and the face painted over pixels 1 to 12 leaves it
    // as a rim. Pixels 0 and 13 complete the 14 x 14 part; the last row and column lie outside it.
    cairo_paint(cr.get());
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, 14);
    const TColour hi = Mix(face, Rgb(255, 255, 255), 0.35);
    const TColour lo = Mix(face, Rgb(0, 0, 0), 0.2);
    cairo_pattern_add_color_stop_rgb(shade, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(shade, 1, lo.r, lo.g, lo.b);
    cairo_rectangle(cr.get(), 1, 1, 12, 12);
    cairo_set_source(cr.get(), shade);
    cairo_fill(cr.get());
    cairo_pattern_destroy(shade);
    SetColour(cr.get(), Rgb(255, 255, 255));
    if (cross) {
        cairo_set_line_width(cr.get(), 2.0);
        cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_SQUARE);
        cairo_move_to(cr.get(), 4, 4);
        cairo_line_to(cr.get(), 10, 10);
        cairo_move_to(cr.get(), 10, 4);
        cairo_line_to(cr.get(), 4, 10);
        cairo_stroke(cr.get());
    } else {
        // Without the cross, the button shows a low bar.
        cairo_rectangle(cr.get(), 3, 9, 8, 2);
        cairo_fill(cr.get());
    }
    return Save(surface.get(), path);
}

// Writes text centred on cx with its baseline at y, shrunk if needed to fit `width`.
void CentredText(cairo_t* cr, const std::string& text, double cx, double y, double size, double width)
{
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // The size shrinks in proportion: a text 254 wide at size 11, with 127 allowed, is set at 5.5.
    // It is measured again because the centring below needs the new advance.
    if (extents.x_advance > width) {
        cairo_set_font_size(cr, size * width / extents.x_advance);
        cairo_text_extents(cr, text.c_str(), &extents);
    }
    cairo_move_to(cr, cx - extents.x_advance / 2, y);
    cairo_show_text(cr, text.c_str());
}

// Paints from back to front: sky, stones, title, then the lines of text. CentredText uses the font
// face and colour last set on the context, so these must be set before each call that needs
// others.
bool AboutPicture(const std::filesystem::path& path, const TAboutText& about)
{
    const SurfacePtr surface = NewSurface(200, 200);
    const ContextPtr cr = NewContext(surface.get());
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 200);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.10, 0.16, 0.38);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.03, 0.05, 0.16);
    cairo_set_source(cr.get(), sky);
    cairo_paint(cr.get());
    cairo_pattern_destroy(sky);

    // A row of five stones, the heart of the game.
    for (int i = 0; i < 5; ++i) {
        // The centres are at 44, 72, 100, 128 and 156, so the third stone is in the middle of the
        // 200-pixel picture.
        Ball(cr.get(), i % 2 == 0 ? Rgb(60, 110, 235) : Rgb(225, 50, 50), 44 + 28 * i, 30, 10);
    }
    cairo_set_line_width(cr.get(), 2);
    SetColour(cr.get(), Rgb(255, 214, 90), 0.9);
    // Drawn after the stones, so that the line runs across them.
    cairo_move_to(cr.get(), 36, 30);
    cairo_line_to(cr.get(), 164, 30);
    cairo_stroke(cr.get());

    cairo_select_font_face(cr.get(), "Liberation Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    SetColour(cr.get(), Rgb(0, 0, 0), 0.6);
    // A shadow two pixels right and down, drawn before the title that covers it.
    CentredText(cr.get(), "Quorrel", 102, 84, 36, 180);
    SetColour(cr.get(), Rgb(255, 214, 90));
    CentredText(cr.get(), "Quorrel", 100, 82, 36, 180);

    cairo_select_font_face(cr.get(), "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    SetColour(cr.get(), Rgb(220, 228, 255));
    CentredText(cr.get(), "Five in a row", 100, 101, 12, 180);
    CentredText(cr.get(), "Version " + about.version, 100, 117, 11, 180);

    // The two click areas of the about box lie over these lines: the e-mail line in
    // (34, 128)-(163, 141), the web line in (4, 155)-(196, 172).
    SetColour(cr.get(), Rgb(140, 200, 255));
    // 98.5 is the middle of the click area, from 34 to 163, and a width of 127 keeps a long
    // address inside it.
    CentredText(cr.get(), about.email, 98.5, 138, 11, 127);
    cairo_rectangle(cr.get(), 40, 140, 117, 0.8);
    cairo_fill(cr.get());
    // The width of 188 likewise keeps the text within the web line's area, 192 wide.
    CentredText(cr.get(), about.web, 100, 167, 12, 188);

    SetColour(cr.get(), Rgb(150, 160, 200));
    CentredText(cr.get(), "\xC2\xA9 Orbelin", 100, 192, 10, 180);
    return Save(surface.get(), path);
}

} // namespace

// Writes the pictures in this order and stops at the first that fails, leaving the earlier ones in
// place. The folder must exist already, since cairo does not create it.
bool WriteQuorrelPictures(const std::filesystem::path& folder, const TAboutText& about)
{
    return SkinStrip(folder / "skin.png") && PinkMarble(folder / "ti1.png") &&
           BlueMottle(folder / "ti2.png") && BrickWall(folder / "ti3.png") &&
           DigitStrip(folder / "cif.png") && Glyph(folder / "exc1.png", Rgb(210, 40, 36), true) &&
           Glyph(folder / "minim.png", Rgb(40, 90, 200), false) && AboutPicture(folder / "about.png", about);
}

// Call this once the drawing is done: cairo's reset requires that none of its objects are still
// alive. Cairo goes first because its font caches hold fontconfig data, which FcFini then frees.
void ReleasePictureCaches()
{
    cairo_debug_reset_static_data();
    FcFini();
}
