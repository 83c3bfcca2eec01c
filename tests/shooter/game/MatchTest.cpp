/*
 * Fires a drop into small hand-set boards and checks what follows: the flood count, the staged
 * removal of a matched group, the fall of balls cut loose, the score and the win. A test sets the
 * board with Position, brings the drop in through ShootInto or calls a game step directly, then
 * ticks the game and reads its fields. The expected sums follow one pattern: the balls of a group
 * add 2, 4, 6 and so on, the falling ones 5, then 10.
 */
#include "GameFixture.h"

#include <algorithm>

namespace {

class MatchTest : public GameTest
{
protected:
    // Flies the drop into the empty cell: halfway to an occupied neighbour it touches that
    // ball, and the cell is the nearest empty one.
    void ShootInto(int cell, int neighbour)
    {
        const TScenePoint at = OGameWindow::CellPosition(cell);
        const TScenePoint by = OGameWindow::CellPosition(neighbour);
        Launch((at.x + by.x) / 2, (at.y + by.y) / 2);
        Step();
        // A fatal assertion here ends this helper but not the calling test. The drop has to be
        // colour 0, so callers set up positions whose current drop is 0.
        ASSERT_NE(game->cells[static_cast<std::size_t>(cell)], nullptr);
        ASSERT_EQ(game->cells[static_cast<std::size_t>(cell)]->colour, 0);
    }
};

TEST_F(MatchTest, TwoTouchingStainsMakeAMatchOneDoesNot)
{
    for (const auto& [stains, matches] : {std::pair{1, false}, std::pair{2, true}}) {
        // The ball of colour 1 stays in the top row; without it a match would empty that row and
        // win the game.
        std::map<int, int> board{{Cell(0, 0), 0}, {Cell(10, 0), 1}};
        if (stains == 2)
            board[Cell(1, 0)] = 0;
        Position(board);
        // The drop comes to rest in (1, 1) or (0, 1), touching (0, 0) and (1, 0).
        if (stains == 2)
            ShootInto(Cell(0, 1), Cell(0, 0));
        else
            ShootInto(Cell(1, 0), Cell(0, 0));
        // The count includes the drop itself: one stain gives 2, too few for a match, and two give
        // 3, worth 2 + 4 + 6 = 12.
        EXPECT_EQ(game->floodCount, stains + 1);
        EXPECT_EQ(game->shotResult, matches ? 1 : 0);
        EXPECT_EQ(game->score, matches ? 12 : 0);
        // The first removal starts in the tick of the stick.
        EXPECT_EQ(game->removalQueue.size(), matches ? 2u : 0u);
        EXPECT_EQ(game->busy, matches);
        for (const OBall* const ball : game->cells)
            EXPECT_TRUE(ball == nullptr || !ball->marked);
    }
}

TEST_F(MatchTest, GroupOfFiveStartsItsRemovalsTwoTicksApart)
{
    Position({{Cell(0, 0), 0}, {Cell(1, 0), 0}, {Cell(2, 0), 0}, {Cell(3, 0), 0}, {Cell(16, 0), 1}});
    game->removalQueue.clear();
    for (int cell = 0; cell < 5; ++cell)
        game->removalQueue.push_back(cell == 4 ? Cell(16, 0) : cell);
    // Zero lets the first removal start in tick 0. From there one starts in every second call, so
    // the five take ticks 0 to 8 and the last calls find the queue empty.
    game->removalPace = 0;
    std::vector<int> starts;
    for (int tick = 0; tick < 12; ++tick) {
        const std::size_t before = game->removalQueue.size();
        game->RemovalStep();
        if (game->removalQueue.size() < before)
            starts.push_back(tick);
    }
    EXPECT_EQ(starts, (std::vector<int>{0, 2, 4, 6, 8}));
    for (const int cell : {0, 1, 2, 3, 16}) {
        const OBall* const ball = game->cells[static_cast<std::size_t>(cell)];
        EXPECT_TRUE(ball->ballState == OBall::KillA || ball->ballState == OBall::KillB);
        // RemovalStep runs here without Step, so current still holds the starting value of the
        // chosen kill state.
        EXPECT_EQ(ball->current, ball->ballState == OBall::KillA ? 6 : 40);
    }
}

TEST_F(MatchTest, MatchRemovesTheGroupThenCutLooseBallsFallAndScore)
{
    // Colour 0 hangs from (0, 0) in (0, 1) and (1, 1); two balls of colour 2 hang below
    // them in row 2, and one of colour 3 far away stays put. Four colours are in play.
    Position({{Cell(0, 0), 1},
              {Cell(0, 1), 0},
              {Cell(1, 1), 0},
              {Cell(0, 2), 2},
              {Cell(1, 2), 2},
              {Cell(10, 0), 3}},
             0, 0, 0, 4, 4, 4);
    // The drop joins the group at (2, 1).
    ShootInto(Cell(2, 1), Cell(1, 1));
    ASSERT_EQ(game->floodCount, 3);
    bool overlap = false;
    bool sawFall = false;
    // Ticked by hand rather than through Settle, since the states have to be read after each tick;
    // 2000 bounds the wait.
    for (int tick = 0; tick < 2000 && !Armed(); ++tick) {
        Step();
        bool killing = false;
        bool falling = false;
        for (const OBall* const ball : game->cells) {
            if (ball == nullptr)
                continue;
            killing |= ball->ballState == OBall::KillA || ball->ballState == OBall::KillB;
            falling |= ball->ballState == OBall::FallStart || ball->ballState == OBall::Falling;
        }
        overlap |= killing && falling;
        sawFall |= falling;
    }
    ASSERT_TRUE(Armed());
    EXPECT_TRUE(sawFall);
    EXPECT_FALSE(overlap) << "cut-loose balls fall only once every removal has finished";
    // The match, the two falls, then colour 2 leaves play: 27 / 20 more.
    EXPECT_EQ(game->score, 12 + 5 + 10 + 1);
    EXPECT_EQ(BallCount(), 2);
    EXPECT_NE(game->cells[Cell(0, 0)], nullptr);
    EXPECT_NE(game->cells[Cell(10, 0)], nullptr);
    EXPECT_EQ(game->colourCount, 3) << "colour 0 stays in play in the launcher";
}

TEST_F(MatchTest, FallingBallIsRemovedWhenFadedOrAtTheBottom)
{
    for (const auto& [row, ticks] : {std::pair{3, 34}, std::pair{14, 1}}) {
        Position({{Cell(0, 0), 1}, {Cell(4, row), 2}});
        // ResolveShot is entered directly with the penalty result and no shot fired; the lone ball
        // hangs on nothing and starts to fall.
        game->shotResult = 2;
        game->ResolveShot();
        OBall* const ball = game->cells[static_cast<std::size_t>(Cell(4, row))];
        ASSERT_EQ(ball->ballState, OBall::FallStart);
        EXPECT_EQ(ball->relPos.y, OGameWindow::CellPosition(Cell(4, row)).y + 30);
        EXPECT_EQ(game->score, 0) << "balls cut loose by a penalty score nothing";
        int startedAt = -1;
        int tick = 0;
        for (; tick < 500 && game->cells[static_cast<std::size_t>(Cell(4, row))] != nullptr; ++tick) {
            Step();
            // Once Falling has been seen, the first condition keeps the cell from being read
            // again, which matters in the tick that removes the ball and leaves null.
            if (startedAt < 0 &&
                game->cells[static_cast<std::size_t>(Cell(4, row))]->ballState == OBall::Falling)
                startedAt = tick;
        }
        // The loop raises tick once more after the removing Step, hence the - 1. Falling seen in
        // tick 5 and the cell empty after tick 6 leave tick at 7, and 7 - 1 - 5 = 1.
        EXPECT_EQ(tick - 1 - startedAt, ticks) << "row " << row;
    }
}

TEST_F(MatchTest, EmptyingTheTopRowWinsWithBallsLeft)
{
    Position({{Cell(0, 0), 0}, {Cell(1, 0), 0}, {Cell(1, 1), 0}, {Cell(5, 5), 1}}, 0, 0, 0, 2, 2, 2);
    // The drop makes a group of four, which empties row 0. The ball in (5, 5) has no support left
    // and adds 5, giving 25; the skipped bonus would have been 25 / 20 = 1.
    ShootInto(Cell(2, 0), Cell(1, 0));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(game->gameOverPending);
    EXPECT_TRUE(game->gameWon);
    EXPECT_EQ(game->score, 2 + 4 + 6 + 8 + 5) << "a win skips the lost-colour bonus";
    const std::vector<std::string> sounds = SoundNames();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "WAV\\Fanfar.wav"), 1);
}

} // namespace
