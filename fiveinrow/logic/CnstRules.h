#pragma once

#include "Cnst.h"

#include <cstdint>

// What a stone makes along the lines through it, under each rule set, read from a grid laid
// out as Cnst::Board (a frame of FrameCell around the playing cells). The game asks these
// about its own board; the Master asks them about the copies it searches.
namespace Cnst {

using Grid = std::uint8_t[GridSide][GridSide];

// The four line directions: along a row, a column, the falling and the rising diagonal.
inline constexpr int LineDx[4] = {1, 0, 1, 1};
inline constexpr int LineDy[4] = {0, 1, 1, -1};

// The stones of side in an unbroken run through (x, y) along direction d, (x, y) counted as
// one of them whatever it holds.
int RunThrough(const Grid& grid, int x, int y, int d, int side);

// Whether a run of this length wins for a side that must make exactly five.
inline bool RunWins(int length, bool exactFive)
{
    return exactFive ? length == 5 : length >= 5;
}

// True when a stone of side on (x, y) makes a winning run in some direction.
bool MakesFive(const Grid& grid, int x, int y, int side, bool exactFive);

// True when a stone of black on the empty playing cell (x, y) would be a forbidden move of
// renju: an overline, a double four or a double three, unless it makes an exact five.
// The grid is used as scratch space and left as it was.
bool ForbiddenForBlack(Grid& grid, int x, int y, int black);

// The fours a black stone on (x, y), already placed, makes along direction d: points that
// turn the run through it into an exact five, a straight four counting once.
int FoursAlong(Grid& grid, int x, int y, int d, int black);

} // namespace Cnst
