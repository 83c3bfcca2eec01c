#pragma once

#include "GameRules.h"

#include <cstdint>
#include <optional>
#include <vector>

// Finds how few shots clear a board. From each position every aim across the tube's turn is
// tried, half a degree apart; aims whose drops come to rest in the same cell lead to the same
// position, so each such cell is played once, by the rules model itself. Positions are
// searched a shot at a time, breadth first, keeping the most promising ones of each round
// (a beam); the first round that clears the board gives the fewest shots found, and its aims
// are a way to play them.
namespace BoardSolver {

// The tube turns 80 degrees either side of straight up; aims are tried this far apart.
inline constexpr double aimLimit = 80;
inline constexpr double aimStep = 0.5;

// Where a player points for an aim of degrees from straight up (positive to the right): a
// point of the play area on that line from the launcher's pivot.
struct TAimPoint
{
    int x = 0;
    int y = 0;
};
TAimPoint AimPoint(double degrees);

struct TOptions
{
    // Rounds (shots) searched at most.
    int maxShots = 20;
    // Positions kept from one round to the next.
    int beamWidth = 64;
};

struct TSolution
{
    bool cleared = false;
    // The fewest shots found, and the aims (degrees) that play them.
    int shots = 0;
    std::vector<double> aims;
    // Positions played out.
    std::uint64_t positions = 0;
    // Aims whose foreseen resting cell the model did not confirm (always 0 unless the
    // flight's rules changed under the foresight).
    std::uint64_t foresightMisses = 0;
};

// Searches the game the rules start, with the shared generator seeded with seed.
TSolution Solve(const TGameRules& rules, std::uint32_t seed, const TOptions& options);

} // namespace BoardSolver
