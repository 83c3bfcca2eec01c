/*
 * Checks the basic rules of the game: board setup, finding fives, playing a turn, draws, winning
 * lines and the random generator. Most tests place a picture in the global board of Cnst, call one
 * function and compare both its result and the globals it leaves behind. Cells are addressed as
 * (x, y) from 1, with a frame one cell wide around them. A turn places the player's stone, looks
 * for an end of the game and only then lets the computer reply, so several tests check which of
 * these steps were reached.
 */
#include "BoardFixture.h"
#include "Cnst.h"
#include "iq.h"

#include <gtest/gtest.h>

namespace {

class Rules : public ::testing::Test
{
protected:
    // Tests share the global generator, so it is reseeded each time to keep one test's draws from
    // affecting the next.
    void SetUp() override
    {
        Cnst::Skill = 3;
        Cnst::Randomize(1);
    }
};

TEST_F(Rules, NewGameClearsTheBoardAndWritesTheFrame)
{
    for (const int n : {5, 10, 25, 29, 100}) {
        SCOPED_TRACE(n);
        SetPosition(std::vector<std::string>(static_cast<std::size_t>(n),
                                             std::string(static_cast<std::size_t>(n), 'X')));
        // These values and the full board are leftovers for NewGame to deal with, so that a field
        // it fails to reset shows up. The last move is the exception that it keeps.
        Cnst::GameResult = Cnst::ComputerWon;
        Cnst::PlayerMoves = 7;
        Cnst::MoveX = 3;
        Cnst::MoveY = 4;
        Cnst::NewGame();

        // The loops include 0 and n + 1 in order to visit the frame, so a board of 100 uses
        // indices 0 to 101.
        for (int x = 0; x <= n + 1; ++x)
            for (int y = 0; y <= n + 1; ++y) {
                const bool frame = x == 0 || y == 0 || x == n + 1 || y == n + 1;
                ASSERT_EQ(Cnst::Board[x][y], frame ? Cnst::FrameCell : Cnst::Empty) << x << "," << y;
            }
        EXPECT_EQ(Cnst::GameResult, Cnst::InPlay);
        EXPECT_EQ(Cnst::StoneCount, 0);
        EXPECT_EQ(Cnst::PlayerMoves, 0);
        EXPECT_EQ(LastMove(), (CellXY{3, 4})) << "the last move is left as it was";
    }
}

TEST_F(Rules, BoardIsColumnMajor)
{
    EmptyBoard(10);
    Cnst::Board[2][7] = Cnst::PlayerStone;
    // The first index is x, and neighbouring y values are adjacent in memory. A step in x is
    // GridSide cells whatever the size of the current board.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(Cnst::Board)[2 * Cnst::GridSide + 7], Cnst::PlayerStone);
}

// A board of side n has 2n(n - 4) straight windows and 2(n - 4)(n - 4) diagonal ones. For n = 10
// that is 120 + 72 = 192, and FindCells must return 5 x 192 = 960 entries. A window reaching over
// the frame would change the total.
TEST_F(Rules, WindowsNeverCrossTheFrame)
{
    // With n = 0 every window qualifies on an empty board and lists all five cells.
    for (const auto& [n, windows] : {std::pair{5, 12}, {10, 192}, {25, 1932}}) {
        EmptyBoard(n);
        EXPECT_EQ(iq::FindCells(Cnst::PlayerStone, 0, iq::SharedCellList()), 5 * windows) << n;
    }
}

struct FiveCase
{
    const char* name;
    std::vector<std::string> rows;
    bool playerFive;
};

TEST_F(Rules, FiveInARowInEveryDirection)
{
    const FiveCase cases[] = {
        {"row",
         {"..........", "..XXXXX...", "..........", "..........", "..........", "..........", "..........",
          "..........", "..........", ".........."},
         true},
        {"four in a row",
         {"..........", "..XXXX....", "..........", "..........", "..........", "..........", "..........",
          "..........", "..........", ".........."},
         false},
        {"six in a row",
         {"..........", "..........", "..........", "..........", "..........", "XXXXXX....", "..........",
          "..........", "..........", ".........."},
         true},
        {"column",
         {"..........", ".........X", ".........X", ".........X", ".........X", ".........X", "..........",
          "..........", "..........", ".........."},
         true},
        {"down-right diagonal",
         {"X.........", ".X........", "..X.......", "...X......", "....X.....", "..........", "..........",
          "..........", "..........", ".........."},
         true},
        {"up-right diagonal",
         {"..........", "..........", "..........", "..........", "..........", "....X.....", "...X......",
          "..X.......", ".X........", "X........."},
         true},
        {"broken by the other side",
         {"..........", "..XXOXX...", "..........", "..........", "..........", "..........", "..........",
          "..........", "..........", ".........."},
         false},
        // In memory these five follow each other: the end of column 3 and the top of column 4.
        {"wrapping from one column into the next",
         {"...X......", "...X......", "...X......", "..........", "..........", "..........", "..........",
          "..........", "..X.......", "..X......."},
         false},
    };
    for (const FiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetPosition(c.rows);
        EXPECT_EQ(iq::HasFive(Cnst::PlayerStone), c.playerFive);
        // No picture gives the computer a five, so a search that ignored the colour of the stones
        // would fail here.
        EXPECT_FALSE(iq::HasFive(Cnst::ComputerStone));
    }
}

// The 25 starts and 4 directions give 100 tries, but only 5 rows, 5 columns and 2 diagonals fit on
// the board. A line from (2, 1) to the right would end at x = 6 and is skipped. The final 12
// therefore means that each full line is recognised.
TEST_F(Rules, OnFiveByFiveOnlyTheTwelveFullLinesWin)
{
    int wins = 0;
    // Every straight line of five cells in any direction from any start.
    for (int x0 = 1; x0 <= 5; ++x0)
        for (int y0 = 1; y0 <= 5; ++y0)
            for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}, {1, -1}}) {
                const int x4 = x0 + 4 * dx;
                const int y4 = y0 + 4 * dy;
                if (x4 < 1 || x4 > 5 || y4 < 1 || y4 > 5)
                    continue;
                // The board is cleared for each line, or stones from earlier lines would make the
                // later ones count as wins.
                EmptyBoard(5);
                for (int k = 0; k < 5; ++k)
                    Cnst::Board[x0 + k * dx][y0 + k * dy] = Cnst::PlayerStone;
                wins += iq::HasFive(Cnst::PlayerStone) ? 1 : 0;
            }
    EXPECT_EQ(wins, 12);
}

TEST_F(Rules, PlayersFiveEndsTheTurnWithoutAReply)
{
    SetPosition({"..........", "XXXX......", "OOO.......", "..........", "..........", "..........",
                 "..........", "..........", "..........", ".........."});
    const Cnst::TurnOutcome outcome = Cnst::PlayerTurn(5, 2);
    EXPECT_TRUE(outcome.accepted);
    EXPECT_FALSE(outcome.computerMoved);
    EXPECT_EQ(Cnst::GameResult, Cnst::PlayerWon);
    EXPECT_EQ(LastMove(), (CellXY{5, 2}));
    // Seven stones were placed and the player added one, yet the count is 9: a turn adds two even
    // when no reply follows. After such an end StoneCount is one higher than the number of stones
    // on the board.
    EXPECT_EQ(Cnst::StoneCount, 9) << "both stones of the turn are counted";
    EXPECT_EQ(Cnst::PlayerMoves, 1);
    int computerStones = 0;
    for (int x = 1; x <= 10; ++x)
        for (int y = 1; y <= 10; ++y)
            computerStones += Cnst::Board[x][y] == Cnst::ComputerStone;
    EXPECT_EQ(computerStones, 3);
    EXPECT_FALSE(Cnst::PlayerTurn(9, 9).accepted) << "a finished game takes no more moves";
}

TEST_F(Rules, RefusedMovesChangeNothing)
{
    SetPosition({"X....", ".....", ".....", ".....", "....."});
    // One occupied cell, one cell on each side of the frame, and a negative x that lies outside
    // the array, so the range has to be checked before the board is read.
    for (const CellXY cell : {CellXY{1, 1}, {0, 3}, {6, 3}, {3, 0}, {3, 6}, {-1, 2}}) {
        SCOPED_TRACE(::testing::Message() << cell);
        EXPECT_FALSE(Cnst::PlayerTurn(cell.x, cell.y).accepted);
        EXPECT_EQ(Cnst::StoneCount, 1);
        EXPECT_EQ(Cnst::PlayerMoves, 0);
    }
}

// A full pattern with no five anywhere: pairs along rows, alternating down columns.
char PatternStone(int x, int y)
{
    // With x / 2 in whole numbers, row 0 reads XXOOX and row 1 reads OOXXO on a board of five.
    // Both arguments count from 0, unlike board cells.
    return ((x / 2) + y) % 2 == 0 ? 'X' : 'O';
}

std::vector<std::string> Pattern(int n)
{
    std::vector<std::string> rows(static_cast<std::size_t>(n), std::string(static_cast<std::size_t>(n), '.'));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = PatternStone(x, y);
    return rows;
}

TEST_F(Rules, PlayerFillingAnOddBoardIsADraw)
{
    std::vector<std::string> rows = Pattern(5);
    // Checks the premise: the last cell belongs to the player in the pattern, so playing there
    // keeps it free of fives. Here x / 2 + y = 2 + 4 = 6, which is even.
    ASSERT_EQ(rows[4][4], 'X');
    rows[4][4] = '.';
    SetPosition(rows);
    ASSERT_FALSE(iq::HasFive(Cnst::PlayerStone));
    ASSERT_FALSE(iq::HasFive(Cnst::ComputerStone));

    const Cnst::TurnOutcome outcome = Cnst::PlayerTurn(5, 5);
    EXPECT_TRUE(outcome.accepted);
    EXPECT_FALSE(outcome.computerMoved);
    EXPECT_EQ(Cnst::GameResult, Cnst::Draw);
    // A draw leaves (0, 0), a frame cell, as the last move, whereas a winning move by the player
    // is kept as its own cell.
    EXPECT_EQ(LastMove(), (CellXY{0, 0}));
    // The 24 stones of the pattern plus the two that a turn adds, although only one was placed.
    EXPECT_EQ(Cnst::StoneCount, 26);
    EXPECT_FALSE(Cnst::PlayerMayMove(1, 1));
}

// The two open corners are one of each side's cells in the pattern. The player takes (1, 1), which
// leaves (10, 10) as the only possible reply whatever the generator draws.
TEST_F(Rules, ComputerFillingAnEvenBoardLeavesTheGameOpenButUnplayable)
{
    std::vector<std::string> rows = Pattern(10);
    ASSERT_EQ(rows[0][0], 'X');
    ASSERT_EQ(rows[9][9], 'O');
    rows[0][0] = '.';
    rows[9][9] = '.';
    SetPosition(rows);
    ASSERT_FALSE(iq::HasFive(Cnst::PlayerStone));
    ASSERT_FALSE(iq::HasFive(Cnst::ComputerStone));

    // No window is free of either side, so the reply is the random fallback, which the
    // turn itself places.
    const Cnst::TurnOutcome outcome = Cnst::PlayerTurn(1, 1);
    EXPECT_TRUE(outcome.computerMoved);
    EXPECT_EQ(LastMove(), (CellXY{10, 10}));
    EXPECT_EQ(Cnst::Board[10][10], Cnst::ComputerStone);
    // A board filled by the reply is not marked as a draw, so GameResult alone does not tell that
    // the game is over; the refusals below show that no cell can be played.
    EXPECT_EQ(Cnst::GameResult, Cnst::InPlay);
    for (int x = 1; x <= 10; ++x)
        for (int y = 1; y <= 10; ++y)
            ASSERT_FALSE(Cnst::PlayerMayMove(x, y));
}

TEST_F(Rules, WinningRunsCoverEveryLineThroughTheLastMove)
{
    // The last stone at (5, 5) closes a row and a falling diagonal at once.
    SetPosition({"X.........", ".X........", "..X.......", "...X......", "XXXXX.....", "..........",
                 "..........", "..........", "..........", ".........."});
    Cnst::WinningLines lines = Cnst::WinningRuns(5, 5);
    ASSERT_EQ(lines.count, 2);
    // The checks rely on the order of the directions, with the row before the falling diagonal.
    // Each segment starts at its end with the smaller x.
    EXPECT_EQ((CellXY{lines.segments[0].x1, lines.segments[0].y1}), (CellXY{1, 5}));
    EXPECT_EQ((CellXY{lines.segments[0].x2, lines.segments[0].y2}), (CellXY{5, 5}));
    EXPECT_EQ((CellXY{lines.segments[1].x1, lines.segments[1].y1}), (CellXY{1, 1}));
    EXPECT_EQ((CellXY{lines.segments[1].x2, lines.segments[1].y2}), (CellXY{5, 5}));

    // A run of six through its middle gives one segment over all six; the column order
    // of the table puts vertical first.
    SetPosition({"..........", "...O......", "...O......", "...O......", "...O......", "...O......",
                 "...O......", "..........", "..........", ".........."});
    // No side is passed in: the stone on the given cell decides whose run is followed. From (4, 4)
    // it extends up to y = 2 and down to y = 7, and the two windows of five inside it are merged.
    lines = Cnst::WinningRuns(4, 4);
    ASSERT_EQ(lines.count, 1);
    EXPECT_EQ((CellXY{lines.segments[0].x1, lines.segments[0].y1}), (CellXY{4, 2}));
    EXPECT_EQ((CellXY{lines.segments[0].x2, lines.segments[0].y2}), (CellXY{4, 7}));

    // A rising diagonal touching the board's edge, and four in a row give nothing.
    SetPosition({".....", "...X.", "..X..", ".X...", "X...."});
    EXPECT_EQ(Cnst::WinningRuns(1, 5).count, 0);
    SetPosition({"....X", "...X.", "..X..", ".X...", "X...."});
    // The middle cell is given, so the run has to be followed both ways, and it stops at the frame
    // in two opposite corners.
    lines = Cnst::WinningRuns(3, 3);
    ASSERT_EQ(lines.count, 1);
    EXPECT_EQ((CellXY{lines.segments[0].x1, lines.segments[0].y1}), (CellXY{1, 5}));
    EXPECT_EQ((CellXY{lines.segments[0].x2, lines.segments[0].y2}), (CellXY{5, 1}));
}

TEST_F(Rules, RandomDrawsStayBelowTheBoundAndAlwaysAdvance)
{
    Cnst::Randomize(42);
    const int first = Cnst::RandomBelow(1000);
    Cnst::Randomize(42);
    EXPECT_EQ(Cnst::RandomBelow(0), 0);
    // This is the second draw after seeding with 42. It must equal the second draw of the sequence
    // below, whose first draw had a different bound, so the bound does not affect how the
    // generator advances.
    const int afterZero = Cnst::RandomBelow(1000);
    Cnst::Randomize(42);
    Cnst::RandomBelow(1000);
    EXPECT_EQ(afterZero, Cnst::RandomBelow(1000)) << "a draw below 0 advances like any other";
    EXPECT_NE(first, afterZero);

    int seen[7] = {};
    for (int i = 0; i < 7000; ++i) {
        const int r = Cnst::RandomBelow(7);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 7);
        ++seen[r];
    }
    // An even spread gives 7000 / 7 = 1000 draws per value. The limit of 850 allows for chance,
    // and the fixed seed makes the counts the same on every run.
    for (const int count : seen)
        EXPECT_GT(count, 850);
}

} // namespace
