#pragma once

#include "Board.h"

#include <array>
#include <optional>
#include <vector>

// The rules one game is played by: where its stains come from, which colours are in play,
// the drops the launcher deals first, and how misfires push the board down. The endless
// game's skill levels are three rows of a table (EndlessRules); a hand-made board is another
// source of the same value. A game takes its rules when it starts.
struct TGameRules
{
    // The colours in play at the start, in the order of the colour list.
    std::vector<int> colours;
    // A random board of this many full lines, unless a hand-made board is given: the colour
    // of each cell, -1 for an empty one.
    int fillLines = 0;
    std::optional<std::array<int, Board::cellCount>> board;
    // The first drops in order; the rest are drawn at random from the colours in play. A
    // fixed drop whose colour has left play is drawn at random too.
    std::vector<int> drops;
    // Misfires before the first push; 0: misfires never push the board.
    int firstInterval = 0;
    // Whether the interval tightens: one less after every push and shorter as colours leave,
    // down to what the colours in play allow (IntervalFor). Otherwise it stays firstInterval.
    bool tightens = false;
    // While tightening, a count of colours allows that count less this, and at least 1.
    int intervalCut = 0;
    // A push brings this many lines less the colours in play.
    int pushLinesFrom = 7;

    bool Pushes() const { return firstInterval > 0; }
    // The interval the colours in play allow when the interval tightens.
    int IntervalFor(int colourCount) const;
};

// The endless game at a skill level (0, 1 or 2): a random board of nine lines in all six
// colours, and an interval that starts at 6, 4 or 2 and tightens.
TGameRules EndlessRules(int level);

struct TBoardDesign;
// A hand-made board: its stains and drops, the colours on the board and among the drops in
// play, and its penalty as an interval that stays.
TGameRules BoardRules(const TBoardDesign& design);
