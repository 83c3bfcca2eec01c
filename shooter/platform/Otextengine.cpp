/*
 * Turns a font record and UTF-8 text into a size or into blended pixels. Measure and Draw both
 * clean the text, take the lock and ask OpenFont for a font; OpenFont in turn asks FindFace which
 * file fontconfig matches to the face, weight and slant. Two caches back this: face lookups, kept
 * for the engine's lifetime, and opened fonts, emptied when full. Since emptying closes fonts, the
 * lock must stay held for as long as a font pointer is in use.
 */
#include "Otextengine.h"

#include "Utf8.h"

#include <SDL_ttf.h>
#include <algorithm>
#include <cstring>
#include <fontconfig/fontconfig.h>

namespace {

// The size a height of 0 stands for: the usual 12-point text of a 96-dpi screen.
constexpr int defaultEmHeight = 16;
// Opened fonts kept at most; zooming makes new sizes, so the cache is emptied beyond it.
constexpr std::size_t fontCacheLimit = 64;

struct TPatternCloser
{
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternCloser>;

struct TSurfaceCloser
{
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

// Font sizes are set as one point at a chosen resolution, which sets the pixel size of
// the em square in steps of 1/72 pixel.
bool SetEmPixels(TTF_Font* font, unsigned int dpi)
{
    // One point is 1/72 inch, so the em square is dpi / 72 pixels: 1152 dpi gives 16 pixels.
    return TTF_SetFontSizeDPI(font, 1, dpi, dpi) == 0;
}

// The average character width of the face at its current size, as the width of a font
// record means it: the mean advance of the lower-case letters and the space.
double AverageCharWidth(TTF_Font* font)
{
    int width = 0;
    if (TTF_SizeText(font, "abcdefghijklmnopqrstuvwxyz ", &width, nullptr) != 0)
        return 0;
    // The sample string holds 26 letters and one space, hence 27.
    return width / 27.0;
}

// Stretches the glyphs horizontally so that the average character is width pixels wide.
void SetAverageWidth(TTF_Font* font, unsigned int dpi, int width)
{
    const double natural = AverageCharWidth(font);
    if (natural <= 0)
        return;
    // Scales the horizontal resolution alone, so the height stays. At 1152 dpi with a natural
    // average of 8 pixels, a width of 10 gives 1152 * 10 / 8 = 1440 dpi.
    const double horizontal = dpi * width / natural;
    TTF_SetFontSizeDPI(font, 1, static_cast<unsigned int>(std::max(1.0, horizontal + 0.5)), dpi);
}

// The largest size whose cell (ascent plus descent) is at most cellHeight pixels.
unsigned int DpiForCellHeight(TTF_Font* font, int cellHeight)
{
    // Binary search over resolutions, from 1 up to an em of twice the cell height (2880 for a cell
    // of 20). The middle is rounded up because low = middle would otherwise stop advancing once
    // the two are neighbours. The font is left at the last size tried, not the result, so the
    // caller has to set the size again.
    unsigned int low = 1;
    unsigned int high = static_cast<unsigned int>(cellHeight) * 72U * 2U;
    while (low < high) {
        const unsigned int middle = (low + high + 1) / 2;
        if (SetEmPixels(font, middle) && TTF_FontHeight(font) <= cellHeight)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

// The text as SDL_ttf is given it: up to a zero byte, and well-formed, because SDL_ttf
// would read a stray byte as the start of a sequence and swallow the characters after it.
std::string RenderableText(std::string_view text)
{
    return Utf8WellFormed(text.substr(0, text.find('\0')));
}

void PutPixel(std::uint8_t* pixel, std::uint32_t colour)
{
    // Colours carry red in the low byte while the buffer stores blue first, so the bytes are
    // reversed: 0x0000FF, pure red, is written as 0, 0, 255.
    pixel[0] = static_cast<std::uint8_t>(colour >> 16);
    pixel[1] = static_cast<std::uint8_t>(colour >> 8);
    pixel[2] = static_cast<std::uint8_t>(colour);
}

} // namespace

void OTextEngine::TFontCloser::operator()(_TTF_Font* font) const
{
    TTF_CloseFont(font);
}

void OTextEngine::TConfigCloser::operator()(_FcConfig* config) const
{
    FcConfigDestroy(config);
}

OTextEngine::OTextEngine() : ttfReady(TTF_Init() == 0), config(FcInitLoadConfigAndFonts()) {}

OTextEngine::~OTextEngine()
{
    // The fonts must be closed before TTF_Quit shuts the library down; left to the member's own
    // destruction, they would be closed after it.
    fonts.clear();
    if (ttfReady)
        TTF_Quit();
}

const OTextEngine::TFaceFile* OTextEngine::FindFace(const std::string& face, int weight, bool italic)
{
    // Failed lookups are remembered as empty entries, so a missing face is searched for once. The
    // returned pointer stays good because map nodes do not move and no entry is erased.
    const auto key = std::make_tuple(face, weight, italic);
    if (const auto found = faces.find(key); found != faces.end())
        return found->second ? &*found->second : nullptr;

    std::optional<TFaceFile> file;
    if (config) {
        const TPattern pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
        FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
        FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
        // Applies the configured aliases and fills in unset properties, which fontconfig expects
        // before a match.
        FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        const TPattern match(FcFontMatch(config.get(), pattern.get(), &result));
        FcChar8* path = nullptr;
        if (match && FcPatternGetString(match.get(), FC_FILE, 0, &path) == FcResultMatch) {
            TFaceFile found;
            // The path string belongs to the matched pattern, so it is copied before the pattern
            // is destroyed.
            found.path = reinterpret_cast<const char*>(path);
            FcPatternGetInteger(match.get(), FC_INDEX, 0, &found.index);
            int slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant);
            found.italicFace = slant != FC_SLANT_ROMAN;
            file = found;
        }
    }
    const auto inserted = faces.emplace(key, file).first;
    return inserted->second ? &*inserted->second : nullptr;
}

// Call with the mutex held. The cache owns the returned font, and a later call that empties the
// cache closes it.
_TTF_Font* OTextEngine::OpenFont(const TextFont& font)
{
    if (!ttfReady)
        return nullptr;
    // The length is bounded because a name that fills the array has no terminating zero.
    const std::string face(font.face, strnlen(font.face, sizeof font.face));
    const int weight = font.weight > 0 ? std::clamp(font.weight, 1, 1000) : 400;
    const TFontKey key{
        face, weight, font.italic != 0, font.height, std::max(font.width, 0), font.underline != 0};
    if (const auto found = fonts.find(key); found != fonts.end())
        return found->second.get();

    const TFaceFile* file = FindFace(face, weight, font.italic != 0);
    if (file == nullptr)
        return nullptr;
    std::unique_ptr<TTF_Font, TFontCloser> opened(
        TTF_OpenFontIndexDPI(file->path.c_str(), 1, file->index, 72, 72));
    if (!opened)
        return nullptr;
    // A positive height is the whole cell and needs the search; a negative one is the em height,
    // so -12 gives 72 * 12 = 864 dpi, or 12 pixels. Zero takes the default em.
    const unsigned int dpi =
        font.height > 0 ? DpiForCellHeight(opened.get(), font.height)
                        : 72U * static_cast<unsigned int>(font.height < 0 ? -font.height : defaultEmHeight);
    SetEmPixels(opened.get(), dpi);
    TTF_SetFontKerning(opened.get(), 0);
    if (font.width > 0)
        SetAverageWidth(opened.get(), dpi, font.width);
    int style = TTF_STYLE_NORMAL;
    // Slants the glyphs artificially just when the matched face is upright; a true italic would
    // otherwise be slanted twice.
    if (font.italic != 0 && !file->italicFace)
        style |= TTF_STYLE_ITALIC;
    if (font.underline != 0)
        style |= TTF_STYLE_UNDERLINE;
    TTF_SetFontStyle(opened.get(), style);

    // Emptied before the insertion, so the font about to be returned survives.
    if (fonts.size() >= fontCacheLimit)
        fonts.clear();
    return fonts.emplace(key, std::move(opened)).first->second.get();
}

TSize OTextEngine::Measure(const TextFont& font, std::string_view text)
{
    const std::lock_guard lock(mutex);
    TTF_Font* const opened = OpenFont(font);
    if (opened == nullptr)
        return {};
    // Empty text keeps the cell height with zero width.
    TSize size{0, TTF_FontHeight(opened)};
    const std::string formed = RenderableText(text);
    if (!formed.empty() && TTF_SizeUTF8(opened, formed.c_str(), &size.width, nullptr) != 0)
        return {};
    return size;
}

void OTextEngine::Draw(const TPixelBuffer& target, const TextFont& font, std::string_view text, int x, int y,
                       const TRectI& clip, std::uint32_t colour, std::optional<std::uint32_t> backColour)
{
    const std::string formed = RenderableText(text);
    if (formed.empty() || target.IsEmpty())
        return;
    // Everything drawn below is cut to this rectangle, which keeps the writes inside the buffer
    // even when x or y is negative.
    const TRectI bounds = clip.Intersect({0, 0, target.width, target.height});
    if (bounds.IsEmpty())
        return;

    const std::lock_guard lock(mutex);
    TTF_Font* const opened = OpenFont(font);
    if (opened == nullptr)
        return;
    int width = 0;
    if (TTF_SizeUTF8(opened, formed.c_str(), &width, nullptr) != 0)
        return;

    if (backColour) {
        // The background covers the full text cell, and goes down first so that the glyph edges
        // blend with it.
        const TRectI cell = TRectI{x, y, x + width, y + TTF_FontHeight(opened)}.Intersect(bounds);
        for (int row = cell.top; row < cell.bottom; ++row) {
            std::uint8_t* pixel = target.Row(row) + cell.left * 3;
            for (int column = cell.left; column < cell.right; ++column, pixel += 3)
                PutPixel(pixel, *backColour);
        }
    }

    const SDL_Color ink{static_cast<Uint8>(colour), static_cast<Uint8>(colour >> 8),
                        static_cast<Uint8>(colour >> 16), 255};
    const std::unique_ptr<SDL_Surface, TSurfaceCloser> glyphs(
        TTF_RenderUTF8_Blended(opened, formed.c_str(), ink));
    // The loop below reads 32-bit pixels and takes coverage from their alpha, so other formats are
    // not drawn.
    if (!glyphs || glyphs->format->BytesPerPixel != 4 || glyphs->format->Amask == 0)
        return;
    const TRectI area = TRectI{x, y, x + glyphs->w, y + glyphs->h}.Intersect(bounds);
    // The glyphs come in the ink colour; their alpha is the coverage.
    const SDL_PixelFormat* const format = glyphs->format;
    const std::uint8_t inkBytes[3] = {ink.b, ink.g, ink.r};
    for (int row = area.top; row < area.bottom; ++row) {
        // Skips the clipped part of the glyphs: with x = -5 and a left bound of 0, reading starts
        // at glyph column 5.
        const auto* source =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(glyphs->pixels) +
                                                   (row - y) * glyphs->pitch) +
            (area.left - x);
        std::uint8_t* pixel = target.Row(row) + area.left * 3;
        for (int column = area.left; column < area.right; ++column, ++source, pixel += 3) {
            const int alpha = static_cast<int>((*source & format->Amask) >> format->Ashift);
            if (alpha == 0)
                continue;
            // Moves the pixel towards the ink by alpha / 255: 200 under ink 0 at alpha 51 becomes
            // 200 - 40 = 160, and alpha 255 gives the ink exactly.
            for (int i = 0; i < 3; ++i)
                pixel[i] = static_cast<std::uint8_t>(pixel[i] + (inkBytes[i] - pixel[i]) * alpha / 255);
        }
    }
}
