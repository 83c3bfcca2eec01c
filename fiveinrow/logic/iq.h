#pragma once

#include <cstdint>

// The computer opponent: a priority search over every run of five cells (a "window") of
// the board, with occasional weaker choices at the two lower skill levels.
namespace iq {

struct CellRef
{
    std::uint16_t x;
    std::uint16_t y;
};

// A list of cells, filled from slot 1 on. It holds every entry that a crowded board of
// the largest side can produce, so no side the game accepts can overflow it.
struct CellList
{
    static constexpr int Capacity =
        4 * (2 * 100 * 96 + 2 * 96 * 96); // every window of side 100, 4 empty cells each
    CellRef cells[Capacity + 1];
    CellRef& operator[](int i) { return cells[i]; }
    const CellRef& operator[](int i) const { return cells[i]; }
};

struct SkillRow
{
    double lapseFactor;
    int lapseRange;
};

// Indexed by Skill (1..3); row 0 is unused. Skill 4, the Master, searches instead.
extern const SkillRow SkillTable[4];

// The Master's time for one move; it answers within it on every board size.
extern int MasterMilliseconds;

// Appends to list, from slot 1, every empty cell of every window that holds exactly n
// stones of side and none of the other side, in the order rows, columns, down-right and
// up-right diagonals; returns the number written. With n = 5, returns 1 when side has
// five in a row.
int FindCells(int side, int n, CellList& list);

// True when some window holds five stones of side.
bool HasFive(int side);

// The cell of the list that lies in the most listed windows, with the skill's lapses;
// ties go to the most crowded cell, then the topmost, then the leftmost.
CellRef ChooseCell(const CellList& list, int count);

// Of the candidates (slots 1..count), the one with the fewest empty neighbours; the first
// in order wins a tie.
CellRef PickCrowded(const CellRef* candidates, int count);

// The computer's turn after the player's stone (see Cnst::PlayerTurn for the whole turn):
// the priority search at levels 1-3, the Master's search at level 4, both within the rules;
// on an empty board the centre.
void CompMove();

// The cell the strongest of levels 1-3 would choose for the player in the current position:
// the computer's reply with the sides swapped, lapses never taken, never a point the rules
// forbid the player; at level 4 the Master's (MasterHint). (0, 0) when the game is over.
// Changes nothing: neither the board nor the random generator's sequence.
CellRef Hint();

// The Master's move for the player's side and rules within the time, whatever the level.
// (0, 0) when the game is over. Changes neither the board nor the generator's sequence.
CellRef MasterHint(int milliseconds);

// The shared list the opponent reuses on every turn.
CellList& SharedCellList();

} // namespace iq
