// drizzlewick-sim: plays the shooter's rules without a display. Bots play whole games
// from a seed, or a saved position and a list of shots is replayed; the output is JSON.

#include "GreedyBot.h"
#include "ProgramFolder.h"
#include "Rand.h"
#include "Simulation.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* usage =
    "usage: drizzlewick-sim play --level L --seed S --games N [--bot greedy|random] [--max-shots M] [--data "
    "DIR]\n"
    "       drizzlewick-sim replay --level L --seed S --state FILE --shots \"x,y x,y ...\" [--data DIR]\n"
    "L is the level number: 1 Amateur, 2 Artist, 3 Maestro.\n";

struct TOptions
{
    std::string command;
    std::map<std::string, std::string> values;

    bool Has(const std::string& name) const { return values.contains(name); }
    std::string Text(const std::string& name, const std::string& fallback = "") const
    {
        const auto found = values.find(name);
        return found == values.end() ? fallback : found->second;
    }
};

bool ParseOptions(int argc, char** argv, TOptions& options)
{
    if (argc < 2)
        return false;
    options.command = argv[1];
    for (int i = 2; i < argc; i += 2) {
        const std::string name = argv[i];
        if (name.rfind("--", 0) != 0 || i + 1 >= argc)
            return false;
        options.values[name.substr(2)] = argv[i + 1];
    }
    return true;
}

// A whole decimal number within [low, high].
bool ParseNumber(const std::string& text, long long low, long long high, long long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

// The option as a whole decimal number within [low, high]; otherwise says which option is at
// fault and what it takes.
bool NumberOption(const TOptions& options, const char* name, long long low, long long high, long long& value)
{
    if (ParseNumber(options.Text(name), low, high, value))
        return true;
    if (options.Has(name))
        std::fprintf(stderr, "drizzlewick-sim: --%s must be a whole number from %lld to %lld, not \"%s\"\n",
                     name, low, high, options.Text(name).c_str());
    else
        std::fprintf(stderr, "drizzlewick-sim: --%s is missing\n", name);
    return false;
}

std::filesystem::path DataFolder(const TOptions& options)
{
    if (options.Has("data"))
        return options.Text("data");
    return ProgramFolder().parent_path() / "drizzlewick";
}

// The rules need none of the game's resources, but a data folder that is not there is a
// mistake in the command line, and is named as one.
bool HasDataFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return true;
    std::fprintf(stderr, "drizzlewick-sim: no data folder at %s\n", folder.string().c_str());
    return false;
}

// A saved game is a short text; a folder, a device, a pipe or anything larger than this is
// not one, and must neither hang nor exhaust memory.
constexpr off_t maxSavedGameBytes = 1 << 20;

bool ReadSavedGame(const std::string& path, std::string& text)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "drizzlewick-sim: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat info = {};
    const char* problem = nullptr;
    if (fstat(fd, &info) != 0)
        problem = std::strerror(errno);
    else if (S_ISDIR(info.st_mode))
        problem = "it is a folder";
    else if (!S_ISREG(info.st_mode))
        problem = "it is not a plain file";
    else if (info.st_size > maxSavedGameBytes)
        problem = "it is too large for a saved game";
    char chunk[4096];
    while (problem == nullptr) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            problem = std::strerror(errno);
        else if (got == 0)
            break;
        else if (text.size() + static_cast<std::size_t>(got) > static_cast<std::size_t>(maxSavedGameBytes))
            problem = "it is too large for a saved game";
        else
            text.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
    if (problem != nullptr)
        std::fprintf(stderr, "drizzlewick-sim: cannot read %s: %s\n", path.c_str(), problem);
    return problem == nullptr;
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

int Play(const TOptions& options)
{
    long long level = 0;
    long long seed = 0;
    long long games = 0;
    long long maxShots = 2000;
    const std::string bot = options.Text("bot", "greedy");
    if (!NumberOption(options, "level", 1, 3, level) ||
        !NumberOption(options, "seed", 0, 4294967295LL, seed) ||
        !NumberOption(options, "games", 1, 100000000, games) ||
        (options.Has("max-shots") && !NumberOption(options, "max-shots", 1, 100000000, maxShots))) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (bot != "greedy" && bot != "random") {
        std::fprintf(stderr, "drizzlewick-sim: --bot must be greedy or random, not \"%s\"\n", bot.c_str());
        std::fputs(usage, stderr);
        return 2;
    }
    if (!HasDataFolder(DataFolder(options)))
        return 1;

    Rand::Seed(static_cast<std::uint32_t>(seed));
    std::mt19937 clicks(static_cast<std::uint32_t>(seed));
    std::uniform_int_distribution<int> clickX(Board::areaLeft, Board::areaRight);
    std::uniform_int_distribution<int> clickY(Board::areaTop, Board::areaBottom);
    TSimulation simulation(static_cast<int>(level) - 1);
    const TGreedyBot greedy;
    TGameModel& game = simulation.Game();

    long long won = 0;
    long long lost = 0;
    long long capped = 0;
    long long scoreSum = 0;
    std::uint64_t allTicks = 0;
    const auto started = std::chrono::steady_clock::now();
    for (long long i = 0; i < games; ++i) {
        if (i > 0)
            game.RestartGame();
        simulation.ticks = 0;
        TSimulation::TRecord record;
        const auto choose = [&]() -> TGreedyBot::TPoint {
            if (bot == "greedy")
                return greedy.Choose(game);
            const int x = clickX(clicks);
            return {x, clickY(clicks)};
        };
        if (!simulation.PlayToEnd(choose, maxShots, record)) {
            std::fprintf(stderr, "game %lld: the board never came to rest\n", i);
            return 3;
        }
        const char* const result = record.result;
        won += result[0] == 'w';
        lost += result[0] == 'l';
        capped += result[0] == 'c';
        scoreSum += game.Score();
        allTicks += simulation.ticks;
        std::printf(
            "{\"game\":%lld,\"level\":%lld,\"seed\":%lld,\"result\":\"%s\",\"score\":%d,\"shots\":%lld,"
            "\"misfires\":%lld,\"penalties\":%lld,\"ticks\":%llu,\"colours\":%d}\n",
            i, level, seed, result, game.Score(), record.shots, record.misfires, record.penalties,
            static_cast<unsigned long long>(simulation.ticks), game.ColourCount());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("{\"games\":%lld,\"won\":%lld,\"lost\":%lld,\"capped\":%lld,\"meanScore\":%.2f,"
                "\"simTicksPerSecond\":%.0f}\n",
                games, won, lost, capped, static_cast<double>(scoreSum) / static_cast<double>(games),
                seconds > 0 ? static_cast<double>(allTicks) / seconds : 0.0);
    return 0;
}

// Shots written as "x,y x,y ...".
bool ParseShots(const std::string& text, std::vector<TGreedyBot::TPoint>& shots)
{
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        const std::size_t comma = word.find(',');
        long long x = 0;
        long long y = 0;
        if (comma == std::string::npos || !ParseNumber(word.substr(0, comma), -100000, 100000, x) ||
            !ParseNumber(word.substr(comma + 1), -100000, 100000, y))
            return false;
        shots.push_back({static_cast<int>(x), static_cast<int>(y)});
    }
    return true;
}

int Replay(const TOptions& options)
{
    long long level = 0;
    long long seed = 0;
    std::vector<TGreedyBot::TPoint> shots;
    if (!NumberOption(options, "level", 1, 3, level) ||
        !NumberOption(options, "seed", 0, 4294967295LL, seed)) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (!options.Has("state") || !ParseShots(options.Text("shots"), shots)) {
        std::fputs(!options.Has("state") ? "drizzlewick-sim: --state is missing\n"
                                         : "drizzlewick-sim: --shots must be \"x,y x,y ...\"\n",
                   stderr);
        std::fputs(usage, stderr);
        return 2;
    }
    std::string text;
    if (!ReadSavedGame(options.Text("state"), text))
        return 2;
    if (!HasDataFolder(DataFolder(options)))
        return 1;

    TSimulation simulation(static_cast<int>(level) - 1);
    TGameModel& game = simulation.Game();
    Rand::Seed(static_cast<std::uint32_t>(seed));
    game.ReleaseBalls();
    game.ResetGameState();
    if (!game.RestoreGameText(text)) {
        std::fputs("the saved game does not follow the file's rules\n", stderr);
        return 4;
    }
    for (const TGreedyBot::TPoint shot : shots) {
        if (!simulation.Settle()) {
            std::fputs("the board never came to rest\n", stderr);
            return 3;
        }
        if (simulation.Over())
            break;
        simulation.Shoot(shot.x, shot.y);
    }
    if (!simulation.Settle()) {
        std::fputs("the board never came to rest\n", stderr);
        return 3;
    }
    const char* result = !simulation.Over() ? "playing" : game.GameWon() ? "won" : "lost";
    std::printf("{\"result\":\"%s\",\"score\":%d,\"shotsLeft\":%d,\"penaltyInterval\":%d,\"colourCount\":%d,"
                "\"state\":%s}\n",
                result, game.Score(), game.ShotsLeft(), game.PenaltyInterval(), game.ColourCount(),
                JsonString(game.SaveGameText()).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    TOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (options.command == "play")
        return Play(options);
    if (options.command == "replay")
        return Replay(options);
    std::fputs(usage, stderr);
    return 2;
}
