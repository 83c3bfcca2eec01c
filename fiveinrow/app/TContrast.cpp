/*
 * Picks black or white ink for a patch of pixels by averaging their relative luminances and
 * comparing the contrast ratio each ink would have against that mean.
 */
#include "TContrast.h"

#include <algorithm>
#include <cmath>

namespace TContrast {

double Luminance(std::uint32_t rgb)
{
    const auto linear = [](std::uint32_t channel) {
        const double c = static_cast<double>(channel & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

double Ratio(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

double MeanLuminance(const std::vector<std::uint32_t>& pixels)
{
    double sum = 0;
    for (const std::uint32_t pixel : pixels) {
        sum += Luminance(pixel);
    }
    return pixels.empty() ? 0 : sum / static_cast<double>(pixels.size());
}

std::uint32_t InkFor(const std::vector<std::uint32_t>& pixels)
{
    const double under = MeanLuminance(pixels);
    // An equal ratio goes to black; no pixels give a mean of 0 and so white, 21 against 1.
    return Ratio(under, Luminance(Black)) >= Ratio(under, Luminance(White)) ? Black : White;
}

} // namespace TContrast
