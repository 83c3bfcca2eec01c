#include "KeyAim.h"

#include "PlayFixture.h"

#include <cmath>

namespace {

TEST(KeyAim, APressStepsAndAHeldKeyTurnsFasterTheLongerItIsHeld)
{
    TKeyAim aim;
    aim.Press(1, 1000);
    EXPECT_DOUBLE_EQ(aim.Angle(), TKeyAim::fineStep);
    aim.Press(1, 1040);
    EXPECT_DOUBLE_EQ(aim.Angle(), TKeyAim::fineStep) << "the keyboard's own repeat adds nothing";
    EXPECT_FALSE(aim.Advance(1000 + TKeyAim::holdDelayMs)) << "a short press is one step";

    // Equal stretches of time turn further and further.
    double before = aim.Angle();
    double last = 0;
    for (std::uint32_t t = 1000 + TKeyAim::holdDelayMs + 200; t <= 1000 + TKeyAim::holdDelayMs + 1200;
         t += 200) {
        EXPECT_TRUE(aim.Advance(t));
        const double turned = aim.Angle() - before;
        EXPECT_GT(turned, last);
        last = turned;
        before = aim.Angle();
    }
    EXPECT_NEAR(last, TKeyAim::fastPace * 0.2, 0.01) << "the fast pace, once the ramp is over";

    aim.Release(1);
    EXPECT_FALSE(aim.Advance(5000));
    aim.Press(-1, 6000);
    aim.Advance(16000);
    EXPECT_DOUBLE_EQ(aim.Angle(), -TKeyAim::limit);
}

// Whether a late tick or many punctual ones come, a held key turns as far.
TEST(KeyAim, TheTurnDependsOnTheTimeHeldNotOnHowOftenItIsTicked)
{
    TKeyAim often;
    TKeyAim seldom;
    often.Press(1, 0);
    seldom.Press(1, 0);
    for (std::uint32_t t = 20; t <= 700; t += 20)
        often.Advance(t);
    seldom.Advance(700);
    EXPECT_NEAR(often.Angle(), seldom.Angle(), 1e-9);
}

class KeyAimPlayTest : public PlayTest
{
protected:
    // The drop's velocity right after it was fired.
    TScenePoint Fired() const { return {Drop().vx, Drop().vy}; }
};

// A shot fired by the keys flies as the click at the aim point would.
TEST_F(KeyAimPlayTest, KeysFireAsAClickAtTheAimPointDoes)
{
    for (const int presses : {1, 3, -7}) {
        SCOPED_TRACE(presses);
        Position({{Cell(8, 0), 1}});
        const int direction = presses > 0 ? VirtualKey::Right : VirtualKey::Left;
        // The first press takes the aim from where the pointer pointed, and steps.
        Key(game, direction);
        const double start = game->keyAim.Angle() - (presses > 0 ? 1 : -1) * TKeyAim::fineStep;
        for (int i = 1; i < std::abs(presses); ++i)
            Key(game, direction);
        EXPECT_NEAR(game->keyAim.Angle(), start + presses * TKeyAim::fineStep, 1e-9);
        const TScenePoint aimed = game->KeyAimPoint();
        EXPECT_NEAR(std::atan2(aimed.x - game->pivotX, game->pivotY - aimed.y) * 180 / 3.14159265358979,
                    game->keyAim.Angle(), 1e-6);
        const int x = static_cast<int>(std::lround(aimed.x));
        const int y = static_cast<int>(std::lround(aimed.y));
        EXPECT_EQ(game->tube->current, OGameWindow::AimFrame(x, y, game->pivotX, game->pivotY))
            << "the tube follows the keys";
        EXPECT_EQ(static_cast<int>(game->pointerSprite->relPos.x), x) << "and so does the pointer sprite";
        EXPECT_TRUE(game->pointerSprite->visible);
        Key(game, VirtualKey::Space);
        ASSERT_EQ(Drop().state, TStain::Moving);
        const TScenePoint byKeys = Fired();

        Position({{Cell(8, 0), 1}});
        ClickAt(game, x, y);
        ASSERT_EQ(Drop().state, TStain::Moving);
        EXPECT_EQ(Fired().x, byKeys.x);
        EXPECT_EQ(Fired().y, byKeys.y);
        EXPECT_FALSE(game->aimByKeys) << "the mouse took the aim back";
    }
}

// Holding a key turns the aim with the ticks; letting go, or losing the key while the
// window had no focus, stops it.
TEST_F(KeyAimPlayTest, AHeldKeyTurnsWithTheTicks)
{
    Position({{Cell(8, 0), 1}});
    Send(game, TEventKind::KeyDown, VirtualKey::Left, 0, 0);
    Step(50);
    const double held = game->keyAim.Angle();
    EXPECT_LT(held, -10);
    Send(game, TEventKind::KeyUp, VirtualKey::Left, 0, 0);
    Step(50);
    EXPECT_DOUBLE_EQ(game->keyAim.Angle(), held);

    Send(game, TEventKind::KeyDown, VirtualKey::Right, 0, 0);
    platform.SetKeyState(VirtualKey::Right, false);
    Step(50);
    EXPECT_DOUBLE_EQ(game->keyAim.Angle(), held + TKeyAim::fineStep) << "a key let go unseen stops";
}

} // namespace
