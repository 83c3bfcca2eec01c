#include "BoardSolver.h"

#include "Board.h"
#include "Rand.h"
#include "Simulation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_set>

namespace BoardSolver {

namespace {

using namespace Board;

// Far enough along the line that even the steepest aims reach into the play area, near
// enough that none leaves it.
constexpr double aimReach = 255;

// A position between shots: the game at rest with the launcher armed, the generator's
// state, and the aims that led there.
struct TNode
{
    TSimulation sim;
    std::uint64_t random = 0;
    std::vector<double> aims;
    int stains = 0;
    int topRow = 0;
};

// The cell a drop fired at point comes to rest in, foreseen from the flight's rules alone:
// it flies in a straight line, turns back at the side walls, and stops at the first stain
// it touches or at the ceiling. -1 when it would stop too low, which loses the game.
int ForeseenCell(const TGameModel& game, TAimPoint point)
{
    const int frame = AimFrame(point.x, point.y, pivotX, pivotY);
    const int step = frame >= 0 && frame < aimSteps ? frame : game.AimStep();
    const TScenePoint spot = LauncherSpotForFrame(step);
    double x = spot.x;
    double y = spot.y;
    const TScenePoint v = FireVelocity(Truncated(x), Truncated(y), point.x, point.y);
    double vx = v.x;
    const double vy = v.y;
    std::array<int, cellCount> occupied{};
    int count = 0;
    for (int cell = 0; cell < cellCount; ++cell)
        if (game.Cell(cell) != nullptr)
            occupied[static_cast<std::size_t>(count++)] = cell;
    for (int tick = 0; tick < 10000; ++tick) {
        const int fx = Truncated(x);
        const int fy = Truncated(y);
        bool touched = y < ceilingY;
        for (int i = 0; i < count && !touched; ++i) {
            const TStain* const stain = game.Cell(occupied[static_cast<std::size_t>(i)]);
            touched = Touches(fx, fy, Truncated(stain->x), Truncated(stain->y));
        }
        if (touched) {
            if (SticksTooLow(y))
                return -1;
            return NearestEmptyCellWhere([&game](int cell) { return game.Cell(cell) == nullptr; }, fx, fy);
        }
        if (MeetsWall(x, dropWidth, vx))
            vx = -vx;
        x += vx;
        y += vy;
    }
    return -1;
}

void Count(TNode& node)
{
    node.stains = 0;
    node.topRow = 0;
    for (int cell = 0; cell < cellCount; ++cell)
        if (node.sim.Game().Cell(cell) != nullptr) {
            ++node.stains;
            node.topRow += cell < columns;
        }
}

// What identifies a position for the search: the stains, the drops in the launcher and the
// preview, the misfire count and the generator (which deals the drops to come).
std::string PositionKey(const TNode& node)
{
    const TGameModel& game = node.sim.Game();
    std::string key(cellCount + 4 + sizeof(node.random), '\0');
    for (int cell = 0; cell < cellCount; ++cell)
        key[static_cast<std::size_t>(cell)] = static_cast<char>(game.CellColour(cell) + 1);
    key[cellCount] = static_cast<char>(game.CurrentBall() ? game.CurrentBall()->colour + 1 : 0);
    key[cellCount + 1] = static_cast<char>(game.NextBall() ? game.NextBall()->colour + 1 : 0);
    key[cellCount + 2] = static_cast<char>(game.ShotsLeft());
    key[cellCount + 3] = static_cast<char>(game.PenaltyInterval());
    for (std::size_t i = 0; i < sizeof(node.random); ++i)
        key[cellCount + 4 + i] = static_cast<char>(node.random >> (8 * i));
    return key;
}

bool Better(const TNode& a, const TNode& b)
{
    if (a.topRow != b.topRow)
        return a.topRow < b.topRow;
    return a.stains < b.stains;
}

} // namespace

TAimPoint AimPoint(double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    return {static_cast<int>(std::lround(pivotX + aimReach * std::sin(a))),
            static_cast<int>(std::lround(pivotY - aimReach * std::cos(a)))};
}

TSolution Solve(const TGameRules& rules, std::uint32_t seed, const TOptions& options)
{
    TSolution solution;
    Rand::Seed(seed);
    std::vector<TNode> round;
    {
        TNode root{TSimulation(rules), 0, {}, 0, 0};
        if (!root.sim.Settle() || root.sim.Over())
            return solution;
        root.random = Rand::State();
        Count(root);
        round.push_back(std::move(root));
    }
    const int aimCount = static_cast<int>(std::lround(2 * aimLimit / aimStep)) + 1;
    for (int shot = 1; shot <= options.maxShots && !round.empty(); ++shot) {
        std::vector<TNode> next;
        std::unordered_set<std::string> seen;
        for (const TNode& node : round) {
            // The aims that reach each cell. Of those the middle one is played: a player's
            // aim is never exact, and the middle of a cell's aims is the surest way there.
            std::array<std::vector<double>, cellCount> aimsTo;
            for (int i = 0; i < aimCount; ++i) {
                const double degrees = -aimLimit + i * aimStep;
                const int cell = ForeseenCell(node.sim.Game(), AimPoint(degrees));
                if (cell >= 0)
                    aimsTo[static_cast<std::size_t>(cell)].push_back(degrees);
            }
            for (int cell = 0; cell < cellCount; ++cell) {
                const std::vector<double>& aims = aimsTo[static_cast<std::size_t>(cell)];
                if (aims.empty())
                    continue;
                const double degrees = aims[aims.size() / 2];
                const TAimPoint point = AimPoint(degrees);

                TNode child{node.sim, 0, node.aims, 0, 0};
                Rand::SetState(node.random);
                const TSimulation::TShot fired = child.sim.Shoot(point.x, point.y);
                if (!fired.fired)
                    continue;
                ++solution.positions;
                // The drop has just come to rest: it fills the cell foreseen, before any match
                // wipes it away.
                const bool confirmed = child.sim.Game().Cell(cell) != nullptr;
                if (!child.sim.Settle())
                    continue;
                // The flight's own check is the word: a miss only costs the search time.
                solution.foresightMisses += !confirmed;
                child.aims.push_back(degrees);
                if (child.sim.Over()) {
                    if (!child.sim.Game().GameWon())
                        continue;
                    solution.cleared = true;
                    solution.shots = shot;
                    solution.aims = std::move(child.aims);
                    return solution;
                }
                child.random = Rand::State();
                Count(child);
                if (!seen.insert(PositionKey(child)).second)
                    continue;
                next.push_back(std::move(child));
            }
        }
        const auto keep = std::min(next.size(), static_cast<std::size_t>(std::max(options.beamWidth, 1)));
        std::partial_sort(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(keep), next.end(), Better);
        next.erase(next.begin() + static_cast<std::ptrdiff_t>(keep), next.end());
        round = std::move(next);
    }
    return solution;
}

} // namespace BoardSolver
