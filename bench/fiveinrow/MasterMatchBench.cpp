// The Master against level 3 on 15 x 15 under each rule set: every opening of the openings
// file played with both colours and each of the Master's seeds. Prints the Master's wins,
// losses and draws, the forbidden or illegal moves it tried, and its slowest move.
//   master_match_bench            one seed: 40 games a rule, at the Master's own move time
//   master_match_bench --full     three seeds: 120 games a rule
//   master_match_bench --ms N     the Master's time per move in milliseconds
//   master_match_bench --losses   also prints the moves of every game the Master did not win
//   master_match_bench --rules R  only freestyle, standard or renju
#include "Cnst.h"
#include "Master.h"
#include "iq.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TOpening
{
    Cnst::Point stones[3];
};

std::vector<TOpening> LoadOpenings(const char* path)
{
    std::vector<TOpening> openings;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream fields(line);
        TOpening opening;
        bool complete = true;
        for (Cnst::Point& stone : opening.stones) {
            complete = complete && static_cast<bool>(fields >> stone.x >> stone.y);
            stone.x += 1;
            stone.y += 1;
        }
        if (complete)
            openings.push_back(opening);
    }
    return openings;
}

struct TTally
{
    int wins = 0;
    int losses = 0;
    int draws = 0;
    int fouls = 0;
    double slowest = 0;
    bool printLosses = false;
};

void PrintGame(const char* outcome, bool masterBlack, std::uint64_t seed)
{
    std::printf("  %s as %s, seed %llu:", outcome, masterBlack ? "black" : "white",
                static_cast<unsigned long long>(seed));
    for (const Cnst::Point& move : Cnst::Moves())
        std::printf(" %d,%d", move.x - 1, move.y - 1);
    std::printf("\n");
}

// One game; the Master plays the player's stones, level 3 the computer's.
void Play(const TOpening& opening, bool masterBlack, std::uint64_t seed, int milliseconds, TTally& tally)
{
    Cnst::Skill = 3;
    Cnst::Randomize(seed);
    if (masterBlack) {
        Cnst::Resume(15, {opening.stones[0], opening.stones[1]}, false);
        Cnst::PlayerTurn(opening.stones[2].x, opening.stones[2].y);
    } else {
        Cnst::Resume(15, {opening.stones[0], opening.stones[1], opening.stones[2]}, true);
    }
    while (Cnst::GameEnding() == Cnst::Ending::None) {
        const auto start = std::chrono::steady_clock::now();
        const Cnst::Point move = Cnst::MasterMove(Cnst::PlayerStone, milliseconds);
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        tally.slowest = std::max(tally.slowest, spent.count());
        if (move.x == 0)
            break;
        if (!Cnst::PlayerMayMove(move.x, move.y)) {
            ++tally.fouls;
            ++tally.losses;
            if (tally.printLosses)
                PrintGame("foul", masterBlack, seed);
            return;
        }
        Cnst::PlayerTurn(move.x, move.y);
    }
    switch (Cnst::GameEnding()) {
    case Cnst::Ending::PlayerFive:
        ++tally.wins;
        break;
    case Cnst::Ending::ComputerFive:
        ++tally.losses;
        if (tally.printLosses)
            PrintGame("lost", masterBlack, seed);
        break;
    default:
        ++tally.draws;
        if (tally.printLosses)
            PrintGame("drawn", masterBlack, seed);
        break;
    }
}

} // namespace

int main(int argc, char** argv)
{
    int seeds = 1;
    int milliseconds = iq::MasterMilliseconds;
    bool printLosses = false;
    const char* only = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--full") == 0)
            seeds = 3;
        else if (std::strcmp(argv[i], "--ms") == 0 && i + 1 < argc)
            milliseconds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--losses") == 0)
            printLosses = true;
        else if (std::strcmp(argv[i], "--rules") == 0 && i + 1 < argc)
            only = argv[++i];
    }
    const std::vector<TOpening> openings = LoadOpenings(OPENINGS_PATH);
    if (openings.empty()) {
        std::fprintf(stderr, "no openings in %s\n", OPENINGS_PATH);
        return 1;
    }
    std::printf("Master (%d ms a move) against level 3, 15 x 15, %zu openings x 2 colours x %d seed(s)\n",
                milliseconds, openings.size(), seeds);
    std::printf("%-10s %6s %6s %6s %6s %7s %6s %11s\n", "rules", "games", "wins", "losses", "draws", "win %",
                "fouls", "slowest ms");
    const std::pair<Cnst::RuleSet, const char*> ruleSets[] = {{Cnst::RuleSet::Freestyle, "freestyle"},
                                                              {Cnst::RuleSet::Standard, "standard"},
                                                              {Cnst::RuleSet::Renju, "renju"}};
    for (const auto& [rules, name] : ruleSets) {
        if (only && std::strcmp(only, name) != 0)
            continue;
        Cnst::Rules = rules;
        TTally tally;
        tally.printLosses = printLosses;
        for (const TOpening& opening : openings)
            for (const bool masterBlack : {true, false})
                for (int seed = 1; seed <= seeds; ++seed)
                    Play(opening, masterBlack, static_cast<std::uint64_t>(seed) * 7919, milliseconds, tally);
        const int games = tally.wins + tally.losses + tally.draws;
        std::printf("%-10s %6d %6d %6d %6d %6.1f%% %6d %11.1f\n", name, games, tally.wins, tally.losses,
                    tally.draws, 100.0 * tally.wins / std::max(1, games), tally.fouls, tally.slowest);
        std::fflush(stdout);
    }
    return 0;
}
