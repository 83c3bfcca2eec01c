#include "KeyAim.h"

#include "PlayFixture.h"

#include <cmath>
#include <string>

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

    // A key's press or release as the platform delivers it, stamped with the time it
    // happened.
    void KeyAt(TEventKind kind, int key)
    {
        platform.InjectEvent({.kind = kind, .window = game->PlatformWindow(), .key = key, .time = clock});
        Pump();
    }

    // The board at rest for a while: the engine does not tick it, and its clock runs on.
    void Rest(std::uint32_t ms) { clock += ms; }

    // A tap of the key after a rest: pressed, held for a few ticks, let go.
    void TapAfterARest(int key, std::uint32_t restMs = 3000, std::uint32_t holdMs = 100)
    {
        Rest(restMs);
        KeyAt(TEventKind::KeyDown, key);
        Step(static_cast<int>(holdMs / tickMs));
        KeyAt(TEventKind::KeyUp, key);
        Step();
    }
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

// The engine does not tick a board at rest, so the last tick may lie seconds back: a press
// counts from its own key event, and a tap after a rest is a tap, a hold a hold.
TEST_F(KeyAimPlayTest, APressAfterARestTurnsAsAPressDoes)
{
    struct TCase
    {
        std::uint32_t restMs;
        std::uint32_t holdMs;
        double least;
        double most;
    };
    // A hold of 600 ms: the fine step, then 400 ms turning from the slow pace upwards.
    const double heldTurn = TKeyAim::fineStep + TKeyAim::slowPace * 0.4;
    const std::vector<TCase> cases = {
        {1000, 100, TKeyAim::fineStep, TKeyAim::fineStep},
        {3000, 100, TKeyAim::fineStep, TKeyAim::fineStep},
        {3000, 600, heldTurn, heldTurn + 8},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("a press of " + std::to_string(c.holdMs) + " ms after " + std::to_string(c.restMs) +
                     " ms at rest");
        Position({{Cell(8, 0), 1}});
        // The keys take the aim over once; from then on each press turns it.
        TapAfterARest(VirtualKey::Left, 0);
        const double before = game->keyAim.Angle();
        TapAfterARest(VirtualKey::Right, c.restMs, c.holdMs);
        const double turned = game->keyAim.Angle() - before;
        EXPECT_GE(turned, c.least - 1e-9);
        EXPECT_LE(turned, c.most + 1e-9);
    }
}

// A player aims by taps alone, resting between them, at cells of the top row: from the
// left end, tap by tap to the right until the drop's line (from its middle through the aim
// point) passes the cell's middle. The drop fired lands in the cell aimed at.
TEST_F(KeyAimPlayTest, TapsAloneAimAtACellOfTheTopRow)
{
    for (const int column : {2, 5, 8, 11, 14}) {
        SCOPED_TRACE("column " + std::to_string(column));
        Position({{Cell(16, 0), 1}});
        const int target = Cell(column, 0);
        const TScenePoint at = OGameWindow::CellPosition(target);
        // Where the line from the drop's middle through the aim point crosses the row, from
        // the cell's middle; stains are placed by their corners.
        constexpr double half = OGameWindow::cellSize / 2.0;
        const auto miss = [&] {
            const TScenePoint aim = game->KeyAimPoint();
            const double fromX = Drop().x + half;
            const double fromY = Drop().y + half;
            return fromX + (aim.x - fromX) * (at.y + half - fromY) / (aim.y - fromY) - (at.x + half);
        };
        // From the left end, a tap at a time to the right, until the line passes the cell.
        for (int tap = 0; tap < 200 && game->keyAim.Angle() > -TKeyAim::limit; ++tap)
            TapAfterARest(VirtualKey::Left, 0);
        double before = miss();
        for (int tap = 0; tap < 200 && miss() < 0; ++tap) {
            before = miss();
            TapAfterARest(VirtualKey::Right, 1000 + 500 * (tap % 3));
        }
        if (std::abs(before) < std::abs(miss()))
            TapAfterARest(VirtualKey::Left);
        EXPECT_LT(std::abs(miss()), OGameWindow::cellSize / 2.0);
        const int colour = Drop().colour;
        KeyAt(TEventKind::KeyDown, VirtualKey::Space);
        KeyAt(TEventKind::KeyUp, VirtualKey::Space);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(game->Model().CellColour(target), colour);
    }
}

} // namespace
