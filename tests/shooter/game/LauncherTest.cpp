/*
 * Drives the game window with pointer moves, clicks and ticks, then checks what the player would
 * see and what the launcher does. A move turns the tube and carries the waiting drop round with
 * it, a click gives the drop its velocity, and ticks play the shot out until the board rests.
 * Tests that fire lay the board out afresh first, because a shot leaves the drop in flight and
 * changes the stains.
 */
#include "GameFixture.h"

#include <algorithm>
#include <string>
#include <tuple>

namespace {

class LauncherTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        Position({{Cell(0, 0), 1}, {Cell(16, 0), 2}});
    }
};

// Over the board the system pointer gives way to the sprite, at every tick and every
// mouse move; off the board (the edges are still on it) the arrow comes back.
TEST_F(LauncherTest, PointerIsTheSpriteOverTheBoardOnly)
{
    // The cases are in window coordinates while the platform's pointer is in screen ones, hence
    // the frame's corner added below.
    const TRectI frame = platform.GetWindowRect(game->PlatformWindow());
    struct TCase
    {
        int x, y;
        bool sprite;
    };
    // By tick the window has to find the pointer itself; by move it is handed the position. Both
    // must agree: x from 134 to 660 and y from 43 to 495 show the sprite, one pixel further does
    // not.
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
    // With the formula above, this holds only for a tube at least 90 high: 500 + 45 - 7 = 538.
    EXPECT_GE(game->pivotY, 538) << "a click low on the board would fire sideways";
    game->OnMouseMove(397, 100);
    EXPECT_EQ(game->tube->current, 8);
    EXPECT_DOUBLE_EQ(DropSprite()->relPos.x, 392);
    EXPECT_DOUBLE_EQ(DropSprite()->relPos.y, game->pivotY - 52);

    game->OnMouseMove(700, 580);
    EXPECT_EQ(game->tube->current, 16);
    // Relies on the move before it, which left the tube at frame 16; the drop must then stay at
    // the spot for 80 degrees.
    game->OnMouseMove(100, 580);
    EXPECT_EQ(game->tube->current, 16) << "a pointer low on the left keeps the tube where it was";
    const TScenePoint spot = game->LauncherSpot(80);
    EXPECT_DOUBLE_EQ(DropSprite()->relPos.x, spot.x);
    EXPECT_DOUBLE_EQ(DropSprite()->relPos.y, spot.y);
}

TEST_F(LauncherTest, OnlyClicksInsideThePlayAreaFire)
{
    // The firing area reaches lower than the sprite's: y = 500 still fires, though the sprite ends
    // at 495.
    for (const auto& [x, y, fires] :
         {std::tuple{133, 300, false}, std::tuple{300, 501, false}, std::tuple{661, 300, false},
          std::tuple{300, 42, false}, std::tuple{660, 500, true}, std::tuple{134, 43, true}}) {
        Position({{Cell(0, 0), 1}});
        game->OnMouseMove(x, y);
        game->OnKeyDown(1, x, y);
        EXPECT_EQ(Drop().state, fires ? TStain::Moving : TStain::Ready) << x << "," << y;
    }
    Position({{Cell(0, 0), 1}});
    game->OnKeyDown(2, 300, 300);
    EXPECT_EQ(Drop().state, TStain::Ready) << "the right button does not fire";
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
    const TScenePoint at = OGameWindow::CellPosition(Cell(0, 1));
    const TScenePoint by = OGameWindow::CellPosition(Cell(0, 0));
    Launch((at.x + by.x) / 2, (at.y + by.y) / 2);
    int ticks = 0;
    for (; game->WantsTicks() && ticks < 5000; ++ticks)
        Step();
    ASSERT_LT(ticks, 5000) << "the board comes to rest";
    // Guards against a board that says no too early, which would end the loop at once.
    EXPECT_GT(ticks, 10) << "the match plays out over many ticks";
    EXPECT_TRUE(Armed());
    EXPECT_EQ(BallCount(), 1) << "the three matched are gone";

    // Drawn afresh before each snapshot, so that a difference can come only from the 200 ticks
    // between them.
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
    // Sprites are placed by their corner: 392 + 15 = 407 is the drop's middle, and a click off it
    // would give a sideways part.
    const int x = static_cast<int>(DropSprite()->relPos.x) + 15;
    game->OnKeyDown(1, x, 200);
    EXPECT_EQ(Drop().vx, 0);
    EXPECT_EQ(Drop().vy, -10);
    EXPECT_EQ(DropSprite()->current, 16);
    const std::vector<std::string> sounds = SoundNames();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "WAV\\Fly.wav"), 1);
}

} // namespace
