#pragma once

#include "Game.h"

#include <cstdint>
#include <filesystem>

// A play window run off screen (no platform installed, so no engine thread either),
// ticked with simulated time: 20 ms per tick, as fast as the machine allows. Sounds are
// off.
class TSimulation
{
public:
    static constexpr std::uint32_t tickMs = 20;
    // Ticks a board may take to come to rest before the run is declared stuck.
    static constexpr std::uint64_t settleLimit = 100000;

    // Builds the play window with its resources from dataFolder (the data folder of the
    // process from then on) at the given skill level
    // (0..2) and starts a new game. Throws LoadFileError when a resource file is missing.
    TSimulation(const std::filesystem::path& dataFolder, int skillLevel);
    ~TSimulation();
    TSimulation(const TSimulation&) = delete;
    TSimulation& operator=(const TSimulation&) = delete;

    OGameWindow& Game() { return *window; }
    const OGameWindow& Game() const { return *window; }

    void Step();
    bool Armed() const;
    bool Over() const { return window->gameOverPending; }
    // Ticks until the launcher is armed or the game is over; false when it never is.
    bool Settle();

    // What one click did.
    struct TShot
    {
        bool fired = false;
        bool misfire = false;
        bool penalty = false;
    };
    // Moves the pointer to (x, y), presses the left button there, and ticks until the drop
    // has stuck or the game is over.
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
    OGameWindow* window = nullptr;
    std::uint32_t clock = 1000;
};

template <typename TChoose> bool TSimulation::PlayToEnd(TChoose choose, long long maxShots, TRecord& record)
{
    while (true) {
        if (!Settle())
            return false;
        if (Over()) {
            record.result = window->gameWon ? "won" : "lost";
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
