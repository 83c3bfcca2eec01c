#include "CnstRules.h"

namespace Cnst {

namespace {

// A three's own open-four point may itself be forbidden only through further threes; past
// this depth of nested checks no real position holds one, and the answer is "not forbidden".
constexpr int MaxNesting = 6;

// The empty cells on the line through (x, y) along d, up to four steps each side, stopping at
// the frame (cells beyond it are not part of the board). Calls visit(cx, cy, offset).
template <typename Visit> void ForEachEmptyNear(const Grid& grid, int x, int y, int d, Visit&& visit)
{
    for (const int sign : {-1, 1}) {
        for (int k = 1; k <= 4; ++k) {
            const int cx = x + sign * k * LineDx[d];
            const int cy = y + sign * k * LineDy[d];
            const std::uint8_t cell = grid[cx][cy];
            if (cell == FrameCell)
                break;
            if (cell == Empty)
                visit(cx, cy, sign * k);
        }
    }
}

bool IsForbidden(Grid& grid, int x, int y, int black, int nesting);

// The points along d that complete an exact five through the placed stone at (x, y), as
// offsets from it; returns how many (at most eight).
int FivePoints(Grid& grid, int x, int y, int d, int black, int* offsets)
{
    int count = 0;
    ForEachEmptyNear(grid, x, y, d, [&](int cx, int cy, int offset) {
        grid[cx][cy] = static_cast<std::uint8_t>(black);
        if (RunThrough(grid, x, y, d, black) == 5)
            offsets[count++] = offset;
        grid[cx][cy] = Empty;
    });
    return count;
}

int CountFours(Grid& grid, int x, int y, int d, int black)
{
    int offsets[8];
    const int count = FivePoints(grid, x, y, d, black, offsets);
    // Both ends of one unbroken four: a straight four is a single four.
    if (count == 2 && (offsets[1] - offsets[0] == 5 || offsets[0] - offsets[1] == 5))
        return 1;
    return count;
}

bool IsStraightFour(Grid& grid, int x, int y, int d, int black)
{
    int offsets[8];
    const int count = FivePoints(grid, x, y, d, black, offsets);
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (offsets[j] - offsets[i] == 5 || offsets[i] - offsets[j] == 5)
                return true;
    return false;
}

// A real three along d through the placed stone at (x, y): one more stone, on a point that is
// not itself forbidden, makes a straight four.
bool IsThree(Grid& grid, int x, int y, int d, int black, int nesting)
{
    bool three = false;
    ForEachEmptyNear(grid, x, y, d, [&](int cx, int cy, int) {
        if (three)
            return;
        grid[cx][cy] = static_cast<std::uint8_t>(black);
        const bool straight = IsStraightFour(grid, x, y, d, black);
        grid[cx][cy] = Empty;
        three = straight && (nesting >= MaxNesting || !IsForbidden(grid, cx, cy, black, nesting + 1));
    });
    return three;
}

bool IsForbidden(Grid& grid, int x, int y, int black, int nesting)
{
    if (grid[x][y] != Empty)
        return false;
    grid[x][y] = static_cast<std::uint8_t>(black);
    bool five = false;
    bool overline = false;
    for (int d = 0; d < 4; ++d) {
        const int run = RunThrough(grid, x, y, d, black);
        five = five || run == 5;
        overline = overline || run > 5;
    }
    bool forbidden = false;
    if (!five) {
        forbidden = overline;
        int fours = 0;
        int threes = 0;
        for (int d = 0; d < 4 && !forbidden; ++d) {
            const int along = CountFours(grid, x, y, d, black);
            fours += along;
            forbidden = fours >= 2;
            // A line that holds a four is not also a three.
            if (along == 0 && !forbidden && IsThree(grid, x, y, d, black, nesting))
                forbidden = ++threes >= 2;
        }
    }
    grid[x][y] = Empty;
    return forbidden;
}

} // namespace

int RunThrough(const Grid& grid, int x, int y, int d, int side)
{
    int length = 1;
    for (const int sign : {-1, 1}) {
        int cx = x + sign * LineDx[d];
        int cy = y + sign * LineDy[d];
        while (grid[cx][cy] == side) {
            ++length;
            cx += sign * LineDx[d];
            cy += sign * LineDy[d];
        }
    }
    return length;
}

bool MakesFive(const Grid& grid, int x, int y, int side, bool exactFive)
{
    for (int d = 0; d < 4; ++d)
        if (RunWins(RunThrough(grid, x, y, d, side), exactFive))
            return true;
    return false;
}

int FoursAlong(Grid& grid, int x, int y, int d, int black)
{
    return CountFours(grid, x, y, d, black);
}

bool ForbiddenForBlack(Grid& grid, int x, int y, int black)
{
    return IsForbidden(grid, x, y, black, 0);
}

} // namespace Cnst
