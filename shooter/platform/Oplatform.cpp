#include "Oplatform.h"

#include "Otextengine.h"

#include <atomic>

namespace {

std::atomic<OPlatform*> current{nullptr};

} // namespace

OPlatform::OPlatform() = default;

OPlatform::~OPlatform()
{
    OPlatform* self = this;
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

OTextEngine& OPlatform::Text()
{
    std::call_once(textOnce, [this] { text = std::make_unique<OTextEngine>(); });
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
