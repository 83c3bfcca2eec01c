#pragma once

#include "GameModel.h"

#include <cstdint>

// The shooter's rules run on their own, ticked with simulated time: 20 ms per tick, as
// fast as the machine allows. A click is an aim and a shot, as the play window makes of
// the pointer.
class TSimulation
{
public:
    static constexpr std::uint32_t tickMs = 20;
    // Ticks a board may take to come to rest before the run is declared stuck.
    static constexpr std::uint64_t settleLimit = 100000;

    // Starts a new endless game at the given skill level (0..2), or a game by the rules given.
    explicit TSimulation(int skillLevel);
    explicit TSimulation(const TGameRules& rules);

    TGameModel& Game() { return game; }
    const TGameModel& Game() const { return game; }

    void Step();
    bool Armed() const { return game.Armed(); }
    bool Over() const { return game.GameOverPending(); }
    // Ticks until the launcher is armed or the game is over; false when it never is.
    bool Settle();

    // What one click did.
    struct TShot
    {
        bool fired = false;
        bool misfire = false;
        bool penalty = false;
    };
    // Aims at (x, y), clicks there, and ticks until the drop has stuck or the game is over.
    TShot Shoot(int x, int y);

    // The tally of one game.
    struct TRecord
    {
        const char* result = "capped"; // "won", "lost" or "capped"
        long long shots = 0;
        long long misfires = 0;
        long long penalties = 0;
    };
    // Plays the game in progress to its end, asking choose (a callable returning the
    // point to click) for every shot, or until maxShots drops have been fired. False when
    // the board never came to rest.
    template <typename TChoose> bool PlayToEnd(TChoose choose, long long maxShots, TRecord& record);

    std::uint64_t ticks = 0;

private:
    std::uint32_t clock = 1000;
    TGameModel game{clock};
};

template <typename TChoose> bool TSimulation::PlayToEnd(TChoose choose, long long maxShots, TRecord& record)
{
    while (true) {
        if (!Settle())
            return false;
        if (Over()) {
            record.result = game.GameWon() ? "won" : "lost";
            return true;
        }
        if (record.shots >= maxShots) {
            record.result = "capped";
            return true;
        }
        const auto [x, y] = choose();
        const TShot shot = Shoot(x, y);
        if (!shot.fired)
            continue;
        ++record.shots;
        record.misfires += shot.misfire;
        record.penalties += shot.penalty;
    }
}
