/*
 * Draws the still and moving pictures used by the dialogs and appends them, each under its output
 * path, to the clips of a TArtSet. Each drawing function makes its own OCairoSurface, paints from
 * back to front and turns the result into a TImage through Keyed. Single wraps a finished image in
 * a one-frame clip, while WavingHand builds its own clip with several frames. The random-looking
 * parts take fixed seeds, so a seed belongs to the look of its picture. AddDialogArt at the end
 * holds the sizes, words, colours and seeds that tell one picture from another.
 */
#include "OCairoSurface.h"
#include "Paint.h"
#include "ShooterArt.h"

#include <algorithm>
#include <cmath>
#include <string>

// The dialogs: paper cards with painted edges, their headings, the high-score sheet and
// the goodbye picture.
namespace {

constexpr double pi = 3.14159265358979323846;
// Passed with the one frame of a still picture; the frames of WavingHand go without it.
const std::vector<std::int32_t> stop{1};

// AddImage has to run first, since its result tells AddFrame which picture the frame shows.
TClipBuilder Single(const TImage& image)
{
    TClipBuilder clip;
    clip.AddFrame(clip.AddImage(image), 0, 0, 0, stop);
    return clip;
}

// Specks of paint flicked across a corner.
void Splatter(cairo_t* cr, double x, double y, double spread, std::uint32_t colour, std::uint32_t seed)
{
    // The draws come in a fixed order for each speck: angle, distance, size, opacity. Adding or
    // swapping a draw changes this speck and those after it.
    Paint::TNoise noise(seed);
    for (int i = 0; i < 14; ++i) {
        const double a = noise.Range(0, 2 * pi);
        // The square root keeps specks from crowding at the centre, because the area within a
        // distance grows with its square. A draw of 0.25 lands at half the spread, not a quarter.
        const double d = spread * std::sqrt(noise.Next());
        // Specks shrink on the way out: the factor is 1 at the centre, 0.7 at half the spread and
        // 0.4 at the rim.
        cairo_arc(cr, x + d * std::cos(a), y + d * std::sin(a),
                  noise.Range(0.8, 3.2) * (1 - d / spread * 0.6), 0, 2 * pi);
        Paint::SetColour(cr, colour, noise.Range(0.55, 0.9));
        cairo_fill(cr);
    }
}

// The strip is drawn around the origin, so x and y give its middle and it turns about that point.
// Placed near a corner it reaches past the sheet, and the clip left by DialogPaper cuts it off
// there.
void Tape(cairo_t* cr, double x, double y, double angle)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_rectangle(cr, -26, -9, 52, 18);
    Paint::SetColour(cr, 0xF3E7B8, 0.8);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The dialog windows are cut to a rounded outline of this radius (their corner ellipse is
// twice as wide), so the paper is rounded alike and nothing is painted beyond it: what lies
// outside shows whatever is behind the window.
constexpr double cornerRadius = 17;
// The painted border runs this far inside the window's edge, round the same centres.
constexpr double edgeInset = 7;

// The paper of a dialog of w x h, with its painted border, and everything drawn after it
// kept on the paper.
void DialogPaper(cairo_t* cr, int w, int h, std::uint32_t seed)
{
    Paint::PaperSheet(cr, 0, 0, w, h, cornerRadius, Paint::paper, seed);
    // The radius falls by the inset, 17 - 7 = 10, which is what keeps the border's corners
    // concentric with the paper's.
    Paint::PaintedEdge(cr, edgeInset, edgeInset, w - 2 * edgeInset, h - 2 * edgeInset,
                       cornerRadius - edgeInset, Paint::edge, 5, seed + 1);
    // The clip is not undone here, so it holds for whatever the caller draws next on this context.
    // It also uses up the path, so the caller starts with an empty one.
    Paint::RoundedRect(cr, 0, 0, w, h, cornerRadius);
    cairo_clip(cr);
}

// Uses four seeds, from seed to seed + 3. The two panels start at 231 and 235, so their ranges
// meet without overlapping; another panel needs a start that leaves the same room.
TImage Panel(int w, int h, std::uint32_t seed)
{
    OCairoSurface surface(w, h);
    cairo_t* cr = surface.Context();
    DialogPaper(cr, w, h, seed);
    Splatter(cr, w - 28, 24, 20, Paint::paints[3].colour, seed + 2);
    Splatter(cr, 26, h - 26, 18, Paint::paints[5].colour, seed + 3);
    Tape(cr, 30, 10, -0.5);
    Tape(cr, w - 30, h - 10, -0.5);
    return surface.Keyed(Paint::paper, Paint::key);
}

TImage HelpPanel(const std::string& heading = "How to play")
{
    const int w = 571;
    const int h = 475;
    OCairoSurface surface(w, h);
    cairo_t* cr = surface.Context();
    // This takes seeds 201 and 202, and the splatter takes 203. They don't depend on the heading,
    // so the help and boards pictures share the same paper.
    DialogPaper(cr, w, h, 201);
    Splatter(cr, 40, h - 40, 26, Paint::paints[3].colour, 203);
    Tape(cr, 30, 10, -0.5);
    Tape(cr, w - 30, 10, 0.5);
    Paint::UseFont(cr, 30);
    Paint::Text(cr, heading, w / 2.0, 52, Paint::TAlign::Centre, Paint::ink);
    // Measured with the font chosen just above, so the underline follows the length of the
    // heading. UseFont has to come first.
    const double underline = Paint::TextWidth(cr, heading);
    cairo_move_to(cr, w / 2.0 - underline / 2, 62);
    // The control points lie a third of the way in from each end, one above the line and one
    // below, which gives the underline its slight wave.
    cairo_curve_to(cr, w / 2.0 - underline / 6, 58, w / 2.0 + underline / 6, 66, w / 2.0 + underline / 2, 61);
    Paint::SetColour(cr, Paint::edge, 0.85);
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // Three drops on each side of the heading.
    for (int i = 0; i < 3; ++i) {
        // The left drops stand at 60, 92 and 124 and the right ones at 447, 479 and 511, so both
        // groups keep 60 pixels from their edge. Paints 0 to 2 go left and 3 to 5 right, so the
        // palette needs at least six entries.
        Paint::Drop(cr, 60 + i * 32, 44, 12, Paint::paints[i]);
        Paint::Drop(cr, w - 60 - (2 - i) * 32, 44, 12, Paint::paints[3 + i]);
    }
    return surface.Keyed(Paint::paper, Paint::key);
}

// A heading: the word in ink over a stroke of paint.
TImage Heading(int w, int h, const std::string& text, std::uint32_t colour, std::uint32_t seed)
{
    OCairoSurface surface(w, h);
    cairo_t* cr = surface.Context();
    Paint::TNoise noise(seed);
    // The round caps have a radius of 0.19 of the height, 7.6 pixels for a height of 40, so the
    // stroke runs slightly past the side edges and is cut there.
    cairo_move_to(cr, 5, h * 0.62);
    cairo_curve_to(cr, w * 0.3, h * 0.5 + noise.Range(-2, 2), w * 0.7, h * 0.75 + noise.Range(-2, 2), w - 5,
                   h * 0.6);
    Paint::SetColour(cr, colour, 0.85);
    cairo_set_line_width(cr, h * 0.38);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    double size = h * 0.72;
    Paint::UseFont(cr, size);
    // Starts at 0.72 of the height, 28.8 for a height of 40, and steps down by half a unit until
    // the word leaves 3 pixels free on each side. The font must be set again after each step, as
    // the width is measured with the current one. The width must be more than 6 for a word to fit.
    while (Paint::TextWidth(cr, text) > w - 6) {
        size -= 0.5;
        Paint::UseFont(cr, size);
    }
    // The baseline is asked for after the loop, so that it belongs to the final font size.
    Paint::Text(cr, text, w / 2.0, Paint::CentredBaseline(cr, h / 2.0), Paint::TAlign::Centre, Paint::ink);
    return surface.Keyed(Paint::paper, Paint::key);
}

// The high-score sheet: ten ruled rows of 25 pixels.
TImage ScoreSheet()
{
    const int w = 310;
    const int h = 254;
    OCairoSurface surface(w, h);
    cairo_t* cr = surface.Context();
    Paint::PaperSheet(cr, 0.5, 0.5, w - 1, h - 1, 6, 0xFFFEF9, 211);
    const std::uint32_t medals[] = {0xE0B53A, 0xB8BCC4, 0xC98A4B};
    for (int row = 0; row < 10; ++row) {
        const double top = 4 + 25 * row;
        if (row % 2) {
            // Rows start at 4, 29 and so on up to 229. A full band in the last row would end at
            // 254, the very edge, so it is cut to 254 - 3 - 229 = 22 pixels and ends at 251.
            cairo_rectangle(cr, 3, top, w - 6, std::min(25.0, h - 3 - top));
            Paint::SetColour(cr, Paint::Lighter(Paint::paints[3].colour, 0.82));
            cairo_fill(cr);
        }
        // The first three rows get a coloured mark at the left; the limit must match the number of
        // medals.
        if (row < 3) {
            cairo_rectangle(cr, 2, top + 3, 3, 19);
            Paint::SetColour(cr, medals[row]);
            cairo_fill(cr);
        }
        // The last row has no rule below it: that would lie at 229 + 25.5 = 254.5, beyond the
        // sheet.
        if (row == 9)
            continue;
        // The half pixel puts the one-pixel line on the middle of a pixel row, 29.5 for the first
        // rule, so it isn't smeared over two rows.
        cairo_move_to(cr, 4, top + 25.5);
        cairo_line_to(cr, w - 4, top + 25.5);
        Paint::SetColour(cr, Paint::Lighter(Paint::paints[3].colour, 0.4), 0.6);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    Paint::RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 6);
    Paint::SetColour(cr, Paint::paperShade);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return surface.Keyed(Paint::paper, Paint::key);
}

// The goodbye picture: an easel holding a small painting.
TImage Easel()
{
    const int w = 140;
    const int h = 290;
    OCairoSurface surface(w, h);
    cairo_t* cr = surface.Context();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Each leg is stroked twice, dark and wide, then light, narrower and one pixel to the left.
    // With a width of 7 the dark stroke is 9 and the light one 6, which leaves half a pixel of
    // dark on the left and 2.5 on the right as a shaded side.
    const auto leg = [&](double x0, double y0, double x1, double y1, double width) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        Paint::SetColour(cr, Paint::woodDark);
        cairo_set_line_width(cr, width + 2);
        cairo_stroke(cr);
        cairo_move_to(cr, x0 - 1, y0);
        cairo_line_to(cr, x1 - 1, y1);
        Paint::SetColour(cr, Paint::woodLight);
        cairo_set_line_width(cr, width - 1);
        cairo_stroke(cr);
    };
    leg(70, 8, 70, 280, 7);
    leg(64, 12, 18, 284, 8);
    leg(76, 12, 122, 284, 8);
    // The painting.
    Paint::Shadow(cr, 14, 32, 112, 140, 2, 4, 0.35);
    // The sheet covers the upper legs and ends at 32 + 140 = 172, where the ledge begins. Moving
    // one means moving the other.
    Paint::PaperSheet(cr, 14, 32, 112, 140, 2, Paint::canvas, 221);
    cairo_rectangle(cr, 14.5, 32.5, 111, 139);
    Paint::SetColour(cr, Paint::paperShade);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_rectangle(cr, 20, 38, 100, 70);
    // The gradient runs from 38 to 108, the top and bottom of the rectangle already in the path.
    // Setting the source leaves that path alone until the fill.
    const Paint::OPattern sky(cairo_pattern_create_linear(0, 38, 0, 108));
    Paint::AddColourStop(sky, 0, 0xF7B267);
    Paint::AddColourStop(sky, 1, 0xF4845F);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    // With y growing downwards, the angles from pi to 2 pi give the upper half of the circle, so
    // the sun rises from the line at 96 where the band below begins.
    cairo_arc(cr, 70, 96, 18, pi, 2 * pi);
    Paint::SetColour(cr, 0xFCE38A);
    cairo_fill(cr);
    cairo_rectangle(cr, 20, 96, 100, 12);
    Paint::SetColour(cr, Paint::paints[4].colour);
    cairo_fill(cr);
    Paint::UseFont(cr, 22);
    Paint::Text(cr, "Bye!", 70, 140, Paint::TAlign::Centre, Paint::ink);
    for (int i = 0; i < 3; ++i)
        Paint::Drop(cr, 44 + i * 26, 158, 6.5, Paint::paints[i * 2]);
    // The ledge the painting stands on.
    Paint::RoundedRect(cr, 8, 172, 124, 9, 2);
    Paint::SetColour(cr, Paint::woodLight);
    cairo_fill_preserve(cr);
    Paint::SetColour(cr, Paint::woodDark);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return surface.Keyed(Paint::paper, Paint::key);
}

// The wide stroke in the outline colour shows as a rim of 1.2 pixels round the narrower fill. The
// line is laid down twice because cairo_stroke clears the path.
void Capsule(cairo_t* cr, double x0, double y0, double x1, double y1, double width, std::uint32_t fill,
             std::uint32_t outline)
{
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Paint::SetColour(cr, outline);
    cairo_set_line_width(cr, width + 2.4);
    cairo_stroke(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    Paint::SetColour(cr, fill);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// A hand waving goodbye from behind the easel, turning about the wrist.
TClipBuilder WavingHand()
{
    const int w = 60;
    const int h = 56;
    const std::uint32_t skin = 0xF4C7A1;
    const std::uint32_t outline = 0x9A6244;
    // The angles go out and come back without repeating either end, so stepping from the last
    // frame to the first is just one more small turn.
    const double turns[] = {-0.34, -0.14, 0.1, 0.3, 0.1, -0.14};
    TClipBuilder clip;
    clip.SetRate(6);
    for (const double turn : turns) {
        OCairoSurface surface(w, h);
        cairo_t* cr = surface.Context();
        // Puts the origin at the wrist, near the bottom edge. The rotation then turns about it,
        // and what lies above the wrist has negative y.
        cairo_translate(cr, 30, 54);
        cairo_rotate(cr, turn);
        // Fingers, thumb, palm, then the cuff of a painter's smock.
        const double fingers[][3] = {{-9, -40, 6}, {-3, -44, 6.4}, {3, -43, 6.2}, {9, -37, 5.6}};
        // Each finger starts at 0.8 of its tip's x, so the fingers spread: the outer one runs from
        // -7.2 to -9. Their roots at -24 lie inside the palm, which is drawn later and hides them.
        for (const auto& f : fingers)
            Capsule(cr, f[0] * 0.8, -24, f[0], f[1], f[2], skin, outline);
        Capsule(cr, -8, -14, -19, -24, 6.4, skin, outline);
        Paint::RoundedRect(cr, -12.5, -30, 25, 24, 9);
        Paint::SetColour(cr, outline);
        cairo_set_line_width(cr, 2.4);
        // Stroked first and filled after, so the fill covers the inner half of the line. The 1.2
        // pixels left outside match the rim that Capsule gives the fingers.
        cairo_stroke_preserve(cr);
        Paint::SetColour(cr, skin);
        cairo_fill(cr);
        cairo_move_to(cr, -5, -16);
        cairo_curve_to(cr, -2, -13, 3, -13, 6, -17);
        Paint::SetColour(cr, outline, 0.5);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // The cuff starts at -8 and the palm ends at -6, so the cuff has to come after the palm to
        // hide its lower edge.
        Paint::RoundedRect(cr, -11, -8, 22, 9, 3);
        Paint::SetColour(cr, Paint::paints[4].colour);
        cairo_fill_preserve(cr);
        Paint::SetColour(cr, Paint::Darker(Paint::paints[4].colour, 0.45));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        // A fleck of paint on the hand.
        cairo_arc(cr, 5, -22, 2.2, 0, 2 * pi);
        Paint::SetColour(cr, Paint::paints[0].colour);
        cairo_fill(cr);
        clip.AddFrame(clip.AddImage(surface.Keyed(Paint::paper, Paint::key)));
    }
    return clip;
}

} // namespace

// The names are relative paths, which the generator joins to the program folder. HelpPanel serves
// two entries, so a change to its layout shows in both.
void AddDialogArt(TArtSet& art)
{
    art.clips.emplace_back("DAT/Obj/p_small.dat", Single(Panel(339, 259, 231)));
    art.clips.emplace_back("DAT/Obj/p_setup.dat", Single(Panel(339, 413, 235)));
    art.clips.emplace_back("DAT/Obj/p_help.dat", Single(HelpPanel()));
    art.clips.emplace_back("DAT/Obj/p_boards.dat", Single(HelpPanel("Journeys")));
    art.clips.emplace_back("DAT/Obj/Over.dat",
                           Single(Heading(159, 40, "Game over", Paint::paints[1].colour, 241)));
    art.clips.emplace_back("DAT/Obj/setup.dat",
                           Single(Heading(99, 38, "Options", Paint::paints[3].colour, 243)));
    art.clips.emplace_back("DAT/Obj/top_10.dat",
                           Single(Heading(92, 40, "Top 10", Paint::paints[1].colour, 245)));
    art.clips.emplace_back("DAT/Obj/setka.dat", Single(ScoreSheet()));
    art.clips.emplace_back("DAT/Obj/Exit.dat", Single(Easel()));
    art.clips.emplace_back("DAT/Obj/ExitHand.dat", WavingHand());
}
