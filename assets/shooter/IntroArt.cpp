/*
 * Paints the splash window and a seven-frame animation that lies over part of it. Picture draws
 * the whole window, and Moment adds one stage of the falling drop on top, in the same window
 * coordinates. For each frame AddIntroArt draws both afresh and cuts out the animation's rectangle
 * with Crop, so the background of the frames comes from the same drawing as the window behind
 * them. A change in Picture therefore reaches both results, and the constants for the rectangle
 * tie them together.
 */
#include "OCairoSurface.h"
#include "Paint.h"
#include "ShooterArt.h"

#include <cmath>
#include <string>

// The splash window: its picture and the drop that falls and splashes on it.
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int width = 256;
constexpr int height = 333;
// Where the window shows the animation, and its size.
constexpr int animX = 122;
constexpr int animY = 240;
constexpr int animW = 70;
constexpr int animH = 80;
// The landing point in window coordinates is (157, 306). Inside the cut-out that is (35, 66), the
// middle of its 70 columns and 14 rows above its lower edge.
constexpr double landX = animX + 35;
constexpr double landY = animY + 66;

void Picture(cairo_t* cr)
{
    Paint::SetColour(cr, 0xFFFFFF);
    cairo_paint(cr);
    Paint::PaperSheet(cr, 0, 0, width, height, 27, Paint::paper, 301);
    Paint::PaintedEdge(cr, 6, 6, width - 12, height - 12, 24, Paint::edge, 5, 302);

    const std::string title = "Drizzlewick";
    Paint::UseFont(cr, 29);
    // The start is found from the width of the title as a whole, so the row of letters is centred;
    // each letter then moves x on by its own width.
    double x = width / 2.0 - Paint::TextWidth(cr, title) / 2;
    for (std::size_t i = 0; i < title.size(); ++i) {
        const std::string letter(1, title[i]);
        // Even letters sit at 68 and odd ones at 64, and the remainder starts the colours again
        // when the title is longer than the palette.
        Paint::EmbossedText(cr, letter, x, 66 + (i % 2 ? -2 : 2), Paint::TAlign::Left,
                            Paint::paints[i % Paint::paints.size()].colour, Paint::ink);
        x += Paint::TextWidth(cr, letter);
    }
    Paint::UseFont(cr, 12, false);
    Paint::Text(cr, "a game of paint and patience", width / 2.0, 88, Paint::TAlign::Centre, Paint::inkSoft);

    // A little honeycomb of stains hanging from the top of a canvas.
    Paint::Shadow(cr, 30, 104, 196, 120, 3, 4, 0.3);
    Paint::PaperSheet(cr, 30, 104, 196, 120, 3, Paint::canvas, 303);
    // The numbers are places in the paint list, and -1 leaves a gap.
    const int rows[][7] = {
        {0, 1, 2, 3, 4, 5, 0}, {3, 5, 1, 0, 2, 4, -1}, {2, 2, 4, -1, 5, 1, -1}, {-1, 0, -1, -1, -1, 3, -1}};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 7; ++col) {
            const int colour = rows[row][col];
            // Odd rows are shifted by 14, half the step of 28, so they have room for six drops. A
            // seventh would be centred at 44 + 168 + 14 = 226, right on the canvas's edge.
            if (colour < 0 || (row % 2 && col == 6))
                continue;
            Paint::Drop(cr, 44 + col * 28 + (row % 2 ? 14 : 0), 118 + row * 25, 12.5, Paint::paints[colour]);
        }
    }

    // The ground the drop lands on: a dab of canvas at the foot of the picture.
    cairo_save(cr);
    cairo_translate(cr, landX, landY + 4);
    // Squashes the circle into an ellipse about 32 by 9. The path survives cairo_restore, so it
    // can be filled after the scaling is gone.
    cairo_scale(cr, 1, 0.28);
    cairo_arc(cr, 0, 0, 32, 0, 2 * pi);
    cairo_restore(cr);
    Paint::SetColour(cr, Paint::paperShade);
    cairo_fill(cr);

    // A paint tube lying at the left, as if it had just fired.
    cairo_save(cr);
    cairo_translate(cr, 62, 282);
    // The negative angle turns the tube anticlockwise, so the nozzle at its right end points up
    // and to the right.
    cairo_rotate(cr, -0.6);
    Paint::RoundedRect(cr, -30, -11, 46, 22, 4);
    const Paint::OPattern metal(cairo_pattern_create_linear(0, -11, 0, 11));
    Paint::AddColourStop(metal, 0, 0xF4F6F8);
    Paint::AddColourStop(metal, 1, 0x7A7F88);
    // Cairo ties the gradient to the transform in force at this call, so the shading tilts with
    // the tube. Set before the rotation, it would run straight down the window.
    cairo_set_source(cr, metal);
    cairo_fill_preserve(cr);
    Paint::SetColour(cr, 0x4A4E55);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_rectangle(cr, -14, -11, 18, 22);
    Paint::SetColour(cr, Paint::paints[0].colour);
    cairo_fill(cr);
    cairo_rectangle(cr, 16, -5, 9, 10);
    Paint::SetColour(cr, 0x3C4048);
    cairo_fill(cr);
    cairo_restore(cr);

    Paint::UseFont(cr, 10);
    Paint::Text(cr, "Orbelin Games", 66, height - 18, Paint::TAlign::Centre, Paint::inkSoft);
}

// The falling drop on frames 1 to 3, the splash on 4 and 5, the stain it leaves on 6.
void Moment(cairo_t* cr, int frame)
{
    const Paint::TPaint& paint = Paint::paints[0];
    // Here y is the middle of the drop's round part: the gradient and the highlight are placed
    // from it, up and to the left, while the path is given y - length.
    const auto tear = [&](double y, double r, double length) {
        Paint::TearPath(cr, landX, y - length, r, length, 0);
        const Paint::OPattern body(
            cairo_pattern_create_radial(landX - r * 0.4, y - r * 0.3, 0.5, landX, y, r * 1.3));
        Paint::AddColourStop(body, 0, Paint::Lighter(paint.colour, 0.45));
        Paint::AddColourStop(body, 0.6, paint.colour);
        Paint::AddColourStop(body, 1, Paint::Darker(paint.colour, 0.35));
        cairo_set_source(cr, body);
        cairo_fill_preserve(cr);
        Paint::SetColour(cr, Paint::Darker(paint.colour, 0.55));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_arc(cr, landX - r * 0.35, y - r * 0.1, r * 0.3, 0, 2 * pi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
        cairo_fill(cr);
    };
    const auto puddle = [&](double rx, double ry) {
        cairo_save(cr);
        cairo_translate(cr, landX, landY);
        cairo_scale(cr, 1, ry / rx);
        cairo_arc(cr, 0, 0, rx, 0, 2 * pi);
        // The scaling must be undone before the outline is stroked, or the line would come out
        // thinner at the top and bottom than at the sides.
        cairo_restore(cr);
        Paint::SetColour(cr, paint.colour);
        cairo_fill_preserve(cr);
        Paint::SetColour(cr, Paint::Darker(paint.colour, 0.5));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
    // Offsets count from the landing point, so a negative dy lifts the fleck above the puddle.
    const auto fleck = [&](double dx, double dy, double r) {
        cairo_arc(cr, landX + dx, landY + dy, r, 0, 2 * pi);
        Paint::SetColour(cr, paint.colour);
        cairo_fill_preserve(cr);
        Paint::SetColour(cr, Paint::Darker(paint.colour, 0.5));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    };
    // Frame 0 matches no case and stays the bare picture, before the drop appears. The three drops
    // are at 12, 32 and 54 in the cut-out, closing in on the ground at 66.
    switch (frame) {
    case 1:
        tear(animY + 12, 4.5, 9);
        break;
    case 2:
        tear(animY + 32, 6, 14);
        break;
    case 3:
        tear(animY + 54, 6.5, 17);
        break;
    case 4:
        puddle(15, 5);
        // The flecks form an arch: x runs from -15 to 15, and the height goes from 9 at the ends
        // to 19 in the middle.
        for (int i = 0; i < 5; ++i)
            fleck((i - 2) * 7.5, -9 - (2 - std::abs(i - 2)) * 5, 2.6);
        break;
    case 5:
        puddle(21, 6.5);
        // Wider and with smaller flecks than the frame before: x runs from -19.5 to 19.5, with
        // heights of 14, 18, 22 and 14.
        for (int i = 0; i < 4; ++i)
            fleck((i - 1.5) * 13, -14 - (i % 3) * 4, 1.9);
        break;
    case 6:
        puddle(23, 7);
        cairo_save(cr);
        cairo_translate(cr, landX - 8, landY - 2);
        cairo_scale(cr, 1, 0.35);
        cairo_arc(cr, 0, 0, 6, 0, 2 * pi);
        cairo_restore(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
        cairo_fill(cr);
        break;
    default:
        break;
    }
}

// The rectangle must lie inside the whole picture. The one used here ends at column 192 and row
// 320 of a picture 256 by 333. The colour key is copied by hand, since the new image is built from
// its size alone.
TImage Crop(const TImage& whole, int x, int y, int w, int h)
{
    TImage part(w, h);
    part.colourKey = whole.colourKey;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            part.SetPixel(col, row, whole.Pixel(x + col, y + row));
    return part;
}

} // namespace

void AddIntroArt(TArtSet& art)
{
    OCairoSurface surface(width, height);
    Picture(surface.Context());
    TImage picture = surface.Opaque(0xFFFFFF, Paint::key);
    // The first stored pixel (bottom left, under the window's rounded corner) becomes the
    // colour key; nothing else in the picture has that colour.
    picture.SetPixel(0, height - 1, Paint::key);
    art.bitmaps.emplace_back("DAT/Obj/Int.dat", picture);

    TClipBuilder animation;
    animation.SetRate(6);
    // Picture is repeated for each frame because Moment paints over it; a shared surface would
    // keep the earlier drops.
    for (int frame = 0; frame <= 6; ++frame) {
        OCairoSurface moment(width, height);
        Picture(moment.Context());
        Moment(moment.Context(), frame);
        const TImage whole = moment.Opaque(0xFFFFFF, Paint::key);
        // Only the last frame, with the stain, gets a list holding 1; the others get an empty one.
        animation.AddFrame(animation.AddImage(Crop(whole, animX, animY, animW, animH)), 0, 0, 0,
                           frame == 6 ? std::vector<std::int32_t>{1} : std::vector<std::int32_t>{});
    }
    art.clips.emplace_back("DAT/Obj/intro.dat", std::move(animation));
}
