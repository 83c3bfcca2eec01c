// The computer's reply on a 25 x 25 board: a first move, a mid-game and a crowded board.
#include "Cnst.h"
#include "iq.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace {

// Plays `stones` stones alternately from a fixed seed, so each run measures the same
// position: random legal cells, skipping any move that would end the game.
void PreparePosition(int stones)
{
    Cnst::BoardSize = 25;
    Cnst::Skill = 3;
    Cnst::NewGame();
    Cnst::Randomize(2024);
    int placed = 0;
    while (placed < stones) {
        const int x = 1 + Cnst::RandomBelow(25);
        const int y = 1 + Cnst::RandomBelow(25);
        if (Cnst::Board[x][y] != Cnst::Empty)
            continue;
        const std::uint8_t side = placed % 2 == 0 ? Cnst::PlayerStone : Cnst::ComputerStone;
        Cnst::Board[x][y] = side;
        if (iq::HasFive(side)) {
            Cnst::Board[x][y] = Cnst::Empty;
            continue;
        }
        ++placed;
    }
    Cnst::StoneCount = placed;
}

void CompMoveOn(benchmark::State& state)
{
    PreparePosition(static_cast<int>(state.range(0)));
    std::uint8_t saved[Cnst::GridSide][Cnst::GridSide];
    std::memcpy(saved, Cnst::Board, sizeof saved);
    for (auto _ : state) {
        iq::CompMove();
        benchmark::DoNotOptimize(Cnst::MoveX);
        state.PauseTiming();
        std::memcpy(Cnst::Board, saved, sizeof saved);
        Cnst::GameResult = Cnst::InPlay;
        state.ResumeTiming();
    }
}

BENCHMARK(CompMoveOn)
    ->Arg(1)
    ->Arg(120)
    ->Arg(500)
    ->ArgName("stones")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
