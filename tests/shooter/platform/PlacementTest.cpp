#include "Placement.h"

#include <gtest/gtest.h>

namespace {

struct TPlacementCase
{
    int placement;
    TRectI reference;
    TSize scene;
    TPoint expected;
};

TEST(Placement, CentresOnTheAxesOfItsBits)
{
    const TRectI screen{0, 0, 1280, 1024};
    const TRectI owner{100, 50, 900, 650};
    const TPlacementCase cases[] = {
        {15, screen, {339, 413}, {470, 305}},
        {15, owner, {339, 413}, {330, 143}},
        {3, owner, {339, 413}, {330, 7}},               // horizontal only: y stays
        {1, owner, {339, 413}, {330, 7}},               // a single bit of an axis centres on it
        {8, owner, {339, 413}, {3, 143}},               // vertical only: x stays
        {0, owner, {339, 413}, {3, 7}},                 // no placement: untouched
        {15, owner, {0, 413}, {3, 7}},                  // empty scene: untouched
        {15, {0, 0, 100, 100}, {201, 201}, {-50, -50}}, // larger than the reference: truncated toward zero
    };
    for (const TPlacementCase& c : cases) {
        const TPoint origin = PlacedOrigin(c.placement, c.reference, c.scene, {3, 7});
        EXPECT_EQ(origin.x, c.expected.x) << "placement " << c.placement;
        EXPECT_EQ(origin.y, c.expected.y) << "placement " << c.placement;
    }
}

TEST(Placement, ClientSizeIsLimitedToTheScreen)
{
    const TSize screen{1280, 1024};
    EXPECT_EQ(LimitToScreen({800, 600}, screen).width, 800);
    EXPECT_EQ(LimitToScreen({2000, 600}, screen).width, 1280);
    EXPECT_EQ(LimitToScreen({800, 0}, screen).height, 1024);
    EXPECT_EQ(LimitToScreen({-5, 600}, screen).width, 1280);
}

TEST(Placement, RoundedRectangleCutsOnlyTheCorners)
{
    const TSize size{256, 333};
    const TSize ellipse{55, 55};
    EXPECT_FALSE(InsideRoundedRect(0, 0, size, ellipse));
    EXPECT_FALSE(InsideRoundedRect(255, 332, size, ellipse));
    EXPECT_FALSE(InsideRoundedRect(5, 5, size, ellipse));
    EXPECT_TRUE(InsideRoundedRect(10, 10, size, ellipse));
    EXPECT_TRUE(InsideRoundedRect(0, 166, size, ellipse)); // middle of an edge
    EXPECT_TRUE(InsideRoundedRect(128, 0, size, ellipse));
    EXPECT_FALSE(InsideRoundedRect(256, 166, size, ellipse)); // outside the rectangle
    EXPECT_TRUE(InsideRoundedRect(0, 0, size, {0, 0}));       // no ellipse: a plain rectangle
}

} // namespace
