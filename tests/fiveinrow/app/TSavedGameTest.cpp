/*
 * Checks the saved game in two steps: the stones' text must turn into a list of cells and back
 * without loss, and the values around that list must agree with one another. A text with one bad
 * cell gives no list at all, while an empty text gives an empty list. Consistency ties the move
 * counter to the number of stones, and is looser for a game that is being looked back on.
 */
#include "TSavedGame.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using TStones = std::vector<TSavedGame::TStone>;

TEST(TSavedGameTest, StonesTextReadsBackAsWritten)
{
    TSavedGame game;
    game.stones = {{1, 1}, {25, 25}, {10, 3}, {4, 17}};
    EXPECT_EQ(game.StonesText(), "1:1 25:25 10:3 4:17");
    EXPECT_EQ(TSavedGame::ParseStones(game.StonesText()), game.stones);
    EXPECT_EQ(TSavedGame::ParseStones(""), TStones{});
    EXPECT_EQ(TSavedGame::ParseStones("  3:4   5:6 "), (TStones{{3, 4}, {5, 6}}))
        << "spaces between are spaces";
}

TEST(TSavedGameTest, AnythingButCellsIsNoListOfStones)
{
    for (const char* text :
         {"3", "3:", ":4", "3:4:5", "a:4", "3:b", "-3:4", "+3:4", "3.0:4", "1000:1", "3,4", "3:4,"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TSavedGame::ParseStones(text), std::nullopt);
    }
}

TEST(TSavedGameTest, ConsistentWhenTheValuesAgree)
{
    // One move stands for two stones, the player's and the computer's reply. Each case below
    // spoils a fresh copy, so no change carries over to the next.
    TSavedGame good;
    good.size = 10;
    good.skill = 2;
    good.moves = 1;
    good.stones = {{5, 5}, {4, 4}};
    EXPECT_TRUE(good.Consistent());
    const struct
    {
        const char* name;
        void (*spoil)(TSavedGame&);
    } cases[] = {
        {"size 12", [](TSavedGame& g) { g.size = 12; }},
        {"size 30", [](TSavedGame& g) { g.size = 30; }},
        {"level 0", [](TSavedGame& g) { g.skill = 0; }},
        {"level 5", [](TSavedGame& g) { g.skill = 5; }},
        {"rules 3", [](TSavedGame& g) { g.rule = 3; }},
        {"first mover -1", [](TSavedGame& g) { g.first = -1; }},
        {"a computer's first stone that is not there", [](TSavedGame& g) { g.computerBegan = true; }},
        {"the computer's turn", [](TSavedGame& g) { g.turn = 2; }},
        {"no moves", [](TSavedGame& g) { g.moves = 0, g.stones.clear(); }},
        {"more moves than stones", [](TSavedGame& g) { g.moves = 2; }},
        {"a stone without reply",
         [](TSavedGame& g) {
             // A third stone with the counter still at one: the player has moved and the computer
             // has not answered.
             g.stones.push_back({1, 1});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSavedGame game = good;
        c.spoil(game);
        EXPECT_FALSE(game.Consistent());
    }
}

TEST(TSavedGameTest, AGameLookedBackOnMayHaveEndedButShowsNoMoreStonesThanItHas)
{
    TSavedGame game;
    game.size = 5;
    game.skill = 1;
    game.moves = 2;
    game.stones = {{1, 1}, {2, 2}, {3, 3}};
    // Three stones in two moves leave the last one without a reply, which is refused as long as
    // shown keeps its initial value.
    EXPECT_FALSE(game.Consistent()) << "a game in play ends with the computer's reply";
    game.shown = 3;
    EXPECT_TRUE(game.Consistent());
    // Zero is a valid number of stones to show, so it does not mean that the game is in play; the
    // range here runs from 0 to 3.
    game.shown = 0;
    EXPECT_TRUE(game.Consistent());
    game.shown = 4;
    EXPECT_FALSE(game.Consistent());
    game.shown = 3;
    game.moves = 1;
    EXPECT_FALSE(game.Consistent()) << "the move counter out of step";
}

} // namespace
