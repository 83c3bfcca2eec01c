#pragma once

#include "Board.h"

#include <map>
#include <string>

// The saved-game text of a position, for the tests of the rules and of the play window alike:
// colours by cell (the colour's position in the colour list), the other cells empty.
inline std::string PositionText(const std::map<int, int>& balls, int current = 0, int next = 0, int score = 0,
                                int colourCount = 6, int interval = 6, int shotsLeft = 6)
{
    std::string text;
    const auto field = [&text](int value) { text += std::to_string(value) + '\t'; };
    field(score);
    field(colourCount);
    field(interval);
    field(shotsLeft);
    for (int i = 0; i < colourCount; ++i)
        field(i);
    for (int cell = 0; cell < Board::cellCount; ++cell) {
        const auto found = balls.find(cell);
        field(found == balls.end() ? -1 : found->second);
    }
    field(current);
    field(next);
    return text;
}
