/*
 * Holds the process-wide pointer to the installed platform and the parts that backends share. Text
 * calls are forwarded to an engine made on first use.
 */
#include "Oplatform.h"

#include "TextEngine.h"

#include <atomic>

namespace {

std::atomic<OPlatform*> current{nullptr};

} // namespace

std::uint32_t SteadyMilliseconds(std::chrono::steady_clock::time_point moment)
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch());
    // The cast keeps the low 32 bits, so 4294967296 ms reads as 0 again.
    return static_cast<std::uint32_t>(elapsed.count());
}

OPlatform::OPlatform() = default;

std::uint32_t OPlatform::MillisecondsAt(std::chrono::steady_clock::time_point)
{
    return Milliseconds();
}

OPlatform::~OPlatform()
{
    OPlatform* self = this;
    // Clears the pointer only while it still names this object, so a platform installed since then
    // stays current.
    current.compare_exchange_strong(self, nullptr);
}

OPlatform* OPlatform::Current()
{
    return current.load();
}

void OPlatform::SetCurrent(OPlatform* platform)
{
    current.store(platform);
}

TTextEngine& OPlatform::Text()
{
    // Text may be asked for from several threads, and call_once lets just one of them make the
    // engine.
    std::call_once(textOnce, [this] { text = NewTextEngine(); });
    return *text;
}

TSize OPlatform::MeasureText(const TextFont& font, std::string_view value)
{
    return Text().Measure(font, value);
}

void OPlatform::DrawText(const TPixelBuffer& target, const TextFont& font, std::string_view value, int x,
                         int y, const TRectI& clip, std::uint32_t colour,
                         std::optional<std::uint32_t> backColour)
{
    Text().Draw(target, font, value, x, y, clip, colour, backColour);
}
