/*
 * Follows a drop from the launcher to its cell: aiming, firing, bouncing off the side walls,
 * sticking, losing, and arming the next drop. Several cases skip the aim and use Launch to put the
 * drop at a chosen spot, then tick and read its state. Once a drop sticks, the current ball is the
 * next one, so tests that follow a drop into its cell note its id before the shot.
 */
#include "ModelFixture.h"

namespace {

class LauncherTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        Position({{Cell(0, 0), 1}, {Cell(16, 0), 2}});
    }

    // Looks up the current ball afresh on each call, so after a stick it gives the next drop.
    // There must be a current ball.
    const TStain& Drop() const { return *game.CurrentBall(); }
};

TEST_F(LauncherTest, DropSitsOnTheTubesRadius)
{
    game.Aim(397, 100);
    EXPECT_EQ(game.AimStep(), 8);
    EXPECT_DOUBLE_EQ(Drop().x, 392);
    EXPECT_DOUBLE_EQ(Drop().y, Board::pivotY - 52);

    game.Aim(700, 580);
    EXPECT_EQ(game.AimStep(), 16);
    game.Aim(100, 580);
    EXPECT_EQ(game.AimStep(), 16) << "a pointer low on the left keeps the tube where it was";
    // Step 8 is straight up and each step is ten degrees, so step 16 is (16 - 8) x 10 = 80 degrees
    // to the right.
    const TScenePoint spot = Board::LauncherSpot(80);
    EXPECT_DOUBLE_EQ(Drop().x, spot.x);
    EXPECT_DOUBLE_EQ(Drop().y, spot.y);
}

TEST_F(LauncherTest, OnlyClicksInsideThePlayAreaFire)
{
    // The first four cases lie one pixel outside an edge, the last two on opposite corners: x 134
    // to 660 and y 43 to 500 fire, limits included.
    for (const auto& [x, y, fires] :
         {std::tuple{133, 300, false}, std::tuple{300, 501, false}, std::tuple{661, 300, false},
          std::tuple{300, 42, false}, std::tuple{660, 500, true}, std::tuple{134, 43, true}}) {
        // A shot leaves the drop moving, so each case needs a newly armed launcher.
        Position({{Cell(0, 0), 1}});
        game.Aim(x, y);
        game.Fire(x, y);
        EXPECT_EQ(Drop().state, fires ? TStain::Moving : TStain::Ready) << x << "," << y;
    }
}

// The board says when its tick has work of its own: from the shot until the launcher is
// armed again. Once it says no, further ticks change nothing.
TEST_F(LauncherTest, TheBoardWantsTicksUntilItRestsAndTicksAtRestChangeNothing)
{
    Position({{Cell(0, 0), 0}, {Cell(1, 0), 0}, {Cell(10, 0), 1}});
    EXPECT_FALSE(game.WantsTicks()) << "an armed launcher waits for the player";
    const TScenePoint at = Board::CellPosition(Cell(0, 1));
    const TScenePoint by = Board::CellPosition(Cell(0, 0));
    // Halfway between (149, 73) and (134, 43) is (141.5, 58). The drop touches the stain in (0, 0)
    // and sticks in (0, 1), which makes three of colour 0.
    Launch((at.x + by.x) / 2, (at.y + by.y) / 2);
    int ticks = 0;
    for (; game.WantsTicks() && ticks < 5000; ++ticks)
        Step();
    ASSERT_LT(ticks, 5000) << "the board comes to rest";
    EXPECT_GT(ticks, 10) << "the match plays out over many ticks";
    EXPECT_TRUE(game.Armed());
    EXPECT_EQ(BallCount(), 1) << "the three matched are gone";

    const std::string text = game.SaveGameText();
    events.clear();
    Step(200);
    EXPECT_EQ(game.SaveGameText(), text);
    EXPECT_TRUE(events.empty());
}

TEST_F(LauncherTest, ClickAboveTheDropsCentreFiresStraightUp)
{
    game.Aim(397, 100);
    // The drop's x is its left edge and its centre lies 15 further right, so a click at 392 + 15 =
    // 407 is straight above it and vx is 0.
    const int x = static_cast<int>(Drop().x) + 15;
    game.Fire(x, 200);
    Gather();
    EXPECT_EQ(Drop().vx, 0);
    EXPECT_EQ(Drop().vy, -10);
    EXPECT_EQ(Drop().look, TLook::FlightLeft);
    const std::vector<std::string> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "WAV\\Fly.wav"), 1);
}

TEST_F(LauncherTest, DropBouncesOffTheLeftWallOnlyWhenPastIt)
{
    for (const auto& [x, bounces] : {std::pair{133.9, true}, std::pair{134.0, false}}) {
        Position({{Cell(0, 0), 1}});
        Launch(x, 300, -6, -8);
        game.FlightStep();
        EXPECT_EQ(Drop().state, bounces ? TStain::Bouncing : TStain::Moving) << x;
        if (bounces) {
            EXPECT_EQ(Drop().vx, 0);
            EXPECT_EQ(Drop().look, TLook::BounceLeft);
            // The mirrored speed waits in bounceVx while vx is 0, so the drop stays put during the
            // splash.
            EXPECT_EQ(Drop().bounceVx, 6);
        }
    }
}

TEST_F(LauncherTest, BouncedDropFliesOnMirrored)
{
    Launch(700 - Board::dropWidth, 300, 6, -8);
    int ticks = 0;
    Step();
    EXPECT_EQ(Drop().state, TStain::Bouncing);
    EXPECT_EQ(Drop().look, TLook::BounceRight);
    const double x = Drop().x;
    // The state is tested first, so the check that ends the loop does not raise ticks, and ticks
    // equals the steps run.
    while (Drop().state == TStain::Bouncing && ticks++ < 200) {
        EXPECT_EQ(Drop().x, x) << "the drop waits while it splashes";
        Step();
    }
    // Three steps at twelve a second, each on the fifth tick after the one before.
    EXPECT_EQ(ticks, 3 * 5);
    EXPECT_EQ(Drop().state, TStain::Moving);
    EXPECT_EQ(Drop().vx, -6);
    EXPECT_EQ(Drop().vy, -8);
    EXPECT_EQ(Drop().look, TLook::FlightLeft);
    EXPECT_EQ(Drop().x, x - 6) << "it moves on in the tick it resumes";
    const std::vector<std::string> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "WAV\\Wall.wav"), 1);
}

TEST_F(LauncherTest, TouchBelowTheLineLosesTheGame)
{
    // Only a drop past y 465 loses; at exactly 465.0 it sticks as usual.
    for (const auto& [y, loses] : {std::pair{465.5, true}, std::pair{465.0, false}}) {
        Position({{Cell(0, 0), 1}, {Cell(8, 14), 2}}, 0, 0);
        const TScenePoint stain = Board::CellPosition(Cell(8, 14));
        const std::uint32_t drop = Drop().id;
        Launch(stain.x + 3, y);
        Step();
        EXPECT_EQ(game.GameOverPending(), loses) << y;
        if (loses) {
            EXPECT_FALSE(game.GameWon());
            EXPECT_EQ(Drop().id, drop);
            EXPECT_EQ(Drop().state, TStain::Moving);
            EXPECT_EQ(Drop().y, y) << "the tick ends at once; nothing moves";
        } else {
            ASSERT_EQ(Of(TKind::DropStuck).size(), 1u);
            const TStain* const stuck = game.Cell(Of(TKind::DropStuck)[0].cell);
            ASSERT_NE(stuck, nullptr);
            EXPECT_EQ(stuck->id, drop);
            EXPECT_EQ(stuck->state, TStain::Resting);
            EXPECT_NE(Drop().id, drop);
        }
    }
}

TEST_F(LauncherTest, DropSticksInTheNearestEmptyCell)
{
    Position({{Cell(5, 0), 1}, {Cell(6, 0), 1}});
    // Touching cell 6 from below and a little to the right: the nearest empty cell is
    // (5, 1) in the odd row.
    const std::uint32_t drop = Drop().id;
    // Cell (5, 1) lies at (299, 73), about 18 pixels away; every other empty cell is more than 30
    // away.
    Launch(300, 55);
    Step();
    const TStain* const stuck = game.Cell(Cell(5, 1));
    ASSERT_NE(stuck, nullptr);
    EXPECT_EQ(stuck->id, drop);
    EXPECT_EQ(stuck->x, Board::CellPosition(Cell(5, 1)).x);
    EXPECT_EQ(stuck->y, 73);
    EXPECT_EQ(stuck->look, TLook::Rest);
    ASSERT_EQ(Of(TKind::DropStuck).size(), 1u);
    EXPECT_EQ(Of(TKind::DropStuck)[0].cell, Cell(5, 1));
}

TEST_F(LauncherTest, DropAboveTheCeilingSticksInTheTopRow)
{
    const std::uint32_t drop = Drop().id;
    // The top row is at y 43, so at 42.5 the ceiling stops the drop although no stain is near.
    Launch(400, 42.5);
    Step();
    ASSERT_NE(game.Cell(9), nullptr);
    EXPECT_EQ(game.Cell(9)->id, drop) << "cell 9 at x 404 is nearest to x 400";
}

TEST_F(LauncherTest, MisfireArmsTheNextDropAtOnce)
{
    const std::uint32_t next = game.NextBall()->id;
    Launch(300, 42);
    Step();
    // A misfire has no removals to wait for, so the same tick moves the next drop up, arms the
    // launcher and deals a new next ball.
    EXPECT_EQ(Drop().id, next);
    EXPECT_TRUE(game.Armed());
    EXPECT_TRUE(game.NextReady());
    EXPECT_NE(game.NextBall()->id, next);
    EXPECT_EQ(game.ShotsLeft(), 5);
    ASSERT_EQ(Of(TKind::MisfireCounted).size(), 1u);
    EXPECT_EQ(Of(TKind::MisfireCounted)[0].count, 5);
}

} // namespace
