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
TClipFile Ball(int colour)
{
    return LoadClip("DAT\\Balls\\ball" + std::to_string(colour) + ".dat");
}

std::uint32_t BodyColour(int colour)
{
    const TClipFile ball = Ball(colour);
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

// The symbol's pixels: the near-white ones in the middle of the drop, where neither the
// shine at the upper left nor the paint itself is ever that light.
std::vector<bool> SymbolMask(const TImage& image)
{
    std::vector<bool> mask;
    for (int y = 8; y < 22; ++y) {
        for (int x = 8; x < 22; ++x) {
            const std::uint32_t pixel = image.Pixel(x, y);
            const bool light = pixel != image.colourKey && ((pixel >> 16) & 0xFF) >= 200 &&
                               ((pixel >> 8) & 0xFF) >= 200 && (pixel & 0xFF) >= 200;
            mask.push_back(light);
        }
    }
    return mask;
}

// A symbol about 12 pixels across covers some 40 pixels or more; two different shapes
// centred on the same spot leave well over a dozen pixels that only one of them covers.
TEST(Palette, EveryDropCarriesASymbolOfItsOwnShape)
{
    for (const int frame : {3, 27}) {
        std::vector<std::vector<bool>> masks;
        for (int colour = 0; colour < 6; ++colour) {
            const TClipFile ball = Ball(colour);
            ASSERT_GT(ball.frames.size(), static_cast<std::size_t>(frame));
            masks.push_back(SymbolMask(ball.frames[static_cast<std::size_t>(frame)].image));
            EXPECT_GE(std::count(masks.back().begin(), masks.back().end(), true), 30)
                << "drop " << colour << " frame " << frame;
        }
        for (std::size_t a = 0; a < masks.size(); ++a) {
            for (std::size_t b = a + 1; b < masks.size(); ++b) {
                int differing = 0;
                for (std::size_t i = 0; i < masks[a].size(); ++i)
                    differing += masks[a][i] != masks[b][i];
                EXPECT_GE(differing, 15) << "drops " << a << " and " << b << " frame " << frame;
            }
        }
    }
}

} // namespace
