/*
 * Checks the contrast arithmetic at known values, then that the black or white ink chosen for a
 * set of colours is readable on their mean luminance.
 */
#include "TContrast.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(TContrastTest, RatiosAreTheGuidelinesOwn)
{
    using namespace TContrast;
    EXPECT_NEAR(Ratio(Luminance(Black), Luminance(White)), 21.0, 1e-9);
    // The two greys fall on either side of 4.5, so a small error in the luminance curve shows
    // here.
    EXPECT_NEAR(Ratio(Luminance(0x777777), Luminance(White)), 4.48, 0.01);
    EXPECT_NEAR(Ratio(Luminance(White), Luminance(0x767676)), 4.54, 0.01) << "either order";
    EXPECT_NEAR(Luminance(0xFF0000), 0.2126, 1e-9);
    EXPECT_NEAR(Luminance(0x00FF00), 0.7152, 1e-9);
}

TEST(TContrastTest, TheInkIsWhichStandsApartFromWhatLiesUnderIt)
{
    using namespace TContrast;
    const struct
    {
        const char* name;
        std::vector<std::uint32_t> under;
        std::uint32_t ink;
    } cases[] = {
        {"dark red", {0x8B0000}, White},
        {"light blue", {0x6FA8FF}, Black},
        {"yellow", {0xE8C040}, Black},
        {"half black, half white: the light wins", {Black, White}, Black},
        {"mid grey", {0x777777, 0x777777}, Black},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InkFor(c.under), c.ink);
        // Black's and white's ratios against one luminance multiply to 21, so the better is at
        // least about 4.58; mid grey comes close, with 4.69 against 4.48.
        EXPECT_GE(Ratio(Luminance(InkFor(c.under)), MeanLuminance(c.under)), ReadableRatio);
    }
}

} // namespace
