#include "OCairoSurface.h"
#include "Paint.h"
#include "ShooterArt.h"

#include <cmath>
#include <cstdio>

// The six paint drops. Every colour has the same 47 frames with the same scripts; the
// game picks a start frame and a rate and waits for the end frame.
namespace {

using Paint::TPaint;

constexpr int size = 30;
constexpr double centre = 15;
constexpr double radius = 14;
constexpr double pi = 3.14159265358979323846;

const std::vector<std::int32_t> stop{1};

template <typename Draw> TImage BallFrame(Draw draw)
{
    OCairoSurface surface(size, size);
    draw(surface.Context());
    return surface.Keyed(Paint::canvas, Paint::key);
}

// A flat splash of paint: a blob with rounded lobes of uneven length.
void Splat(cairo_t* cr, double cx, double cy, double r, int lobes, std::uint32_t seed, const TPaint& paint,
           double alpha)
{
    Paint::TNoise noise(seed);
    cairo_new_path(cr);
    const double step = 2 * pi / lobes;
    for (int i = 0; i < lobes; ++i) {
        const double a = i * step;
        const double outer = r * noise.Range(0.75, 1.0);
        const double inner = r * noise.Range(0.45, 0.6);
        const double x0 = cx + inner * std::cos(a);
        const double y0 = cy + inner * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x0, y0);
        const double am = a + step / 2;
        const double x1 = cx + inner * std::cos(a + step);
        const double y1 = cy + inner * std::sin(a + step);
        cairo_curve_to(cr, cx + outer * 1.25 * std::cos(am - step * 0.3),
                       cy + outer * 1.25 * std::sin(am - step * 0.3),
                       cx + outer * 1.25 * std::cos(am + step * 0.3),
                       cy + outer * 1.25 * std::sin(am + step * 0.3), x1, y1);
    }
    cairo_close_path(cr);
    const Paint::OPattern wash(cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, 0, cx, cy, r * 1.2));
    Paint::AddColourStop(wash, 0, Paint::Lighter(paint.colour, 0.3), alpha);
    Paint::AddColourStop(wash, 1, Paint::Darker(paint.colour, 0.2), alpha);
    cairo_set_source(cr, wash);
    cairo_fill_preserve(cr);
    Paint::SetColour(cr, Paint::Darker(paint.colour, 0.45), alpha);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void Droplet(cairo_t* cr, double x, double y, double r, const TPaint& paint)
{
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * pi);
    Paint::SetColour(cr, paint.colour);
    cairo_fill_preserve(cr);
    Paint::SetColour(cr, Paint::Darker(paint.colour, 0.45));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    if (r > 1.6) {
        cairo_arc(cr, x - r * 0.35, y - r * 0.35, r * 0.35, 0, 2 * pi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_fill(cr);
    }
}

// Droplets thrown out evenly around the centre.
void Spray(cairo_t* cr, int count, double distance, double r, double turn, const TPaint& paint)
{
    for (int i = 0; i < count; ++i) {
        const double a = turn + i * 2 * pi / count;
        Droplet(cr, centre + distance * std::cos(a), centre + distance * std::sin(a), r, paint);
    }
}

// A four-pointed glint in a lighter tint of the paint, outlined so it shows on canvas.
void Sparkle(cairo_t* cr, double x, double y, double s, double turn, const TPaint& paint)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, turn);
    cairo_new_path(cr);
    for (int i = 0; i < 8; ++i) {
        const double a = i * pi / 4;
        const double r = i % 2 ? s * 0.22 : s;
        if (i == 0)
            cairo_move_to(cr, r * std::cos(a), r * std::sin(a));
        else
            cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
    }
    cairo_close_path(cr);
    Paint::SetColour(cr, Paint::Lighter(paint.colour, 0.6));
    cairo_fill_preserve(cr);
    Paint::SetColour(cr, Paint::Darker(paint.colour, 0.3));
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A drop in flight, drawn out along its path with a short trail of droplets behind.
TImage FlightFrame(const TPaint& paint, int phase, double lean)
{
    const double stretch[] = {1.18, 1.26, 1.21};
    return BallFrame([&](cairo_t* cr) {
        const double back = std::sin(lean);
        for (int i = 0; i < 2; ++i) {
            const double d = 11.5 + i * 4.5 + phase * 0.8;
            Droplet(cr, centre - back * d * 0.9, centre + 1 + d * std::cos(lean) * 0.9,
                    1.9 - i * 0.6 - phase * 0.15, paint);
        }
        Paint::Drop(cr, centre, centre - 1, 12.3, paint, 1 / stretch[phase], stretch[phase], lean);
    });
}

// A drop flattened against a wall; side is -1 for the left wall and 1 for the right.
TImage BounceFrame(const TPaint& paint, int step, int side)
{
    const double squash[] = {0.8, 0.66, 0.88, 1.04};
    const double shift[] = {2.5, 4.5, 1.5, 0};
    return BallFrame([&](cairo_t* cr) {
        const double cx = centre + side * shift[step];
        if (step == 1 || step == 2) {
            const double reach = step == 1 ? 10 : 13;
            const double wallX = side < 0 ? 2.5 : size - 2.5;
            Droplet(cr, wallX - side * (step == 2 ? 3 : 0), centre - reach, 2.0, paint);
            Droplet(cr, wallX - side * (step == 2 ? 3 : 0), centre + reach, 1.7, paint);
            Droplet(cr, wallX - side * 6, centre - reach - 1.5, 1.2, paint);
        }
        Paint::Drop(cr, cx, centre, 12.6, paint, squash[step] * 1.1, 1 / std::sqrt(squash[step]));
    });
}

TClipBuilder BallClip(const TPaint& paint, std::uint32_t seed)
{
    TClipBuilder clip;
    clip.SetRate(12);
    const auto still = [&](double r) {
        return clip.AddImage(BallFrame([&](cairo_t* cr) { Paint::Drop(cr, centre, centre, r, paint); }));
    };

    // Birth: a bead of paint swells into a drop that falls to its cell.
    const int bead = still(6);
    const int swelling = clip.AddImage(
        BallFrame([&](cairo_t* cr) { Paint::Drop(cr, centre, centre, 10, paint, 1.08, 0.95); }));
    const int falling = clip.AddImage(
        BallFrame([&](cairo_t* cr) { Paint::Drop(cr, centre, centre, radius, paint, 0.95, 1.05); }));
    const int resting = still(radius);
    clip.AddFrame(bead);
    clip.AddFrame(swelling);
    clip.AddFrame(falling, 0, 0, 0, stop);
    clip.AddFrame(resting, 0, 0, 0, stop);
    clip.AddFrame(resting, 0, 0, 0, stop);
    clip.AddFrame(resting, 0, 0, 0, stop);

    // Removal A: the drop bursts into a splash that soaks away (frames 6 to 12).
    clip.AddFrame(clip.AddImage(
        BallFrame([&](cairo_t* cr) { Paint::Drop(cr, centre, centre + 1, radius, paint, 1.1, 0.86); })));
    // The symbol rides the splash while it is still a splash, so the burst can be told
    // by shape as well as by colour.
    clip.AddFrame(clip.AddImage(BallFrame([&](cairo_t* cr) {
        Splat(cr, centre, centre, 13.5, 7, seed, paint, 1);
        Spray(cr, 5, 13, 2.0, 0.4, paint);
        Paint::Symbol(cr, paint, centre, centre, 10);
    })));
    clip.AddFrame(clip.AddImage(BallFrame([&](cairo_t* cr) {
        Splat(cr, centre, centre, 12, 7, seed, paint, 0.85);
        Spray(cr, 5, 13.2, 1.6, 0.55, paint);
        Spray(cr, 3, 8, 1.2, 1.4, paint);
        Paint::Symbol(cr, paint, centre, centre, 7.5);
    })));
    clip.AddFrame(clip.AddImage(BallFrame([&](cairo_t* cr) {
        Splat(cr, centre, centre, 9, 6, seed + 1, paint, 0.6);
        Spray(cr, 5, 13.5, 1.3, 0.7, paint);
    })));
    clip.AddFrame(clip.AddImage(BallFrame([&](cairo_t* cr) {
        Spray(cr, 5, 13.5, 1.0, 0.8, paint);
        Spray(cr, 3, 5, 1.2, 0.2, paint);
    })));
    clip.AddFrame(clip.AddImage(BallFrame([&](cairo_t* cr) { Spray(cr, 3, 9, 0.9, 1.0, paint); })));
    const int empty = clip.AddImage(BallFrame([](cairo_t*) {}));
    clip.AddFrame(empty, 0, 0, 0, stop);

    // Flight: towards the right (13 to 15) and straight up or to the left (16 to 18),
    // each a loop of three.
    for (const double lean : {0.32, -0.32}) {
        const int first = lean > 0 ? 13 : 16;
        clip.AddFrame(clip.AddImage(FlightFrame(paint, 0, lean)));
        clip.AddFrame(clip.AddImage(FlightFrame(paint, 1, lean)));
        clip.AddFrame(clip.AddImage(FlightFrame(paint, 2, lean)), 0, 0, 0, {3, first});
    }

    // Bounce off the left wall (19 to 22).
    for (int step = 0; step < 4; ++step)
        clip.AddFrame(clip.AddImage(BounceFrame(paint, step, -1)), 0, 0, 0,
                      step == 3 ? stop : std::vector<std::int32_t>{});

    // In the launcher (23), spare frames, and the next-drop preview (27).
    clip.AddFrame(resting, 0, 0, 0, stop);
    clip.AddFrame(resting, 0, 0, 0, stop);
    clip.AddFrame(resting, 0, 0, 0, stop);
    clip.AddFrame(resting, 0, 0, 0, stop);
    clip.AddFrame(still(13), 0, 0, 0, stop);

    // Bounce off the right wall (28 to 31).
    for (int step = 0; step < 4; ++step)
        clip.AddFrame(clip.AddImage(BounceFrame(paint, step, 1)), 0, 0, 0,
                      step == 3 ? stop : std::vector<std::int32_t>{});

    // A penalty pushes the board down one row: from an even row the drop moves 15 right
    // and 30 down (32 to 35); from an odd row the game first puts it 15 to the left, so
    // the frames run from (15, 0) back to (0, 30) (36 to 39).
    for (int step = 0; step < 4; ++step)
        clip.AddFrame(resting, 5 * step, 10 * step, 0, step == 3 ? stop : std::vector<std::int32_t>{});
    for (int step = 0; step < 4; ++step)
        clip.AddFrame(resting, 15 - 5 * step, 10 * step, 0, step == 3 ? stop : std::vector<std::int32_t>{});

    // Removal B: the drop shrinks into a glint and is gone (frames 40 to 46).
    clip.AddFrame(clip.AddImage(BallFrame([&](cairo_t* cr) {
        Paint::Drop(cr, centre, centre, radius, paint);
        cairo_arc(cr, centre, centre, radius - 1, 0, 2 * pi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_fill(cr);
    })));
    const double sizes[] = {11, 8, 5, 2.5};
    for (int step = 0; step < 4; ++step) {
        clip.AddFrame(clip.AddImage(BallFrame([&](cairo_t* cr) {
            Paint::Drop(cr, centre, centre, sizes[step], paint);
            const double reach = 11 - step * 1.5;
            const double glint = 3.5 + step * 1.2;
            for (int i = 0; i < 4; ++i) {
                const double a = pi / 4 + i * pi / 2 + step * 0.3;
                Sparkle(cr, centre + reach * std::cos(a), centre + reach * std::sin(a), glint, step * 0.2,
                        paint);
            }
            if (step == 3)
                Sparkle(cr, centre, centre, 9, 0, paint);
        })));
    }
    clip.AddFrame(
        clip.AddImage(BallFrame([&](cairo_t* cr) { Sparkle(cr, centre, centre, 5, pi / 4, paint); })));
    clip.AddFrame(empty, 0, 0, 0, stop);
    return clip;
}

} // namespace

void AddBallArt(TArtSet& art)
{
    for (std::size_t colour = 0; colour < Paint::paints.size(); ++colour) {
        char path[32];
        std::snprintf(path, sizeof path, "DAT/Balls/ball%zu.dat", colour);
        art.clips.emplace_back(path,
                               BallClip(Paint::paints[colour], static_cast<std::uint32_t>(colour * 7 + 3)));
    }
}
