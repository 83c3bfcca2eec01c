#pragma once

#include "GameModel.h"

#include <array>
#include <cstdint>
#include <vector>

// Chooses the greedy bot's next click: it tries aim points along the edges of the play
// area, follows each drop's flight on a copy of the board (the same aim, velocity, wall
// and touch rules as the game), and takes the one that scores best: the largest match
// with the most balls cut loose, else a misfire that does no harm.
class TGreedyBot
{
public:
    struct TPoint
    {
        int x = 0;
        int y = 0;
    };

    // Where a click at target would put the drop: the cell, or -1 when the shot loses.
    struct TLanding
    {
        int cell = -1;
    };

    TGreedyBot();

    TPoint Choose(const TGameModel& game) const;

    // The centres of the board's balls, row by row.
    using TBallRows = std::array<std::vector<TPoint>, TGameModel::rows>;
    static TBallRows BallRows(const std::array<int, TGameModel::cellCount>& colours);

    // The flight of a drop aimed at target from the launcher as it stands in game, on the
    // board given by colours (-1 for an empty cell) and its balls' centres.
    static TLanding Predict(const TGameModel& game, const std::array<int, TGameModel::cellCount>& colours,
                            const TBallRows& balls, TPoint target);

    // The board as colours, -1 for an empty cell.
    static std::array<int, TGameModel::cellCount> Colours(const TGameModel& game);

private:
    std::vector<TPoint> targets;
};
