#pragma once

#include "PlatformTypes.h"
#include "TextEngine.h"
#include "TextFont.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

struct _FcConfig;
struct _TTF_Font;

// Measures and draws text for the game's windows. Faces are found by name through
// fontconfig, so "Arial", "Courier New" and "Times New Roman" resolve to the Liberation
// faces with the same metrics, and the weight picks the nearest face the family has.
// SDL_ttf rasterises, antialiased, without kerning, as the game's layouts were measured.
// A width stretches the glyphs horizontally; escapement and orientation are not applied
// (the game writes every line level).
// Opened fonts are kept for reuse; every operation is safe from any thread.
class OTextEngine final : public TTextEngine
{
public:
    OTextEngine();
    ~OTextEngine() override;
    OTextEngine(const OTextEngine&) = delete;
    OTextEngine& operator=(const OTextEngine&) = delete;

    // Width and cell height of a UTF-8 string (stray bytes read as in Utf8.h); a zero size
    // when the font cannot be had.
    TSize Measure(const TextFont& font, std::string_view text) override;
    void Draw(const TPixelBuffer& target, const TextFont& font, std::string_view text, int x, int y,
              const TRectI& clip, std::uint32_t colour, std::optional<std::uint32_t> backColour) override;

private:
    struct TFaceFile
    {
        std::string path;
        int index = 0;
        bool italicFace = false;
    };
    struct TFontCloser
    {
        void operator()(_TTF_Font* font) const;
    };
    struct TConfigCloser
    {
        void operator()(_FcConfig* config) const;
    };
    using TFontKey =
        std::tuple<std::string, int, bool, int, int, bool>; // face, weight, italic, height, width, underline

    const TFaceFile* FindFace(const std::string& face, int weight, bool italic);
    _TTF_Font* OpenFont(const TextFont& font);

    std::mutex mutex;
    bool ttfReady = false;
    std::unique_ptr<_FcConfig, TConfigCloser> config;
    std::map<std::tuple<std::string, int, bool>, std::optional<TFaceFile>> faces;
    std::map<TFontKey, std::unique_ptr<_TTF_Font, TFontCloser>> fonts;
};
