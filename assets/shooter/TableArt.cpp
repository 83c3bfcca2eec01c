/*
 * Draws the scene back to front with Cairo on one surface, then copies ranges of its pixel columns
 * into clips that are appended to the art set. The painters share one context, so line width,
 * source and dashes carry over from one to the next unless set again or enclosed in a save and
 * restore. Later painters cover earlier ones, which makes their order part of the picture. A
 * second surface repeats the wood and one card with another heading, and only that heading is cut
 * out.
 */
#include "OCairoSurface.h"
#include "Paint.h"
#include "ShooterArt.h"
#include "TableLayout.h"

#include <cmath>

// The play window's background: a canvas on a wooden table with paper cards around it.
// It is painted as one picture and cut into the three strips the game places side by
// side.
namespace {

constexpr double pi = 3.14159265358979323846;
using namespace TableLayout;

// Paints the whole surface, so it must come first. All its variation is drawn in turn from one
// noise source with a fixed seed; adding or removing a draw changes everything painted after it.
void WoodTable(cairo_t* cr)
{
    Paint::SetColour(cr, Paint::wood);
    cairo_paint(cr);
    Paint::TNoise noise(5);
    const double plank = 75;
    // Eight planks of 75 pixels fill the height of 600.
    for (int p = 0; p < 8; ++p) {
        const double top = p * plank;
        const double tint = noise.Range(-0.08, 0.08);
        // The sign picks the direction and the size is passed on as a positive amount: -0.05
        // darkens by 0.05, 0.05 lightens by as much.
        Paint::SetColour(cr,
                         tint < 0 ? Paint::Darker(Paint::wood, -tint) : Paint::Lighter(Paint::wood, tint));
        cairo_rectangle(cr, 0, top, width, plank);
        cairo_fill(cr);
        // Grain: long wavy lines along the plank.
        for (int g = 0; g < 26; ++g) {
            const double y0 = top + noise.Range(2, plank - 2);
            const double amplitude = noise.Range(0.5, 3);
            const double wave = noise.Range(60, 220);
            const double phase = noise.Range(0, 2 * pi);
            cairo_move_to(cr, 0, y0);
            // Here wave is the length of one full swing in pixels. The step of 8 divides the width
            // of 800, so the last point falls exactly on the right edge.
            for (double x = 0; x <= width; x += 8)
                cairo_line_to(cr, x, y0 + amplitude * std::sin(x / wave * 2 * pi + phase));
            const bool dark = noise.Next() < 0.6;
            Paint::SetColour(cr, dark ? Paint::woodDark : Paint::woodLight, noise.Range(0.12, 0.35));
            cairo_set_line_width(cr, noise.Range(0.6, 1.8));
            cairo_stroke(cr);
        }
        // A knot now and then.
        if (noise.Next() < 0.5) {
            const double kx = noise.Range(40, width - 40);
            const double ky = top + plank / 2;
            for (int ring = 4; ring >= 1; --ring) {
                // The stretch applies to the path alone: it is undone before the stroke, so the
                // line keeps an even width all round. The largest ring has a radius of 8.8, drawn
                // 22.9 wide to either side.
                cairo_save(cr);
                cairo_translate(cr, kx, ky);
                cairo_scale(cr, 2.6, 1);
                cairo_arc(cr, 0, 0, ring * 2.2, 0, 2 * pi);
                cairo_restore(cr);
                Paint::SetColour(cr, Paint::woodDark, 0.25);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
            }
        }
        // The seam between planks.
        cairo_move_to(cr, 0, top + 0.5);
        cairo_line_to(cr, width, top + 0.5);
        Paint::SetColour(cr, Paint::Darker(Paint::woodDark, 0.3), 0.7);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        // A light line just under the dark seam, from 1.5 to 2.5 below the plank's top, reads as
        // the lit edge of the board.
        cairo_move_to(cr, 0, top + 2);
        cairo_line_to(cr, width, top + 2);
        Paint::SetColour(cr, Paint::woodLight, 0.35);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
}

void TitleBar(cairo_t* cr)
{
    const Paint::OPattern rail(cairo_pattern_create_linear(0, 0, 0, titleHeight));
    Paint::AddColourStop(rail, 0, Paint::Darker(Paint::woodDark, 0.1));
    Paint::AddColourStop(rail, 1, Paint::Darker(Paint::woodDark, 0.35));
    cairo_rectangle(cr, 0, 0, width, titleHeight);
    cairo_set_source(cr, rail);
    cairo_fill(cr);
    cairo_move_to(cr, 0, titleHeight - 0.5);
    cairo_line_to(cr, width, titleHeight - 0.5);
    Paint::SetColour(cr, Paint::woodLight, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    // The name in letters of every paint.
    const std::string title = "Drizzlewick";
    Paint::UseFont(cr, 21);
    // Measures the whole title first, so that it is centred on 400, the middle of the window,
    // although its letters are drawn one by one.
    double x = 400 - Paint::TextWidth(cr, title) / 2;
    const double baseline = Paint::CentredBaseline(cr, titleHeight / 2.0);
    for (std::size_t i = 0; i < title.size(); ++i) {
        const std::string letter(1, title[i]);
        const std::uint32_t colour = Paint::Lighter(Paint::paints[i % Paint::paints.size()].colour, 0.15);
        // Y grows downwards, so even letters sit one pixel below the baseline and odd ones one
        // pixel above. The colour index wraps round when the letters outnumber the paints.
        Paint::EmbossedText(cr, letter, x, baseline + (i % 2 ? -1 : 1), Paint::TAlign::Left, colour,
                            0x1E120A);
        x += Paint::TextWidth(cr, letter);
    }
}

// Lays a card down from the bottom up: shadow, sheet, then the painted edge 2 pixels inside the
// sheet. The edge takes the seed after the paper's, so callers keep their seeds at least two
// apart, as 41 and 43 are.
void Card(cairo_t* cr, double x, double y, double w, double h, std::uint32_t edge, std::uint32_t seed)
{
    Paint::Shadow(cr, x, y, w, h, 6, 4, 0.35);
    Paint::PaperSheet(cr, x, y, w, h, 6, Paint::paper, seed);
    Paint::PaintedEdge(cr, x + 2, y + 2, w - 4, h - 4, 5, edge, 3, seed + 1);
}

void Canvas(cairo_t* cr)
{
    Paint::Shadow(cr, canvasLeft, canvasTop, canvasRight - canvasLeft, canvasBottom - canvasTop, 2, 6, 0.5);
    cairo_rectangle(cr, canvasLeft, canvasTop, canvasRight - canvasLeft, canvasBottom - canvasTop);
    Paint::SetColour(cr, Paint::canvas);
    cairo_fill(cr);
    // The weave of the cloth.
    Paint::TNoise noise(17);
    cairo_set_line_width(cr, 1);
    // A line one pixel wide centred on a half covers a single column: the first thread, at 129.5,
    // fills column 129. On whole coordinates it would smear over two.
    for (double x = canvasLeft + 1.5; x < canvasRight; x += 3) {
        cairo_move_to(cr, x, canvasTop);
        cairo_line_to(cr, x, canvasBottom);
        Paint::SetColour(cr, Paint::Darker(Paint::canvas, 0.3), noise.Range(0.015, 0.04));
        cairo_stroke(cr);
    }
    for (double y = canvasTop + 1.5; y < canvasBottom; y += 3) {
        cairo_move_to(cr, canvasLeft, y);
        cairo_line_to(cr, canvasRight, y);
        Paint::SetColour(cr, Paint::Darker(Paint::canvas, 0.3), noise.Range(0.015, 0.04));
        cairo_stroke(cr);
    }
    // The cloth folds round the stretcher: slightly darker margins.
    cairo_set_line_width(cr, boardLeft - canvasLeft);
    cairo_rectangle(cr, (canvasLeft + boardLeft) / 2.0, (canvasTop + boardTop) / 2.0,
                    canvasRight - canvasLeft - (boardLeft - canvasLeft),
                    canvasBottom - canvasTop - (boardTop - canvasTop));
    Paint::SetColour(cr, Paint::paperShade, 0.8);
    cairo_stroke(cr);
    cairo_rectangle(cr, canvasLeft + 0.5, canvasTop + 0.5, canvasRight - canvasLeft - 1,
                    canvasBottom - canvasTop - 1);
    Paint::SetColour(cr, Paint::Darker(Paint::paperShade, 0.3));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    // The line no stain may cross.
    const double dashes[] = {7, 5};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_move_to(cr, boardLeft + 2, deadLine + 1.5);
    // Two pixels wide and centred 1.5 below deadLine, the stroke covers 495.5 to 497.5 and stays
    // wholly under row 495.
    cairo_line_to(cr, boardRight - 2, deadLine + 1.5);
    Paint::SetColour(cr, Paint::Darker(Paint::paints[0].colour, 0.2), 0.75);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Back to solid lines, or the painters that follow would draw dashed outlines on the same
    // context.
    cairo_set_dash(cr, nullptr, 0, 0);
}

void ScoreCard(cairo_t* cr)
{
    Card(cr, 14, 64, 100, 72, Paint::paints[3].colour, 41);
    Paint::UseFont(cr, 15);
    Paint::Text(cr, "Score", 64, 90, Paint::TAlign::Centre, Paint::ink);
    // The box spans 22 to 105 across and 99 to 129 down, inside the card's 14 to 114 and 64 to
    // 136. A change to the score constants has to keep it there.
    Paint::RoundedRect(cr, scoreLeft - 3, scoreTop - 6, scoreRight - scoreLeft + 6, 30, 4);
    Paint::SetColour(cr, scoreField);
    // Keeps the path, so that the same outline can be stroked next; a plain fill would clear it.
    cairo_fill_preserve(cr);
    Paint::SetColour(cr, Paint::paperShade);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// The heading is the only thing that varies. Place, edge colour and seed are fixed, so two cards
// painted with different headings match everywhere else.
void LevelCard(cairo_t* cr, const char* heading = "Level")
{
    Card(cr, 14, 232, 100, 76, Paint::paints[2].colour, 43);
    Paint::UseFont(cr, 15);
    Paint::Text(cr, heading, 64, 257, Paint::TAlign::Centre, Paint::ink);
}

// Where the level card's heading lies: a hand-made board covers it with its own.
constexpr int headingLeft = 22;
constexpr int headingTop = 240;
// Right and bottom are exclusive: the patch is 106 - 22 = 84 wide and 264 - 240 = 24 high. It is
// centred on 64, like the heading, and must hold both words entirely, since whatever sticks out of
// it would remain visible.
constexpr int headingRight = 106;
constexpr int headingBottom = 264;

void Palette(cairo_t* cr)
{
    // A painter's palette with a thumb hole, dabs of the six paints on it.
    cairo_save(cr);
    // From here on coordinates are relative to the palette's centre, and the tilt applies to board
    // and dabs alike.
    cairo_translate(cr, 64, 382);
    cairo_rotate(cr, -0.18);
    cairo_new_path(cr);
    // With this rule an area enclosed twice stays empty, which opens the thumb hole inside the
    // board. It is set within the outer save, so the final restore brings the former rule back.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_save(cr);
    cairo_scale(cr, 1.0, 0.74);
    cairo_arc(cr, 0, 0, 54, 0, 2 * pi);
    cairo_restore(cr);
    // Starts a separate outline; without it Cairo would join the end of the last arc to the start
    // of the next with a straight line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 24, 16, 8, 0, 2 * pi);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 47, 30, 16, 0, 2 * pi);
    cairo_save(cr);
    cairo_translate(cr, 3, 4);
    cairo_set_source_rgba(cr, 0.15, 0.07, 0.02, 0.3);
    cairo_fill_preserve(cr);
    cairo_restore(cr);
    const Paint::OPattern board(cairo_pattern_create_linear(-40, -40, 40, 40));
    Paint::AddColourStop(board, 0, 0xE8C393);
    Paint::AddColourStop(board, 1, 0xC99A62);
    cairo_set_source(cr, board);
    cairo_fill_preserve(cr);
    Paint::SetColour(cr, 0x8A5A30);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    const double dabs[][2] = {{-34, -6}, {-20, -24}, {2, -30}, {24, -24}, {38, -8}, {-24, 14}};
    // The loop runs over the paints but also indexes dabs, so a seventh paint would need a seventh
    // place here.
    for (std::size_t i = 0; i < Paint::paints.size(); ++i) {
        Paint::Drop(cr, dabs[i][0], dabs[i][1], 8, Paint::paints[i], 1.2, 0.85, 0.3 * static_cast<double>(i));
    }
    cairo_restore(cr);
}

void PublisherSign(cairo_t* cr)
{
    Card(cr, 18, 456, 98, 78, Paint::swatch, 47);
    // A little brush over the name.
    cairo_save(cr);
    // The brush is drawn upright around its own origin and then leans about 29 degrees to the
    // left. The restore below ends the tilt, so the stroke of paint and the name are placed in
    // scene coordinates.
    cairo_translate(cr, 67, 478);
    cairo_rotate(cr, -0.5);
    Paint::RoundedRect(cr, -2, -18, 4, 22, 2);
    Paint::SetColour(cr, 0x8C3B1E);
    cairo_fill(cr);
    cairo_rectangle(cr, -3, 3, 6, 5);
    Paint::SetColour(cr, 0xB8BCC2);
    cairo_fill(cr);
    cairo_move_to(cr, -3, 8);
    cairo_curve_to(cr, -4, 13, -1, 16, 0, 18);
    cairo_curve_to(cr, 1, 16, 4, 13, 3, 8);
    cairo_close_path(cr);
    Paint::SetColour(cr, Paint::paints[0].colour);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_move_to(cr, 30, 486);
    cairo_curve_to(cr, 45, 480, 55, 492, 70, 486);
    Paint::SetColour(cr, Paint::paints[0].colour, 0.7);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    Paint::UseFont(cr, 17);
    Paint::Text(cr, "Orbelin", 67, 510, Paint::TAlign::Centre, Paint::ink);
    Paint::UseFont(cr, 10);
    Paint::Text(cr, "G A M E S", 67, 524, Paint::TAlign::Centre, Paint::inkSoft);
}

// Works from back to front: shadow, brushes, glass, water, outline, rim and highlight. The brushes
// must come before the glass, whose translucent layers then tint the part of the handles standing
// in the jar.
void BrushJar(cairo_t* cr)
{
    const double jarX = 698;
    const double jarW = 84;
    const double jarTop = 470;
    const double jarBottom = 590;
    Paint::Shadow(cr, jarX, jarTop, jarW, jarBottom - jarTop, 12, 6, 0.4);
    // Brushes stand in the jar, leaning on its rim.
    const double brushes[][4] = {
        {716, 352, -0.22, 0}, {733, 338, -0.08, 3}, {750, 346, 0.07, 1}, {766, 362, 0.22, 5}};
    // Each row holds the x and y of a brush's origin, its lean in radians and the index of its
    // paint. The handle ends 222 below the origin, so the first brush, at (716, 352) with a lean
    // of -0.22, has its foot near (764, 569), within the jar's 698 to 782 and above its bottom at
    // 590. Check this when moving a brush.
    for (const auto& b : brushes) {
        cairo_save(cr);
        cairo_translate(cr, b[0], b[1]);
        cairo_rotate(cr, b[2]);
        const std::uint32_t paint = Paint::paints[static_cast<std::size_t>(b[3])].colour;
        Paint::RoundedRect(cr, -4, 22, 8, 200, 4);
        // A gradient across the handle, light to dark, makes it look round. It turns with the
        // brush because the source is set under the same rotation.
        const Paint::OPattern handle(cairo_pattern_create_linear(-4, 0, 4, 0));
        Paint::AddColourStop(handle, 0, Paint::Lighter(paint, 0.35));
        Paint::AddColourStop(handle, 0.45, paint);
        Paint::AddColourStop(handle, 1, Paint::Darker(paint, 0.4));
        cairo_set_source(cr, handle);
        cairo_fill_preserve(cr);
        Paint::SetColour(cr, Paint::Darker(paint, 0.6));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_rectangle(cr, -4.5, 8, 9, 15);
        const Paint::OPattern ferrule(cairo_pattern_create_linear(-4.5, 0, 4.5, 0));
        Paint::AddColourStop(ferrule, 0, 0xF4F6F8);
        Paint::AddColourStop(ferrule, 1, 0x7C8088);
        cairo_set_source(cr, ferrule);
        cairo_fill_preserve(cr);
        Paint::SetColour(cr, 0x55595F);
        cairo_stroke(cr);
        cairo_move_to(cr, -4.5, 8);
        cairo_curve_to(cr, -5.5, 0, -1.5, -7, 0, -12);
        cairo_curve_to(cr, 1.5, -7, 5.5, 0, 4.5, 8);
        cairo_close_path(cr);
        Paint::SetColour(cr, 0x5A3A22);
        cairo_fill_preserve(cr);
        // The outline of the bristles becomes the clip, so the plain rectangle of paint colours
        // only their tip, down to y = -3. The inner save confines the clip to this step; left in
        // place, it would cut off the rest of the brush's drawing.
        cairo_save(cr);
        cairo_clip(cr);
        cairo_rectangle(cr, -6, -14, 12, 11);
        Paint::SetColour(cr, paint);
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_restore(cr);
    }
    // The jar: tinted glass with murky water, its rim and a streak of light.
    Paint::RoundedRect(cr, jarX, jarTop, jarW, jarBottom - jarTop, 12);
    const Paint::OPattern glass(cairo_pattern_create_linear(jarX, 0, jarX + jarW, 0));
    Paint::AddColourStop(glass, 0, 0xE4F1F2, 0.55);
    Paint::AddColourStop(glass, 0.5, 0xC9DEE0, 0.35);
    Paint::AddColourStop(glass, 1, 0x9FB8BC, 0.6);
    cairo_set_source(cr, glass);
    cairo_fill(cr);
    // The water begins 34 below the rim and keeps 3 clear of the glass on the sides and at the
    // bottom.
    Paint::RoundedRect(cr, jarX + 3, jarTop + 34, jarW - 6, jarBottom - jarTop - 37, 10);
    Paint::SetColour(cr, 0x6F8F86, 0.65);
    cairo_fill(cr);
    cairo_save(cr);
    // The water's surface seen at a slant: an ellipse of radius 39, as wide as the water's 78,
    // centred on its top edge. If the water level moves, both offsets of 34 move together.
    cairo_translate(cr, jarX + jarW / 2, jarTop + 34);
    cairo_scale(cr, 1, 0.16);
    cairo_arc(cr, 0, 0, jarW / 2 - 3, 0, 2 * pi);
    cairo_restore(cr);
    Paint::SetColour(cr, 0x94B0A6, 0.9);
    cairo_fill(cr);
    // Traces the jar again, as the fill of the glass used up the path and the water has since been
    // painted over it.
    Paint::RoundedRect(cr, jarX, jarTop, jarW, jarBottom - jarTop, 12);
    Paint::SetColour(cr, 0x5E7478, 0.8);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, jarX + jarW / 2, jarTop + 2);
    cairo_scale(cr, 1, 0.14);
    cairo_arc(cr, 0, 0, jarW / 2, 0, 2 * pi);
    cairo_restore(cr);
    Paint::SetColour(cr, 0xF4FAFA, 0.95);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    Paint::RoundedRect(cr, jarX + 9, jarTop + 12, 6, jarBottom - jarTop - 26, 3);
    Paint::SetColour(cr, 0xFFFFFF, 0.6);
    cairo_fill(cr);
}

void Tray(cairo_t* cr)
{
    Card(cr, trayLeft, trayTop, trayRight - trayLeft, trayBottom - trayTop, Paint::edge, 53);
    Paint::UseFont(cr, 12);
    Paint::Text(cr, "Next", previewX + 15, 534, Paint::TAlign::Centre, Paint::inkSoft);
    // Centres the caption on the third of the five sockets: 210 + 60 + 12 = 282.
    Paint::Text(cr, "Misfires", misfireX + 2 * misfirePitch + misfireWidth / 2.0, 534, Paint::TAlign::Centre,
                Paint::inkSoft);
    // The preview's dish.
    cairo_save(cr);
    cairo_translate(cr, previewX + 15, previewY + 16);
    cairo_scale(cr, 1, 0.9);
    cairo_arc(cr, 0, 0, 17, 0, 2 * pi);
    cairo_restore(cr);
    Paint::SetColour(cr, Paint::paperShade, 0.9);
    cairo_fill(cr);
    // Empty sockets for the misfire drops.
    const double dashes[] = {2.5, 2};
    cairo_set_dash(cr, dashes, 2, 0);
    for (int k = 0; k < 5; ++k) {
        // The centres lie at 222, 252, 282, 312 and 342, each in the middle of a misfire drop's
        // width.
        const double cx = misfireX + k * misfirePitch + misfireWidth / 2.0;
        cairo_arc(cr, cx, misfireY + 17, 8.5, 0, 2 * pi);
        Paint::SetColour(cr, Paint::inkSoft, 0.6);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    // The dashes are for the sockets alone; the outlines below must be solid.
    cairo_set_dash(cr, nullptr, 0, 0);
    // A stand for the launcher to sit in.
    cairo_save(cr);
    // The ellipse is 9 high to either side of 594, so its lowest part, down to 603, falls off the
    // picture.
    cairo_translate(cr, 407, 594);
    cairo_scale(cr, 1, 0.25);
    cairo_arc(cr, 0, 0, 36, 0, 2 * pi);
    cairo_restore(cr);
    Paint::SetColour(cr, Paint::paperShade, 0.9);
    cairo_fill(cr);

    // The link to the publisher's games.
    cairo_arc(cr, 500, 537, 11, 0, 2 * pi);
    Paint::SetColour(cr, Paint::paints[3].colour);
    cairo_fill_preserve(cr);
    Paint::SetColour(cr, Paint::linkBlue);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    // A globe: the narrowed circle is the meridian and the line across is the equator. The restore
    // keeps the path, so one stroke draws both.
    cairo_save(cr);
    cairo_translate(cr, 500, 537);
    cairo_scale(cr, 0.45, 1);
    cairo_arc(cr, 0, 0, 11, 0, 2 * pi);
    cairo_restore(cr);
    cairo_move_to(cr, 489, 537);
    cairo_line_to(cr, 511, 537);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    Paint::UseFont(cr, 15);
    Paint::Text(cr, "More games", 518, 535, Paint::TAlign::Left, Paint::linkBlue);
    cairo_move_to(cr, 518, 539);
    // The underline is measured while the 15 point font is still selected; choosing the smaller
    // font first would make it too short.
    cairo_line_to(cr, 518 + Paint::TextWidth(cr, "More games"), 539);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    Paint::UseFont(cr, 11);
    Paint::Text(cr, "on the web  \xE2\x80\xBA", 518, 552, Paint::TAlign::Left, Paint::inkSoft);
}

// Copies the columns from left up to but not including right, at full height, into a clip of one
// frame. Both bounds must lie within the picture.
TClipBuilder Strip(const TImage& whole, int left, int right)
{
    TImage strip(right - left, whole.height);
    for (int y = 0; y < whole.height; ++y)
        for (int x = left; x < right; ++x)
            strip.SetPixel(x - left, y, whole.Pixel(x, y));
    // The strip is a new image and takes over none of the whole picture's properties by itself, so
    // the colour key is handed on explicitly.
    strip.colourKey = whole.colourKey;
    TClipBuilder clip;
    clip.AddFrame(clip.AddImage(strip));
    return clip;
}

} // namespace

void AddTableArt(TArtSet& art)
{
    OCairoSurface surface(width, height);
    cairo_t* cr = surface.Context();
    WoodTable(cr);
    Canvas(cr);
    TitleBar(cr);
    ScoreCard(cr);
    LevelCard(cr);
    Palette(cr);
    PublisherSign(cr);
    BrushJar(cr);
    Tray(cr);
    const TImage whole = surface.Opaque(Paint::wood, Paint::key);
    // The three ranges meet without gap or overlap: 190 + 476 + 134 = 800. A cut that moves has to
    // move in both strips it separates.
    art.clips.emplace_back("DAT/Obj/back1.dat", Strip(whole, 0, 190));
    art.clips.emplace_back("DAT/Obj/back2.dat", Strip(whole, 190, 666));
    art.clips.emplace_back("DAT/Obj/back3.dat", Strip(whole, 666, width));

    // The same card headed "Board", for the heading alone: the paper is the same, so the patch
    // sits on the card unseen but for its word.
    OCairoSurface boardCard(width, height);
    cairo_t* board = boardCard.Context();
    // The wood is repeated under the card so that both surfaces are built up alike. The canvas can
    // be left out, as it starts at 128 and the patch ends at 106.
    WoodTable(board);
    LevelCard(board, "Board");
    const TImage card = boardCard.Opaque(Paint::wood, Paint::key);
    TImage heading(headingRight - headingLeft, headingBottom - headingTop);
    for (int y = headingTop; y < headingBottom; ++y)
        for (int x = headingLeft; x < headingRight; ++x)
            heading.SetPixel(x - headingLeft, y - headingTop, card.Pixel(x, y));
    // Like a strip, the patch needs the key of the picture it was cut from.
    heading.colourKey = card.colourKey;
    TClipBuilder clip;
    clip.AddFrame(clip.AddImage(heading));
    // The patch must be shown with its corner at (22, 240) in the scene, where it was cut out, for
    // its paper to line up with the card's.
    art.clips.emplace_back("DAT/Obj/boardcard.dat", clip);
}
