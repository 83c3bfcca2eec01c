/*
 * Turns plain cairo calls into the art's shapes, textures and lettering, with tints made by
 * blending a base colour towards white or black. Larger routines build on small ones: Drop ends in
 * Symbol, PaperSheet and PaintedEdge start from RoundedRect, and their textures draw numbers from
 * a TNoise seeded by the caller. The cairo context carries path, source, line settings and font
 * from call to call; some routines restore it, others leave a new source behind. RoundedRect and
 * TearPath only add an outline, which the caller then fills, strokes or clips. UseFont has to run
 * before text is measured or drawn.
 */
#include "Paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Paint {

namespace {

constexpr double pi = 3.14159265358979323846;

// The three channel readers give 0 to 1, the range cairo takes: red in 0xF6C21A is 0xF6, or 246 /
// 255 = 0.965.
double Red(std::uint32_t c)
{
    return ((c >> 16) & 0xFF) / 255.0;
}
double Green(std::uint32_t c)
{
    return ((c >> 8) & 0xFF) / 255.0;
}
double Blue(std::uint32_t c)
{
    return (c & 0xFF) / 255.0;
}

// Relative luminance, 0 for black to 1 for white.
double Luminance(std::uint32_t c)
{
    // The channel weights below hold for linear light, so the sRGB curve is undone first: a stored
    // 0.5 counts as about 0.214.
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(Red(c)) + 0.7152 * linear(Green(c)) + 0.0722 * linear(Blue(c));
}

std::uint32_t FromUnit(double r, double g, double b)
{
    // The clamp keeps an overshooting value from spilling into the neighbouring channel's bits.
    // Rounding instead of cutting off lets a channel survive the trip to a fraction and back
    // unchanged.
    const auto byte = [](double v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

struct TPoint
{
    double x, y;
};

// The outline of the current path as points no more than step apart.
std::vector<TPoint> FlatOutline(cairo_t* cr, double step)
{
    std::vector<TPoint> points;
    // The flat copy has its curves already replaced by short lines, which is why the curve case
    // below has nothing to do. The copy belongs to this function and is destroyed at the end.
    cairo_path_t* path = cairo_copy_path_flat(cr);
    TPoint last{0, 0};
    TPoint first{0, 0};
    // An element is a header followed by its points, and header.length counts both, so it leads to
    // the next header.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* data = &path->data[i];
        switch (data->header.type) {
        case CAIRO_PATH_MOVE_TO:
            last = first = {data[1].point.x, data[1].point.y};
            points.push_back(last);
            break;
        case CAIRO_PATH_LINE_TO:
        // Closing carries no point of its own; it is a line back to where the sub-path began,
        // remembered in first.
        case CAIRO_PATH_CLOSE_PATH: {
            const TPoint to =
                data->header.type == CAIRO_PATH_CLOSE_PATH ? first : TPoint{data[1].point.x, data[1].point.y};
            const double length = std::hypot(to.x - last.x, to.y - last.y);
            // At least one part, so a very short or zero-length line still adds its end point and
            // t never divides by zero.
            const int parts = std::max(1, static_cast<int>(length / step));
            // Starts at 1 because the line's start was already added by the element before it.
            for (int k = 1; k <= parts; ++k) {
                const double t = static_cast<double>(k) / parts;
                points.push_back({last.x + (to.x - last.x) * t, last.y + (to.y - last.y) * t});
            }
            last = to;
            break;
        }
        case CAIRO_PATH_CURVE_TO:
            break;
        }
    }
    cairo_path_destroy(path);
    return points;
}

} // namespace

// A linear congruential step that relies on unsigned wrap-around. The low 8 bits, the least random
// ones in such a generator, are dropped; the other 24 divided by 2^24 stay below 1.
double TNoise::Next()
{
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
}

// Blends the stored channel values, not linear light: t = 0 gives a, t = 1 gives b, and black with
// white at 0.5 gives 0x808080. A t outside that range extrapolates until FromUnit clamps it.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t)
{
    return FromUnit(Red(a) + (Red(b) - Red(a)) * t, Green(a) + (Green(b) - Green(a)) * t,
                    Blue(a) + (Blue(b) - Blue(a)) * t);
}

std::uint32_t Lighter(std::uint32_t colour, double amount)
{
    return Mix(colour, 0xFFFFFF, amount);
}

// Scales each channel by 1 - amount, so 200 darkened by 0.3 becomes 140.
std::uint32_t Darker(std::uint32_t colour, double amount)
{
    return Mix(colour, 0x000000, amount);
}

void SetColour(cairo_t* cr, std::uint32_t colour, double alpha)
{
    cairo_set_source_rgba(cr, Red(colour), Green(colour), Blue(colour), alpha);
}

void AddColourStop(cairo_pattern_t* pattern, double offset, std::uint32_t colour, double alpha)
{
    cairo_pattern_add_color_stop_rgba(pattern, offset, Red(colour), Green(colour), Blue(colour), alpha);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // A radius over half the shorter side would make the corner arcs overlap; 20 on a 60 by 30 box
    // becomes 15.
    r = std::min({r, w / 2, h / 2});
    // Without a new sub-path the first arc would be joined by a line to whatever point the
    // caller's path ended on.
    cairo_new_sub_path(cr);
    // Angles grow clockwise on screen since y points down. The arcs run from the top right corner
    // round to the top left, and cairo_arc itself adds the straight sides between them.
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void PaperSheet(cairo_t* cr, double x, double y, double w, double h, double r, std::uint32_t colour,
                std::uint32_t seed)
{
    cairo_save(cr);
    RoundedRect(cr, x, y, w, h, r);
    // The clip stops fibres that start near the rim from running out of the sheet; preserving the
    // path lets the wash fill the same outline. The restore at the end lifts the clip.
    cairo_clip_preserve(cr);
    const OPattern wash(cairo_pattern_create_linear(x, y, x + w * 0.3, y + h));
    AddColourStop(wash, 0, Lighter(colour, 0.25));
    AddColourStop(wash, 1, Darker(colour, 0.03));
    cairo_set_source(cr, wash);
    cairo_fill(cr);
    TNoise noise(seed);
    cairo_set_line_width(cr, 0.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // One fibre for every 45 square units keeps the density the same at any size: 180 by 100 gets
    // 400.
    const int fibres = static_cast<int>(w * h / 45);
    for (int i = 0; i < fibres; ++i) {
        const double fx = x + noise.Next() * w;
        const double fy = y + noise.Next() * h;
        // Half a turn covers every slant, as a line looks the same from either end.
        const double angle = noise.Next() * pi;
        const double length = noise.Range(1.5, 5);
        SetColour(cr, noise.Next() < 0.5 ? Darker(colour, 0.3) : 0xFFFFFF, noise.Range(0.04, 0.09));
        cairo_move_to(cr, fx, fy);
        cairo_line_to(cr, fx + std::cos(angle) * length, fy + std::sin(angle) * length);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void PaintedEdge(cairo_t* cr, double x, double y, double w, double h, double r, std::uint32_t colour,
                 double width, std::uint32_t seed)
{
    TNoise noise(seed);
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int pass = 0; pass < 4; ++pass) {
        cairo_new_path(cr);
        // Each pass follows a slightly different rectangle, up to 15% of the brush width inside or
        // outside the given one.
        const double inset = noise.Range(-0.15, 0.15) * width;
        RoundedRect(cr, x + inset, y + inset, w - 2 * inset, h - 2 * inset, r);
        const std::vector<TPoint> points = FlatOutline(cr, 5);
        // The smooth outline was only needed for its points; it must be cleared or it would be
        // stroked along with the uneven one.
        cairo_new_path(cr);
        double wobble = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Each offset keeps 70% of the last, so neighbouring points drift together like a
            // brush instead of jittering. A step adds at most 0.175 of the width, which limits the
            // drift to 0.175 / 0.3, about 0.58 of it.
            wobble = wobble * 0.7 + noise.Range(-0.5, 0.5) * width * 0.35;
            const double px = points[i].x + wobble;
            const double py = points[i].y - wobble;
            if (i == 0)
                cairo_move_to(cr, px, py);
            else
                cairo_line_to(cr, px, py);
        }
        cairo_close_path(cr);
        // The first pass is the full-width, nearly opaque base; the later ones are thinner,
        // fainter streaks, lighter on odd passes and darker on even ones.
        const std::uint32_t shade = pass % 2 ? Lighter(colour, 0.15) : Darker(colour, 0.08);
        SetColour(cr, shade, pass == 0 ? 0.9 : noise.Range(0.35, 0.6));
        cairo_set_line_width(cr, width * (pass == 0 ? 1.0 : noise.Range(0.4, 0.8)));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// Stacks faint rectangles from the largest inwards, so the middle, covered by all of them, is
// darkest and the rim fades out. With spread 8 and alpha 0.4 each layer has 0.05 and the middle
// reaches 1 - 0.95^8, about 0.34. The source colour stays changed afterwards.
void Shadow(cairo_t* cr, double x, double y, double w, double h, double r, double spread, double alpha)
{
    const int layers = std::max(1, static_cast<int>(spread));
    for (int i = layers; i >= 1; --i) {
        const double grow = i;
        RoundedRect(cr, x - grow + spread * 0.5, y - grow + spread * 0.7, w + 2 * grow, h + 2 * grow,
                    r + grow);
        cairo_set_source_rgba(cr, 0.15, 0.07, 0.02, alpha / layers);
        cairo_fill(cr);
    }
}

void Symbol(cairo_t* cr, const TPaint& paint, double x, double y, double s)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    const double h = s / 2;
    // Drops any path the caller left, which would otherwise be stroked and filled with the symbol.
    cairo_new_path(cr);
    switch (paint.symbol) {
    case TSymbol::Heart:
        cairo_move_to(cr, 0, h * 0.95);
        cairo_curve_to(cr, -h * 1.45, -h * 0.05, -h * 0.95, -h * 1.2, 0, -h * 0.5);
        cairo_curve_to(cr, h * 0.95, -h * 1.2, h * 1.45, -h * 0.05, 0, h * 0.95);
        cairo_close_path(cr);
        break;
    case TSymbol::Star:
        // Outer and inner corners alternate from the top one on. A five-pointed star reaches
        // higher than it reaches low, so it is moved down by 0.08 h and spans about -1.04 h to
        // 0.99 h.
        for (int i = 0; i < 10; ++i) {
            const double a = i * pi / 5 - pi / 2;
            const double rr = i % 2 ? h * 0.47 : h * 1.12;
            if (i == 0)
                cairo_move_to(cr, rr * std::cos(a), rr * std::sin(a) + h * 0.08);
            else
                cairo_line_to(cr, rr * std::cos(a), rr * std::sin(a) + h * 0.08);
        }
        cairo_close_path(cr);
        break;
    case TSymbol::Triangle:
        cairo_move_to(cr, 0, -h * 1.05);
        cairo_line_to(cr, h * 1.1, h * 0.85);
        cairo_line_to(cr, -h * 1.1, h * 0.85);
        cairo_close_path(cr);
        break;
    case TSymbol::Moon: {
        // What a second disc of the same size, moved to the upper right, leaves of the
        // first: drawn as one outline, two arcs between the points where the discs cross.
        // The crescent's thickest part, not its hollow, sits on the given centre.
        const double d = h * 0.75;
        // The discs cross at x = d / 2, so cos t = 0.375 and t is about 68 degrees. The first arc
        // takes the long way round the first disc, and the second returns along the other disc
        // between the same two points.
        const double t = std::atan2(std::sqrt(h * h - d * d / 4), d / 2);
        cairo_translate(cr, h * 0.4, -h * 0.4);
        cairo_rotate(cr, -pi / 4);
        cairo_arc(cr, 0, 0, h, t, 2 * pi - t);
        cairo_arc_negative(cr, d, 0, h, pi + t, pi - t);
        cairo_close_path(cr);
        break;
    }
    case TSymbol::Square:
        RoundedRect(cr, -h * 0.82, -h * 0.82, h * 1.64, h * 1.64, h * 0.22);
        break;
    case TSymbol::Cross: {
        const double arm = h * 1.05;
        const double half = h * 0.36;
        const double corners[][2] = {{-half, -arm}, {half, -arm}, {half, -half}, {arm, -half},
                                     {arm, half},   {half, half}, {half, arm},   {-half, arm},
                                     {-half, half}, {-arm, half}, {-arm, -half}, {-half, -half}};
        // With no current point yet, the first cairo_line_to acts as a move.
        for (const auto& corner : corners)
            cairo_line_to(cr, corner[0], corner[1]);
        cairo_close_path(cr);
        break;
    }
    }
    // A pale shape edged dark on the dark paints, a dark shape edged pale on the light
    // ones: the strongest contrast each paint allows. The pale tint stays well clear of
    // the canvas, so a stain still reads as paint right at its middle. The edge is
    // stroked at twice its width and then covered by the fill, so it lies wholly outside
    // the shape and the shape keeps its size.
    const bool lightPaint = Luminance(paint.colour) > 0.4;
    // Yellow, with a luminance near 0.58, gets a dark shape with a pale edge; vermilion, near
    // 0.20, gets the reverse.
    const std::uint32_t pale = Lighter(paint.colour, lightPaint ? 0.8 : 0.55);
    const std::uint32_t dark = Darker(paint.colour, lightPaint ? 0.62 : 0.7);
    SetColour(cr, lightPaint ? pale : dark, 0.95);
    cairo_set_line_width(cr, s * 0.22);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    SetColour(cr, lightPaint ? dark : pale);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Drop(cairo_t* cr, double cx, double cy, double r, const TPaint& paint, double sx, double sy,
          double angle)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, sx, sy);
    // The arc would be joined to a path left open by the caller, so Drop expects an empty one.
    cairo_arc(cr, 0, 0, r, 0, 2 * pi);
    // The gradient starts in a small circle at the upper left, where the light comes from. Its
    // outer circle reaches 1.2 r, and the body's farthest point is 1.14 r from that circle's
    // centre, so the stops span the whole drop.
    const OPattern body(
        cairo_pattern_create_radial(-0.35 * r, -0.42 * r, 0.05 * r, -0.1 * r, -0.1 * r, 1.2 * r));
    AddColourStop(body, 0, Lighter(paint.colour, 0.45));
    AddColourStop(body, 0.45, paint.colour);
    AddColourStop(body, 1, Darker(paint.colour, 0.42));
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    SetColour(cr, Darker(paint.colour, 0.55), 0.9);
    // The pen is scaled with the drop; dividing by the larger factor keeps the rim at most 1.1
    // wide. With scales 1.25 and 0.8 it varies from 1.1 to 0.7.
    cairo_set_line_width(cr, 1.1 / std::max(sx, sy));
    cairo_stroke(cr);
    // Light bounced back from the canvas along the lower right rim.
    cairo_arc(cr, 0, 0, r * 0.78, 0.05 * pi, 0.45 * pi);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_set_line_width(cr, r * 0.12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // The window's reflection near the upper left rim, clear of the symbol.
    cairo_save(cr);
    cairo_translate(cr, -0.52 * r, -0.52 * r);
    cairo_rotate(cr, -pi / 4);
    cairo_scale(cr, 1, 0.55);
    cairo_arc(cr, 0, 0, r * 0.24, 0, 2 * pi);
    // Restoring before the fill undoes the squashing but not the path, which cairo_restore leaves
    // alone.
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_fill(cr);
    // Drawn last, over the highlights, and still under the drop's scale and rotation, so the
    // symbol is squashed and turned with it.
    Symbol(cr, paint, 0.04 * r, 0.06 * r, r * 0.86);
    cairo_restore(cr);
}

void TearPath(cairo_t* cr, double tipX, double tipY, double r, double length, double angle)
{
    cairo_save(cr);
    cairo_translate(cr, tipX, tipY);
    cairo_rotate(cr, angle);
    // Drawn with the body below the tip; the rotation turns it into place. The sides are
    // the tangents from the tip to the body.
    const double open = std::acos(std::min(0.95, r / length));
    cairo_move_to(cr, 0, 0);
    cairo_arc(cr, 0, length, r, -pi / 2 + open, -pi / 2 - open + 2 * pi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void UseFont(cairo_t* cr, double size, bool bold)
{
    cairo_select_font_face(cr, fontFamily, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    // Without metric hinting, advances aren't rounded to whole pixels, so measured widths follow
    // the font size evenly.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double TextWidth(cairo_t* cr, const std::string& text)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // The advance, unlike the inked width, also counts trailing spaces and the room beside the
    // letters.
    return extents.x_advance;
}

namespace {

void TextPath(cairo_t* cr, const std::string& text, double x, double baseline, TAlign align)
{
    const double width = TextWidth(cr, text);
    // Centred text 80 wide at x = 200 starts at 160.
    const double left = align == TAlign::Left ? x : x - width / 2;
    cairo_move_to(cr, left, baseline);
    cairo_text_path(cr, text.c_str());
}

} // namespace

void Text(cairo_t* cr, const std::string& text, double x, double baseline, TAlign align, std::uint32_t colour)
{
    cairo_new_path(cr);
    TextPath(cr, text, x, baseline, align);
    SetColour(cr, colour);
    cairo_fill(cr);
}

void EmbossedText(cairo_t* cr, const std::string& text, double x, double baseline, TAlign align,
                  std::uint32_t colour, std::uint32_t outline)
{
    cairo_save(cr);
    cairo_new_path(cr);
    // The shadow goes first so that outline and face cover it; its fill also empties the path for
    // the second copy.
    TextPath(cr, text, x + 0.6, baseline + 1.2, align);
    SetColour(cr, outline, 0.55);
    cairo_fill(cr);
    TextPath(cr, text, x, baseline, align);
    SetColour(cr, outline);
    // Half the stroke falls inside the letters and is covered by the fill, leaving an outline 1.1
    // wide.
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    SetColour(cr, colour);
    cairo_fill(cr);
    cairo_restore(cr);
}

double CentredBaseline(cairo_t* cr, double y)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, "H", &extents);
    // y_bearing is negative for a letter standing on the baseline, so this moves down by half its
    // height: -14 with y = 50 gives 57.
    return y - extents.y_bearing / 2;
}

} // namespace Paint
