#pragma once

#include <array>
#include <cstdint>

// How the games' colours look to players with one of the three dichromacies, and how far
// apart two colours look. The simulation is the full-severity model of Machado, Oliveira
// and Fernandes (2009), a 3 x 3 matrix applied to linear RGB; the distance is CIEDE2000
// in CIELAB under D65. Colours are sRGB, 0xRRGGBB.
namespace ColourVision {

enum class TVision
{
    Normal,
    Protanopia,
    Deuteranopia,
    Tritanopia
};
constexpr std::array<TVision, 4> visions{TVision::Normal, TVision::Protanopia, TVision::Deuteranopia,
                                         TVision::Tritanopia};

const char* Name(TVision vision);

struct TLinear
{
    double r, g, b;
};

TLinear ToLinear(std::uint32_t colour);
std::uint32_t FromLinear(const TLinear& colour);
TLinear Simulate(const TLinear& colour, TVision vision);
// The colour as a player with that vision sees it, rounded back to sRGB bytes.
std::uint32_t Simulate(std::uint32_t colour, TVision vision);

// CIEDE2000 between two linear RGB colours.
double Difference(const TLinear& a, const TLinear& b);
// CIEDE2000 between two colours as a player with that vision sees them.
double Difference(std::uint32_t a, std::uint32_t b, TVision vision = TVision::Normal);

} // namespace ColourVision
