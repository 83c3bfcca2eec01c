#include "ColourVision.h"
#include "ShooterFiles.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using ColourVision::TVision;

// The colour a player takes a drop to be: the median of each channel over the opaque
// pixels of the resting frame, which the symbol, the edge and the shine are too small to
// move.
std::uint32_t BodyColour(int colour)
{
    const TClipFile ball = LoadClip("DAT\\Balls\\ball" + std::to_string(colour) + ".dat");
    EXPECT_GT(ball.frames.size(), 3u);
    if (ball.frames.size() <= 3)
        return 0;
    const TImage& image = ball.frames[3].image;
    std::array<std::vector<std::uint32_t>, 3> channels;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t pixel = image.Pixel(x, y);
            if (pixel == image.colourKey)
                continue;
            for (int c = 0; c < 3; ++c)
                channels[static_cast<std::size_t>(c)].push_back((pixel >> (16 - 8 * c)) & 0xFF);
        }
    }
    std::uint32_t body = 0;
    for (std::vector<std::uint32_t>& channel : channels) {
        EXPECT_FALSE(channel.empty());
        if (channel.empty())
            return 0;
        const auto middle = channel.begin() + static_cast<std::ptrdiff_t>(channel.size() / 2);
        std::nth_element(channel.begin(), middle, channel.end());
        body = (body << 8) | *middle;
    }
    return body;
}

struct TFloor
{
    TVision vision;
    double least;
};

// How far apart every two paints must stay: clearly different hues for normal vision,
// and still clearly different paints under each full dichromacy.
const TFloor floors[] = {
    {TVision::Normal, 25}, {TVision::Protanopia, 15}, {TVision::Deuteranopia, 15}, {TVision::Tritanopia, 15}};

TEST(Palette, EveryTwoDropsStayApartForColourBlindPlayers)
{
    std::array<std::uint32_t, 6> bodies{};
    for (int colour = 0; colour < 6; ++colour)
        bodies[static_cast<std::size_t>(colour)] = BodyColour(colour);
    for (const TFloor& floor : floors) {
        for (std::size_t a = 0; a < bodies.size(); ++a) {
            for (std::size_t b = a + 1; b < bodies.size(); ++b) {
                EXPECT_GE(ColourVision::Difference(bodies[a], bodies[b], floor.vision), floor.least)
                    << "drops " << a << " and " << b << " under " << ColourVision::Name(floor.vision);
            }
        }
    }
}

} // namespace
