/*
 * Checks that a game record survives being written and read back, and that foreign or broken texts
 * are either understood or refused with a reason. Write puts out a first line with the side, one
 * line for each move, the two players' lines and a closing -1. Read takes such a text and the side
 * in use, and gives either a record or a refusal with its kind, line and detail. EndsInFive is
 * tested directly on moves as well, since a move after a five is one of the refusals.
 */
#include "TGameRecord.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using TKind = TGameRecord::TRefusal::TKind;
using TMoves = std::vector<TGameRecord::TMove>;

TEST(TGameRecordTest, WrittenRecordReadsBackTheSameGame)
{
    TGameRecord game;
    game.size = 15;
    game.moves = {{8, 8, 0}, {9, 7, 1250}, {1, 15, 3}, {15, 1, 0}};
    game.level = 3;
    const std::string text = game.Write();
    EXPECT_EQ(text, "Piskvorky 15x15, 11:11, 0\n8,8,0\n9,7,1250\n1,15,3\n15,1,0\n"
                    "Quorrel player=black\nQuorrel computer=white level=3 rule=freestyle\n-1\n");
    // The side in use is 10, so the 15 that comes back must have been taken from the first line.
    const TGameRecordRead read = TGameRecord::Read(text, 10);
    ASSERT_TRUE(read.record);
    EXPECT_EQ(*read.record, game);
    EXPECT_EQ(read.record->Write(), text);

    // Freestyle and black are what a new record holds, so the first round trip would pass even if
    // Read ignored them. These values differ from the defaults and show that they are really read.
    game.rule = TGameRecord::TRule::Renju;
    game.playerBlack = false;
    EXPECT_EQ(TGameRecord::Read(game.Write(), 10).record, game) << "the rule and the sides come back too";
}

// Without a first line the side in use, 10, is kept if it holds every move; a move at column 17
// raises it to 20. Reading stops at -1, at a name or at a line such as 2,2 that lacks its third
// number, and what came before still counts as the game.
TEST(TGameRecordTest, RecordsOpenWithOrWithoutTheirFirstLine)
{
    const struct
    {
        const char* name;
        const char* text;
        int side;
        TMoves moves;
    } cases[] = {
        {"the server's layout",
         "Piskvorky 20x20, 11:11, 0\n10,10,31\n11,11,0\nbrain1\nbrain2\n-1\n",
         20,
         {{10, 10, 31}, {11, 11, 0}}},
        {"the judge client's bare lines, on the side in use",
         "3,3,0\r\n4,4,15\r\n",
         10,
         {{3, 3, 0}, {4, 4, 15}}},
        {"bare lines beyond the side in use take the next side that holds them",
         "3,3,0\n17,4,0\n",
         20,
         {{3, 3, 0}, {17, 4, 0}}},
        {"the moves end at the first line that is none",
         "Piskvorky 10x10, 11:11, 0\n1,1,0\n2,2\n3,3,0\n",
         10,
         {{1, 1, 0}}},
        {"a first line alone is an empty game", "Piskvorky 5x5, 11:11, 0\n-1\n", 5, {}},
        {"spaces around the numbers", "Piskvorky 10x10, 11:11, 0\n 1, 2 ,0 \n", 10, {{1, 2, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TGameRecordRead read = TGameRecord::Read(c.text, 10);
        ASSERT_TRUE(read.record);
        EXPECT_EQ(read.record->size, c.side);
        EXPECT_EQ(read.record->moves, c.moves);
        EXPECT_EQ(read.record->level, 0) << "a record of other players names no level";
        EXPECT_EQ(read.record->rule, TGameRecord::TRule::Freestyle);
    }
}

TEST(TGameRecordTest, BrokenRecordsAreRefusedNamingTheLine)
{
    const struct
    {
        const char* name;
        const char* text;
        TKind kind;
        int line;
        const char* detail;
    } cases[] = {
        {"a side not offered", "Piskvorky 19x19, 11:11, 0\n1,1,0\n", TKind::BoardSize, 1, "19x19"},
        {"a side that is no square", "Piskvorky 10x15, 11:11, 0\n", TKind::BoardSize, 1, "10x15"},
        {"a side beyond any offered", "Piskvorky 100x100, 11:11, 0\n", TKind::BoardSize, 1, "100x100"},
        {"a cell beyond the side", "Piskvorky 10x10, 11:11, 0\n1,1,0\n11,3,0\n", TKind::OffTheBoard, 3,
         "11,3"},
        {"a cell of row 0", "Piskvorky 10x10, 11:11, 0\n4,0,0\n", TKind::OffTheBoard, 2, "4,0"},
        {"a negative column", "Piskvorky 10x10, 11:11, 0\n-2,3,0\n", TKind::OffTheBoard, 2, "-2,3"},
        {"bare lines beyond every side", "3,3,0\n26,1,0\n", TKind::OffTheBoard, 2, "26,1"},
        {"a cell played twice", "Piskvorky 10x10, 11:11, 0\n5,5,0\n6,6,0\n5,5,0\n", TKind::PlayedTwice, 4,
         "5,5"},
        {"a move after black's five",
         "Piskvorky 10x10, 11:11, 0\n1,1,0\n1,2,0\n2,2,0\n2,3,0\n3,3,0\n3,4,0\n4,4,0\n4,5,0\n5,5,0\n9,9,0\n",
         TKind::AfterFive, 11, "9,9"},
        {"a move after white's five in a row",
         "1,1,0\n2,1,0\n1,3,0\n3,1,0\n1,5,0\n4,1,0\n1,7,0\n5,1,0\n1,9,0\n6,1,0\n8,8,0\n", TKind::AfterFive,
         11, "8,8"},
        {"no game at all", "Dear player,\nhello\n", TKind::NotARecord, 1, ""},
        {"nothing", "", TKind::NotARecord, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TGameRecordRead read = TGameRecord::Read(c.text, 10);
        EXPECT_FALSE(read.record);
        EXPECT_EQ(read.refusal, (TGameRecord::TRefusal{c.kind, c.line, c.detail}));
    }
}

// Colours follow from the order of play, black on the first, third and fifth move. The argument is
// how many moves from the start are looked at, so leaving out the ninth brings back the position
// with four.
TEST(TGameRecordTest, AFiveEndsTheGameButAFourDoesNot)
{
    TGameRecord game;
    game.moves = {{1, 1}, {9, 9}, {2, 2}, {9, 8}, {3, 3}, {9, 7}, {4, 4}, {9, 6}};
    EXPECT_FALSE(game.EndsInFive(game.moves.size())) << "four on the diagonal";
    game.moves.push_back({5, 5});
    EXPECT_TRUE(game.EndsInFive(game.moves.size()));
    EXPECT_FALSE(game.EndsInFive(game.moves.size() - 1));
    // This makes five stones in column 9, rows 6 to 10, but the last one is black and the other
    // four are white.
    game.moves.back() = {9, 10};
    EXPECT_FALSE(game.EndsInFive(game.moves.size())) << "black's stone does not finish white's column";
}

TEST(TGameRecordTest, ThePlayersLinesGiveLevelRuleAndSides)
{
    // Every value here differs from what a new record holds: white player, level 4 and the
    // standard rule.
    const TGameRecordRead read =
        TGameRecord::Read("Piskvorky 10x10, 11:11, 0\n5,5,0\nQuorrel player=white\nQuorrel computer=black "
                          "level=4 rule=standard\n-1\n",
                          10);
    ASSERT_TRUE(read.record);
    EXPECT_FALSE(read.record->playerBlack);
    EXPECT_EQ(read.record->level, 4);
    EXPECT_EQ(read.record->rule, TGameRecord::TRule::Standard);
}

} // namespace
