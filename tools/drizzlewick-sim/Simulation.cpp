/*
 * Runs a game on a simulated clock that only Step advances. Settle steps until the launcher is
 * armed or the game is over; Shoot then fires one drop and steps until it is no longer the current
 * ball.
 */
#include "Simulation.h"

TSimulation::TSimulation(int skillLevel) : TSimulation(EndlessRules(skillLevel)) {}

TSimulation::TSimulation(const TGameRules& rules)
{
    game.ResetGameState();
    game.NewBoard(rules);
}

void TSimulation::Step()
{
    clock += tickMs;
    ++ticks;
    game.Tick(clock);
    // Nothing shows the game: what happened is of no further use.
    game.TakeEvents();
}

bool TSimulation::Settle()
{
    for (std::uint64_t i = 0; i < settleLimit; ++i) {
        if (Over() || Armed())
            return true;
        Step();
    }
    return false;
}

TSimulation::TShot TSimulation::Shoot(int x, int y)
{
    TShot shot;
    game.Aim(x, y);
    game.Fire(x, y);
    game.TakeEvents();
    const TStain* const drop = game.CurrentBall();
    if (drop == nullptr || drop->state != TStain::Moving)
        return shot;
    shot.fired = true;
    const std::uint32_t id = drop->id;
    // Compares ids and fetches the ball afresh each time, as another may have taken its place.
    const auto flying = [this, id] { return game.CurrentBall() != nullptr && game.CurrentBall()->id == id; };
    for (std::uint64_t i = 0; i < settleLimit && !Over() && flying(); ++i)
        Step();
    // If the drop is still current, the misfire and penalty flags stay false.
    if (!flying()) {
        // The tick of the stick leaves the match test's count behind.
        shot.misfire = game.FloodCount() <= 2;
        shot.penalty = shot.misfire && game.ShotResult() == 2;
    }
    return shot;
}
