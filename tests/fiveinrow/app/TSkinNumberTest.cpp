/*
 * Checks the arithmetic on the skin value, where 1 to 8 fix a skin and 10 to 17 show the same
 * eight rows but move on with each new game.
 */
#include "TSkinNumber.h"

#include <gtest/gtest.h>

namespace {

TEST(TSkinNumberTest, RowOfFixedAndCyclingValues)
{
    EXPECT_EQ(TSkinNumber::Row(1), 0);
    EXPECT_EQ(TSkinNumber::Row(8), 7);
    EXPECT_EQ(TSkinNumber::Row(10), 0);
    EXPECT_EQ(TSkinNumber::Row(17), 7);
}

TEST(TSkinNumberTest, NewGameMovesOnlyCyclingSkins)
{
    for (int v = 1; v <= 8; ++v) {
        EXPECT_EQ(TSkinNumber::Advance(v), v);
    }
    for (int v = 10; v <= 16; ++v) {
        EXPECT_EQ(TSkinNumber::Advance(v), v + 1);
    }
    EXPECT_EQ(TSkinNumber::Advance(17), 10);
}

TEST(TSkinNumberTest, ChoosingCyclingKeepsTheSkinOnShow)
{
    // Choosing the cycle adds nine: 6 becomes 15, both are row 5, and the next game's 16 is row 6.
    EXPECT_EQ(TSkinNumber::Choose(6, TSkinNumber::CycleTag), 15);
    EXPECT_EQ(TSkinNumber::Row(15), TSkinNumber::Row(6));
    EXPECT_EQ(TSkinNumber::Row(TSkinNumber::Advance(15)), 6); // skin 7 in the next game
    for (int v = 10; v <= 17; ++v) {
        EXPECT_EQ(TSkinNumber::Choose(v, TSkinNumber::CycleTag), v);
    }
    EXPECT_EQ(TSkinNumber::Choose(15, 3), 3);
    EXPECT_EQ(TSkinNumber::ItemTag(3), 3);
    EXPECT_EQ(TSkinNumber::ItemTag(17), TSkinNumber::CycleTag);
}

} // namespace
