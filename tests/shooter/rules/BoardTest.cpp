/*
 * Checks the board's arithmetic through plain calls to Board, then two behaviours of a whole game
 * model. The geometry cases compare positions, neighbours, velocities, tube frames and nearest
 * cells with fixed numbers and need no game. The ModelTest cases first open a level or set up a
 * position, and only then read or tick the model.
 */
#include "ModelFixture.h"

#include <array>
#include <cmath>
#include <set>

namespace {

TEST(BoardGeometry, CellPositionsFollowTheHoneycomb)
{
    struct TCase
    {
        int cell;
        double x, y;
    };
    // Columns and rows are 30 pixels apart and odd rows start 15 further right. Cell 254 is row
    // 14, column 16, so x = 134 + 16 x 30 = 614 and y = 43 + 14 x 30 = 463.
    for (const TCase c : {TCase{0, 134, 43}, TCase{16, 614, 43}, TCase{17, 149, 73}, TCase{33, 629, 73},
                          TCase{254, 614, 463}}) {
        const TScenePoint at = Board::CellPosition(c.cell);
        EXPECT_EQ(at.x, c.x) << "cell " << c.cell;
        EXPECT_EQ(at.y, c.y) << "cell " << c.cell;
    }
}

TEST(BoardGeometry, NeighboursStopAtTheEdgesOfOddAndEvenRows)
{
    const auto neighbours = [](int column, int row) {
        std::array<int, 6> found{};
        const int count = Board::Neighbours(row * 17 + column, found);
        // Neighbours fills only the first count entries; the rest stay 0 and would pass for cell
        // 0.
        return std::set<int>(found.begin(), found.begin() + count);
    };
    // Odd rows lean right, even rows lean left; nothing wraps to the next row.
    EXPECT_EQ(neighbours(16, 3), (std::set<int>{3 * 17 + 15, 2 * 17 + 16, 4 * 17 + 16}));
    EXPECT_EQ(neighbours(0, 2), (std::set<int>{2 * 17 + 1, 1 * 17 + 0, 3 * 17 + 0}));
    EXPECT_EQ(neighbours(5, 3),
              (std::set<int>{3 * 17 + 4, 3 * 17 + 6, 2 * 17 + 5, 2 * 17 + 6, 4 * 17 + 5, 4 * 17 + 6}));
    EXPECT_EQ(neighbours(5, 2),
              (std::set<int>{2 * 17 + 4, 2 * 17 + 6, 1 * 17 + 4, 1 * 17 + 5, 3 * 17 + 4, 3 * 17 + 5}));
    EXPECT_EQ(neighbours(0, 0), (std::set<int>{1, 17}));
    EXPECT_EQ(neighbours(16, 14), (std::set<int>{14 * 17 + 15, 13 * 17 + 15, 13 * 17 + 16}));
}

TEST(Velocity, PointsAtTheTargetWithTheGivenSpeed)
{
    struct TCase
    {
        int fromX, fromY, toX, toY;
        double vx, vy;
    };
    const double diagonal = 10 / std::sqrt(2.0);
    // A target at the starting point gives no direction, so the velocity is zero. For (30, 40) the
    // distance is 50, so vx = 10 x 30 / 50 = 6 and vy = 10 x 40 / 50 = 8.
    for (const TCase c : {TCase{392, 491, 392, 300, 0, -10}, TCase{392, 491, 392, 491, 0, 0},
                          TCase{100, 100, 200, 100, 10, 0}, TCase{100, 100, 0, 0, -diagonal, -diagonal},
                          TCase{0, 0, 30, 40, 6, 8}}) {
        const TScenePoint v = Board::VelocityTowards(c.fromX, c.fromY, c.toX, c.toY, 10);
        EXPECT_NEAR(v.x, c.vx, 1e-9) << c.toX << "," << c.toY;
        EXPECT_NEAR(v.y, c.vy, 1e-9) << c.toX << "," << c.toY;
    }
}

TEST(Aim, TubeFrameFollowsThePointerInTenDegreeSteps)
{
    const double pivotX = 397;
    const double pivotY = 543;
    struct TCase
    {
        int x, y, frame;
    };
    // Straight up is frame 8. At or below the pivot's height the sides differ: the right stays at
    // 16, while the left gives -1, which is no frame.
    for (const TCase c :
         {TCase{397, 100, 8}, TCase{397 + 100, 543 - 100, 12}, TCase{397 - 100, 543 - 100, 3},
          TCase{600, 543, 16}, TCase{600, 600, 16}, TCase{200, 543, -1}, TCase{200, 600, -1}}) {
        EXPECT_EQ(Board::AimFrame(c.x, c.y, pivotX, pivotY), c.frame) << c.x << "," << c.y;
    }
}

TEST(NearestCell, EqualDistancesGoToTheLowerCell)
{
    const auto all = [](int) { return true; };
    // Halfway between cells 0 and 1.
    EXPECT_EQ(Board::NearestEmptyCellWhere(all, 149, 43), 0);
    EXPECT_EQ(Board::NearestEmptyCellWhere([](int cell) { return cell != 0; }, 149, 43), 1);
    // Cells 17 and 18 in the odd row are equally far from a point between them.
    EXPECT_EQ(Board::NearestEmptyCellWhere([](int cell) { return cell >= 17; }, 164, 73), 17);
    // With every cell refused the answer is -1, so a caller must check it before using it as an
    // index.
    EXPECT_EQ(Board::NearestEmptyCellWhere([](int) { return false; }, 164, 73), -1);
}

TEST_F(ModelTest, NewGameStartsWithTheLevelsPenaltyInterval)
{
    for (const auto& [level, interval] : {std::pair{0, 6}, std::pair{1, 4}, std::pair{2, 2}}) {
        Open(level);
        EXPECT_EQ(game.PenaltyInterval(), interval) << "level " << level;
        EXPECT_EQ(game.ShotsLeft(), interval) << "level " << level;
        EXPECT_EQ(game.ColourCount(), 6);
        EXPECT_TRUE(game.Busy());
    }
}

TEST_F(ModelTest, MovingStainSnapsToItsCellWithinSevenPixels)
{
    Position({{Cell(3, 0), 1}, {Cell(8, 4), 2}});
    const TScenePoint home = Board::CellPosition(Cell(8, 4));
    // The limit falls between 7.9 and 8.0 pixels; at 8.0 the stain stays in flight.
    for (const auto& [offset, snaps] : {std::pair{7.9, true}, std::pair{-7.9, true}, std::pair{8.0, false}}) {
        game.SendStainHome(Cell(8, 4), home.x + offset, home.y + offset);
        Step();
        EXPECT_EQ(StateOf(Cell(8, 4)), snaps ? TStain::Resting : TStain::Moving) << offset;
        if (snaps) {
            EXPECT_EQ(game.Cell(Cell(8, 4))->x, home.x);
            EXPECT_EQ(game.Cell(Cell(8, 4))->y, home.y);
        }
    }
}

} // namespace
