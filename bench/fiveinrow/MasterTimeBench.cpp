// The Master's time per move on every board size: it plays itself, from a first stone beside
// the centre, and every move it makes is timed. Prints the median and the worst per size.
//   master_time_bench           one game a size, the rule sets taken in turn, 40 moves at most
//   master_time_bench --full    a game under each rule set on every size, played to the end
#include "Cnst.h"
#include "Master.h"
#include "iq.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

// Plays one game and appends the time of each of the Master's moves, both sides' alike.
void TimeGame(int size, Cnst::RuleSet rules, int moveLimit, std::uint64_t seed, std::vector<double>& times)
{
    Cnst::Rules = rules;
    Cnst::Skill = 4;
    Cnst::BoardSize = static_cast<std::uint16_t>(size);
    Cnst::FirstMove = Cnst::FirstMover::Player;
    Cnst::Randomize(seed);
    Cnst::StartGame();
    const int first = size / 2;
    Cnst::PlayerTurn(first, first);
    for (int move = 2; move < moveLimit && Cnst::GameEnding() == Cnst::Ending::None; move += 2) {
        auto start = std::chrono::steady_clock::now();
        const Cnst::Point point = Cnst::MasterMove(Cnst::PlayerStone, iq::MasterMilliseconds);
        times.push_back(Milliseconds(std::chrono::steady_clock::now() - start).count());
        if (point.x == 0)
            break;
        // The turn is the player's stone and the computer's reply, the Master's as well.
        start = std::chrono::steady_clock::now();
        Cnst::PlayerTurn(point.x, point.y);
        if (Cnst::LastComputerStone().x != 0)
            times.push_back(Milliseconds(std::chrono::steady_clock::now() - start).count());
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool full = argc > 1 && std::strcmp(argv[1], "--full") == 0;
    const Cnst::RuleSet ruleSets[] = {Cnst::RuleSet::Freestyle, Cnst::RuleSet::Standard,
                                      Cnst::RuleSet::Renju};
    std::printf("Master move time (budget %d ms), %s\n", iq::MasterMilliseconds,
                full ? "a whole game under each rule set a size" : "one game of 40 moves a size");
    std::printf("%-7s %6s %10s %10s\n", "size", "moves", "median ms", "worst ms");
    const int sizes[] = {5, 10, 15, 20, 25};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        std::vector<double> times;
        if (full) {
            for (const Cnst::RuleSet rules : ruleSets)
                TimeGame(sizes[i], rules, sizes[i] * sizes[i], 17 + i, times);
        } else {
            TimeGame(sizes[i], ruleSets[i % 3], 40, 17 + i, times);
        }
        if (times.empty())
            continue;
        std::sort(times.begin(), times.end());
        std::printf("%2dx%-4d %6zu %10.1f %10.1f\n", sizes[i], sizes[i], times.size(),
                    times[times.size() / 2], times.back());
        std::fflush(stdout);
    }
    Cnst::Skill = 2;
    Cnst::Rules = Cnst::RuleSet::Freestyle;
    return 0;
}
