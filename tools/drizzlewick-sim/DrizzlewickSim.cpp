// drizzlewick-sim: plays the shooter's rules without a display. Bots play whole games
// from a seed, or a saved position and a list of shots is replayed; the output is JSON.

#include "BoardFile.h"
#include "BoardSolver.h"
#include "GreedyBot.h"
#include "ProgramFolder.h"
#include "Rand.h"
#include "Simulation.h"

#include <algorithm>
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

// Goes to standard error, like the other messages, so that standard output holds nothing but JSON
// lines.
constexpr const char* usage =
    "usage: drizzlewick-sim play --level L --seed S --games N [--bot greedy|random] [--max-shots M] [--data "
    "DIR]\n"
    "       drizzlewick-sim play --board FILE [--seed S] [--games N] [--bot solver|greedy|random] "
    "[--max-shots M]\n"
    "       drizzlewick-sim replay --level L --seed S --state FILE --shots \"x,y x,y ...\" [--data DIR]\n"
    "       drizzlewick-sim verify FILE|FOLDER [--beam W]\n"
    "L is the level number: 1 Amateur, 2 Artist, 3 Maestro.\n";

// The command word and its options, keyed by name without the leading dashes. Values stay text
// until a command asks for them, and each command checks what it needs.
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

// Reads the command and then strict name and value pairs, so an option cannot stand alone as a
// switch. On false main prints the usage and returns 2.
bool ParseOptions(int argc, char** argv, TOptions& options)
{
    if (argc < 2)
        return false;
    options.command = argv[1];
    int first = 2;
    // verify names what it verifies before its options.
    if (options.command == "verify") {
        if (argc < 3)
            return false;
        options.values["target"] = argv[2];
        first = 3;
    }
    for (int i = first; i < argc; i += 2) {
        const std::string name = argv[i];
        // Searching backwards from position 0 can match at the very start alone, which makes this
        // a test for the prefix. The second half refuses a last option that has no value after it.
        if (name.rfind("--", 0) != 0 || i + 1 >= argc)
            return false;
        // An option given twice keeps its last value.
        options.values[name.substr(2)] = argv[i + 1];
    }
    return true;
}

// A whole decimal number within [low, high].
bool ParseNumber(const std::string& text, long long low, long long high, long long& value)
{
    // strtoll reads an empty text as 0 with nothing left over, so it would pass for a number
    // without this test.
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // make a good number fail.
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    // The check on end refuses trailing text: "12x" stops at the x. By now value has been written
    // even if the result is false, so callers must not use it after a failure.
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

// The option as a whole decimal number within [low, high]; otherwise says which option is at
// fault and what it takes.
bool NumberOption(const TOptions& options, const char* name, long long low, long long high, long long& value)
{
    // A missing option reads as empty text and fails here, which is how required options are
    // enforced. For optional ones the callers test Has first, so the default already in value
    // survives.
    if (ParseNumber(options.Text(name), low, high, value))
        return true;
    if (options.Has(name))
        std::fprintf(stderr, "drizzlewick-sim: --%s must be a whole number from %lld to %lld, not \"%s\"\n",
                     name, low, high, options.Text(name).c_str());
    else
        std::fprintf(stderr, "drizzlewick-sim: --%s is missing\n", name);
    return false;
}

// Without --data the folder is looked for beside the program's own: a program in X/bin gives
// X/drizzlewick.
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
    // The overload with an error code does not throw, so a path that cannot be examined counts as
    // no folder.
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return true;
    std::fprintf(stderr, "drizzlewick-sim: no data folder at %s\n", folder.string().c_str());
    return false;
}

// A saved game is a short text; a folder, a device, a pipe or anything larger than this is
// not one, and must neither hang nor exhaust memory.
constexpr off_t maxSavedGameBytes = 1 << 20;

// Appends the file to text, so the caller passes it empty; after a failure it may hold part of the
// file. The reason for a failure is printed here, and callers need only return.
bool ReadSavedGame(const std::string& path, std::string& text)
{
    // O_NONBLOCK matters before the kind of file is known: opening a pipe that has no writer would
    // otherwise wait for one.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "drizzlewick-sim: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat info = {};
    const char* problem = nullptr;
    // Asks about the open descriptor rather than the path, so the answer belongs to the very file
    // that is read below, even if the path is replaced meanwhile.
    if (fstat(fd, &info) != 0)
        problem = std::strerror(errno);
    else if (S_ISDIR(info.st_mode))
        problem = "it is a folder";
    else if (!S_ISREG(info.st_mode))
        problem = "it is not a plain file";
    else if (info.st_size > maxSavedGameBytes)
        problem = "it is too large for a saved game";
    char chunk[4096];
    // A problem found above skips the loop. The size is checked again while reading because a file
    // can grow after fstat, and because some files report a size of 0 yet have content.
    while (problem == nullptr) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        // A signal can interrupt a read before any data arrives; that is no failure, and the read
        // is tried again.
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
    // The message was chosen before this call, so whatever close does to errno cannot change it.
    close(fd);
    if (problem != nullptr)
        std::fprintf(stderr, "drizzlewick-sim: cannot read %s: %s\n", path.c_str(), problem);
    return problem == nullptr;
}

// Returns the text with its surrounding quotes, so callers print it with a bare %s. Bytes from
// 0x20 up, other than the quote and the backslash, are copied as they are, which leaves UTF-8
// sequences whole.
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
            // Where char is signed, bytes above 0x7F are negative and would count as control
            // characters without the cast.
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

// A board file, or the reason it cannot be played on stderr.
bool ReadBoard(const std::filesystem::path& path, TBoardDesign& design)
{
    std::string error;
    if (ReadBoardFile(path, design, error))
        return true;
    std::fprintf(stderr, "drizzlewick-sim: %s\n", error.c_str());
    return false;
}

// Whether drops drawn at random come into play before the par's shots are fired: the
// launcher holds one drop and shows the next, so a par of p deals p + 1.
bool DealsRandomDrops(const TBoardDesign& design)
{
    // With a par of 5, six listed drops are enough and the result is false; with five listed, the
    // sixth is random and it is true.
    return design.drops.size() < static_cast<std::size_t>(design.par) + 1;
}

std::string AimsText(const std::vector<double>& aims)
{
    // One decimal loses nothing, as the solver's aims are multiples of half a degree: -12.5 and 30
    // give [-12.5,30.0]. No aims give [].
    std::string text = "[";
    for (std::size_t i = 0; i < aims.size(); ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%s%.1f", i == 0 ? "" : ",", aims[i]);
        text += number;
    }
    return text + "]";
}

// Plays one board file, with a fresh simulation and a fresh seed for each game. A game can
// therefore be repeated alone by giving the seed printed on its line.
int PlayBoard(const TOptions& options)
{
    long long seed = 1;
    long long games = 1;
    long long maxShots = 500;
    const std::string bot = options.Text("bot", "solver");
    // These options are optional, so each is parsed only when present and otherwise keeps the
    // default set above.
    if ((options.Has("seed") && !NumberOption(options, "seed", 0, 4294967295LL, seed)) ||
        (options.Has("games") && !NumberOption(options, "games", 1, 100000, games)) ||
        (options.Has("max-shots") && !NumberOption(options, "max-shots", 1, 100000000, maxShots))) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (bot != "solver" && bot != "greedy" && bot != "random") {
        std::fprintf(stderr, "drizzlewick-sim: --bot must be solver, greedy or random, not \"%s\"\n",
                     bot.c_str());
        std::fputs(usage, stderr);
        return 2;
    }
    TBoardDesign design;
    if (!ReadBoard(options.Text("board"), design))
        return 2;
    const TGameRules rules = BoardRules(design);
    for (long long i = 0; i < games; ++i) {
        // The seed counts up by one per game and wraps at 32 bits: after 4294967295 comes 0.
        const auto gameSeed = static_cast<std::uint32_t>(seed + i);
        std::vector<double> aims;
        if (bot == "solver") {
            BoardSolver::TOptions search;
            // Holds the search to 60 rounds, so the default of 500 becomes 60, while a smaller
            // --max-shots is used as given.
            search.maxShots = static_cast<int>(std::min<long long>(maxShots, 60));
            const BoardSolver::TSolution solution = BoardSolver::Solve(rules, gameSeed, search);
            // Solve fills in aims only when it clears the board; otherwise the list is empty and
            // the cap below becomes 0.
            aims = solution.aims;
        }
        // The search has moved the shared generator on. Seeding it again before the simulation is
        // built repeats the start Solve had, so its aims meet the same drops.
        Rand::Seed(gameSeed);
        // Random clicks have a generator of their own, so choosing where to aim does not disturb
        // the drops the game deals.
        std::mt19937 clicks(gameSeed);
        std::uniform_int_distribution<int> clickX(Board::areaLeft, Board::areaRight);
        std::uniform_int_distribution<int> clickY(Board::areaTop, Board::areaBottom);
        TSimulation simulation(rules);
        const TGreedyBot greedy;
        std::size_t nextAim = 0;
        TSimulation::TRecord record;
        const auto choose = [&]() -> TGreedyBot::TPoint {
            if (bot == "greedy")
                return greedy.Choose(simulation.Game());
            if (bot == "solver" && nextAim < aims.size()) {
                const BoardSolver::TAimPoint point = BoardSolver::AimPoint(aims[nextAim++]);
                return {point.x, point.y};
            }
            // x is drawn before y; swapping the two draws would change the clicks that a seed
            // stands for.
            const int x = clickX(clicks);
            return {x, clickY(clicks)};
        };
        // The solver's game is capped at the number of aims found, so seven aims allow seven
        // shots; the other bots go on to maxShots.
        const long long cap = bot == "solver" ? static_cast<long long>(aims.size()) : maxShots;
        if (!simulation.PlayToEnd(choose, cap, record)) {
            std::fprintf(stderr, "game %lld: the board never came to rest\n", i);
            return 3;
        }
        std::printf("{\"board\":%s,\"seed\":%u,\"bot\":\"%s\",\"result\":\"%s\",\"score\":%d,\"shots\":%lld,"
                    "\"par\":%d,\"misfires\":%lld,\"penalties\":%lld%s%s}\n",
                    JsonString(design.name).c_str(), gameSeed, bot.c_str(), record.result,
                    simulation.Game().Score(), record.shots, design.par, record.misfires, record.penalties,
                    bot == "solver" ? ",\"aims\":" : "", bot == "solver" ? AimsText(aims).c_str() : "");
    }
    return 0;
}

// The board files named: the file itself, or every board file under the folder, in order.
bool BoardFiles(const std::filesystem::path& target, std::vector<std::filesystem::path>& files)
{
    std::error_code error;
    // A path that does not exist is no directory either, so it is passed on as a file and
    // ReadBoard reports it.
    if (!std::filesystem::is_directory(target, error)) {
        files.push_back(target);
        return true;
    }
    for (std::filesystem::recursive_directory_iterator it(target, error), end; !error && it != end;
         it.increment(error))
        if (it->path().extension() == ".board" && !it->is_directory(error))
            files.push_back(it->path());
    // A failed step also ends the loop, and this test tells it from the normal end. A folder read
    // in part is refused rather than verified in part.
    if (error) {
        std::fprintf(stderr, "drizzlewick-sim: cannot read %s: %s\n", target.string().c_str(),
                     error.message().c_str());
        return false;
    }
    // Directory order is unspecified; sorting gives the same order of output lines on each run.
    std::sort(files.begin(), files.end());
    return true;
}

// Proves each board: it must clear in at most its par, and its par must be honest, at most
// one shot above the fewest found. Boards that deal random drops within their par are played
// with the seeds 1 to 20 and pass when the par holds for at least 16 of them; their fewest
// shots are the median over the seeds that cleared.
int Verify(const TOptions& options)
{
    constexpr int seedCount = 20;
    constexpr int seedsNeeded = 16;
    // Takes the solver's own default, so changing beamWidth there also changes it here.
    long long beam = BoardSolver::TOptions{}.beamWidth;
    if (options.Has("beam") && !NumberOption(options, "beam", 1, 100000, beam)) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::vector<std::filesystem::path> files;
    if (!BoardFiles(options.Text("target"), files))
        return 2;
    if (files.empty()) {
        std::fprintf(stderr, "drizzlewick-sim: no board files in %s\n", options.Text("target").c_str());
        return 2;
    }
    // Neither flag stops the run: the remaining boards are still examined, and the exit code is
    // settled at the end.
    bool unreadable = false;
    bool refused = false;
    for (const std::filesystem::path& file : files) {
        TBoardDesign design;
        if (!ReadBoard(file, design)) {
            unreadable = true;
            continue;
        }
        const auto started = std::chrono::steady_clock::now();
        const TGameRules rules = BoardRules(design);
        BoardSolver::TOptions search;
        search.beamWidth = static_cast<int>(beam);
        // A random board is searched no deeper than its par, so each seed that clears also counts
        // in withinPar. A fixed board with a par of 6 is searched to 9 shots, so clearing it in 8
        // can be reported as too many.
        const bool random = DealsRandomDrops(design);
        // Past the par only to say how far off it is.
        search.maxShots = random ? design.par : design.par + 3;
        std::vector<int> shots;
        int withinPar = 0;
        std::uint64_t misses = 0;
        for (int seed = 1; seed <= (random ? seedCount : 1); ++seed) {
            const BoardSolver::TSolution solution =
                BoardSolver::Solve(rules, static_cast<std::uint32_t>(seed), search);
            // Added before the test for success, so seeds that did not clear count as well.
            misses += solution.foresightMisses;
            if (!solution.cleared)
                continue;
            shots.push_back(solution.shots);
            withinPar += solution.shots <= design.par;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::sort(shots.begin(), shots.end());
        const bool solvable = !shots.empty();
        // The lower middle of the sorted counts: 4, 5, 6, 7 gives index 1, so 5. With a single
        // seed it is that seed's count, and 0 stands for none found.
        const int fewest = solvable ? shots[(shots.size() - 1) / 2] : 0;
        const bool parHolds = random ? withinPar >= seedsNeeded : withinPar == 1;
        // If 6 shots are the fewest found, a par of 7 passes and a par of 8 is refused as too
        // generous.
        const bool honest = solvable && design.par <= fewest + 1;
        const bool accepted = parHolds && honest;
        refused |= !accepted;
        std::string seeds;
        if (random)
            seeds = ",\"seeds\":" + std::to_string(seedCount) + ",\"withinPar\":" + std::to_string(withinPar);
        // The first failing test names the problem, so a board that was never cleared is not also
        // described as over its par.
        const char* reason = accepted    ? ""
                             : !solvable ? ",\"problem\":\"no way to clear it was found\""
                             : !parHolds
                                 ? ",\"problem\":\"it takes more shots than its par\""
                                 : ",\"problem\":\"its par is more than one shot above the fewest found\"";
        std::printf("{\"board\":%s,\"file\":%s,\"solvable\":%s,\"shots\":%d,\"par\":%d%s,\"accepted\":%s,"
                    "\"seconds\":%.2f%s}\n",
                    JsonString(design.name).c_str(), JsonString(file.string()).c_str(),
                    solvable ? "true" : "false", fewest, design.par, seeds.c_str(),
                    accepted ? "true" : "false", seconds, reason);
        // A warning about the solver's foresight; it changes neither the verdict nor the exit
        // code.
        if (misses != 0)
            std::fprintf(stderr, "drizzlewick-sim: %s: %llu foreseen cells were not where the drop stopped\n",
                         file.string().c_str(), static_cast<unsigned long long>(misses));
        // Output to a pipe or file is buffered in large blocks; flushing shows each verdict as
        // soon as its board is done.
        std::fflush(stdout);
    }
    // An unreadable board outweighs a refused one: with both in a run the result is 2.
    return unreadable ? 2 : refused ? 1 : 0;
}

// Plays a numbered level many times in one simulation. The generators are seeded once, so a later
// game depends on the games before it and can be repeated only by running those too, unlike in
// PlayBoard.
int Play(const TOptions& options)
{
    // Comes before the checks below because a board file needs no level, and its seed and game
    // count have defaults.
    if (options.Has("board"))
        return PlayBoard(options);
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

    // Seeded before the simulation is built, so that anything drawn while building it already
    // follows the seed.
    Rand::Seed(static_cast<std::uint32_t>(seed));
    std::mt19937 clicks(static_cast<std::uint32_t>(seed));
    std::uniform_int_distribution<int> clickX(Board::areaLeft, Board::areaRight);
    std::uniform_int_distribution<int> clickY(Board::areaTop, Board::areaBottom);
    // Levels are 1 to 3 on the command line and 0 to 2 in the rules.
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
        // The new simulation already holds the first game, so a restart is needed only from the
        // second on.
        if (i > 0)
            game.RestartGame();
        // The count restarts for each game, so its line shows its own ticks and allTicks does not
        // add earlier ones twice.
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
        // Results are told apart by their first letter alone, so the wording in record.result must
        // keep w, l and c distinct.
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
    // NumberOption guarantees at least one game, so the mean never divides by zero; the time has
    // its own guard, as a short run may measure 0 seconds.
    std::printf("{\"games\":%lld,\"won\":%lld,\"lost\":%lld,\"capped\":%lld,\"meanScore\":%.2f,"
                "\"simTicksPerSecond\":%.0f}\n",
                games, won, lost, capped, static_cast<double>(scoreSum) / static_cast<double>(games),
                seconds > 0 ? static_cast<double>(allTicks) / seconds : 0.0);
    return 0;
}

// Shots written as "x,y x,y ...".
bool ParseShots(const std::string& text, std::vector<TGreedyBot::TPoint>& shots)
{
    // Splits at white space, so an empty text gives no shots and still succeeds. Replay without
    // --shots therefore just lets the saved position settle.
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        const std::size_t comma = word.find(',');
        long long x = 0;
        long long y = 0;
        // The split is at the first comma, so "3,4,5" fails because "4,5" is no whole number. The
        // limits also make the casts to int below exact.
        if (comma == std::string::npos || !ParseNumber(word.substr(0, comma), -100000, 100000, x) ||
            !ParseNumber(word.substr(comma + 1), -100000, 100000, y))
            return false;
        shots.push_back({static_cast<int>(x), static_cast<int>(y)});
    }
    return true;
}

// Puts a saved position into a simulation, fires the listed shots in order and prints the
// resulting position. Bad options or an unreadable file return before any simulation is built.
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
    // Seeding after the simulation is built discards whatever building it drew, so the restored
    // position starts from the given seed.
    Rand::Seed(static_cast<std::uint32_t>(seed));
    // The simulation starts out with a game of its own, so these two calls come before the saved
    // one is restored over it.
    game.ReleaseBalls();
    game.ResetGameState();
    if (!game.RestoreGameText(text)) {
        std::fputs("the saved game does not follow the file's rules\n", stderr);
        return 4;
    }
    for (const TGreedyBot::TPoint shot : shots) {
        // Each shot waits for the previous one to come to rest. Once the game is over the
        // remaining shots are dropped, and that is not an error.
        if (!simulation.Settle()) {
            std::fputs("the board never came to rest\n", stderr);
            return 3;
        }
        if (simulation.Over())
            break;
        simulation.Shoot(shot.x, shot.y);
    }
    // The loop settles before a shot, not after it, so the last one is still to be played out
    // here.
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

// Exit codes: 0 for success, 1 for a missing data folder or a refused board, 2 for a bad command
// line or an unreadable input, 3 for a board that never came to rest, and 4 for a saved game that
// breaks its rules.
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
    if (options.command == "verify")
        return Verify(options);
    std::fputs(usage, stderr);
    return 2;
}
