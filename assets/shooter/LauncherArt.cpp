/*
 * Builds two clips: the launcher at seventeen angles, and a small disc for each paint. Every
 * launcher frame is a full picture in which Stand, Tube and Hub are painted in that order, so the
 * tube covers the stand and the hub covers the point they share. The tube alone turns; its shading
 * is worked out again for each angle so that the light stays where it is. FillWith and Outline
 * work as a pair on one path: the first keeps it and the second uses it up.
 */
#include "OCairoSurface.h"
#include "Paint.h"
#include "ShooterArt.h"

#include <cmath>

// The launcher: a paint tube turning on a brass hub in a wooden stand, and the colour
// disc that sits on the hub.
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int tubeWidth = 83;
constexpr int tubeHeight = 100;
// The hub's centre in the tube picture: the game turns the drop around the point
// (10, 10) below and right of its pivot, which lies at half the height less 7.
constexpr double hubX = 41;
// Comes to 100 / 2 - 7 + 10 = 53. Stand, Tube and Hub all take their place from this point, so it
// must go on matching the game's pivot.
constexpr double hubY = tubeHeight / 2.0 - 7 + 10;
constexpr int discSize = 20;

// Shading across a cylinder lying along the aim: a gradient over local x from -half to
// half, lit from the top left whatever the turn.
Paint::OPattern CylinderShade(double half, double angle, std::uint32_t dark, std::uint32_t light)
{
    // The gradient is in the caller's turned coordinates, and half should match the half width of
    // the shape being filled.
    Paint::OPattern shade(cairo_pattern_create_linear(-half, 0, half, 0));
    // The light's direction on the screen, with y pointing down. Its length is about 1, so the
    // product with a surface normal below stays within about 1.
    const double lx = -0.55;
    const double ly = -0.65;
    const double lz = 0.52;
    for (int i = 0; i <= 12; ++i) {
        // Runs from -1 at one edge of the cylinder to 1 at the other in thirteen steps, with 0 in
        // the middle where the surface faces the viewer.
        const double v = -1 + i / 6.0;
        const double nz = std::sqrt(std::max(0.0, 1 - v * v));
        // Turns the normal by the tube's angle into screen directions. Cairo turns the gradient
        // with the tube, so without this the light would turn with it as well.
        const double nx = v * std::cos(angle);
        const double ny = v * std::sin(angle);
        const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
        // The high power keeps the gloss to a narrow streak. In the middle diffuse is 0.52, which
        // gives a light share of 0.25 + 0.39 = 0.64 and almost no shine.
        const double shine = std::pow(diffuse, 14);
        Paint::AddColourStop(
            shade, i / 12.0,
            Paint::Mix(Paint::Mix(dark, light, 0.25 + 0.75 * diffuse), 0xFFFFFF, shine * 0.8));
    }
    return shade;
}

// The path is kept so that Outline can stroke the same shape.
void FillWith(cairo_t* cr, const Paint::OPattern& pattern)
{
    cairo_set_source(cr, pattern);
    cairo_fill_preserve(cr);
}

void Outline(cairo_t* cr, std::uint32_t colour, double width)
{
    Paint::SetColour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void Stand(cairo_t* cr)
{
    // Two brass arms from the base up to the hub.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The arms run from 35 and 47 at the hub to 26 and 56 at height 86. The block starts at 82 and
    // is drawn later, so it hides their lower ends.
    for (const double side : {-1.0, 1.0}) {
        cairo_move_to(cr, hubX + side * 6, hubY);
        cairo_line_to(cr, hubX + side * 15, 86);
        Paint::SetColour(cr, Paint::Darker(Paint::brass, 0.45));
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        // The lighter stroke is narrower and shifted 0.7 to the left, leaving more of the dark one
        // visible on the right.
        cairo_move_to(cr, hubX + side * 6 - 0.7, hubY);
        cairo_line_to(cr, hubX + side * 15 - 0.7, 86);
        Paint::SetColour(cr, Paint::brass);
        cairo_set_line_width(cr, 3.5);
        cairo_stroke(cr);
    }
    // The wooden block.
    cairo_new_path(cr);
    cairo_move_to(cr, 16, 97);
    cairo_line_to(cr, 22, 82);
    cairo_line_to(cr, 60, 82);
    cairo_line_to(cr, 66, 97);
    cairo_close_path(cr);
    const Paint::OPattern wood(cairo_pattern_create_linear(0, 82, 0, 97));
    Paint::AddColourStop(wood, 0, Paint::woodLight);
    Paint::AddColourStop(wood, 1, Paint::woodDark);
    FillWith(cr, wood);
    Outline(cr, Paint::Darker(Paint::woodDark, 0.3), 1.2);
    cairo_move_to(cr, 23, 84);
    cairo_line_to(cr, 59, 84);
    Paint::SetColour(cr, 0xFFFFFF, 0.35);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

void Tube(cairo_t* cr, double angle)
{
    cairo_save(cr);
    cairo_translate(cr, hubX, hubY);
    // After this the hub is the origin and angle 0 means pointing straight up: the nozzle lies at
    // -33 and the crimped end reaches 36.
    cairo_rotate(cr, angle);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const std::uint32_t metalDark = 0x6F747C;
    const std::uint32_t metalLight = 0xF4F6F8;

    // Crimped end.
    cairo_new_path(cr);
    Paint::RoundedRect(cr, -14.5, 27, 29, 9, 1.5);
    // The angle goes in although the context is already turned, because CylinderShade needs it to
    // hold the light still.
    FillWith(cr, CylinderShade(14.5, angle, metalDark, metalLight));
    Outline(cr, 0x4A4E55, 1);
    for (int i = 0; i < 6; ++i) {
        const double x = -11 + i * 4.4;
        cairo_move_to(cr, x, 28.5);
        cairo_line_to(cr, x, 34.5);
    }
    Paint::SetColour(cr, 0x4A4E55, 0.55);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);

    // Body, shoulder and neck as one outline.
    cairo_new_path(cr);
    // The body reaches 28 and the crimp starts at 27, so drawing the body second hides the join.
    cairo_move_to(cr, -13, 28);
    cairo_line_to(cr, -11.5, -14);
    cairo_curve_to(cr, -11.5, -20, -6, -22, -5.5, -24);
    cairo_line_to(cr, 5.5, -24);
    cairo_curve_to(cr, 6, -22, 11.5, -20, 11.5, -14);
    cairo_line_to(cr, 13, 28);
    cairo_close_path(cr);
    FillWith(cr, CylinderShade(13, angle, metalDark, metalLight));
    Outline(cr, 0x4A4E55, 1.1);

    // The label: cream with the studio's orange band and a stroke of paint.
    cairo_new_path(cr);
    cairo_move_to(cr, -12.2, -6);
    cairo_line_to(cr, 12.2, -6);
    cairo_line_to(cr, 12.9, 22);
    cairo_line_to(cr, -12.9, 22);
    cairo_close_path(cr);
    FillWith(cr, CylinderShade(13, angle, 0x9C8A6A, 0xFFF8E6));
    Outline(cr, 0x8A6E4A, 0.8);
    cairo_new_path(cr);
    cairo_move_to(cr, -12.6, 14.5);
    cairo_line_to(cr, 12.6, 14.5);
    cairo_line_to(cr, 12.8, 19.5);
    cairo_line_to(cr, -12.8, 19.5);
    cairo_close_path(cr);
    FillWith(cr, CylinderShade(13, angle, Paint::Darker(Paint::edge, 0.5), Paint::Lighter(Paint::edge, 0.3)));
    // The band has no Outline to use up the path that FillWith kept, so it is dropped here.
    cairo_new_path(cr);

    // Threaded neck and the open nozzle.
    cairo_new_path(cr);
    // The neck runs from -33 to -23.5 and overlaps the top of the body at -24, so no gap shows
    // between them.
    cairo_rectangle(cr, -5.5, -33, 11, 9.5);
    FillWith(cr, CylinderShade(5.5, angle, 0x3C4048, 0xC8CCD2));
    Outline(cr, 0x2E3138, 0.9);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, -5.5, -31 + i * 2.7);
        cairo_line_to(cr, 5.5, -30 + i * 2.7);
    }
    Paint::SetColour(cr, 0x2E3138, 0.7);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, 0, -33);
    // Flattens the circle to 4.2 by about 1.7, so the opening looks tilted towards the viewer.
    cairo_scale(cr, 1, 0.4);
    cairo_arc(cr, 0, 0, 4.2, 0, 2 * pi);
    cairo_restore(cr);
    Paint::SetColour(cr, 0x1C1D22);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Hub(cairo_t* cr)
{
    cairo_new_path(cr);
    cairo_arc(cr, hubX, hubY, 13.5, 0, 2 * pi);
    const Paint::OPattern ring(cairo_pattern_create_linear(hubX - 10, hubY - 12, hubX + 10, hubY + 12));
    Paint::AddColourStop(ring, 0, Paint::Lighter(Paint::brass, 0.55));
    Paint::AddColourStop(ring, 0.5, Paint::brass);
    Paint::AddColourStop(ring, 1, Paint::Darker(Paint::brass, 0.45));
    FillWith(cr, ring);
    Outline(cr, Paint::Darker(Paint::brass, 0.6), 1);
    // The dark face leaves 13.5 - 10.8 = 2.7 pixels of the ring showing.
    cairo_arc(cr, hubX, hubY, 10.8, 0, 2 * pi);
    Paint::SetColour(cr, Paint::Darker(Paint::brass, 0.55));
    cairo_fill(cr);
}

} // namespace

void AddLauncherArt(TArtSet& art)
{
    TClipBuilder tube;
    for (int k = 0; k < 17; ++k) {
        OCairoSurface surface(tubeWidth, tubeHeight);
        cairo_t* cr = surface.Context();
        Stand(cr);
        // Frames go from -80 to 80 degrees in steps of 10, so frame 8 points straight up. Changing
        // the count or the step moves that middle frame.
        Tube(cr, (10 * k - 80) * pi / 180);
        Hub(cr);
        tube.AddFrame(tube.AddImage(surface.Keyed(Paint::paper, Paint::key)), 0, 0, 0, {1});
    }
    art.clips.emplace_back("DAT/Obj/Tub.dat", std::move(tube));

    TClipBuilder disc;
    // The discs follow the order of the paint list, so a disc's frame number is also the number of
    // its paint.
    for (const Paint::TPaint& paint : Paint::paints) {
        OCairoSurface surface(discSize, discSize);
        Paint::Drop(surface.Context(), discSize / 2.0, discSize / 2.0, 9.2, paint);
        // This is the colour of the hub's dark face, on which the disc sits; the two should change
        // together. The disc's radius of 9.2 fits within that face's 10.8.
        disc.AddFrame(disc.AddImage(surface.Keyed(Paint::Darker(Paint::brass, 0.55), Paint::key)), 0, 0, 0,
                      {1});
    }
    art.clips.emplace_back("DAT/Obj/TubikPo.dat", std::move(disc));
}
