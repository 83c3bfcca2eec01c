// The Master's setting up: its keys and tables, the position it is given, and the game's call.
#include "Master.h"

#include "MasterState.h"

#include <algorithm>

using namespace MasterCore;

namespace MasterCore {

std::uint64_t SplitMix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace MasterCore

TMaster::TMaster() : state(std::make_unique<TState>())
{
    std::uint64_t seed = 0x5157u;
    for (int side = 0; side < 3; ++side)
        for (int p = 0; p < MaxCells; ++p)
            state->zobrist[side][p] = SplitMix(seed);
    state->transposition.resize(std::size_t{1} << TableBits);
    state->vcfFailed.assign(std::size_t{1} << 16, 0);
    state->Reset(15, Cnst::RuleSet::Freestyle, Cnst::PlayerStone);
}

TMaster::~TMaster() = default;

void TMaster::SetPosition(int size, const Cnst::Grid& board, Cnst::RuleSet rules, int black)
{
    TState& s = *state;
    s.Reset(std::clamp(size, Cnst::MinBoardSize, Cnst::MaxBoardSize), rules, black);
    for (int x = 1; x <= s.size; ++x)
        for (int y = 1; y <= s.size; ++y)
            if (board[x][y] == Cnst::PlayerStone || board[x][y] == Cnst::ComputerStone)
                s.Make(s.Point(x, y), board[x][y]);
    // Nothing carries over from the position before, so the same position and seed always
    // give the same move.
    std::fill(s.vcfFailed.begin(), s.vcfFailed.end(), 0);
    std::fill(s.transposition.begin(), s.transposition.end(), TEntry{});
}

std::int64_t TMaster::Nodes() const
{
    return state->nodes;
}

namespace Cnst {

Point MasterMove(int side, int milliseconds)
{
    static TMaster master;
    master.SetPosition(BoardSize, Board, Rules, BlackStone());
    TMaster::TLimits limits;
    limits.milliseconds = milliseconds;
    const std::uint64_t seed = static_cast<std::uint64_t>(RandomBelow(1 << 30));
    return master.Choose(side, limits, seed).move;
}

} // namespace Cnst
