// Drizzlewick's start-up, idle cost and pacing as a player meets them: the real program under
// a virtual X server of the probe's own, watched from outside every millisecond.
//
//   drizzlewick_startup_bench [--runs N] [--peer COMMAND|none] [PROGRAM_FOLDER]
//
// Each run starts the program from a fresh copy of its folder (it writes its saved game
// beside itself, and no run may start from the game the one before left), then takes its
// figures: launch to the intro window shown, the intro closing to the play window drawn,
// resident memory once the play window has settled, the processor time the play window
// takes while it waits for the player, and then the pacing of the engine's ticks while drops
// are fired for 30 s: the mean and 99th percentile of the period between ticks and how fast
// the ticks drift from their schedule, read from the round times the program logs when
// DRIZZLEWICK_TICK_LOG names a file (the pauses in which the engine slept, having nothing to
// animate, are left out: the program marks the round that follows one). Then the close: in
// each state a player may leave the game in (the board filling, at rest, at work after a
// shot, a won game's result open) the time from a close request, the window manager's or a
// logout's (SIGTERM, then SIGHUP 50 ms later), to the window gone and to the program's end,
// its game saved. There is no window manager, the sound
// goes to SDL's dummy driver and the pointer stays outside the windows, so runs differ only by the program's
// own timing.
//
// Where the bubble shooter frozen-bubble is installed (or the program that --peer or
// DRIZZLEWICK_BENCH_PEER names), it is started after each run, on the same display and as on a
// first start, and timed to its first painted window; the intro's time from launch is then
// given as a share of the peer's, run by run, over five runs unless --runs says otherwise.

#include "FigureTable.h"
#include "Pacing.h"
#include "PeerProbe.h"
#include "ProcessReadings.h"
#include "ScoresTable.h"
#include "StartupProbe.h"
#include "XScreen.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace {

using namespace probe;
using harness::TChild;
using harness::TScreen;

constexpr auto SettleTime = 3s;
// A new game's board fills in over about three seconds, with a sound for each drop; the
// sound device is let go three seconds after the last. Only then is the game at rest.
constexpr auto RestTime = 5s;
constexpr auto IdleSpan = 20s;
constexpr auto PacingSpan = 30s;
constexpr auto ShotInterval = 400ms;
// The engine's period at its rate of 50 ticks a second.
constexpr double TickMs = 20;
constexpr int DefaultRuns = 3;
// Beside a peer, enough runs for the ratio's spread to tell.
constexpr int PeerRunCount = 5;
constexpr const char* PeerProgram = "frozen-bubble";
constexpr const char* PeerVariable = "DRIZZLEWICK_BENCH_PEER";
// The intro shows in at most this share of the time the peer takes to its first painted window.
constexpr double PeerRatioGoal = 0.05;

constexpr const char* ProgramTitle = "Drizzlewick";
constexpr int IntroWidth = 256;
constexpr int IntroHeight = 333;
constexpr int PlayWidth = 800;
constexpr int PlayHeight = 600;
// The middle of the canvas and the wood near each corner: none is black once the play window
// is drawn, while an unpainted window shows the black root (Xvfb -br) through it.
const std::vector<std::pair<int, int>> PlayPaintedPoints{
    {400, 300}, {16, 40}, {784, 40}, {16, 584}, {784, 584}};

// A fresh temporary folder holding a copy of the program, with its resources linked from the
// program folder; removed, with whatever the program wrote into it, when it goes out of scope.
class TProgramCopy
{
public:
    explicit TProgramCopy(const fs::path& programFolder)
    {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "drizzlewick-bench-XXXXXX").string();
        if (error || !mkdtemp(pattern.data())) {
            failure = "cannot make a temporary folder";
            return;
        }
        folder = pattern;
        fs::copy_file(programFolder / "drizzlewick", Program(), error);
        for (const char* resources : {"DAT", "CLP", "WAV", "boards"})
            if (!error)
                fs::create_directory_symlink(programFolder / resources, folder / resources, error);
        if (!error)
            fs::create_symlink(programFolder / "drizzlewick-text.so", folder / "drizzlewick-text.so", error);
        if (error)
            failure = "cannot prepare " + folder.string() + ": " + error.message();
    }
    ~TProgramCopy()
    {
        std::error_code ignored;
        if (!folder.empty())
            fs::remove_all(folder, ignored);
    }
    TProgramCopy(const TProgramCopy&) = delete;
    TProgramCopy& operator=(const TProgramCopy&) = delete;

    fs::path Program() const { return folder / "drizzlewick"; }
    fs::path Folder() const { return folder; }

    std::string failure;

private:
    fs::path folder;
};

struct TRunFigures
{
    double introShownMs = 0;
    double librariesAtIntro = 0;
    double playDrawnMs = 0;
    double residentMb = 0;
    double cpuPercent = 0;
    double tickMeanMs = 0;
    double tickMeanOffMs = 0;
    double tickP99Ms = 0;
    double driftTicksPerMinute = 0;
};

// Clicks the left button at a point of the screen.
bool ClickAt(const std::string& display, int x, int y)
{
    TChild click({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"},
                 Quietly({{"DISPLAY", display}}));
    if (!click.Started() || !harness::WaitUntil([&] { return click.Ended().has_value(); }, 2s, 1ms))
        return false;
    const int status = *click.Ended();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One cycle from launch to the play window waiting for the player; on failure, the reason.
std::optional<TRunFigures> MeasureRun(TScreen& screen, const std::string& display,
                                      const fs::path& programFolder, std::string& failure)
{
    // Declared first, so that the program has ended before its folder goes.
    const TProgramCopy copy(programFolder);
    if (!copy.failure.empty()) {
        failure = copy.failure;
        return std::nullopt;
    }
    screen.ParkPointer();
    const fs::path roundLog = copy.Folder() / "rounds.txt";
    TChild program({copy.Program().string()}, Quietly({{"DISPLAY", display},
                                                       {"SDL_AUDIODRIVER", "dummy"},
                                                       {"SDL_VIDEODRIVER", "x11"},
                                                       {"DRIZZLEWICK_TICK_LOG", roundLog.string()}}));
    if (!program.Started()) {
        failure = "cannot start " + copy.Program().string() + ": " + std::strerror(program.StartError());
        return std::nullopt;
    }
    TWatch watch(program);
    const auto fail = [&]() -> std::optional<TRunFigures> {
        failure = watch.failure;
        return std::nullopt;
    };

    const auto introShown = watch.Until("the intro window to show",
                                        [&] { return screen.Shown(IntroWidth, IntroHeight).has_value(); });
    if (!introShown)
        return fail();
    const std::optional<int> librariesAtIntro = LoadedLibraries(program.Pid());
    // The intro is shown twice in a row (a plain window, then its rounded replacement), and
    // on a busy machine a poll may fall between the two; so the intro counts as closed from
    // the first poll after it was last seen, and the play window is awaited all along.
    std::optional<Clock::time_point> introClosed;
    const auto playDrawn = watch.Until("the intro to close and the play window to be drawn", [&] {
        if (screen.Shown(IntroWidth, IntroHeight))
            introClosed.reset();
        else if (!introClosed)
            introClosed = Clock::now();
        const std::optional<Window> play = screen.Shown(PlayWidth, PlayHeight);
        return introClosed && play && screen.Painted(*play, PlayPaintedPoints);
    });
    if (!playDrawn || !watch.Hold(SettleTime, "the play window to settle"))
        return fail();

    const std::optional<long> resident = ResidentKb(program.Pid());
    if (!watch.Hold(RestTime, "the board to fill and the sound to rest"))
        return fail();
    const std::optional<long> ticksBefore = CpuTicks(program.Pid());
    const auto idleFrom = Clock::now();
    if (!watch.Hold(IdleSpan, "the idle span to end"))
        return fail();
    const std::optional<long> ticksAfter = CpuTicks(program.Pid());
    const auto idleTo = Clock::now();
    if (!resident || !ticksBefore || !ticksAfter) {
        failure = "cannot read /proc/" + std::to_string(program.Pid()) + "/status or stat";
        return std::nullopt;
    }

    TRunFigures figures;
    figures.introShownMs = Milliseconds(*introShown - program.Launched());
    figures.librariesAtIntro = librariesAtIntro.value_or(0);
    figures.playDrawnMs = Milliseconds(*playDrawn - *introClosed);
    figures.residentMb = static_cast<double>(*resident) / 1024.0;
    const double cpuSeconds =
        static_cast<double>(*ticksAfter - *ticksBefore) / static_cast<double>(sysconf(_SC_CLK_TCK));
    figures.cpuPercent = 100.0 * cpuSeconds / std::chrono::duration<double>(idleTo - idleFrom).count();

    // Drops fired at random points of the board's upper half; a click while a drop flies or
    // the board works fires nothing, as for a player.
    const std::optional<Window> play = screen.Shown(PlayWidth, PlayHeight);
    const std::optional<std::pair<int, int>> origin = play ? screen.Origin(*play) : std::nullopt;
    if (!origin) {
        failure = "the play window went before the drops were fired";
        return std::nullopt;
    }
    std::mt19937 random(12345);
    const auto fireFrom = Clock::now();
    while (Clock::now() - fireFrom < PacingSpan) {
        const int x = origin->first + 160 + static_cast<int>(random() % 480);
        const int y = origin->second + 80 + static_cast<int>(random() % 200);
        if (!ClickAt(display, x, y)) {
            failure = "xdotool could not click on the virtual display";
            return std::nullopt;
        }
        if (!watch.Hold(ShotInterval, "the drops to fly"))
            return fail();
    }
    const auto fireTo = Clock::now();
    screen.ParkPointer();
    // The program writes its round times as its engine stops.
    kill(program.Pid(), SIGTERM);
    if (!harness::WaitUntil([&] { return program.Ended().has_value(); }, 20s, 1ms)) {
        failure = "the program did not end on SIGTERM";
        return std::nullopt;
    }
    const std::optional<TPacing> pacing = ReadPacing(roundLog, fireFrom, fireTo, TickMs, failure);
    if (!pacing)
        return std::nullopt;
    figures.tickMeanMs = pacing->meanMs;
    figures.tickMeanOffMs = pacing->meanOffMs;
    figures.tickP99Ms = pacing->p99Ms;
    figures.driftTicksPerMinute = pacing->driftPerMinute;
    return figures;
}

// Where the game stands when it is asked to close.
enum class TStanding
{
    Filling,
    AtRest,
    AtWork,
    ResultOpen
};

struct TCloseCase
{
    const char* name;
    TStanding standing;
    // The logout's signals rather than the window manager's close.
    bool signals;
};

constexpr std::array<TCloseCase, 8> CloseCases{{
    {"WM close, board filling", TStanding::Filling, false},
    {"WM close, at rest", TStanding::AtRest, false},
    {"WM close, stains going", TStanding::AtWork, false},
    {"WM close, result open", TStanding::ResultOpen, false},
    {"TERM+HUP, board filling", TStanding::Filling, true},
    {"TERM+HUP, at rest", TStanding::AtRest, true},
    {"TERM+HUP, stains going", TStanding::AtWork, true},
    {"TERM+HUP, result open", TStanding::ResultOpen, true},
}};
// A close must have saved the game and taken the window away within this.
constexpr double CloseGoalMs = 150;

// A saved game's text: the top row of the first colour, the rest of the board empty, and the
// drop in the launcher of the colour given: the first colour wins with one shot straight up;
// the second sticks under the row.
std::string TopRowGame(int current)
{
    std::string text = "0\t6\t6\t6\t";
    for (int colour = 0; colour < 6; ++colour)
        text += std::to_string(colour) + "\t";
    for (int cell = 0; cell < 255; ++cell)
        text += cell < 17 ? "0\t" : "-1\t";
    return text + std::to_string(current) + "\t1\t";
}

// A shot's stains at work: a pair of the first colour hangs under the top row of the
// second; the drop of the first colour, fired straight up, matches the pair, and the three
// are wiped away one by one.
std::string PairUnderTheTopRow()
{
    std::string text = "0\t6\t6\t6\t";
    for (int colour = 0; colour < 6; ++colour)
        text += std::to_string(colour) + "\t";
    for (int cell = 0; cell < 255; ++cell)
        text += cell < 17 ? "1\t" : (cell == 25 || cell == 42) ? "0\t" : "-1\t";
    return text + "0\t1\t";
}

struct TCloseFigures
{
    double goneMs = 0;
    double endedMs = 0;
};

// One start up to the standing, then the close; on failure, the reason.
std::optional<TCloseFigures> MeasureClose(TScreen& screen, const std::string& display,
                                          const fs::path& programFolder, const TCloseCase& closing,
                                          std::string& failure)
{
    const TProgramCopy copy(programFolder);
    if (!copy.failure.empty()) {
        failure = copy.failure;
        return std::nullopt;
    }
    const fs::path saved = copy.Folder() / "state.dat";
    if ((closing.standing == TStanding::ResultOpen && !TScoresTable().WriteText(saved, TopRowGame(0))) ||
        (closing.standing == TStanding::AtWork && !TScoresTable().WriteText(saved, PairUnderTheTopRow())) ||
        (closing.standing == TStanding::AtRest && !TScoresTable().WriteText(saved, TopRowGame(1)))) {
        failure = "cannot write " + saved.string();
        return std::nullopt;
    }
    screen.ParkPointer();
    TChild program({copy.Program().string()},
                   Quietly({{"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}, {"SDL_VIDEODRIVER", "x11"}}));
    if (!program.Started()) {
        failure = "cannot start " + copy.Program().string() + ": " + std::strerror(program.StartError());
        return std::nullopt;
    }
    TWatch watch(program);
    const auto fail = [&]() -> std::optional<TCloseFigures> {
        failure = watch.failure;
        return std::nullopt;
    };
    std::optional<Window> intro;
    if (!watch.Until("the intro window to show",
                     [&] { return (intro = screen.Shown(IntroWidth, IntroHeight)).has_value(); }))
        return fail();
    const std::optional<std::pair<int, int>> introAt = screen.Origin(*intro);
    if (!introAt || !watch.Hold(300ms, "the intro to take clicks") ||
        !ClickAt(display, introAt->first + 128, introAt->second + 160)) {
        failure = "cannot click the intro away";
        return std::nullopt;
    }
    std::optional<Window> play;
    if (!watch.Until("the play window to be drawn", [&] {
            play = screen.Shown(PlayWidth, PlayHeight);
            return play && screen.Painted(*play, PlayPaintedPoints);
        }))
        return fail();
    const std::optional<std::pair<int, int>> origin = screen.Origin(*play);
    if (!origin) {
        failure = "the play window went";
        return std::nullopt;
    }
    switch (closing.standing) {
    case TStanding::Filling:
        if (!watch.Hold(300ms, "the board to start filling"))
            return fail();
        break;
    case TStanding::AtRest:
        if (!watch.Hold(1s, "the board to rest"))
            return fail();
        break;
    case TStanding::AtWork:
    case TStanding::ResultOpen:
        if (!watch.Hold(500ms, "the play window to take clicks") ||
            !ClickAt(display, origin->first + 400, origin->second + 300)) {
            failure = "cannot fire";
            return std::nullopt;
        }
        if (closing.standing == TStanding::AtWork) {
            // The drop reaches the pair in about a third of a second; the wiping takes longer.
            if (!watch.Hold(450ms, "the drop to reach the pair"))
                return fail();
        } else if (!watch.Until("the result to open", [&] { return screen.Shown(339, 259).has_value(); }) ||
                   !watch.Hold(300ms, "the result to settle")) {
            return fail();
        }
        break;
    }
    const auto asked = Clock::now();
    if (closing.signals) {
        kill(program.Pid(), SIGTERM);
    } else {
        screen.RequestClose(*play);
    }
    bool hangUpSent = !closing.signals;
    std::optional<Clock::time_point> gone;
    std::optional<Clock::time_point> endedAt;
    const bool ended = harness::WaitUntil(
        [&] {
            if (!hangUpSent && Clock::now() - asked >= 50ms) {
                kill(program.Pid(), SIGHUP);
                hangUpSent = true;
            }
            if (!gone && !screen.StillShown(*play))
                gone = Clock::now();
            if (!endedAt && program.Ended())
                endedAt = Clock::now();
            return gone && endedAt;
        },
        5s, 1ms);
    if (!gone || !ended) {
        failure = std::string(closing.name) + ": the program did not close within 5 s";
        return std::nullopt;
    }
    const int status = *program.Ended();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        failure = std::string(closing.name) + ": the program ended with " + harness::DescribeEnd(status);
        return std::nullopt;
    }
    std::string text;
    TScoresTable().ReadText(saved, text);
    if (text.empty()) {
        failure = std::string(closing.name) + ": no game saved";
        return std::nullopt;
    }
    TCloseFigures figures;
    figures.goneMs = Milliseconds(*gone - asked);
    figures.endedMs = Milliseconds(*endedAt - asked);
    return figures;
}

// Every goal is a ceiling, so the worst run is the largest figure.
constexpr std::array<TFigureRow<TRunFigures>, 9> FigureRows{{
    {"intro window shown, from launch", &TRunFigures::introShownMs, "ms", 0, 300},
    {"libraries loaded, intro shown", &TRunFigures::librariesAtIntro, "", 0, 55},
    {"play window drawn, from intro closed", &TRunFigures::playDrawnMs, "ms", 0, 300},
    {"resident memory, 3 s into play", &TRunFigures::residentMb, "MB", 1, 50},
    {"CPU at rest 20 s, one core", &TRunFigures::cpuPercent, "%", 2, 0.3},
    {"tick period while drops fly, mean", &TRunFigures::tickMeanMs, "ms", 3, 0},
    {"  mean off 20 ms", &TRunFigures::tickMeanOffMs, "ms", 3, 0.05},
    {"tick period, 99th percentile", &TRunFigures::tickP99Ms, "ms", 2, 0},
    {"drift from the schedule, a minute", &TRunFigures::driftTicksPerMinute, "ticks", 3, 1},
}};

} // namespace

int main(int argc, char** argv)
{
    int exitCode = 0;
    const std::optional<TArguments> arguments =
        ReadArguments(argc, argv, "drizzlewick_startup_bench", "drizzlewick",
                      {.runs = DefaultRuns, .programFolder = DRIZZLEWICK_DIR}, exitCode);
    if (!arguments)
        return exitCode;
    // The peer meets the sound driver and the video driver the game runs with.
    TPeerRuns peer(FindPeer(arguments->peer, PeerVariable, PeerProgram),
                   {{"SDL_AUDIODRIVER", "dummy"}, {"SDL_VIDEODRIVER", "x11"}});
    const int runCount =
        peer.Measured() && !arguments->runsGiven ? std::max(arguments->runs, PeerRunCount) : arguments->runs;
    // The close is no part of the comparison and keeps its own count.
    const int closeRunCount = arguments->runs;
    const fs::path& programFolder = arguments->programFolder;

    harness::CatchInterrupts();

    const harness::TVirtualDisplay server(ProbeDisplay());
    if (const std::optional<int> problem = ServerProblem(server))
        return *problem;
    const std::string& display = *server.name;
    // Declared after the server, so that the connection closes before the server ends.
    TScreen screen(display, ProgramTitle);
    if (!screen.Connected()) {
        std::fprintf(stderr, "Cannot connect to the virtual display %s.\n", display.c_str());
        return 1;
    }

    std::printf("Drizzlewick start-up from %s on virtual display %s, %d run%s\n", programFolder.c_str(),
                display.c_str(), runCount, runCount == 1 ? "" : "s");
    if (peer.Measured())
        std::printf("beside %s, started after each run\n", peer.Peer().command.front().c_str());
    std::vector<TRunFigures> runs;
    for (int run = 1; run <= runCount; ++run) {
        std::string failure;
        const std::optional<TRunFigures> figures = MeasureRun(screen, display, programFolder, failure);
        if (!figures) {
            std::fprintf(stderr, "Run %d failed: %s.\n", run, failure.c_str());
            return 1;
        }
        std::printf(
            "run %d: intro %.0f ms, play %.0f ms, %.1f MB, %.2f %% CPU, ticks %.3f ms (99th %.2f ms), "
            "drift %.3f ticks/min\n",
            run, figures->introShownMs, figures->playDrawnMs, figures->residentMb, figures->cpuPercent,
            figures->tickMeanMs, figures->tickP99Ms, figures->driftTicksPerMinute);
        std::fflush(stdout);
        runs.push_back(*figures);
        peer.Run(screen, display, run);
    }
    PrintTable(runs, FigureRows);
    std::vector<double> introShown;
    for (const TRunFigures& figures : runs)
        introShown.push_back(figures.introShownMs);
    peer.PrintRows(introShown, PeerRatioGoal);

    std::printf("\nThe close, %d run%s of each\n", closeRunCount, closeRunCount == 1 ? "" : "s");
    std::printf("%-40s %10s %10s %12s\n", "figure", "median", "worst", "goal");
    for (const TCloseCase& closing : CloseCases) {
        std::vector<double> gone;
        std::vector<double> ended;
        for (int run = 1; run <= closeRunCount; ++run) {
            std::string failure;
            const std::optional<TCloseFigures> figures =
                MeasureClose(screen, display, programFolder, closing, failure);
            if (!figures) {
                std::fprintf(stderr, "Close run %d failed: %s.\n", run, failure.c_str());
                return 1;
            }
            gone.push_back(figures->goneMs);
            ended.push_back(figures->endedMs);
        }
        PrintRow((std::string(closing.name) + ", window gone").c_str(), gone, "ms", 1, CloseGoalMs);
        PrintRow("  program ended", ended, "ms", 1, 0);
        std::fflush(stdout);
    }
    return 0;
}