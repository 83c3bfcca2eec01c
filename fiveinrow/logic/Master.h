#pragma once

#include "Cnst.h"
#include "CnstRules.h"

#include <cstdint>
#include <memory>

// The strongest opponent: a threat-space solver for forced wins and a principal-variation
// search with a transposition table over an incrementally kept pattern evaluation, deepened
// step by step until its time or node budget runs out. It reads a position, plays nothing on
// the game's board, and keeps its tables between moves.
class TMaster
{
public:
    struct TLimits
    {
        int milliseconds = 350;    // the answer comes within this, whatever the board
        std::int64_t maxNodes = 0; // 0: no bound but the time; a bound makes a search repeatable
        int maxDepth = 64;
    };

    struct TResult
    {
        Cnst::Point move;       // (0, 0) when no cell may be played
        int score = 0;          // from the mover's side; beyond WinScore / 2 a forced result
        int depth = 0;          // of the deepest search completed
        std::int64_t nodes = 0; // positions visited, the forced-win solver's included
        bool forcedWin = false; // the threat solver proved the move wins
    };

    static constexpr int WinScore = 1000000;

    TMaster();
    ~TMaster();
    TMaster(const TMaster&) = delete;
    TMaster& operator=(const TMaster&) = delete;

    // Copies the position: the side, the stones (Cnst::Board's layout and values), the rules
    // and which stone is black.
    void SetPosition(int size, const Cnst::Grid& board, Cnst::RuleSet rules, int black);

    // The move for side (PlayerStone or ComputerStone). The seed chooses among moves the
    // search finds equally good.
    TResult Choose(int side, const TLimits& limits, std::uint64_t seed);

    // A winning sequence of fours (depth: the attacker's moves at most) for side to move, or
    // with threes as well when withThrees; (0, 0) when none is found within the node budget.
    Cnst::Point ForcedWin(int side, int depth, bool withThrees, std::int64_t maxNodes = 200000);

    // The number of positions the last call visited.
    std::int64_t Nodes() const;

private:
    struct TState;
    std::unique_ptr<TState> state;
};

namespace Cnst {

// The Master's move for side on the game's own board under the current rules, with the
// time budget in milliseconds; the seed is drawn from the game's generator.
Point MasterMove(int side, int milliseconds);

} // namespace Cnst
