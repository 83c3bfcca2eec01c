// Quorrel's start-up and idle cost as a player meets them: the real program under a virtual X
// server of the probe's own, inside a session bus as a desktop session has one, watched from
// outside every millisecond.
//
//   quorrel_startup_bench [--runs N] [--peer COMMAND|none] [PROGRAM_FOLDER]
//
// Each run starts the program with a home folder of its own (a first start: the tabbed window
// on a 10 x 10 board, music on), then takes its figures: launch to the window being viewable
// and to its first picture, resident memory three seconds after it shows, the processor time
// it takes over ten seconds while it waits for the player with the music playing, and the
// time from a close request, as a window manager sends it, to the window being gone and to
// the program's end. Then the start and the close again over a settings file of 10 MB.
// Whether the window was ever seen blank is checked at the instant it is first seen viewable,
// with the server held so that no paint slips in. The sound goes to SDL's dummy driver, which
// mixes in real time as a sound card would take it; there is no window manager, so runs
// differ only by the program's own timing.
//
// Where KDE's five-in-a-row bovo is installed (or the program that --peer or QUORREL_BENCH_PEER
// names), it is started after each run of the first set, on the same display, inside the same
// bus and as on a first start, and timed to its first painted window; the first picture's time
// from launch is then given as a share of the peer's, run by run.

#include "FigureTable.h"
#include "PeerProbe.h"
#include "ProcessReadings.h"
#include "StartupProbe.h"
#include "XScreen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace probe;
using harness::TChild;
using harness::TScreen;

constexpr auto SettleTime = 3s;
constexpr auto IdleSpan = 10s;
constexpr int DefaultRuns = 5;
constexpr const char* PeerProgram = "bovo";
constexpr const char* PeerVariable = "QUORREL_BENCH_PEER";
// The first picture comes in at most this share of the time the peer takes to its first painted
// window.
constexpr double PeerRatioGoal = 0.4;

constexpr const char* ProgramTitle = "Quorrel";
// The tabbed window of a 10 x 10 board, the form and size of a first start.
constexpr int WindowWidth = 250;
constexpr int WindowHeight = 290;
// An empty cell in the middle of the board and the body's background by the counter: neither is
// black once the window is drawn.
const std::vector<std::pair<int, int>> PaintedPoints{{124, 160}, {60, 40}};

// Memory is also read at its peak over the first three seconds from the launch, which is when
// the program renders its tune.
constexpr auto PeakSpan = 3s;

// Set in the probe's own environment when it has started itself again inside a session bus.
constexpr const char* InsideBusMark = "QUORREL_BENCH_INSIDE_BUS";

// A fresh temporary home folder, removed with whatever the program wrote into it.
class THome
{
public:
    THome()
    {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "quorrel-bench-XXXXXX").string();
        if (error || !mkdtemp(pattern.data())) {
            failure = "cannot make a temporary folder";
            return;
        }
        folder = pattern;
        fs::create_directory(folder / "runtime", error);
        fs::permissions(folder / "runtime", fs::perms::owner_all, error);
    }
    ~THome()
    {
        std::error_code ignored;
        if (!folder.empty())
            fs::remove_all(folder, ignored);
    }
    THome(const THome&) = delete;
    THome& operator=(const THome&) = delete;

    fs::path folder;
    std::string failure;
};

// The session bus daemon the probe runs under: a child of dbus-run-session, the probe's parent.
std::optional<pid_t> BusDaemon()
{
    const std::string parent = std::to_string(getppid());
    std::ifstream children("/proc/" + parent + "/task/" + parent + "/children");
    pid_t child = 0;
    while (children >> child) {
        std::ifstream name("/proc/" + std::to_string(child) + "/comm");
        std::string command;
        if (std::getline(name, command) && command == "dbus-daemon")
            return child;
    }
    return std::nullopt;
}

// The most resident memory the process has had so far, in kilobytes.
std::optional<long> PeakResidentKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        long kilobytes = 0;
        if (line.starts_with("VmHWM:") && std::istringstream(line.substr(6)) >> kilobytes)
            return kilobytes;
    }
    return std::nullopt;
}

// The shared libraries the process has mapped: the program's own and those of the toolkit's
// plugins, each counted once.
std::optional<int> LoadedLibraries(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    if (!in)
        return std::nullopt;
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t path = line.find('/');
        if (path == std::string::npos)
            continue;
        const std::string file = line.substr(path);
        const std::size_t name = file.rfind('/');
        const std::size_t so = file.find(".so", name);
        if (so != std::string::npos && (so + 3 == file.size() || file[so + 3] == '.'))
            libraries.insert(file);
    }
    return static_cast<int>(libraries.size());
}

struct TRunFigures
{
    double viewableMs = 0;
    double drawnMs = 0;
    double librariesDrawn = 0;
    double peakMb = 0;
    double residentMb = 0;
    double busResidentMb = 0;
    double cpuPercent = 0;
    double blankMs = 0;
    double closeMs = 0;
    double endedMs = 0;
};

// A settings file grown to megabytes by another program's keys, which the game must neither
// read whole nor carry forward.
bool WriteOversizedSettings(const fs::path& home)
{
    std::error_code error;
    fs::create_directories(home / ".config" / "Orbelin", error);
    std::ofstream out(home / ".config" / "Orbelin" / "Quorrel.conf", std::ios::binary);
    out << "[General]\nMusic=1\nSound=1\n[Junk]\n";
    const std::string filler(200, 'x');
    for (int i = 0; i < 50000; ++i)
        out << 'k' << i << '=' << filler << '\n';
    return static_cast<bool>(out);
}

// One start: the figures up to the close. A run with an oversized settings file measures only
// the start and the close, without the idle span.
std::optional<TRunFigures> MeasureRun(TScreen& screen, const std::string& display, const fs::path& program,
                                      bool oversizedSettings, std::string& failure)
{
    // Declared first, so that the program has ended before its home goes.
    const THome home;
    if (!home.failure.empty()) {
        failure = home.failure;
        return std::nullopt;
    }
    if (oversizedSettings && !WriteOversizedSettings(home.folder)) {
        failure = "cannot write the settings file";
        return std::nullopt;
    }
    screen.ParkPointer();
    TChild quorrel({program.string()}, Quietly({{"DISPLAY", display},
                                                {"SDL_AUDIODRIVER", "dummy"},
                                                {"HOME", home.folder.string()},
                                                {"XDG_CONFIG_HOME", (home.folder / ".config").string()},
                                                {"XDG_RUNTIME_DIR", (home.folder / "runtime").string()},
                                                {"QT_QPA_PLATFORM", "xcb"}}));
    if (!quorrel.Started()) {
        failure = "cannot start " + program.string() + ": " + std::strerror(quorrel.StartError());
        return std::nullopt;
    }
    TWatch watch(quorrel);
    const auto fail = [&]() -> std::optional<TRunFigures> {
        failure = watch.failure;
        return std::nullopt;
    };

    std::optional<Window> window;
    bool drawnWhenSeen = false;
    // Read on every look, just before it: the reading of the look that finds the picture was
    // taken before it was seen, so nothing the program loads once it has drawn counts.
    std::optional<int> libraries;
    const auto viewable = watch.Until("the window to show", [&] {
        libraries = LoadedLibraries(quorrel.Pid());
        window = screen.Shown(WindowWidth, WindowHeight);
        drawnWhenSeen = window && screen.ShownAndPainted(*window, PaintedPoints);
        return window.has_value();
    });
    if (!viewable)
        return fail();
    const auto drawn = drawnWhenSeen ? viewable : watch.Until("the window's first picture", [&] {
        libraries = LoadedLibraries(quorrel.Pid());
        return screen.Painted(*window, PaintedPoints);
    });
    if (!drawn)
        return fail();
    if (!watch.Hold(std::max(Clock::duration(0), quorrel.Launched() + PeakSpan - Clock::now()),
                    "the first three seconds to pass"))
        return fail();
    const std::optional<long> peak = PeakResidentKb(quorrel.Pid());
    if (!watch.Hold(std::max(Clock::duration(0), *drawn + SettleTime - Clock::now()), "the window to settle"))
        return fail();

    const std::optional<long> resident = ResidentKb(quorrel.Pid());
    const std::optional<pid_t> bus = BusDaemon();
    const std::optional<long> busResident = bus ? ResidentKb(*bus) : std::nullopt;
    const std::optional<long> ticksBefore = CpuTicks(quorrel.Pid());
    const auto idleFrom = Clock::now();
    if (!watch.Hold(oversizedSettings ? Clock::duration(0) : Clock::duration(IdleSpan),
                    "the idle span to end"))
        return fail();
    const std::optional<long> ticksAfter = CpuTicks(quorrel.Pid());
    const auto idleTo = Clock::now();
    if (!resident || !ticksBefore || !ticksAfter || !libraries || !peak) {
        failure = "cannot read /proc/" + std::to_string(quorrel.Pid()) + "/status or stat";
        return std::nullopt;
    }

    // The window is gone when it is no longer viewable, or no longer there at all.
    const auto asked = Clock::now();
    screen.RequestClose(*window);
    std::optional<Clock::time_point> gone;
    harness::WaitUntil(
        [&] {
            if (!screen.StillShown(*window))
                gone = Clock::now();
            return gone.has_value();
        },
        WaitLimit, PollInterval);
    if (!gone) {
        failure = "the window stayed after the close request";
        return std::nullopt;
    }
    harness::WaitUntil([&] { return quorrel.Ended().has_value(); }, EndLimit, PollInterval);
    const auto ended = Clock::now();
    if (const std::optional<int> status = quorrel.Ended(); !status || *status != 0) {
        failure = status ? "the program ended with " + harness::DescribeEnd(*status) + " after its close"
                         : "the program did not end within 5 s of its close";
        return std::nullopt;
    }

    TRunFigures figures;
    figures.viewableMs = Milliseconds(*viewable - quorrel.Launched());
    figures.drawnMs = Milliseconds(*drawn - quorrel.Launched());
    figures.librariesDrawn = *libraries;
    figures.peakMb = static_cast<double>(*peak) / 1024.0;
    figures.residentMb = static_cast<double>(*resident) / 1024.0;
    figures.busResidentMb = busResident ? static_cast<double>(*busResident) / 1024.0 : 0;
    const double cpuSeconds =
        static_cast<double>(*ticksAfter - *ticksBefore) / static_cast<double>(sysconf(_SC_CLK_TCK));
    figures.cpuPercent = 100.0 * cpuSeconds / std::chrono::duration<double>(idleTo - idleFrom).count();
    figures.blankMs = Milliseconds(*drawn - *viewable);
    figures.closeMs = Milliseconds(*gone - asked);
    figures.endedMs = Milliseconds(ended - asked);
    if (oversizedSettings) {
        std::error_code error;
        const auto size = fs::file_size(home.folder / ".config" / "Orbelin" / "Quorrel.conf", error);
        if (error || size > 4096) {
            failure = "the oversized settings file was written back with more than the game's own values";
            return std::nullopt;
        }
    }
    return figures;
}

constexpr std::array<TFigureRow<TRunFigures>, 10> FigureRows{{
    {"window viewable, from launch", &TRunFigures::viewableMs, "ms", 0, 250},
    {"window drawn, from launch", &TRunFigures::drawnMs, "ms", 0, 250},
    {"window seen blank, from its map", &TRunFigures::blankMs, "ms", 1, 0.5},
    // The program's own and the toolkit's plugins' some 75; the audio stack (the mixer,
    // FluidSynth and what they need, some 40 more) comes after the first picture. A run may read
    // a few of them when the program began loading them before the probe's look found the picture.
    {"libraries loaded at the first picture", &TRunFigures::librariesDrawn, "", 0, 80},
    {"peak memory, first 3 s from launch", &TRunFigures::peakMb, "MB", 1, 45},
    {"resident memory, 3 s after showing", &TRunFigures::residentMb, "MB", 1, 45},
    {"  the session bus daemon beside it", &TRunFigures::busResidentMb, "MB", 1, 0},
    {"CPU over 10 s with music, one core", &TRunFigures::cpuPercent, "%", 2, 0.5},
    {"close request to window gone", &TRunFigures::closeMs, "ms", 1, 20},
    {"close request to program ended", &TRunFigures::endedMs, "ms", 0, 0},
}};

// The same program started over a 10 MB settings file of which it reads and writes back only
// its own values.
constexpr std::array<TFigureRow<TRunFigures>, 3> OversizedRows{{
    {"window drawn, from launch", &TRunFigures::drawnMs, "ms", 0, 250},
    {"close request to window gone", &TRunFigures::closeMs, "ms", 1, 20},
    {"close request to program ended", &TRunFigures::endedMs, "ms", 0, 250},
}};

// A desktop session has a bus, and the toolkit talks to it while it starts: the probe runs
// itself again inside a bus of its own, unless it already is inside one.
void EnterSessionBus(char** argv)
{
    if (std::getenv(InsideBusMark) != nullptr)
        return;
    setenv(InsideBusMark, "1", 1);
    std::vector<std::string> arguments{"dbus-run-session", "--"};
    for (char** argument = argv; *argument != nullptr; ++argument)
        arguments.push_back(*argument);
    harness::ReplaceProcess(arguments);
    std::printf("dbus-run-session is not installed (Debian package dbus-daemon); measuring without a "
                "session bus.\n");
}

} // namespace

int main(int argc, char** argv)
{
    int exitCode = 0;
    const std::optional<TArguments> arguments =
        ReadArguments(argc, argv, "quorrel_startup_bench", "quorrel",
                      {.runs = DefaultRuns, .programFolder = QUORREL_DIR}, exitCode);
    if (!arguments)
        return exitCode;
    const int runCount = arguments->runs;
    const fs::path& programFolder = arguments->programFolder;
    const fs::path program = programFolder / "quorrel";
    std::fflush(stdout);
    EnterSessionBus(argv);
    // The peer meets the sound driver and the toolkit's platform the game runs with.
    TPeerRuns peer(FindPeer(arguments->peer, PeerVariable, PeerProgram),
                   {{"SDL_AUDIODRIVER", "dummy"}, {"QT_QPA_PLATFORM", "xcb"}});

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

    std::printf("Quorrel start-up from %s on virtual display %s inside a session bus, %d run%s\n",
                programFolder.c_str(), display.c_str(), runCount, runCount == 1 ? "" : "s");
    if (peer.Measured())
        std::printf("beside %s, started after each run\n", peer.Peer().command.front().c_str());
    std::vector<TRunFigures> runs;
    for (int run = 1; run <= runCount; ++run) {
        std::string failure;
        const std::optional<TRunFigures> figures = MeasureRun(screen, display, program, false, failure);
        if (!figures) {
            std::fprintf(stderr, "Run %d failed: %s.\n", run, failure.c_str());
            return 1;
        }
        std::printf(
            "run %d: viewable %.0f ms, drawn %.0f ms (blank %.1f ms) with %.0f libraries, peak %.1f MB, "
            "%.1f MB (bus %.1f MB), %.2f %% CPU, closed in %.1f ms\n",
            run, figures->viewableMs, figures->drawnMs, figures->blankMs, figures->librariesDrawn,
            figures->peakMb, figures->residentMb, figures->busResidentMb, figures->cpuPercent,
            figures->closeMs);
        std::fflush(stdout);
        runs.push_back(*figures);
        peer.Run(screen, display, run);
    }
    PrintTable(runs, FigureRows);
    std::vector<double> drawn;
    for (const TRunFigures& figures : runs)
        drawn.push_back(figures.drawnMs);
    peer.PrintRows(drawn, PeerRatioGoal);

    std::printf("\nWith a settings file of 10 MB\n");
    std::vector<TRunFigures> oversizedRuns;
    for (int run = 1; run <= runCount; ++run) {
        std::string failure;
        const std::optional<TRunFigures> figures = MeasureRun(screen, display, program, true, failure);
        if (!figures) {
            std::fprintf(stderr, "Run %d with a settings file of 10 MB failed: %s.\n", run, failure.c_str());
            return 1;
        }
        std::printf("run %d: drawn %.0f ms, window gone %.1f ms, ended %.0f ms after the close request\n",
                    run, figures->drawnMs, figures->closeMs, figures->endedMs);
        std::fflush(stdout);
        oversizedRuns.push_back(*figures);
    }
    PrintTable(oversizedRuns, OversizedRows);
    return 0;
}
