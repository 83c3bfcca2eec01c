/*
 * Checks the board's geometry and the way a new board fills, settles and restarts. The geometry
 * tests call static functions and need no window. The others drive the fixture's game tick by tick
 * and look straight into its cells, where a null pointer is an empty cell. Cells are numbered row
 * by row with 17 to a row, so a cell is row * 17 + column.
 */
#include "GameFixture.h"

#include <algorithm>
#include <set>

namespace {

TEST(BoardGeometry, CellPositionsFollowTheHoneycomb)
{
    // Cells are 30 apart both ways from (134, 43), and odd rows are shifted right by 15. Cell 254
    // is column 16 of row 14: x = 134 + 480 = 614 and y = 43 + 420 = 463.
    struct TCase
    {
        int cell;
        double x, y;
    };
    for (const TCase c : {TCase{0, 134, 43}, TCase{16, 614, 43}, TCase{17, 149, 73}, TCase{33, 629, 73},
                          TCase{254, 614, 463}}) {
        const TScenePoint at = OGameWindow::CellPosition(c.cell);
        EXPECT_EQ(at.x, c.x) << "cell " << c.cell;
        EXPECT_EQ(at.y, c.y) << "cell " << c.cell;
    }
}

TEST(BoardGeometry, NeighboursStopAtTheEdgesOfOddAndEvenRows)
{
    // Neighbours fills the front of the array and returns how many entries count; the rest are
    // left out. The set makes the order of the neighbours irrelevant.
    const auto neighbours = [](int column, int row) {
        std::array<int, 6> found{};
        const int count = OGameWindow::Neighbours(row * 17 + column, found);
        return std::set<int>(found.begin(), found.begin() + count);
    };
    // Odd rows lean right, even rows lean left; nothing wraps to the next row.
    EXPECT_EQ(neighbours(16, 3), (std::set<int>{3 * 17 + 15, 2 * 17 + 16, 4 * 17 + 16}));
    // This is cell 34. Cell 33 comes just before it in number but lies at the far end of row 1, so
    // it must not be among the neighbours.
    EXPECT_EQ(neighbours(0, 2), (std::set<int>{2 * 17 + 1, 1 * 17 + 0, 3 * 17 + 0}));
    EXPECT_EQ(neighbours(5, 3),
              (std::set<int>{3 * 17 + 4, 3 * 17 + 6, 2 * 17 + 5, 2 * 17 + 6, 4 * 17 + 5, 4 * 17 + 6}));
    EXPECT_EQ(neighbours(5, 2),
              (std::set<int>{2 * 17 + 4, 2 * 17 + 6, 1 * 17 + 4, 1 * 17 + 5, 3 * 17 + 4, 3 * 17 + 5}));
    EXPECT_EQ(neighbours(0, 0), (std::set<int>{1, 17}));
    EXPECT_EQ(neighbours(16, 14), (std::set<int>{14 * 17 + 15, 13 * 17 + 15, 13 * 17 + 16}));
}

TEST_F(GameTest, NewGameStartsWithTheLevelsPenaltyInterval)
{
    for (const auto& [level, interval] : {std::pair{0, 6}, std::pair{1, 4}, std::pair{2, 2}}) {
        Reopen(level);
        EXPECT_EQ(game->penaltyInterval, interval) << "level " << level;
        EXPECT_EQ(game->shotsLeft, interval) << "level " << level;
        EXPECT_EQ(game->colourCount, 6);
        EXPECT_TRUE(game->busy);
    }
}

// Nine rows of 17 make 153 balls, one for each tick of the loop.
TEST_F(GameTest, NewBoardBringsInNineRowsOneBallPerTickFromTheLowestRowUp)
{
    std::vector<int> arrivals;
    for (int tick = 0; tick < 153; ++tick) {
        // A copy, not a reference, since the tick that follows changes the cells it is compared
        // with.
        const auto before = game->cells;
        Step();
        std::vector<int> added;
        for (int cell = 0; cell < OGameWindow::cellCount; ++cell)
            if (before[static_cast<std::size_t>(cell)] == nullptr &&
                game->cells[static_cast<std::size_t>(cell)] != nullptr)
                added.push_back(cell);
        ASSERT_EQ(added.size(), 1u) << "tick " << tick;
        const OBall* const ball = game->cells[static_cast<std::size_t>(added[0])];
        EXPECT_EQ(ball->relPos.x, OGameWindow::CellPosition(added[0]).x);
        // Whatever its row, a ball enters at y 40 above its own column and travels down from
        // there.
        EXPECT_EQ(ball->relPos.y, 40);
        EXPECT_EQ(ball->ballState, OBall::Born);
        arrivals.push_back(added[0]);
    }
    Step();
    EXPECT_EQ(BallCount(), 153);
    // Whole rows, from row 8 up to row 0, each in a shuffled order.
    for (int block = 0; block < 9; ++block) {
        // Block 0 holds arrivals 0 to 16, which must be cells 136 to 152 of row 8; block 8 holds
        // row 0.
        std::vector<int> row(arrivals.begin() + block * 17, arrivals.begin() + block * 17 + 17);
        for (const int cell : row)
            EXPECT_EQ(cell / 17, 8 - block);
        EXPECT_FALSE(std::is_sorted(row.begin(), row.end()) || std::is_sorted(row.rbegin(), row.rend()));
    }
    ASSERT_TRUE(Settle());
    for (int cell = 0; cell < 153; ++cell) {
        const OBall* const ball = game->cells[static_cast<std::size_t>(cell)];
        ASSERT_NE(ball, nullptr);
        EXPECT_EQ(ball->ballState, OBall::Resting);
        EXPECT_EQ(ball->current, 3);
        EXPECT_EQ(ball->relPos.x, OGameWindow::CellPosition(cell).x);
        EXPECT_EQ(ball->relPos.y, OGameWindow::CellPosition(cell).y);
    }
    EXPECT_FALSE(game->busy);
}

TEST_F(GameTest, NewBallsTakeOnlyTheColoursStillInPlay)
{
    // The list is changed before the first tick brings in a ball. Entries from colourCount on stay
    // in the list and must not be drawn from.
    game->colourList[0] = game->ballTemplates[4];
    game->colourList[1] = game->ballTemplates[2];
    game->colourCount = 2;
    ASSERT_TRUE(Settle());
    std::set<int> seen;
    for (const OBall* const ball : game->cells)
        if (ball != nullptr)
            seen.insert(ball->colour);
    EXPECT_EQ(seen, (std::set<int>{2, 4}));
}

TEST_F(GameTest, MovingBallSnapsToItsCellWithinSevenPixels)
{
    Position({{Cell(3, 0), 1}, {Cell(8, 4), 2}});
    OBall* const ball = game->cells[Cell(8, 4)];
    const TScenePoint home = OGameWindow::CellPosition(Cell(8, 4));
    for (const auto& [offset, snaps] : {std::pair{7.9, true}, std::pair{-7.9, true}, std::pair{8.0, false}}) {
        ball->SetPosition(home.x + offset, home.y + offset, 0);
        // With no velocity the ball stays at the offset it was given, so the tick judges exactly
        // that distance. An offset of 7.9 still snaps and 8.0 does not.
        ball->SetVelocity(0, 0, 0);
        ball->ballState = OBall::Moving;
        game->busy = true;
        Step();
        EXPECT_EQ(ball->ballState, snaps ? OBall::Resting : OBall::Moving) << offset;
        if (snaps) {
            EXPECT_EQ(ball->relPos.x, home.x);
            EXPECT_EQ(ball->relPos.y, home.y);
        }
    }
}

TEST_F(GameTest, RestartReleasesTheOldGameAndStartsANewBoard)
{
    ASSERT_TRUE(Settle());
    game->score = 120;
    const std::size_t live = LiveObjects().Size();
    game->RestartGame();
    EXPECT_EQ(game->score, 0);
    EXPECT_EQ(BallCount(), 0);
    EXPECT_TRUE(game->busy);
    EXPECT_FALSE(game->nextReady);
    // The old balls are released at once while the new ones come in with later ticks, so fewer
    // scene objects are alive right after the restart.
    EXPECT_LT(LiveObjects().Size(), live);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(BallCount(), 153);
}

} // namespace
