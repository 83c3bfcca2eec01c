#pragma once

#include <cstdint>
#include <vector>

// How far apart two colours stand for reading, as the web's accessibility guidelines measure
// it: the ratio of their relative luminances, each lightened by 0.05, from 1 (the same) to 21
// (black on white). Text wants 4.5 at least.
namespace TContrast {

constexpr double ReadableRatio = 4.5;
constexpr std::uint32_t Black = 0x000000;
constexpr std::uint32_t White = 0xFFFFFF;

// The relative luminance of a colour 0xRRGGBB in sRGB, 0 for black to 1 for white.
double Luminance(std::uint32_t rgb);

// The ratio of two relative luminances, the lighter over the darker.
double Ratio(double a, double b);

// The mean relative luminance of the pixels, the light they give together; 0 for none.
double MeanLuminance(const std::vector<std::uint32_t>& pixels);

// Black or white, whichever stands further apart from the pixels' mean luminance: one of the
// two always reaches 4.5 against any luminance.
std::uint32_t InkFor(const std::vector<std::uint32_t>& pixels);

} // namespace TContrast
