/*
 * Works out a whole scale factor from 1 to 8. DesktopScale gathers the environment and the X
 * resources, and DesktopScaleFrom decides: a usable GDK_SCALE wins, then the first Xft.dpi line,
 * then 1.
 */
#include "DesktopScale.h"

#include <X11/Xlib.h>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A whole number at the start of text, or 0.
int LeadingNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Written as !(value > 0) so that a NaN is refused too. A fraction is cut off: "1.5" gives 1.
    if (error != std::errc() || end == text.data() || !(value > 0) || value > 10000)
        return 0;
    return static_cast<int>(value);
}

} // namespace

int DesktopScaleFrom(const char* gdkScale, std::string_view xResources)
{
    if (gdkScale != nullptr) {
        const int factor = LeadingNumber(gdkScale);
        // A factor outside 1..8 is passed over and the font resolution decides.
        if (factor >= 1 && factor <= 8)
            return factor;
    }
    // One resource a line: "name:\tvalue".
    constexpr std::string_view key = "Xft.dpi:";
    for (std::size_t at = 0; at < xResources.size();) {
        std::size_t end = xResources.find('\n', at);
        if (end == std::string_view::npos)
            end = xResources.size();
        const std::string_view line = xResources.substr(at, end - at);
        if (line.starts_with(key)) {
            const int dpi = LeadingNumber(line.substr(key.size()));
            // 192 gives 2, 288 gives 3 and 960 stops at 8; 144 stays at 1.
            return dpi >= 192 ? std::min(dpi / 96, 8) : 1;
        }
        at = end + 1;
    }
    return 1;
}

int DesktopScale()
{
    std::string resources;
    if (const char* const display = std::getenv("DISPLAY"); display != nullptr && *display != '\0') {
        const std::unique_ptr<Display, int (*)(Display*)> connection(XOpenDisplay(display), XCloseDisplay);
        // The string belongs to the connection, so it is copied before the connection closes.
        if (connection)
            if (const char* const text = XResourceManagerString(connection.get()))
                resources = text;
    }
    return DesktopScaleFrom(std::getenv("GDK_SCALE"), resources);
}
