/*
 * Follows a drop from aiming to its resting place: velocity, tube frame, pointer, firing, bounces
 * off the walls, the losing line and the choice of a cell. The first tests check static functions
 * with plain numbers. The launcher tests set up a small board with Position, put the drop in
 * flight with Launch at a chosen point, and run ticks to see what it does there. Many cases come
 * in pairs just either side of a limit, so that a shifted comparison shows up.
 */
#include "GameFixture.h"

#include <cmath>
#include <string>

namespace {

TEST(Velocity, PointsAtTheTargetWithTheGivenSpeed)
{
    struct TCase
    {
        int fromX, fromY, toX, toY;
        double vx, vy;
    };
    // A speed of 10 split evenly over both axes, about 7.07 on each. Up is negative because y
    // grows downwards.
    const double diagonal = 10 / std::sqrt(2.0);
    // The second case has its target at the starting point, where the distance is 0 and the
    // velocity must be zero as well. In the last case the distance is 50, so (30, 40) is scaled by
    // 10 / 50 to (6, 8).
    for (const TCase c : {TCase{392, 491, 392, 300, 0, -10}, TCase{392, 491, 392, 491, 0, 0},
                          TCase{100, 100, 200, 100, 10, 0}, TCase{100, 100, 0, 0, -diagonal, -diagonal},
                          TCase{0, 0, 30, 40, 6, 8}}) {
        const TScenePoint v = OGameWindow::VelocityTowards(c.fromX, c.fromY, c.toX, c.toY, 10);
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
    // Frame 8 points straight up. At 45 degrees to the right 8 + 4.5 rounds down to 12, and to the
    // left 8 - 4.5 rounds down to 3. Level with the pivot or below it, the right side stays at 16
    // and the left side gives -1, for which there is no frame.
    for (const TCase c :
         {TCase{397, 100, 8}, TCase{397 + 100, 543 - 100, 12}, TCase{397 - 100, 543 - 100, 3},
          TCase{600, 543, 16}, TCase{600, 600, 16}, TCase{200, 543, -1}, TCase{200, 600, -1}}) {
        EXPECT_EQ(OGameWindow::AimFrame(c.x, c.y, pivotX, pivotY), c.frame) << c.x << "," << c.y;
    }
}

TEST(NearestCell, EqualDistancesGoToTheLowerCell)
{
    // The predicate decides which cells count as empty, so the search can be tested without a
    // board.
    const auto all = [](int) { return true; };
    // Halfway between cells 0 and 1.
    EXPECT_EQ(OGameWindow::NearestEmptyCellWhere(all, 149, 43), 0);
    // With cell 0 ruled out, cell 1 at the same distance of 15 wins.
    EXPECT_EQ(OGameWindow::NearestEmptyCellWhere([](int cell) { return cell != 0; }, 149, 43), 1);
    // Cells 17 and 18 in the odd row are equally far from a point between them.
    EXPECT_EQ(OGameWindow::NearestEmptyCellWhere([](int cell) { return cell >= 17; }, 164, 73), 17);
    // -1 means that no cell qualifies.
    EXPECT_EQ(OGameWindow::NearestEmptyCellWhere([](int) { return false; }, 164, 73), -1);
}

class LauncherTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // One ball at each end of the top row leaves the middle open, so a drop launched there
        // meets the ceiling and not a ball.
        Position({{Cell(0, 0), 1}, {Cell(16, 0), 2}});
    }
};

// Over the board the system pointer gives way to the sprite, at every tick and every
// mouse move; off the board (the edges are still on it) the arrow comes back.
TEST_F(LauncherTest, PointerIsTheSpriteOverTheBoardOnly)
{
    // The platform's pointer is in screen coordinates while OnMouseMove takes window coordinates,
    // so the window's corner is added for the one and not for the other.
    const TRectI frame = platform.GetWindowRect(game->PlatformWindow());
    struct TCase
    {
        int x, y;
        bool sprite;
    };
    for (const bool byTick : {true, false})
        for (const TCase c :
             {TCase{300, 300, true}, TCase{134, 43, true}, TCase{660, 495, true}, TCase{133, 300, false},
              TCase{300, 42, false}, TCase{661, 300, false}, TCase{300, 496, false}, TCase{660, 496, false},
              TCase{133, 43, false}, TCase{-50, 900, false}}) {
            platform.SetPointer({frame.left + c.x, frame.top + c.y});
            if (byTick)
                Step();
            else
                game->OnMouseMove(c.x, c.y);
            const std::string where =
                std::to_string(c.x) + "," + std::to_string(c.y) + (byTick ? " tick" : " move");
            EXPECT_EQ(game->pointerSprite->visible, c.sprite) << where;
            EXPECT_EQ(platform.Cursor(), c.sprite ? TCursor::Hidden : TCursor::Arrow) << where;
            if (c.sprite) {
                EXPECT_DOUBLE_EQ(game->pointerSprite->relPos.x, c.x) << where;
                EXPECT_DOUBLE_EQ(game->pointerSprite->relPos.y, c.y) << where;
                EXPECT_DOUBLE_EQ(game->pointerSprite->relPos.z, -200) << where;
            }
        }
}

TEST_F(LauncherTest, DropSitsOnTheTubesRadius)
{
    EXPECT_EQ(game->pivotY, 500 + game->tube->size.height / 2 - 7);
    EXPECT_GE(game->pivotY, 538) << "a click low on the board would fire sideways";
    game->OnMouseMove(397, 100);
    EXPECT_EQ(game->tube->current, 8);
    // The drop sits 52 above the pivot when the tube points straight up, and 5 to the left of its
    // x of 397.
    EXPECT_DOUBLE_EQ(game->currentBall->relPos.x, 392);
    EXPECT_DOUBLE_EQ(game->currentBall->relPos.y, game->pivotY - 52);

    game->OnMouseMove(700, 580);
    EXPECT_EQ(game->tube->current, 16);
    game->OnMouseMove(100, 580);
    EXPECT_EQ(game->tube->current, 16) << "a pointer low on the left keeps the tube where it was";
    // Frame 16 is eight steps of ten degrees from upright, hence 80.
    const TScenePoint spot = game->LauncherSpot(80);
    EXPECT_DOUBLE_EQ(game->currentBall->relPos.x, spot.x);
    EXPECT_DOUBLE_EQ(game->currentBall->relPos.y, spot.y);
}

TEST_F(LauncherTest, OnlyClicksInsideThePlayAreaFire)
{
    // The area that fires runs from x 134 to 660 and y 43 to 500, edges included. It reaches 5
    // pixels lower than the area where the sprite replaces the arrow, which ends at 495.
    for (const auto& [x, y, fires] :
         {std::tuple{133, 300, false}, std::tuple{300, 501, false}, std::tuple{661, 300, false},
          std::tuple{300, 42, false}, std::tuple{660, 500, true}, std::tuple{134, 43, true}}) {
        // A shot leaves the drop in flight, so each case needs a launcher that is ready again.
        Position({{Cell(0, 0), 1}});
        game->OnMouseMove(x, y);
        game->OnKeyDown(1, x, y);
        EXPECT_EQ(game->currentBall->ballState, fires ? OBall::Moving : OBall::Ready) << x << "," << y;
    }
    Position({{Cell(0, 0), 1}});
    game->OnKeyDown(2, 300, 300);
    EXPECT_EQ(game->currentBall->ballState, OBall::Ready) << "the right button does not fire";
}

// The board says when its tick has work of its own: from the shot until the launcher is
// armed again. Once it says no, further ticks change neither the game nor the picture, so
// the engine may leave them out.
TEST_F(LauncherTest, TheBoardWantsTicksUntilItRestsAndTicksAtRestChangeNothing)
{
    Position({{Cell(0, 0), 0}, {Cell(1, 0), 0}, {Cell(10, 0), 1}});
    // The buttons' opening animations play out first.
    for (int i = 0; i < 500 && game->WantsTicks(); ++i)
        Step();
    EXPECT_FALSE(game->WantsTicks()) << "an armed launcher waits for the player";
    // The launch point is halfway between the empty cell at (149, 73) and the ball at (134, 43),
    // which is (141.5, 58). There the drop touches the pair of its own colour and makes it three.
    const TScenePoint at = OGameWindow::CellPosition(Cell(0, 1));
    const TScenePoint by = OGameWindow::CellPosition(Cell(0, 0));
    Launch((at.x + by.x) / 2, (at.y + by.y) / 2);
    int ticks = 0;
    for (; game->WantsTicks() && ticks < 5000; ++ticks)
        Step();
    ASSERT_LT(ticks, 5000) << "the board comes to rest";
    EXPECT_GT(ticks, 10) << "the match plays out over many ticks";
    EXPECT_TRUE(Armed());
    EXPECT_EQ(BallCount(), 1) << "the three matched are gone";

    // Both pictures are taken straight after a redraw, so a difference could come only from the
    // 200 ticks between them.
    game->Redraw(false);
    const std::string text = game->SaveGameText();
    const std::vector<std::uint8_t> picture = game->sceneBuffer.pixels;
    Step(200);
    game->Redraw(false);
    EXPECT_EQ(game->SaveGameText(), text);
    EXPECT_EQ(game->sceneBuffer.pixels, picture);
}

TEST_F(LauncherTest, ClickAboveTheDropsCentreFiresStraightUp)
{
    game->OnMouseMove(397, 100);
    // The target has the x of the drop's centre, 392 + 15 = 407, so the sideways part of the
    // velocity is exactly 0.
    const int x = static_cast<int>(game->currentBall->relPos.x) + 15;
    game->OnKeyDown(1, x, 200);
    EXPECT_EQ(game->currentBall->velocity.x, 0);
    EXPECT_EQ(game->currentBall->velocity.y, -10);
    EXPECT_EQ(game->currentBall->current, 16);
    const std::vector<std::string> sounds = SoundNames();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "WAV\\Fly.wav"), 1);
}

TEST_F(LauncherTest, DropBouncesOffTheLeftWallOnlyWhenPastIt)
{
    // The wall is at x 134 and a drop exactly on it has not passed it.
    for (const auto& [x, bounces] : {std::pair{133.9, true}, std::pair{134.0, false}}) {
        Position({{Cell(0, 0), 1}});
        Launch(x, 300, -6, -8);
        // FlightStep is called directly, so the drop is seen just after the wall check and before
        // any other part of a tick.
        game->FlightStep();
        OBall* const drop = game->currentBall;
        EXPECT_EQ(drop->ballState, bounces ? OBall::Bouncing : OBall::Moving) << x;
        if (bounces) {
            EXPECT_EQ(drop->velocity.x, 0);
            EXPECT_EQ(drop->current, 19);
            // The reversed sideways speed waits here while the drop itself has none; it is given
            // back when the splash is over.
            EXPECT_EQ(drop->bounceVelocity.x, 6);
        }
    }
}

TEST_F(LauncherTest, BouncedDropFliesOnMirrored)
{
    // The right-hand limit of 700 is for the drop's right edge, so its width is taken off to get
    // x.
    Launch(700 - game->currentBall->size.width, 300, 6, -8);
    OBall* const drop = game->currentBall;
    int ticks = 0;
    Step();
    EXPECT_EQ(drop->ballState, OBall::Bouncing);
    EXPECT_EQ(drop->current, 28);
    const double x = drop->relPos.x;
    while (drop->ballState == OBall::Bouncing && ticks++ < 200) {
        EXPECT_EQ(drop->relPos.x, x) << "the drop waits while it splashes";
        Step();
    }
    EXPECT_EQ(drop->ballState, OBall::Moving);
    EXPECT_EQ(drop->velocity.x, -6);
    EXPECT_EQ(drop->velocity.y, -8);
    EXPECT_EQ(drop->current, 16);
    EXPECT_EQ(drop->relPos.x, x - 6) << "it moves on in the tick it resumes";
}

TEST_F(LauncherTest, TouchBelowTheLineLosesTheGame)
{
    // The line is at y 465: half a pixel below it loses, while exactly on it the drop still sticks
    // and the next one takes its place.
    for (const auto& [y, loses] : {std::pair{465.5, true}, std::pair{465.0, false}}) {
        Position({{Cell(0, 0), 1}, {Cell(8, 14), 2}}, 0, 0);
        const TScenePoint ball = OGameWindow::CellPosition(Cell(8, 14));
        OBall* const drop = game->currentBall;
        Launch(ball.x + 3, y);
        Step();
        EXPECT_EQ(game->gameOverPending, loses) << y;
        if (loses) {
            EXPECT_FALSE(game->gameWon);
            EXPECT_EQ(drop->ballState, OBall::Moving);
            EXPECT_EQ(drop->relPos.y, y) << "the tick ends at once; nothing moves";
        } else {
            EXPECT_EQ(drop->ballState, OBall::Resting);
            EXPECT_NE(game->currentBall, drop);
        }
    }
}

TEST_F(LauncherTest, DropSticksInTheNearestEmptyCell)
{
    Position({{Cell(5, 0), 1}, {Cell(6, 0), 1}});
    // Touching cell 6 from below and a little to the right: the nearest empty cell is
    // (5, 1) in the odd row.
    OBall* const drop = game->currentBall;
    // Cell (5, 1) lies at (299, 73), about 18 from the drop. The next nearest empty cell, (6, 1)
    // at (329, 73), is about 34 away.
    Launch(300, 55);
    Step();
    EXPECT_EQ(game->cells[Cell(5, 1)], drop);
    EXPECT_EQ(drop->relPos.x, OGameWindow::CellPosition(Cell(5, 1)).x);
    EXPECT_EQ(drop->relPos.y, 73);
    EXPECT_EQ(drop->current, 3);
}

TEST_F(LauncherTest, DropAboveTheCeilingSticksInTheTopRow)
{
    OBall* const drop = game->currentBall;
    // The top row is at y 43, so 42.5 is already above it. Cell 9 is 4 away in x and cell 8, at x
    // 374, is 26 away.
    Launch(400, 42.5);
    Step();
    EXPECT_EQ(game->cells[9], drop) << "cell 9 at x 404 is nearest to x 400";
}

TEST_F(LauncherTest, MisfireArmsTheNextDropAtOnce)
{
    OBall* const next = game->nextBall;
    // The drop sticks to the ceiling away from both balls, so nothing matches and there is no
    // removal to wait for.
    Launch(300, 42);
    Step();
    EXPECT_EQ(game->currentBall, next);
    EXPECT_TRUE(Armed());
    EXPECT_TRUE(game->nextReady);
    EXPECT_NE(game->nextBall, next);
    // One fewer than the 6 that a game at level 0 starts with.
    EXPECT_EQ(game->shotsLeft, 5);
}

} // namespace
