/*
 * Checks how the three rule sets change which points may be played and which runs win, and how a
 * game goes when the computer has the first move. The tests work on the global state in Cnst: they
 * set the rules, the first mover or the board size, place stones from text pictures, then query
 * the position or play turns. The rules must be set before the query, because one position can
 * give different answers under different sets. The side that began is black, so the first mover
 * decides whom renju restricts.
 */
#include "BoardFixture.h"
#include "Cnst.h"
#include "CnstRules.h"
#include "iq.h"

#include <gtest/gtest.h>

namespace {

// Every test leaves the rules and the first mover as the rest of the suite expects them.
class RuleSets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed level and seed make the computer's draws the same on every run; a test about
        // other levels sets Skill itself.
        Cnst::Skill = 3;
        Cnst::Randomize(3);
    }
    // The settings are globals that outlive the fixture object, so a leftover renju setting would
    // change the results of later tests. GoogleTest runs TearDown even after a failed ASSERT has
    // left the test body early.
    void TearDown() override
    {
        Cnst::Rules = Cnst::RuleSet::Freestyle;
        Cnst::FirstMove = Cnst::FirstMover::Player;
        Cnst::NewGame();
    }
};

// A picture with one '*': the point asked about, left empty on the board.
CellXY SetPositionWithPoint(std::vector<std::string> rows)
{
    // Picture indices count from 0 and board cells from 1: a '*' at index 4 of row 4 becomes (5,
    // 5). A picture without '*' returns (0, 0), which lies on the frame.
    CellXY point{0, 0};
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '*') {
                point = {static_cast<int>(x) + 1, static_cast<int>(y) + 1};
                // Only the local copy changes, as rows is passed by value, so a caller can place
                // the same picture again.
                rows[y][x] = '.';
            }
    SetPosition(rows);
    return point;
}

struct TPointCase
{
    const char* name;
    std::vector<std::string> rows;
    bool forbidden; // to black, the player ('X') here, under renju
};

TEST_F(RuleSets, RenjuForbidsBlackOverlinesDoubleFoursAndDoubleThreesOnly)
{
    // In the double four in one line the point is (4, 5) and the stones stand at x = 1, 3, 4, 5,
    // 7: x = 2 completes 1 to 5 and x = 6 completes 3 to 7, which makes two fours. The straight
    // four spans 3 to 6 and also has two completing cells, 2 and 7, yet counts as one four. In the
    // five that is also a double four, the column and the rising diagonal each hold a four closed
    // at one end, but the five across takes precedence.
    const TPointCase cases[] = {
        {"an exact five",
         {".........", ".........", ".........", ".........", "..XX*XX..", ".........", ".........",
          ".........", "........."},
         false},
        {"an overline",
         {".........", ".........", ".........", ".........", ".XXX*XX..", ".........", ".........",
          ".........", "........."},
         true},
        {"a double three",
         {".........", ".........", "....X....", "....X....", "..XX*....", ".........", ".........",
          ".........", "........."},
         true},
        {"a three blocked at one end is no three",
         {".........", "....O....", "....X....", "....X....", "..XX*....", ".........", ".........",
          ".........", "........."},
         false},
        {"a split three counts",
         {".........", ".........", "....X....", ".........", "..XX*....", "....X....", ".........",
          ".........", "........."},
         true},
        {"a double four in two lines",
         {".........", "....O....", "....X....", "....X....", "OXXX*....", "....X....", ".........",
          ".........", "........."},
         true},
        {"a double four in one line",
         {".........", ".........", ".........", ".........", "X.X*X.X..", ".........", ".........",
          ".........", "........."},
         true},
        {"a four and a three",
         {".........", ".........", "....X....", "....X....", ".OXX*X...", ".........", ".........",
          ".........", "........."},
         false},
        {"a five that is also a double four",
         {".........", "....O....", "....X.O..", "....XX...", "..XX*XX..", "...XX....", "..X......",
          ".........", "........."},
         false},
        {"a straight four and nothing else",
         {".........", ".........", ".........", ".........", "..XXX*...", ".........", ".........",
          ".........", "........."},
         false},
    };
    Cnst::Rules = Cnst::RuleSet::Renju;
    for (const TPointCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CellXY point = SetPositionWithPoint(c.rows);
        EXPECT_EQ(Cnst::ForbiddenForBlack(point.x, point.y), c.forbidden);
        EXPECT_EQ(Cnst::ForbiddenForPlayer(point.x, point.y), c.forbidden) << "the player is black";
        // Asking must not change the position: the cell has to read as zero, the empty value,
        // after both queries.
        EXPECT_FALSE(Cnst::Board[point.x][point.y]) << "the point is left empty";
    }
}

// The point is (8, 8), with stones above it at y = 6 and 7. The computer's stone at (8, 4) closes
// the upper end of a four from y = 5 to 8, so only (8, 9), giving 6 to 9, could make a straight
// four. The answer for one point thus depends on whether another point is forbidden.
TEST_F(RuleSets, AThreeWhoseOnlyOpenFourPointIsForbiddenIsNoThree)
{
    // Across, the point makes a real three. Down, it makes three stones whose only straight
    // four comes from the point below it, and that point is itself a double three (across
    // and along the rising diagonal): without those stones it is not, and the point is a
    // double three.
    std::vector<std::string> rows = {
        "...............", "...............", "...............", ".......O.......", "...............",
        ".......X.......", ".......X.......", ".....XX*.......", ".........XX....", "......X........",
        ".....X.........", "...............", "...............", "...............", "..............."};
    Cnst::Rules = Cnst::RuleSet::Renju;
    CellXY point = SetPositionWithPoint(rows);
    EXPECT_FALSE(Cnst::ForbiddenForBlack(point.x, point.y));
    // Index 8 is board row 9. Without its stones at x = 10 and 11, (8, 9) keeps only the three
    // along the rising diagonal and is allowed, so the column through (8, 8) becomes a real three.
    rows[8] = "...............";
    point = SetPositionWithPoint(rows);
    EXPECT_TRUE(Cnst::ForbiddenForBlack(point.x, point.y));
}

TEST_F(RuleSets, WhiteHasNoForbiddenPointsAndTheRuleSetsNeverForbidOtherwise)
{
    // The computer began, so the computer ('O') is black and the player white.
    const std::vector<std::string> rows = {".........", ".........", "....X....", "....X....", "..XX*....",
                                           ".........", ".........", ".........", "........."};
    // In this loop the player is still black, so the same double three is forbidden under renju
    // and free under the other two sets.
    for (const auto rules : {Cnst::RuleSet::Freestyle, Cnst::RuleSet::Standard, Cnst::RuleSet::Renju}) {
        Cnst::Rules = rules;
        const CellXY point = SetPositionWithPoint(rows);
        EXPECT_EQ(Cnst::ForbiddenForPlayer(point.x, point.y), rules == Cnst::RuleSet::Renju);
    }
    Cnst::Rules = Cnst::RuleSet::Renju;
    Cnst::FirstMove = Cnst::FirstMover::Computer;
    Cnst::BoardSize = 9;
    Cnst::StartGame();
    // The same double three is built by hand, because the computer must have begun this game for
    // the player to be white.
    Cnst::Board[3][5] = Cnst::PlayerStone;
    Cnst::Board[4][5] = Cnst::PlayerStone;
    Cnst::Board[5][3] = Cnst::PlayerStone;
    Cnst::Board[5][4] = Cnst::PlayerStone;
    // The point asked about has to be empty, and it is the centre of the 9 x 9 board, where the
    // computer opens.
    Cnst::Board[5][5] = Cnst::Empty;
    EXPECT_FALSE(Cnst::ForbiddenForPlayer(5, 5)) << "the player is white";
}

struct TWinCase
{
    const char* name;
    Cnst::RuleSet rules;
    std::vector<std::string> rows;
    bool playerWins;
    bool computerWins;
};

TEST_F(RuleSets, WhatWinsUnderEachRuleSet)
{
    using R = Cnst::RuleSet;
    const std::vector<std::string> fives = {".......", "XXXXX..", ".......", ".......",
                                            "OOOOO..", ".......", "......."};
    const std::vector<std::string> overlines = {".......", "XXXXXX.", ".......", ".......",
                                                "OOOOOO.", ".......", "......."};
    // Each picture holds a run for both sides, so one position answers for black and white
    // together. A run of six contains two windows of five, which is why a plain search for five in
    // a row is not enough under standard rules, or for black under renju.
    const TWinCase cases[] = {
        {"freestyle: five", R::Freestyle, fives, true, true},
        {"freestyle: overline", R::Freestyle, overlines, true, true},
        {"standard: five", R::Standard, fives, true, true},
        {"standard: overline wins for nobody", R::Standard, overlines, false, false},
        {"renju: five", R::Renju, fives, true, true},
        {"renju: white's overline wins, black's does not", R::Renju, overlines, false, true},
    };
    for (const TWinCase& c : cases) {
        SCOPED_TRACE(c.name);
        Cnst::Rules = c.rules;
        SetPosition(c.rows);
        EXPECT_EQ(Cnst::HasWin(Cnst::PlayerStone), c.playerWins);
        EXPECT_EQ(Cnst::HasWin(Cnst::ComputerStone), c.computerWins);
    }
}

TEST_F(RuleSets, OnlyWinningRunsAreDrawnUnderExactlyFive)
{
    // The stone at (5, 5) closes a five across and a six down.
    const std::vector<std::string> rows = {"..........", "..........", "..........", "..........",
                                           "XXXXX.....", "....X.....", "....X.....", "....X.....",
                                           "....X.....", "....X....."};
    Cnst::Rules = Cnst::RuleSet::Freestyle;
    SetPosition(rows);
    EXPECT_EQ(Cnst::WinningRuns(5, 5).count, 2);
    Cnst::Rules = Cnst::RuleSet::Standard;
    const Cnst::WinningLines lines = Cnst::WinningRuns(5, 5);
    // ASSERT rather than EXPECT, because the segment read below is meaningful only if a run was
    // found. The one left is the row from x = 1 to 5; the column from y = 5 to 10 is six long and
    // drops out.
    ASSERT_EQ(lines.count, 1);
    EXPECT_EQ(lines.segments[0].x1, 1);
    EXPECT_EQ(lines.segments[0].x2, 5);
    EXPECT_EQ(lines.segments[0].y1, 5);
}

TEST_F(RuleSets, RenjuRefusesTheBlackPlayersForbiddenPointAndChangesNothing)
{
    Cnst::Rules = Cnst::RuleSet::Renju;
    const CellXY point =
        SetPositionWithPoint({".........", ".........", "....X....", "....X....", "..XX*....", ".........",
                              ".........", ".........", "........."});
    EXPECT_FALSE(Cnst::PlayerMayMove(point.x, point.y));
    const Cnst::TurnOutcome outcome = Cnst::PlayerTurn(point.x, point.y);
    EXPECT_FALSE(outcome.accepted);
    EXPECT_TRUE(outcome.forbidden);
    EXPECT_EQ(Cnst::Board[point.x][point.y], Cnst::Empty);
    // A refused point costs no turn, so the player can choose again on an unchanged board.
    EXPECT_EQ(Cnst::TurnsPlayed(), 0);
    EXPECT_FALSE(Cnst::PlayerTurn(1, 1).forbidden) << "an allowed point is played";
}

TEST_F(RuleSets, TheHintNeverNamesAPointForbiddenToThePlayer)
{
    // The double three is the strongest point for the player by the priority search; under
    // renju it is forbidden to the black player. (The Master's own filter is tested with it.)
    SetPosition({".........", ".........", "....X....", "....X....", "..XX.....", ".........", "......O..",
                 ".......O.", "........."});
    // The first hint is asked under freestyle to prove that (5, 5) is the natural choice;
    // otherwise the renju check below could pass without the filter doing anything.
    const iq::CellRef free = iq::Hint();
    EXPECT_EQ((CellXY{free.x, free.y}), (CellXY{5, 5}));
    Cnst::Rules = Cnst::RuleSet::Renju;
    const iq::CellRef renju = iq::Hint();
    EXPECT_NE((CellXY{renju.x, renju.y}), (CellXY{5, 5}));
    EXPECT_FALSE(Cnst::ForbiddenForPlayer(renju.x, renju.y));
}

TEST_F(RuleSets, AnOverlineUnderStandardEndsNothingAndIsNoWinForTheComputer)
{
    // The computer's only four-window would make six: at every level it blocks the player's
    // four instead, where under freestyle it takes the six and wins.
    const std::vector<std::string> rows = {"..........", "OOO.OO....", "..........", "..........",
                                           ".XXXX.....", "..........", "..........", "..........",
                                           "..........", ".........."};
    for (const int skill : {1, 2, 3}) {
        SCOPED_TRACE(skill);
        Cnst::Skill = skill;
        // Set again on each pass, since the previous level ended under standard rules. Both
        // windows with four computer stones, x = 1 to 5 and 2 to 6, lack the same cell (4, 2), and
        // filling it joins all six.
        Cnst::Rules = Cnst::RuleSet::Freestyle;
        SetPosition(rows);
        iq::CompMove();
        EXPECT_EQ(LastMove(), (CellXY{4, 2}));
        EXPECT_EQ(Cnst::GameResult, Cnst::ComputerWon);

        Cnst::Rules = Cnst::RuleSet::Standard;
        SetPosition(rows);
        iq::CompMove();
        // The player's four spans x = 2 to 5 in row 5 and is open at both ends, so either end is a
        // valid block.
        EXPECT_TRUE(LastMove() == (CellXY{1, 5}) || LastMove() == (CellXY{6, 5})) << LastMove();
        EXPECT_EQ(Cnst::GameResult, Cnst::InPlay);
    }
    // The player's own six is no win either: the game goes on.
    Cnst::Rules = Cnst::RuleSet::Standard;
    // The computer has only two stones, in opposite corners of the last row, so its single reply
    // cannot win and hide the result of the player's six.
    SetPosition({"..........", "XXX.XX....", "..........", "..........", "..........", "..........",
                 "..........", "..........", "..........", "O........O"});
    EXPECT_TRUE(Cnst::PlayerTurn(4, 2).accepted);
    EXPECT_EQ(Cnst::GameResult, Cnst::InPlay);
}

TEST_F(RuleSets, TheComputerOpensOnTheCentreAndKeepsItsFirstStone)
{
    Cnst::FirstMove = Cnst::FirstMover::Computer;
    // The centre is size / 2 + 1 in whole numbers: 5 gives 3 and 10 gives 6. An even board has
    // four middle cells, and the one with the larger x and y is used.
    for (const auto& [size, centre] : {std::pair{5, 3}, {10, 6}, {15, 8}, {20, 11}, {25, 13}}) {
        SCOPED_TRACE(size);
        Cnst::BoardSize = static_cast<std::uint16_t>(size);
        const Cnst::TurnOutcome outcome = Cnst::StartGame();
        EXPECT_TRUE(outcome.computerMoved);
        EXPECT_TRUE(Cnst::ComputerBegan());
        EXPECT_EQ(Cnst::BlackStone(), Cnst::ComputerStone);
        EXPECT_EQ(Cnst::Board[centre][centre], Cnst::ComputerStone);
        EXPECT_EQ(LastMove(), (CellXY{centre, centre}));
        EXPECT_EQ(Cnst::StoneCount, 1);
        EXPECT_FALSE(Cnst::Undo()) << "the first stone is not a turn of the player's";

        ASSERT_TRUE(Cnst::PlayerTurn(1, 1).accepted);
        // Three moves are the opening stone, the player's stone and the reply. Undo takes back the
        // last two together and leaves the opening.
        EXPECT_EQ(Cnst::Moves().size(), 3u);
        EXPECT_TRUE(Cnst::Undo());
        EXPECT_EQ(Cnst::Board[centre][centre], Cnst::ComputerStone);
        EXPECT_EQ(Cnst::StoneCount, 1);
        EXPECT_EQ(Cnst::Moves(), (std::vector<Cnst::Point>{{centre, centre}}));
    }
}

TEST_F(RuleSets, AlternateGivesTheFirstMoveToEachSideInTurn)
{
    Cnst::FirstMove = Cnst::FirstMover::Alternate;
    Cnst::BoardSize = 15;
    Cnst::NewGame();
    // Only the change from game to game is checked, not who starts the series. Four games make the
    // first move pass in both directions.
    bool previous = Cnst::ComputerBegan();
    for (int game = 0; game < 4; ++game) {
        Cnst::StartGame();
        EXPECT_NE(Cnst::ComputerBegan(), previous) << game;
        previous = Cnst::ComputerBegan();
    }
    Cnst::FirstMove = Cnst::FirstMover::Player;
    Cnst::StartGame();
    EXPECT_FALSE(Cnst::ComputerBegan());
    EXPECT_EQ(Cnst::StoneCount, 0);
}

TEST_F(RuleSets, AGameTheComputerBeganIsResumedAsPlayed)
{
    Cnst::FirstMove = Cnst::FirstMover::Computer;
    Cnst::BoardSize = 15;
    Cnst::StartGame();
    ASSERT_TRUE(Cnst::PlayerTurn(7, 7).accepted);
    ASSERT_TRUE(Cnst::PlayerTurn(3, 12).accepted);
    const std::vector<Cnst::Point> moves = Cnst::Moves();
    // The opening stone plus two turns of two stones each gives five; an odd count is what marks
    // this game as begun by the computer.
    ASSERT_EQ(moves.size(), 5u);

    // The setting now contradicts the saved game, which shows that Resume takes the first mover
    // from its argument and not from FirstMove.
    Cnst::FirstMove = Cnst::FirstMover::Player;
    ASSERT_TRUE(Cnst::Resume(15, moves, true));
    EXPECT_TRUE(Cnst::ComputerBegan());
    EXPECT_EQ(Cnst::Moves(), moves);
    EXPECT_EQ(Cnst::StoneCount, 5);
    EXPECT_EQ(Cnst::TurnsPlayed(), 2);
    EXPECT_FALSE(Cnst::Resume(15, moves, false)) << "five stones cannot be the player's game";
}

TEST_F(RuleSets, AFullBoardIsADrawAfterEitherSidesMove)
{
    // 5 x 5 with the computer first: the computer's thirteenth stone fills the board. Rows
    // of pairs leave no five whatever goes on the last cell.
    Cnst::FirstMove = Cnst::FirstMover::Computer;
    Cnst::BoardSize = 5;
    Cnst::StartGame();
    // The two dots are (4, 5) and (5, 5). The player takes the first, so the reply can only go to
    // the second. The loop skips (3, 3), where the opening stone already stands.
    const std::vector<std::string> rows = {"XXOOX", "OOXXO", "XXOOX", "OOXXO", "XXO.."};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            if (!(x == 2 && y == 2) && rows[y][x] != '.')
                Cnst::Board[x + 1][y + 1] = rows[y][x] == 'X' ? Cnst::PlayerStone : Cnst::ComputerStone;
    // Writing to Board does not update the counter, so it is set by hand: 25 cells less the two
    // open ones.
    Cnst::StoneCount = 23;
    ASSERT_TRUE(Cnst::PlayerTurn(4, 5).accepted);
    EXPECT_TRUE(Cnst::BoardFull());
    EXPECT_NE(Cnst::GameEnding(), Cnst::Ending::None);
}

} // namespace
