/*
 * Paints each sign with cairo on a surface of its own and packs the results into clips. The
 * builders take the same path: draw, turn the surface into a picture with Keyed, add that picture
 * to the clip, then add a frame that shows it. Where a clip has several frames, the loop order
 * sets their numbers, so a frame number stands for a digit, a skill level or a paint. The builders
 * share only constants, and AddSignArt files their clips under the paths the game asks for.
 */
#include "OCairoSurface.h"
#include "Paint.h"
#include "ShooterArt.h"
#include "SkillLevels.h"
#include "TableLayout.h"

#include <array>
#include <cmath>
#include <string>

// The small signs of the play window: score digits, the level plate, the pointer drops,
// the misfire drop and the notices.
namespace {

constexpr double pi = 3.14159265358979323846;
// The one-entry script given to each frame built here, so frames within a clip differ only in
// their picture.
const std::vector<std::int32_t> stop{1};

TClipBuilder Digits()
{
    TClipBuilder clip;
    for (int digit = 0; digit < 10; ++digit) {
        OCairoSurface surface(11, 18);
        cairo_t* cr = surface.Context();
        Paint::UseFont(cr, 18);
        const std::string text(1, static_cast<char>('0' + digit));
        // 5.5 and 9 are half of the 11 by 18 cell, so each digit is centred in a cell of the same
        // size. Digits are added from 0 upward, which makes frame 7 show "7".
        Paint::Text(cr, text, 5.5, Paint::CentredBaseline(cr, 9), Paint::TAlign::Centre, Paint::ink);
        clip.AddFrame(clip.AddImage(surface.Keyed(TableLayout::scoreField, Paint::key)), 0, 0, 0, stop);
    }
    return clip;
}

// The level plates: a stroke of paint per level with its name on it.
TClipBuilder LevelPlates()
{
    // Entries are in skill level order, matching skillLevelNames. Fewer than three levels would
    // not compile; a fourth would compile, but its missing colour would be filled with 0, which is
    // black.
    const std::array<std::uint32_t, skillLevelCount> colours{Paint::paints[2].colour, Paint::paints[4].colour,
                                                             Paint::paints[5].colour};
    TClipBuilder clip;
    for (std::size_t level = 0; level < colours.size(); ++level) {
        OCairoSurface surface(72, 28);
        cairo_t* cr = surface.Context();
        // The seed depends on the level alone: 61, 62 and 63 give each plate its own bristle
        // marks.
        Paint::TNoise noise(61 + level);
        cairo_new_path(cr);
        cairo_move_to(cr, 4, 5);
        cairo_curve_to(cr, 25, 1.5, 50, 3, 69, 3.5);
        cairo_curve_to(cr, 71.5, 10, 71, 18, 68.5, 24.5);
        cairo_curve_to(cr, 50, 26.5, 25, 25.5, 3, 24);
        cairo_curve_to(cr, 0.5, 17, 1, 10, 4, 5);
        cairo_close_path(cr);
        const Paint::OPattern wash(cairo_pattern_create_linear(0, 0, 0, 28));
        Paint::AddColourStop(wash, 0, Paint::Lighter(colours[level], 0.2));
        Paint::AddColourStop(wash, 1, Paint::Darker(colours[level], 0.2));
        cairo_set_source(cr, wash);
        // Filling with preserve keeps the outline as the current path, so the stroke below can
        // trace the same shape; a plain fill would clear it and leave nothing to stroke.
        cairo_fill_preserve(cr);
        Paint::SetColour(cr, Paint::Darker(colours[level], 0.45));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // Bristle marks along the stroke.
        for (int i = 0; i < 7; ++i) {
            // Both ends share this height, so a mark leans by at most one pixel. The ranges for x,
            // 5 to 20 and 50 to 67, keep the marks within the painted stroke.
            const double y = noise.Range(7, 22);
            cairo_move_to(cr, noise.Range(5, 20), y);
            cairo_line_to(cr, noise.Range(50, 67), y + noise.Range(-1, 1));
            Paint::SetColour(cr, 0xFFFFFF, noise.Range(0.06, 0.14));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        Paint::UseFont(cr, 13.5);
        Paint::EmbossedText(cr, skillLevelNames[level].name, 36, Paint::CentredBaseline(cr, 14),
                            Paint::TAlign::Centre, 0xFFFDF5, Paint::Darker(colours[level], 0.5));
        clip.AddFrame(clip.AddImage(surface.Keyed(Paint::paper, Paint::key)), 0, 0, 0, stop);
    }
    return clip;
}

// Pointer drops: the tip is the picture's top-left corner, which is the pointer's spot.
TClipBuilder Pointers()
{
    TClipBuilder clip;
    for (const Paint::TPaint& paint : Paint::paints) {
        OCairoSurface surface(22, 22);
        cairo_t* cr = surface.Context();
        // The turn of -pi/4 swings the body down and to the right of the tip. Going 19 along that
        // diagonal from 0.5 gives 0.5 + 19 * 0.707, about 13.9, which is where the symbol is
        // centred below. Change the length or the angle and the symbol has to move too.
        Paint::TearPath(cr, 0.5, 0.5, 7.2, 19, -pi / 4);
        const Paint::OPattern body(cairo_pattern_create_radial(9, 9, 1, 12, 12, 11));
        Paint::AddColourStop(body, 0, Paint::Lighter(paint.colour, 0.4));
        Paint::AddColourStop(body, 0.6, paint.colour);
        Paint::AddColourStop(body, 1, Paint::Darker(paint.colour, 0.35));
        cairo_set_source(cr, body);
        cairo_fill_preserve(cr);
        Paint::SetColour(cr, Paint::Darker(paint.colour, 0.65));
        cairo_set_line_width(cr, 1.3);
        // A mitre join would push a spike out beyond the sharp tip, away from the pointer's spot.
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        Paint::Symbol(cr, paint, 13.8, 13.9, 7.8);
        clip.AddFrame(clip.AddImage(surface.Keyed(Paint::canvas, Paint::key)), 0, 0, 0, stop);
    }
    return clip;
}

// A misfire: a drop of dark ink, point up.
TClipBuilder MisfireDrop()
{
    OCairoSurface surface(TableLayout::misfireWidth, 28);
    cairo_t* cr = surface.Context();
    const double cx = TableLayout::misfireWidth / 2.0;
    Paint::TearPath(cr, cx, 2, 8.5, 16, 0);
    const Paint::OPattern body(cairo_pattern_create_radial(cx - 3, 15, 1, cx, 18, 11));
    Paint::AddColourStop(body, 0, 0x6A6E8A);
    Paint::AddColourStop(body, 1, 0x24263A);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    Paint::SetColour(cr, 0x14151F);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    // The glint is a circle drawn under a stretched and tilted transform, giving an ellipse with
    // half axes 1.6 and 2.88. Restoring resets the transform but keeps the path, since cairo does
    // not save the path with the state, so the fill below still paints the ellipse.
    cairo_save(cr);
    cairo_translate(cr, cx - 3.5, 15);
    cairo_rotate(cr, -0.5);
    cairo_scale(cr, 1, 1.8);
    cairo_arc(cr, 0, 0, 1.6, 0, 2 * pi);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_fill(cr);
    TClipBuilder clip;
    clip.AddFrame(clip.AddImage(surface.Keyed(Paint::paper, Paint::key)), 0, 0, 0, stop);
    return clip;
}

// A paper notice with a painted edge and one line of text.
TClipBuilder Notice(int w, int h, const std::string& text, double fontSize, std::uint32_t edge,
                    std::uint32_t matte, std::uint32_t seed)
{
    OCairoSurface surface(w, h);
    cairo_t* cr = surface.Context();
    // The sheet uses the seed and the edge uses seed + 1, so callers space their seeds by two: 71
    // and 73 take up 71 to 74 without overlap.
    Paint::PaperSheet(cr, 1, 1, w - 2, h - 2, 7, Paint::paper, seed);
    Paint::PaintedEdge(cr, 3, 3, w - 6, h - 6, 6, edge, 3.5, seed + 1);
    Paint::UseFont(cr, fontSize);
    Paint::Text(cr, text, w / 2.0, Paint::CentredBaseline(cr, h / 2.0), Paint::TAlign::Centre, Paint::ink);
    TClipBuilder clip;
    clip.AddFrame(clip.AddImage(surface.Keyed(matte, Paint::key)), 0, 0, 0, stop);
    return clip;
}

} // namespace

void AddSignArt(TArtSet& art)
{
    art.clips.emplace_back("DAT/Obj/digits.dat", Digits());
    art.clips.emplace_back("DAT/Obj/Levels.dat", LevelPlates());
    // The same plates are stored under both spellings, because a file system that respects case
    // treats them as two different files.
    art.clips.emplace_back("DAT/Obj/levels.dat", LevelPlates());
    art.clips.emplace_back("DAT/Obj/cursors.dat", Pointers());
    art.clips.emplace_back("DAT/Obj/KapelNu.dat", MisfireDrop());
    art.clips.emplace_back("DAT/Obj/saving.dat",
                           Notice(200, 64, "Saving...", 24, Paint::edge, Paint::canvas, 71));
    art.clips.emplace_back("DAT/Obj/Hapom.dat",
                           Notice(76, 30, "Hint", 14, Paint::paints[1].colour, Paint::canvas, 73));
}
