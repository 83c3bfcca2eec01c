// The Master's board: stones put down and taken back, with every point's shapes and value kept
// up to date along the lines through the stone, and renju's forbidden points for black.
#include "MasterState.h"

#include <algorithm>
#include <cstring>

using namespace MasterCore;

// Leaves an empty board ringed by walls. Zeroed shapes and values already match the tables: a lone
// stone with no other in reach classifies as None. The Zobrist keys and both caches are untouched,
// so SetPosition clears the caches itself.
void TMaster::TState::Reset(int boardSize, Cnst::RuleSet ruleSet, int blackStone)
{
    size = boardSize;
    stride = size + 2 * Pad;
    rules = ruleSet;
    black = blackStone;
    offset[0] = stride;
    offset[1] = 1;
    offset[2] = stride + 1;
    offset[3] = stride - 1;
    for (int side = 1; side <= 2; ++side) {
        const bool exact =
            rules == Cnst::RuleSet::Standard || (rules == Cnst::RuleSet::Renju && side == black);
        table[side] = exact ? &ExactTable() : &FreeTable();
    }
    std::fill_n(cell, MaxCells, Wall);
    std::memset(grid, 0, sizeof grid);
    for (int x = 1; x <= size; ++x)
        for (int y = 1; y <= size; ++y)
            cell[Point(x, y)] = Cnst::Empty;
    for (int i = 0; i <= size + 1; ++i) {
        grid[0][i] = Cnst::FrameCell;
        grid[size + 1][i] = Cnst::FrameCell;
        grid[i][0] = Cnst::FrameCell;
        grid[i][size + 1] = Cnst::FrameCell;
    }
    std::memset(shape, 0, sizeof shape);
    std::memset(value, 0, sizeof value);
    std::memset(near, 0, sizeof near);
    total[1] = total[2] = 0;
    hash = 0;
    stones = 0;
}

// Swaps the point's old value for its new one in the total, so Evaluate never has to sum the
// board. An occupied point counts 0.
void TMaster::TState::Refresh(int p)
{
    for (int side = 1; side <= 2; ++side) {
        total[side] -= value[side][p];
        value[side][p] = cell[p] == Cnst::Empty ? PointValue(shape[side][p]) : 0;
        total[side] += value[side][p];
    }
}

// The cell at p must be written before this runs, because ShapeKey reads it. Both sides are
// redone, as a stone that helps one blocks the other. Pad keeps five steps from any playing cell
// inside the array and off the next row.
void TMaster::TState::UpdateAround(int p)
{
    for (int d = 0; d < 4; ++d) {
        const int step = offset[d];
        for (int k = -5; k <= 5; ++k) {
            const int q = p + k * step;
            if (cell[q] == Wall)
                continue;
            for (int side = 1; side <= 2; ++side)
                shape[side][q][d] = cell[q] == Cnst::Empty
                                        ? static_cast<std::uint8_t>((*table[side])[ShapeKey(q, d, side)])
                                        : std::uint8_t{None};
            Refresh(q);
        }
    }
}

// Counts the stones within two cells instead of setting a flag, so taking one back leaves the
// marks of its neighbours standing.
void TMaster::TState::Mark(int p, int delta)
{
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            near[p + dx * stride + dy] = static_cast<std::uint8_t>(near[p + dx * stride + dy] + delta);
}

void TMaster::TState::Make(int p, int side)
{
    cell[p] = static_cast<std::uint8_t>(side);
    grid[X(p)][Y(p)] = static_cast<std::uint8_t>(side);
    hash ^= zobrist[side][p];
    ++stones;
    Mark(p, 1);
    UpdateAround(p);
}

// The side is read before the cell is emptied, since the same key must be XORed out again.
void TMaster::TState::Unmake(int p)
{
    const int side = cell[p];
    cell[p] = Cnst::Empty;
    grid[X(p)][Y(p)] = Cnst::Empty;
    hash ^= zobrist[side][p];
    --stones;
    Mark(p, -1);
    UpdateAround(p);
}

// The cached shapes settle the common cases, and the exact check runs only on a suspect point: a
// possible overline, an Open4 (whose two points may be two fours in one line), or two lines of
// Open3 or better. One Open3 alone passes; an Open3 with a Four is checked.
bool TMaster::TState::Legal(int p, int side)
{
    if (rules != Cnst::RuleSet::Renju || side != black)
        return true;
    const std::uint8_t* s = shape[side][p];
    int strong = 0;
    bool suspect = false;
    for (int d = 0; d < 4; ++d) {
        if (s[d] == Five)
            return true;
        strong += s[d] >= Open3 ? 1 : 0;
        suspect = suspect || s[d] == Open4;
        if (!suspect) {
            // Six or more in a row: the exact table calls such a stone nothing at all.
            int run = 1;
            for (int q = p + offset[d]; cell[q] == side; q += offset[d])
                ++run;
            for (int q = p - offset[d]; cell[q] == side; q -= offset[d])
                ++run;
            suspect = run > 5;
        }
    }
    if (!suspect && strong < 2)
        return true;
    return !Cnst::ForbiddenForBlack(grid, X(p), Y(p), side);
}

// Legality needs no test here, as an exact five is allowed even to black under renju.
int TMaster::TState::FivePoints(int side, int* points, int most)
{
    int n = 0;
    ForEachEmpty([&](int p) {
        if (n < most && Best(side, p) == Five)
            points[n++] = p;
    });
    return n;
}
