/*
 * Chooses a click by trial: each aim point on the left, top and right edges is flown against one
 * snapshot of the board, and its landing is scored on a scratch copy. Choose takes the snapshot
 * with Colours, derives the ball centres from it with BallRows, and passes both to Predict, so the
 * two must describe the same board. The target list is filled once, in the constructor, and its
 * order settles ties.
 */
#include "GreedyBot.h"

#include <algorithm>
#include <limits>

namespace {

using TColours = std::array<int, TGameModel::cellCount>;

// Bounds the flight loop: a drop that has met neither ball nor ceiling after this many steps
// counts as a losing shot.
constexpr int flightLimit = 4000;

// Whether a drop at (fx, fy) touches any ball of the board, only looking at the rows
// close enough to touch.
bool Touches(const TGreedyBot::TBallRows& rows, int fx, int fy)
{
    constexpr int top = Board::areaTop;
    constexpr int reach = Board::touchDistance;
    const int firstRow = std::max(0, (fy - top - reach) / Board::cellSize - 1);
    // The window is clamped to the board, so for a drop far below the last row firstRow exceeds
    // lastRow and the loop is skipped.
    const int lastRow = std::min(TGameModel::rows - 1, (fy - top + reach) / Board::cellSize + 1);
    for (int row = firstRow; row <= lastRow; ++row)
        for (const TGreedyBot::TPoint at : rows[static_cast<std::size_t>(row)]) {
            if (Board::Touches(fx, fy, at.x, at.y))
                return true;
        }
    return false;
}

// Marks the group of cells reachable from start through occupied cells (of one colour,
// or of any colour when colour is -1); returns its size.
int Flood(const TColours& colours, int start, int colour, std::array<bool, TGameModel::cellCount>& marked)
{
    int count = 0;
    std::vector<int> pending{start};
    while (!pending.empty()) {
        const int cell = pending.back();
        pending.pop_back();
        const int held = colours[static_cast<std::size_t>(cell)];
        // A cell can be pushed by several neighbours; testing the mark on popping counts it once.
        // An empty start cell gives 0. Marks from earlier calls stay, so several floods can share
        // one array.
        if (held < 0 || marked[static_cast<std::size_t>(cell)] || (colour != -1 && held != colour))
            continue;
        marked[static_cast<std::size_t>(cell)] = true;
        ++count;
        std::array<int, 6> around{};
        const int n = Board::Neighbours(cell, around);
        pending.insert(pending.end(), around.begin(), around.begin() + n);
    }
    return count;
}

} // namespace

TGreedyBot::TGreedyBot()
{
    for (int x = Board::areaLeft; x <= Board::areaRight; x += 3)
        targets.push_back({x, Board::areaTop});
    // Starts one step below the top edge, so the corners are not added twice.
    for (int y = Board::areaTop + 6; y <= 470; y += 6) {
        targets.push_back({Board::areaLeft, y});
        targets.push_back({Board::areaRight, y});
    }
}

TColours TGreedyBot::Colours(const TGameModel& game)
{
    TColours colours{};
    for (int cell = 0; cell < TGameModel::cellCount; ++cell)
        colours[static_cast<std::size_t>(cell)] = game.CellColour(cell);
    return colours;
}

TGreedyBot::TBallRows TGreedyBot::BallRows(const TColours& colours)
{
    TBallRows rows;
    for (int cell = 0; cell < TGameModel::cellCount; ++cell)
        if (colours[static_cast<std::size_t>(cell)] >= 0) {
            const TScenePoint at = Board::CellPosition(cell);
            rows[static_cast<std::size_t>(cell / TGameModel::columns)].push_back(
                {static_cast<int>(at.x), static_cast<int>(at.y)});
        }
    return rows;
}

TGreedyBot::TLanding TGreedyBot::Predict(const TGameModel& game, const TColours& colours,
                                         const TBallRows& balls, TPoint target)
{
    int frame = Board::AimFrame(target.x, target.y, Board::pivotX, Board::pivotY);
    // An aim outside the launcher's frames leaves it at its present step, though the velocity
    // below still heads for the target.
    if (frame < 0 || frame >= Board::aimSteps)
        frame = game.AimStep();
    const TScenePoint spot = Board::LauncherSpotForFrame(frame);
    const TScenePoint v =
        Board::FireVelocity(Board::Truncated(spot.x), Board::Truncated(spot.y), target.x, target.y);
    double x = spot.x;
    double y = spot.y;
    double vx = v.x;
    const double vy = v.y;
    for (int step = 0; step < flightLimit; ++step) {
        const int fx = Board::Truncated(x);
        const int fy = Board::Truncated(y);
        // Tested before the move, so the launcher spot itself is checked too.
        if (Touches(balls, fx, fy) || y < Board::ceilingY) {
            if (Board::SticksTooLow(y))
                return {};
            return {Board::NearestEmptyCellWhere(
                [&colours](int cell) { return colours[static_cast<std::size_t>(cell)] < 0; }, fx, fy)};
        }
        if (Board::MeetsWall(x, Board::dropWidth, vx))
            vx = -vx;
        x += vx;
        y += vy;
    }
    return {};
}

TGreedyBot::TPoint TGreedyBot::Choose(const TGameModel& game) const
{
    const TColours board = Colours(game);
    const TBallRows balls = BallRows(board);
    // Needs a current ball, since the pointer is used unchecked; PlayToEnd asks only once the
    // launcher is armed.
    const int colour = game.CurrentBall()->colour;
    const bool penaltyNext = game.ShotsLeft() == 1;
    long best = std::numeric_limits<long>::min();
    TPoint choice = targets.front();
    for (const TPoint target : targets) {
        const TLanding landing = Predict(game, board, balls, target);
        long value = 0;
        if (landing.cell < 0) {
            value = -1000000;
        } else {
            TColours after = board;
            after[static_cast<std::size_t>(landing.cell)] = colour;
            std::array<bool, TGameModel::cellCount> group{};
            const int matched = Flood(after, landing.cell, colour, group);
            const int row = landing.cell / TGameModel::columns;
            if (matched > 2) {
                // The matched group must go before the next flood, or it would still hold up the
                // balls hanging from it.
                for (int cell = 0; cell < TGameModel::cellCount; ++cell)
                    if (group[static_cast<std::size_t>(cell)])
                        after[static_cast<std::size_t>(cell)] = -1;
                std::array<bool, TGameModel::cellCount> held{};
                // Cells 0 to columns - 1 are the top row; whatever no flood from there reaches is
                // cut loose.
                for (int column = 0; column < TGameModel::columns; ++column)
                    Flood(after, column, -1, held);
                int falling = 0;
                for (int cell = 0; cell < TGameModel::cellCount; ++cell)
                    if (after[static_cast<std::size_t>(cell)] >= 0 && !held[static_cast<std::size_t>(cell)])
                        ++falling;
                // Popped and falling balls weigh the same: 3 matched and 2 falling give 100500,
                // above any misfire.
                value = 100000 + 100L * (matched + falling);
            } else {
                // A misfire: keep the drop high and next to its own colour.
                value = (penaltyNext ? -500000 : 0) + 1000L * matched - 10L * row;
            }
        }
        // Strictly greater, so the earliest target wins a tie.
        if (value > best) {
            best = value;
            choice = target;
        }
    }
    return choice;
}
