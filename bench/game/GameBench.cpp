// Simulated ticks of a full board with a drop in flight, and whole greedy games.
#include "GreedyBot.h"
#include "Rand.h"
#include "Simulation.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// Thirteen full rows and a drop flying sideways below them, bouncing from wall to wall
// without ever touching a ball.
void FullBoardWithDropInFlight(benchmark::State& state)
{
    Rand::Seed(7);
    TSimulation simulation(0);
    TGameModel& game = simulation.Game();
    std::string text = "0\t6\t6\t6\t0\t1\t2\t3\t4\t5\t";
    for (int cell = 0; cell < TGameModel::cellCount; ++cell)
        text += std::to_string(cell < 13 * TGameModel::columns ? cell % 6 : -1) + '\t';
    text += "0\t1\t";
    game.ReleaseBalls();
    game.ResetGameState();
    if (!game.RestoreGameText(text)) {
        state.SkipWithError("the position did not restore");
        return;
    }
    game.SendDrop(300, 470, 10, 0);
    const std::uint32_t drop = game.CurrentBall()->id;
    for (auto _ : state)
        simulation.Step();
    if (game.CurrentBall() == nullptr || game.CurrentBall()->id != drop || game.GameOverPending())
        state.SkipWithError("the drop left its flight");
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items are ticks");
}
BENCHMARK(FullBoardWithDropInFlight);

// Whole games from a new board to their end, greedy bot, at each level.
void GreedyGame(benchmark::State& state)
{
    Rand::Seed(11);
    TSimulation simulation(static_cast<int>(state.range(0)));
    const TGreedyBot bot;
    TGameModel& game = simulation.Game();
    std::uint64_t ticks = 0;
    for (auto _ : state) {
        game.RestartGame();
        simulation.ticks = 0;
        TSimulation::TRecord record;
        if (!simulation.PlayToEnd([&] { return bot.Choose(game); }, 2000, record)) {
            state.SkipWithError("the board never came to rest");
            return;
        }
        ticks += simulation.ticks;
    }
    state.counters["ticksPerGame"] =
        benchmark::Counter(static_cast<double>(ticks) / static_cast<double>(state.iterations()));
    state.counters["ticksPerSecond"] =
        benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(GreedyGame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
