#pragma once

// What the parts of the game's rules share inside shooter/game: the frame layout of the
// ball clips, the pace of the board and small helpers. Not for the window or the tools;
// they use OGameWindow's public rule functions.

#include "Ball.h"
#include "Board.h"
#include "Settings.h"

#include <cstdint>

namespace GameRules {

constexpr int pauseMs = 500;
constexpr int firstFillLines = 9;
constexpr int rowSwaps = 34;
constexpr int queueSwaps = 1000;
// A ball that reaches its cell this close (in whole pixels, each axis) is put in it.
constexpr int snapDistance = 8;

// Frames of the ball clips.
constexpr int frameBirthEnd = 2;
constexpr int frameResting = 3;
constexpr int frameKillAStart = 6;
constexpr int frameKillAEnd = 12;
constexpr int frameFlyRight = 13;
constexpr int frameFlyLeft = 16;
constexpr int frameBounceLeft = 19;
constexpr int frameBounceLeftEnd = 22;
constexpr int frameLauncher = 23;
constexpr int framePreview = 27;
constexpr int frameBounceRight = 28;
constexpr int frameBounceRightEnd = 31;
constexpr int frameShiftEven = 32;
constexpr int frameShiftEvenEnd = 35;
constexpr int frameShiftOdd = 36;
constexpr int frameShiftOddEnd = 39;
constexpr int frameKillBStart = 40;
constexpr int frameKillBEnd = 46;

using Board::Sign;
using Board::Truncated;

// The penalty interval the current level allows with this many colours in play.
inline int IntervalFor(int colours)
{
    const int interval = colours - 2 * SkillLevel;
    return interval <= 1 ? 1 : interval;
}

inline void ShowBall(OBall* ball, int frame, int rate, std::uint8_t state)
{
    ball->rate = rate;
    ball->ShowFrame(frame, true);
    ball->ballState = state;
}

} // namespace GameRules
