#pragma once

#include <array>
#include <cairo.h>
#include <cstdint>
#include <string>

// The studio's palette, its light and the small drawing vocabulary every piece of the
// shooter's art is made from. Colours are 0xRRGGBB. The light comes from the top left.
namespace Paint {

// The studio's lettering: a rounded, friendly face (Debian package fonts-comfortaa).
constexpr const char* fontFamily = "Comfortaa";

// The transparent colour of every sprite; no paint, wood or paper comes near it.
constexpr std::uint32_t key = 0xFF00FF;

constexpr std::uint32_t wood = 0xA86A3D;
constexpr std::uint32_t woodDark = 0x6E3F22;
constexpr std::uint32_t woodLight = 0xC98D58;
constexpr std::uint32_t canvas = 0xF4ECDC;
constexpr std::uint32_t paper = 0xFBF5E8;
constexpr std::uint32_t paperShade = 0xE9DCC3;
constexpr std::uint32_t ink = 0x3B2A20;
constexpr std::uint32_t inkSoft = 0x7A6553;
constexpr std::uint32_t edge = 0xD9772B;   // the painted edge of cards and dialogs
constexpr std::uint32_t swatch = 0x2F7F8C; // the standard button's paint
constexpr std::uint32_t brass = 0xC9A24A;
constexpr std::uint32_t linkBlue = 0x2458A8;

// The six paints. They stay apart in lightness as well as hue, so that players with
// protanopia, deuteranopia or tritanopia still see six different paints (the asset tests
// measure it), and each drop carries its own symbol, so a drop can be named without its
// colour at all.
enum class TSymbol
{
    Heart,
    Star,
    Triangle,
    Moon,
    Square,
    Cross
};
struct TPaint
{
    std::uint32_t colour;
    TSymbol symbol;
};
constexpr std::array<TPaint, 6> paints{{
    {0xF02811, TSymbol::Heart},    // vermilion
    {0xF6C21A, TSymbol::Star},     // yellow
    {0x109C70, TSymbol::Triangle}, // bluish green
    {0x5BD2FF, TSymbol::Moon},     // sky blue
    {0x004FB5, TSymbol::Square},   // ultramarine
    {0x7E0044, TSymbol::Cross},    // plum
}};

// Deterministic noise for textures, so the build writes the same bytes every time.
class TNoise
{
public:
    explicit TNoise(std::uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    // Uniform in [0, 1).
    double Next();
    double Range(double lo, double hi) { return lo + (hi - lo) * Next(); }

private:
    std::uint32_t state;
};

// A cairo pattern (a gradient) owned for the lifetime of the object.
class OPattern
{
public:
    explicit OPattern(cairo_pattern_t* pattern) : pattern(pattern) {}
    ~OPattern() { cairo_pattern_destroy(pattern); }
    OPattern(OPattern&& other) noexcept : pattern(other.pattern) { other.pattern = nullptr; }
    OPattern(const OPattern&) = delete;
    OPattern& operator=(const OPattern&) = delete;
    OPattern& operator=(OPattern&&) = delete;

    operator cairo_pattern_t*() const { return pattern; }

private:
    cairo_pattern_t* pattern;
};

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t);
std::uint32_t Lighter(std::uint32_t colour, double amount);
std::uint32_t Darker(std::uint32_t colour, double amount);

void SetColour(cairo_t* cr, std::uint32_t colour, double alpha = 1.0);
void AddColourStop(cairo_pattern_t* pattern, double offset, std::uint32_t colour, double alpha = 1.0);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// A sheet of paper: the paper colour with a soft fibre texture.
void PaperSheet(cairo_t* cr, double x, double y, double w, double h, double r, std::uint32_t colour,
                std::uint32_t seed);
// A hand-painted border along a rounded rectangle: several uneven brush passes.
void PaintedEdge(cairo_t* cr, double x, double y, double w, double h, double r, std::uint32_t colour,
                 double width, std::uint32_t seed);
// A soft shadow under a rounded rectangle, offset down and to the right.
void Shadow(cairo_t* cr, double x, double y, double w, double h, double r, double spread, double alpha);

// A glossy paint drop of radius r at (cx, cy), squashed by sx, sy and turned by angle
// (radians) around its centre, with its colour's symbol in the middle.
void Drop(cairo_t* cr, double cx, double cy, double r, const TPaint& paint, double sx = 1, double sy = 1,
          double angle = 0);
// A paint's symbol alone, about s across, centred at (x, y): a light shape with a dark
// edge in the paint's own shade, so it reads on light and dark paints alike.
void Symbol(cairo_t* cr, const TPaint& paint, double x, double y, double s);
// The outline of a teardrop with its tip at (tipX, tipY) and its round body of radius r
// centred length further on; at angle 0 (radians) the body hangs straight below the tip.
void TearPath(cairo_t* cr, double tipX, double tipY, double r, double length, double angle);

// Text in the studio's font, set by UseFont; x is the left end or the middle of the line.
enum class TAlign
{
    Left,
    Centre
};
void UseFont(cairo_t* cr, double size, bool bold = true);
// The advance width of the text in the current font.
double TextWidth(cairo_t* cr, const std::string& text);
void Text(cairo_t* cr, const std::string& text, double x, double baseline, TAlign align,
          std::uint32_t colour);
// Text with a dark outline and a soft shadow below it, for captions on paint.
void EmbossedText(cairo_t* cr, const std::string& text, double x, double baseline, TAlign align,
                  std::uint32_t colour, std::uint32_t outline);
// The baseline that centres capital letters of the current font vertically on y.
double CentredBaseline(cairo_t* cr, double y);

} // namespace Paint
