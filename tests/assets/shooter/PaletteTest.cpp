#include "ColourVision.h"
#include "ShooterFiles.h"

#include <algorithm>
#include <array>
#include <cstdlib>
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

int ChannelDistance(std::uint32_t a, std::uint32_t b)
{
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8)
        sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return sum;
}

// The symbol's pixels, its edge included: those in the middle of the drop that lie far
// from the paint's own colour. The shine at the upper left stays outside this square.
std::vector<bool> SymbolMask(const TImage& image, std::uint32_t body)
{
    std::vector<bool> mask;
    for (int y = 8; y < 22; ++y) {
        for (int x = 8; x < 22; ++x) {
            const std::uint32_t pixel = image.Pixel(x, y);
            mask.push_back(pixel != image.colourKey && ChannelDistance(pixel, body) > 150);
        }
    }
    return mask;
}

// A symbol about 12 pixels across covers, with its edge, some 80 pixels or more (a
// shine-sized mark covers half that); two different shapes centred on the same spot
// leave a score of pixels or more that only one of them covers.
TEST(Palette, EveryDropCarriesASymbolOfItsOwnShape)
{
    for (const int frame : {3, 27}) {
        std::vector<std::vector<bool>> masks;
        for (int colour = 0; colour < 6; ++colour) {
            const TClipFile ball = Ball(colour);
            ASSERT_GT(ball.frames.size(), static_cast<std::size_t>(frame));
            masks.push_back(
                SymbolMask(ball.frames[static_cast<std::size_t>(frame)].image, BodyColour(colour)));
            EXPECT_GE(std::count(masks.back().begin(), masks.back().end(), true), 60)
                << "drop " << colour << " frame " << frame;
        }
        for (std::size_t a = 0; a < masks.size(); ++a) {
            for (std::size_t b = a + 1; b < masks.size(); ++b) {
                int differing = 0;
                for (std::size_t i = 0; i < masks[a].size(); ++i)
                    differing += masks[a][i] != masks[b][i];
                EXPECT_GE(differing, 18) << "drops " << a << " and " << b << " frame " << frame;
            }
        }
    }
}

} // namespace
