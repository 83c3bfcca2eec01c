/*
 * Turns packed sRGB colours into linear light, passes them through a 3 x 3 matrix for the chosen
 * vision, and measures how far apart two colours look. The integer overloads of Simulate and
 * Difference decode with ToLinear and hand over to the TLinear ones; Simulate then packs its
 * result with FromLinear, while Difference goes on with the unrounded values. A simulated channel
 * may lie outside 0 to 1 until Encode or ToLab clamps it. No state is kept between calls.
 */
#include "ColourVision.h"

#include <algorithm>
#include <cmath>

namespace ColourVision {

namespace {

constexpr double pi = 3.14159265358979323846;

using TMatrix = std::array<std::array<double, 3>, 3>;

// Machado, Oliveira and Fernandes (2009), severity 1.0, for linear RGB.
constexpr TMatrix protanopia{
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
// Each row of the three matrices adds up to 1 within rounding, here 0.367322 + 0.860646 -
// 0.227968, so greys and white come through unchanged. An edited coefficient has to keep that sum.
constexpr TMatrix deuteranopia{
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
constexpr TMatrix tritanopia{
    {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};

double Decode(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double Encode(double v)
{
    // Without the clamp a slightly negative channel would become a huge unsigned number in
    // FromLinear and spill into the other bytes.
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

struct TLab
{
    double l, a, b;
};

TLab ToLab(const TLinear& c)
{
    // The simulation may leave the gamut a little; the display clips it the same way.
    const double r = std::clamp(c.r, 0.0, 1.0);
    const double g = std::clamp(c.g, 0.0, 1.0);
    const double b = std::clamp(c.b, 0.0, 1.0);
    // The divisors are the sums of the x and z rows, so white gives x = y = z = 1 and thus l =
    // 100, a = b = 0.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    // The straight piece replaces the cube root near black; both give 24 / 116 at the threshold,
    // so the curve has no step.
    const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Degrees(double radians)
{
    const double d = radians * 180 / pi;
    return d < 0 ? d + 360 : d;
}

double Radians(double degrees)
{
    return degrees * pi / 180;
}

// Sharma, Wu and Dalal's statement of CIEDE2000, with kL = kC = kH = 1.
double Ciede2000(const TLab& x, const TLab& y)
{
    const double c1 = std::hypot(x.a, x.b);
    const double c2 = std::hypot(y.a, y.b);
    const double cMean7 = std::pow((c1 + c2) / 2, 7);
    // Stretches a for dull colours: g is 0.5 at zero chroma and fades towards 0 as chroma grows.
    const double g = 0.5 * (1 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * x.a;
    const double a2 = (1 + g) * y.a;
    const double cp1 = std::hypot(a1, x.b);
    const double cp2 = std::hypot(a2, y.b);
    // A grey has no hue, so it gets 0, and the steps below leave out the hue difference.
    const double h1 = cp1 == 0 ? 0 : Degrees(std::atan2(x.b, a1));
    const double h2 = cp2 == 0 ? 0 : Degrees(std::atan2(y.b, a2));

    const double dL = y.l - x.l;
    const double dC = cp2 - cp1;
    double dh = 0;
    if (cp1 * cp2 != 0) {
        // Takes the shorter way round the circle: from 350 to 10 degrees is -340, which becomes
        // 20.
        dh = h2 - h1;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(Radians(dh / 2));

    const double lMean = (x.l + y.l) / 2;
    const double cpMean = (cp1 + cp2) / 2;
    // For hues 350 and 10 the plain mean would be 180, on the opposite side; the wrapped one is 0.
    // With a grey, the sum is simply the other colour's hue.
    double hMean = h1 + h2;
    if (cp1 * cp2 != 0) {
        if (std::abs(h1 - h2) <= 180)
            hMean /= 2;
        else
            hMean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(Radians(hMean - 30)) + 0.24 * std::cos(Radians(2 * hMean)) +
                     0.32 * std::cos(Radians(3 * hMean + 6)) - 0.20 * std::cos(Radians(4 * hMean - 63));
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double cpMean7 = std::pow(cpMean, 7);
    const double rc = 2 * std::sqrt(cpMean7 / (cpMean7 + std::pow(25.0, 7)));
    const double l50 = (lMean - 50) * (lMean - 50);
    const double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
    const double sc = 1 + 0.045 * cpMean;
    const double sh = 1 + 0.015 * cpMean * t;
    const double rt = -std::sin(Radians(2 * dTheta)) * rc;
    const double tl = dL / sl;
    const double tc = dC / sc;
    const double th = dH / sh;
    return std::sqrt(tl * tl + tc * tc + th * th + rt * tc * th);
}

} // namespace

const char* Name(TVision vision)
{
    switch (vision) {
    case TVision::Normal:
        return "normal vision";
    case TVision::Protanopia:
        return "protanopia";
    case TVision::Deuteranopia:
        return "deuteranopia";
    case TVision::Tritanopia:
        return "tritanopia";
    }
    return "";
}

TLinear ToLinear(std::uint32_t colour)
{
    return {Decode(((colour >> 16) & 0xFF) / 255.0), Decode(((colour >> 8) & 0xFF) / 255.0),
            Decode((colour & 0xFF) / 255.0)};
}

std::uint32_t FromLinear(const TLinear& colour)
{
    // Encode's clamp keeps each rounded value within 0 to 255, so the shifted bytes cannot
    // overlap.
    const auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(Encode(v) * 255)); };
    return (byte(colour.r) << 16) | (byte(colour.g) << 8) | byte(colour.b);
}

TLinear Simulate(const TLinear& colour, TVision vision)
{
    // A new TVision value needs its own case, because the code after the switch dereferences
    // matrix.
    const TMatrix* matrix = nullptr;
    switch (vision) {
    case TVision::Normal:
        return colour;
    case TVision::Protanopia:
        matrix = &protanopia;
        break;
    case TVision::Deuteranopia:
        matrix = &deuteranopia;
        break;
    case TVision::Tritanopia:
        matrix = &tritanopia;
        break;
    }
    const TMatrix& m = *matrix;
    return {m[0][0] * colour.r + m[0][1] * colour.g + m[0][2] * colour.b,
            m[1][0] * colour.r + m[1][1] * colour.g + m[1][2] * colour.b,
            m[2][0] * colour.r + m[2][1] * colour.g + m[2][2] * colour.b};
}

std::uint32_t Simulate(std::uint32_t colour, TVision vision)
{
    return FromLinear(Simulate(ToLinear(colour), vision));
}

double Difference(const TLinear& a, const TLinear& b)
{
    return Ciede2000(ToLab(a), ToLab(b));
}

double Difference(std::uint32_t a, std::uint32_t b, TVision vision)
{
    return Difference(Simulate(ToLinear(a), vision), Simulate(ToLinear(b), vision));
}

} // namespace ColourVision
