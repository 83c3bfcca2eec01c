/*
 * Draws the looks of the window controls with cairo and adds them to the art set as clips under
 * fixed paths. A drawing function paints one look on a fresh surface, Keyed turns that into an
 * image for a given background colour, and the image becomes a frame of a TClipBuilder, so a
 * control's states are told apart by frame number. Swatch and Icon are shared building blocks that
 * paint on a context they are given. AddControlArt runs the builders and decides which path gets
 * which clip. Frame order and paths are therefore what a change here must keep.
 */
#include "OCairoSurface.h"
#include "Paint.h"
#include "ShooterArt.h"

#include <cmath>
#include <string>

// Buttons, check boxes, the entry field and the fallback clips of the controls.
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int buttonWidth = 110;
constexpr int buttonHeight = 40;
// The title bar's colour behind the minimise and close buttons.
const std::uint32_t titleBar = Paint::Darker(Paint::woodDark, 0.22);
// The script for a frame that is a look of its own. BlobButton gives frames 1 to 3 an empty script
// instead.
const std::vector<std::int32_t> stop{1};

// The button builders loop over these as normal, hover, pressed, which makes them frames 0, 1 and
// 2. Their lists set that order, not the values here.
enum class TLook
{
    Normal,
    Hover,
    Pressed
};

// An irregular, hand-cut outline of a rounded rectangle, the same for a given seed.
void RoughRect(cairo_t* cr, double x, double y, double w, double h, double r, std::uint32_t seed)
{
    // Leaves the outline as the current path for the caller to fill, stroke or clip. The noise
    // starts afresh from the seed on each call, so a shadow and its body drawn with one seed take
    // the same run of offsets.
    Paint::TNoise noise(seed);
    cairo_new_path(cr);
    Paint::RoundedRect(cr, x, y, w, h, r);
    // Flattening turns the round corners into short lines, so there are just single points to
    // shift, by up to half a unit each way.
    cairo_path_t* path = cairo_copy_path_flat(cr);
    cairo_new_path(cr);
    bool first = true;
    // The header's length counts the header and its points, so this step lands on the next header.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* d = &path->data[i];
        if (d->header.type == CAIRO_PATH_MOVE_TO || d->header.type == CAIRO_PATH_LINE_TO) {
            const double px = d[1].point.x + noise.Range(-0.5, 0.5);
            const double py = d[1].point.y + noise.Range(-0.5, 0.5);
            // One point alone starts the figure. A later move, such as the one cairo adds after a
            // closed path, becomes a line, which keeps the outline in one piece.
            if (first)
                cairo_move_to(cr, px, py);
            else
                cairo_line_to(cr, px, py);
            first = false;
        }
    }
    cairo_close_path(cr);
    // The copied path belongs to the caller and must be released here.
    cairo_path_destroy(path);
}

// A swatch of paint: a brushed field of colour with a darker rim.
void Swatch(cairo_t* cr, double x, double y, double w, double h, std::uint32_t colour, TLook look,
            std::uint32_t seed)
{
    // A pressed swatch sinks by 1.5 and loses its shadow, so it seems to lie flat on its ground.
    const double drop = look == TLook::Pressed ? 1.5 : 0;
    const std::uint32_t tint = look == TLook::Hover     ? Paint::Lighter(colour, 0.16)
                               : look == TLook::Pressed ? Paint::Darker(colour, 0.14)
                                                        : colour;
    if (look != TLook::Pressed) {
        RoughRect(cr, x + 1, y + 2.5, w, h, 7, seed);
        cairo_set_source_rgba(cr, 0.1, 0.05, 0.02, 0.35);
        cairo_fill(cr);
    }
    RoughRect(cr, x, y + drop, w, h, 7, seed);
    const Paint::OPattern wash(cairo_pattern_create_linear(0, y + drop, 0, y + drop + h));
    Paint::AddColourStop(wash, 0, Paint::Lighter(tint, 0.22));
    Paint::AddColourStop(wash, 0.5, tint);
    Paint::AddColourStop(wash, 1, Paint::Darker(tint, 0.18));
    cairo_set_source(cr, wash);
    cairo_fill_preserve(cr);
    Paint::SetColour(cr, Paint::Darker(tint, 0.45));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Brush marks across the swatch.
    Paint::TNoise noise(seed + 9);
    // The clip keeps the brush marks inside the rim. Save and restore confine it to them;
    // otherwise the glint below would be clipped as well.
    cairo_save(cr);
    RoughRect(cr, x + 2, y + drop + 2, w - 4, h - 4, 6, seed);
    cairo_clip(cr);
    for (int i = 0; i < 9; ++i) {
        // Stays 3 units clear of the top and bottom edges, so `h` has to be more than 6.
        const double by = y + drop + noise.Range(3, h - 3);
        cairo_move_to(cr, x + noise.Range(0, w * 0.2), by);
        // A stroke begins in the left fifth and ends in the right fifth, wavering by a unit or two
        // on the way.
        cairo_curve_to(cr, x + w * 0.4, by + noise.Range(-2, 2), x + w * 0.6, by + noise.Range(-2, 2),
                       x + noise.Range(w * 0.8, w), by + noise.Range(-1, 1));
        Paint::SetColour(cr, noise.Next() < 0.5 ? 0xFFFFFF : Paint::Darker(tint, 0.5),
                         noise.Range(0.05, 0.12));
        cairo_set_line_width(cr, noise.Range(1, 2.5));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    // A glint along the top edge, brighter under the pointer.
    cairo_move_to(cr, x + 8, y + drop + 2.5);
    cairo_line_to(cr, x + w - 8, y + drop + 2.5);
    cairo_set_source_rgba(cr, 1, 1, 1, look == TLook::Hover ? 0.7 : 0.4);
    cairo_set_line_width(cr, 1.5);
    // Set after the restore, so the round cap and the line width stay on the context when the
    // function returns.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

TClipBuilder StandardButton()
{
    TClipBuilder clip;
    for (const TLook look : {TLook::Normal, TLook::Hover, TLook::Pressed}) {
        OCairoSurface surface(buttonWidth, buttonHeight);
        // The swatch is 105 by 35 at (2, 1), which leaves 3 units on the right and 4 below for the
        // shadow or the pressed shift. One seed for all three looks keeps the outline from
        // changing as the pointer comes and goes.
        Swatch(surface.Context(), 2, 1, buttonWidth - 5, buttonHeight - 5, Paint::swatch, look, 81);
        clip.AddFrame(clip.AddImage(surface.Keyed(Paint::paper, Paint::key)), 0, 0, 0, stop);
    }
    return clip;
}

// A caption drawn over the standard button; everything else is transparent.
TClipBuilder Face(const std::string& caption)
{
    OCairoSurface surface(buttonWidth, buttonHeight);
    cairo_t* cr = surface.Context();
    // The font is set before the baseline is asked for, since CentredBaseline is given no size and
    // has just the context to go by.
    Paint::UseFont(cr, 19);
    // The horizontal centre, 54.5, is that of the swatch in StandardButton (2 + 105 / 2), not of
    // the whole surface.
    Paint::EmbossedText(cr, caption, (buttonWidth - 1) / 2.0,
                        Paint::CentredBaseline(cr, (buttonHeight - 4) / 2.0), Paint::TAlign::Centre, 0xFFFBEF,
                        Paint::Darker(Paint::swatch, 0.55));
    TClipBuilder clip;
    // Keyed for the swatch colour, because the caption lies on the button and not on paper. There
    // is one frame, so the caption looks the same in all states of the button.
    clip.AddFrame(clip.AddImage(surface.Keyed(Paint::swatch, Paint::key)), 0, 0, 0, stop);
    return clip;
}

// The icons of the play window's buttons, white on paint, centred at (x, y).
void Icon(cairo_t* cr, const std::string& name, double x, double y)
{
    // Moves the origin to the icon's centre, so the shapes below use coordinates around (0, 0).
    // The restore at the end also undoes the fill rule and the line settings.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(cr, 1, 0.99, 0.95, 1);
    // A name that matches no branch gets the star. The "scores" button relies on this, and a
    // misspelt name shows up as a star, not as an error.
    if (name == "restart") {
        // Covers 324 degrees and leaves a gap near the top; the arrowhead is set at the arc's
        // starting end, about (4, -8).
        cairo_arc(cr, 0, 0, 9, -pi * 0.35, pi * 1.45);
        cairo_set_line_width(cr, 3.2);
        cairo_stroke(cr);
        cairo_move_to(cr, 9.5, -10.5);
        cairo_line_to(cr, 8, -2);
        cairo_line_to(cr, 0.5, -6);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "options") {
        // The teeth gather in one path. Restoring the rotation does not move points already added,
        // so a single fill after the loop paints all eight.
        for (int i = 0; i < 8; ++i) {
            cairo_save(cr);
            cairo_rotate(cr, i * pi / 4);
            cairo_rectangle(cr, -2.5, -11.5, 5, 5);
            cairo_restore(cr);
        }
        cairo_fill(cr);
        // Even-odd filling turns the inner circle into a hole. The teeth are filled before this,
        // since they overlap the ring and the overlaps would otherwise be cut out.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_arc(cr, 0, 0, 8.5, 0, 2 * pi);
        // Without a new sub-path, cairo would join the two circles with a line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 3.5, 0, 2 * pi);
        cairo_fill(cr);
    } else if (name == "boards") {
        // Three rows of stains, the middle one half a cell across: a hand-made board.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < (row == 1 ? 2 : 3); ++column) {
                // The outer rows stand at -7, 0 and 7, the middle row at -3.5 and 3.5.
                const double cx = (column - (row == 1 ? 0.5 : 1)) * 7;
                const double cy = (row - 1) * 6.2;
                cairo_new_sub_path(cr);
                cairo_arc(cr, cx, cy, 3.1, 0, 2 * pi);
            }
        cairo_fill(cr);
    } else if (name == "help") {
        Paint::UseFont(cr, 24);
        cairo_move_to(cr, -Paint::TextWidth(cr, "?") / 2, Paint::CentredBaseline(cr, 0));
        cairo_text_path(cr, "?");
        cairo_fill(cr);
    } else {
        // A star for the best scores.
        for (int i = 0; i < 10; ++i) {
            // Steps of 36 degrees from straight up, with the radius alternating between 11 and
            // 4.6, give five points.
            const double a = -pi / 2 + i * pi / 5;
            const double r = i % 2 ? 4.6 : 11;
            if (i == 0)
                cairo_move_to(cr, r * std::cos(a), r * std::sin(a));
            else
                cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
        }
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// A paint chip: a paper card with a block of colour holding the icon and the caption
// beside it.
TClipBuilder ChipButton(int w, const std::string& caption, const std::string& icon, std::uint32_t colour,
                        std::uint32_t seed)
{
    // Builds from the back to the front: shadow, card, colour block, icon, caption. The height is
    // the same for all chips, and the other measures are taken from it and from `w`.
    const int h = 52;
    TClipBuilder clip;
    for (const TLook look : {TLook::Normal, TLook::Hover, TLook::Pressed}) {
        OCairoSurface surface(w, h);
        cairo_t* cr = surface.Context();
        // Moves the pressed card down by 2. Swatch adds its own 1.5, so the colour block sinks a
        // little further than the icon on it.
        const double drop = look == TLook::Pressed ? 2 : 0;
        if (look != TLook::Pressed) {
            Paint::RoundedRect(cr, 2, 4, w - 4, h - 5, 6);
            cairo_set_source_rgba(cr, 0.1, 0.05, 0.02, look == TLook::Hover ? 0.5 : 0.38);
            cairo_fill(cr);
        }
        const std::uint32_t card = look == TLook::Hover ? 0xFFFFFF : Paint::paper;
        Paint::PaperSheet(cr, 1, 1 + drop, w - 4, h - 6, 6, card, seed);
        Paint::RoundedRect(cr, 1, 1 + drop, w - 4, h - 6, 6);
        Paint::SetColour(cr, Paint::Darker(Paint::paperShade, 0.35));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // 38 units square, since h - 14 is 38 too. It spans 5 to 43 across, which puts the icon's
        // centre at 24 and starts the caption's space at 43.
        Swatch(cr, 5, 5 + drop, 38, h - 14, colour, look, seed + 3);
        Icon(cr, icon, 24, 5 + drop + (h - 14) / 2.0);
        Paint::UseFont(cr, 15);
        // The middle of the space right of the block: for a width of 122 that is 43 + 75 / 2 =
        // 80.5. The caption is not shrunk here, so the width passed in must suit it.
        const double textCentre = 43 + (w - 4 - 43) / 2.0;
        Paint::Text(cr, caption, textCentre, Paint::CentredBaseline(cr, 1 + drop + (h - 6) / 2.0),
                    Paint::TAlign::Centre, look == TLook::Hover ? Paint::Darker(colour, 0.25) : Paint::ink);
        // Comes last so that the tint darkens the icon and the caption along with the card.
        if (look == TLook::Pressed) {
            Paint::RoundedRect(cr, 1, 1 + drop, w - 4, h - 6, 6);
            cairo_set_source_rgba(cr, 0.2, 0.1, 0.0, 0.12);
            cairo_fill(cr);
        }
        clip.AddFrame(clip.AddImage(surface.Keyed(Paint::wood, Paint::key)), 0, 0, 0, stop);
    }
    return clip;
}

// The round title-bar buttons: a blob of paint that wobbles under the pointer.
TClipBuilder BlobButton(bool close)
{
    // Frame 0 is the resting look, 1 to 4 are the lighter wobble and 5 is the pressed look.
    const Paint::TPaint& paint = close ? Paint::paints[0] : Paint::paints[1];
    // Horizontal and vertical scale, one row for each frame; the loop below must not run past
    // them.
    const double wobble[][2] = {{1, 1}, {1.06, 0.95}, {0.96, 1.05}, {1.04, 0.97}, {1.02, 1.02}, {0.94, 0.94}};
    TClipBuilder clip;
    clip.SetRate(16);
    for (int frame = 0; frame < 6; ++frame) {
        OCairoSurface surface(24, 24);
        cairo_t* cr = surface.Context();
        const bool pressed = frame == 5;
        const std::uint32_t tint = pressed     ? Paint::Darker(paint.colour, 0.15)
                                   : frame > 0 ? Paint::Lighter(paint.colour, 0.12)
                                               : paint.colour;
        cairo_save(cr);
        // Scaling after the move to the centre lets the blob wobble in place. At the widest, 1.06,
        // the radius with half its rim is about 11.8, just inside the 12 available.
        cairo_translate(cr, 12, 12 + (pressed ? 0.8 : 0));
        cairo_scale(cr, wobble[frame][0], wobble[frame][1]);
        cairo_arc(cr, 0, 0, 10.5, 0, 2 * pi);
        const Paint::OPattern body(cairo_pattern_create_radial(-3.5, -4, 1, 0, 0, 12));
        Paint::AddColourStop(body, 0, Paint::Lighter(tint, 0.45));
        Paint::AddColourStop(body, 0.55, tint);
        Paint::AddColourStop(body, 1, Paint::Darker(tint, 0.4));
        cairo_set_source(cr, body);
        cairo_fill_preserve(cr);
        Paint::SetColour(cr, Paint::Darker(tint, 0.6));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        const std::uint32_t mark = close ? 0xFFF8EC : Paint::ink;
        // The cross or the bar is drawn under the same scaling, so it wobbles with the blob.
        if (close) {
            cairo_move_to(cr, -4, -4);
            cairo_line_to(cr, 4, 4);
            cairo_move_to(cr, 4, -4);
            cairo_line_to(cr, -4, 4);
        } else {
            cairo_move_to(cr, -4.5, 3.5);
            cairo_line_to(cr, 4.5, 3.5);
        }
        Paint::SetColour(cr, mark);
        cairo_set_line_width(cr, 2.6);
        cairo_stroke(cr);
        cairo_restore(cr);
        // Frames 0, 4 and 5 carry the stop script. Frames 1 to 3 have none, so the wobble can run
        // on to 4.
        clip.AddFrame(clip.AddImage(surface.Keyed(titleBar, Paint::key)), 0, 0, 0,
                      frame == 0 || frame >= 4 ? stop : std::vector<std::int32_t>{});
    }
    return clip;
}

// A check box look: a paper square with a painted rim; checked shows a brushed tick.
TImage CheckLook(bool checked, bool hover)
{
    OCairoSurface surface(30, 30);
    cairo_t* cr = surface.Context();
    Paint::RoundedRect(cr, 4, 5, 23, 23, 4);
    cairo_set_source_rgba(cr, 0.2, 0.1, 0.02, 0.25);
    cairo_fill(cr);
    Paint::PaperSheet(cr, 3, 3, 23, 23, 4, 0xFFFFFF, 91);
    // The rim follows the sheet's edge, half a unit inside it. Hovering alters nothing but its
    // colour and width.
    Paint::RoundedRect(cr, 3.5, 3.5, 22, 22, 4);
    Paint::SetColour(cr, hover ? Paint::edge : Paint::inkSoft);
    cairo_set_line_width(cr, hover ? 2.2 : 1.6);
    cairo_stroke(cr);
    if (checked) {
        // Drawn after the rim, because the tick's end at 26.5 reaches past the box.
        cairo_move_to(cr, 8, 15);
        cairo_curve_to(cr, 10, 17, 11.5, 19, 13, 21.5);
        cairo_curve_to(cr, 16, 15, 20, 10, 26.5, 5);
        Paint::SetColour(cr, Paint::Darker(Paint::paints[2].colour, 0.1));
        cairo_set_line_width(cr, 3.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    return surface.Keyed(Paint::paper, Paint::key);
}

// A radio look: a little paint pot seen from above; checked holds a drop of paint.
TImage RadioLook(bool checked, bool hover)
{
    // The same surface size as CheckLook, with the rim's hover colours and widths matching too, so
    // the two kinds sit alike in a window.
    OCairoSurface surface(30, 30);
    cairo_t* cr = surface.Context();
    cairo_arc(cr, 15.5, 16.5, 11.5, 0, 2 * pi);
    cairo_set_source_rgba(cr, 0.2, 0.1, 0.02, 0.25);
    cairo_fill(cr);
    cairo_arc(cr, 15, 15, 11.5, 0, 2 * pi);
    Paint::SetColour(cr, 0xFFFFFF);
    cairo_fill_preserve(cr);
    Paint::SetColour(cr, hover ? Paint::edge : Paint::inkSoft);
    cairo_set_line_width(cr, hover ? 2.2 : 1.6);
    cairo_stroke(cr);
    if (checked)
        Paint::Drop(cr, 15, 15, 6.8, Paint::paints[0]);
    return surface.Keyed(Paint::paper, Paint::key);
}

// Frame 0 is normal and frame 1 is hover. Being checked is not a frame here: the checked look is a
// clip of its own.
TClipBuilder TwoLooks(TImage normal, TImage hover)
{
    TClipBuilder clip;
    clip.AddFrame(clip.AddImage(normal), 0, 0, 0, stop);
    clip.AddFrame(clip.AddImage(hover), 0, 0, 0, stop);
    return clip;
}

TImage EntryField(bool hover)
{
    OCairoSurface surface(250, 32);
    cairo_t* cr = surface.Context();
    Paint::RoundedRect(cr, 1, 1, 248, 30, 5);
    Paint::SetColour(cr, 0xFFFFFF);
    cairo_fill(cr);
    // A faint inner shadow along the top: the field is sunk into the card.
    cairo_move_to(cr, 5, 3.5);
    cairo_line_to(cr, 245, 3.5);
    Paint::SetColour(cr, Paint::paperShade);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The rim goes on last, so it covers the edge of the white field and stays whole above the
    // inner shadow.
    Paint::RoundedRect(cr, 1.5, 1.5, 247, 29, 5);
    Paint::SetColour(cr, hover ? Paint::swatch : Paint::inkSoft);
    cairo_set_line_width(cr, hover ? 2.2 : 1.4);
    cairo_stroke(cr);
    return surface.Keyed(Paint::paper, Paint::key);
}

} // namespace

void AddControlArt(TArtSet& art)
{
    art.clips.emplace_back("DAT/Buttons/def_btn.dat", StandardButton());
    art.clips.emplace_back("CLP/def_btn.clp", StandardButton());
    // The caption is also the file name, so changing a word on a button changes the path it is
    // stored under.
    for (const char* caption :
         {"Yes", "No", "Ok", "Cancel", "Play", "Quit", "More", "Clear", "Retry", "Next", "Boards", "Endless"})
        art.clips.emplace_back(std::string("DAT/Buttons/") + caption + ".dat", Face(caption));

    art.clips.emplace_back("DAT/Buttons/b_restar.dat",
                           ChipButton(122, "Restart", "restart", Paint::paints[0].colour, 101));
    art.clips.emplace_back("DAT/Buttons/b_setup.dat",
                           ChipButton(118, "Options", "options", Paint::paints[2].colour, 103));
    art.clips.emplace_back("DAT/Buttons/bthelp.dat",
                           ChipButton(104, "Help", "help", Paint::paints[3].colour, 105));
    art.clips.emplace_back("DAT/Buttons/b_top.dat",
                           ChipButton(122, "Scores", "scores", Paint::paints[5].colour, 107));
    art.clips.emplace_back("DAT/Buttons/b_boards.dat",
                           ChipButton(104, "Boards", "boards", Paint::paints[4].colour, 109));
    art.clips.emplace_back("DAT/Buttons/btclose.dat", BlobButton(true));
    art.clips.emplace_back("DAT/Buttons/btdown.dat", BlobButton(false));

    // The clips ending in 1 are unchecked and those ending in 2 are checked, for the check box and
    // the radio look alike.
    art.clips.emplace_back("DAT/Obj/chk1.dat", TwoLooks(CheckLook(false, false), CheckLook(false, true)));
    art.clips.emplace_back("DAT/Obj/chk2.dat", TwoLooks(CheckLook(true, false), CheckLook(true, true)));
    art.clips.emplace_back("DAT/Obj/cmb1.dat", TwoLooks(RadioLook(false, false), RadioLook(false, true)));
    art.clips.emplace_back("DAT/Obj/cmb2.dat", TwoLooks(RadioLook(true, false), RadioLook(true, true)));
    art.clips.emplace_back("DAT/Obj/edit.dat", TwoLooks(EntryField(false), EntryField(true)));
    art.clips.emplace_back("CLP/def_edit.clp", TwoLooks(EntryField(false), EntryField(true)));

    // Unlike chk1 and chk2, this clip holds both states: frames 0 to 2 are unchecked and 3 to 5
    // checked, in the order normal, hover, hover.
    TClipBuilder box;
    for (const bool checked : {false, true}) {
        const int normal = box.AddImage(CheckLook(checked, false));
        const int hover = box.AddImage(CheckLook(checked, true));
        box.AddFrame(normal, 0, 0, 0, stop);
        box.AddFrame(hover, 0, 0, 0, stop);
        // The third frame reuses the hover image by its index, so pressing shows no look of its
        // own while the frame count stays at three a state.
        box.AddFrame(hover, 0, 0, 0, stop);
    }
    art.clips.emplace_back("CLP/def_cbox.clp", std::move(box));
}
