/*
 * Turns a request for a peer into a command that can be started, times its starts and sets them
 * against ours. FindPeer resolves the program once and leaves the command empty when there is
 * nothing to measure, which TPeerRuns then reads as its sign to stay idle. TPeerRuns::Run calls
 * MeasurePeerStart, which gives each start a temporary home of its own. Successful times gather in
 * paintedMs, while the first failure stays in the member failure and stops later runs. PrintRows
 * comes last, as it needs one peer time for each of ours.
 */
#include "PeerProbe.h"

#include "FigureTable.h"
#include "StartupProbe.h"
#include "XScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <unistd.h>

namespace probe {

namespace {

// An executable file, not a folder.
bool Runnable(const fs::path& file)
{
    // With the error code, a path that cannot be examined counts as not runnable instead of
    // throwing.
    std::error_code error;
    return fs::is_regular_file(file, error) && access(file.c_str(), X_OK) == 0;
}

// The program's path: as given when it names a folder, else the first one on the PATH or in the
// games' folders; none when there is no such program.
std::optional<fs::path> Locate(const std::string& program)
{
    // A name with a slash is never searched for, as in a shell; a relative one is made absolute
    // against the current folder.
    if (program.find('/') != std::string::npos)
        return Runnable(program) ? std::optional<fs::path>(fs::absolute(program)) : std::nullopt;
    const char* const path = std::getenv("PATH");
    // An unset PATH gives ":/usr/games:/usr/local/games", whose empty first entry the loop skips.
    // Empty entries within a set PATH are skipped as well, not read as the current folder.
    std::istringstream folders(std::string(path ? path : "") + ":/usr/games:/usr/local/games");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && Runnable(fs::path(folder) / program))
            return fs::path(folder) / program;
    return std::nullopt;
}

// A fresh temporary home folder with the XDG folders in it, removed with whatever the peer
// wrote into it.
class TPeerHome
{
public:
    TPeerHome()
    {
        std::error_code error;
        // mkdtemp writes the folder's real name over the six X in place, so the pattern has to be
        // a string of our own that can be changed.
        std::string pattern = (fs::temp_directory_path(error) / "peer-bench-XXXXXX").string();
        if (error || !mkdtemp(pattern.data())) {
            failure = "cannot make a temporary folder";
            return;
        }
        // Set only once the folder exists: the destructor removes whatever this names, and nothing
        // while it is empty.
        folder = pattern;
        for (const fs::path& made : {Config(), Data(), Cache(), State(), Runtime()})
            fs::create_directories(made, error);
        // The toolkits refuse a runtime folder others may read.
        fs::permissions(Runtime(), fs::perms::owner_all, fs::perm_options::replace, error);
        if (error)
            failure = "cannot prepare " + folder.string() + ": " + error.message();
    }
    ~TPeerHome()
    {
        std::error_code ignored;
        if (!folder.empty())
            fs::remove_all(folder, ignored);
    }
    // A copy would remove the same folder a second time, perhaps while the other still uses it.
    TPeerHome(const TPeerHome&) = delete;
    TPeerHome& operator=(const TPeerHome&) = delete;

    harness::TEnvironment Environment() const
    {
        return {{"HOME", folder.string()},
                {"XDG_CONFIG_HOME", Config().string()},
                {"XDG_DATA_HOME", Data().string()},
                {"XDG_CACHE_HOME", Cache().string()},
                {"XDG_STATE_HOME", State().string()},
                {"XDG_RUNTIME_DIR", Runtime().string()}};
    }

    std::string failure;

private:
    fs::path Config() const { return folder / ".config"; }
    fs::path Data() const { return folder / ".local" / "share"; }
    fs::path Cache() const { return folder / ".cache"; }
    fs::path State() const { return folder / ".local" / "state"; }
    fs::path Runtime() const { return folder / "runtime"; }

    fs::path folder;
};

// The values must not be empty, as both ends found are dereferenced; PrintRows returns before this
// when there are none. For 790.6 and 812.4 with no decimals and "ms" the text is "spread 791-812
// ms"; an empty unit leaves out the blank too.
std::string Spread(const std::vector<double>& values, int decimals, const char* unit)
{
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, "spread %.*f-%.*f%s%s", decimals, *least, decimals, *most,
                  *unit ? " " : "", unit);
    return text;
}

} // namespace

TPeer FindPeer(const std::optional<std::string>& asked, const char* variable, const char* defaultName)
{
    const char* const set = std::getenv(variable);
    // An option given wins even when it is empty, and then yields no words and so no peer; an
    // empty variable counts as unset and gives way to the default.
    const std::string wanted = asked ? *asked : set && *set ? set : defaultName;
    std::istringstream words(wanted);
    std::vector<std::string> command;
    // Splitting knows no quotes: "sh -c true" becomes three words, and a quoted argument with a
    // blank in it would become two.
    for (std::string word; words >> word;)
        command.push_back(word);
    TPeer peer;
    if (command.empty() || command.front() == "none") {
        peer.absence = "No peer game asked for: the ratio to the peer is not measured.";
        return peer;
    }
    // Taken before the lookup, from the command as asked for, so a link keeps its own name.
    peer.name = fs::path(command.front()).filename().string();
    const std::optional<fs::path> program = Locate(command.front());
    if (!program) {
        peer.absence = command.front() + " is not installed: the ratio to the peer is not measured.";
        return peer;
    }
    command.front() = program->string();
    peer.command = std::move(command);
    return peer;
}

std::optional<TPeerStart> MeasurePeerStart(harness::TScreen& screen, const std::string& display,
                                           const std::vector<std::string>& command,
                                           const harness::TEnvironment& environment, std::string& failure)
{
    // Declared first, so that the peer has ended before its home goes.
    const TPeerHome home;
    // A failed constructor still leaves a complete object, so whatever part of the home was made
    // is removed on this return.
    if (!home.failure.empty()) {
        failure = home.failure;
        return std::nullopt;
    }
    harness::TEnvironment variables = environment;
    variables.emplace_back("DISPLAY", display);
    for (const auto& variable : home.Environment())
        variables.push_back(variable);
    screen.ParkPointer();
    harness::TChild peer(command, {.environment = std::move(variables),
                                   .output = harness::TStream::Discard(),
                                   .errors = harness::TStream::Discard(),
                                   .endLimit = PeerEndGrace});
    if (!peer.Started()) {
        failure = "cannot start " + command.front() + ": " + std::strerror(peer.StartError());
        return std::nullopt;
    }
    std::optional<Window> window;
    std::optional<Clock::time_point> painted;
    harness::WaitUntil(
        [&] {
            // Asked before the screen, so that the wait stops at once when the peer ends rather
            // than running to its limit.
            if (peer.Ended())
                return true;
            // The clock is read after the window was found, so the time includes the screen query
            // and up to one poll interval.
            if ((window = screen.AnyPainted(PeerMinimumSide, PeerMinimumSide)))
                painted = Clock::now();
            return painted.has_value();
        },
        PeerWaitLimit, PollInterval);
    // Read while the peer may still run: its windows go when its connection closes, so after End
    // there would be no size to ask for.
    const std::optional<std::pair<int, int>> size = window ? screen.Size(*window) : std::nullopt;
    // An end after the first picture is no failure here, since the time wanted has already been
    // taken.
    if (const std::optional<int> status = peer.Ended(); status && !painted) {
        failure = "it ended (" + harness::DescribeEnd(*status) + ") before it painted a window";
        return std::nullopt;
    }
    peer.End();
    // Checked before the missing window, so that an interrupted wait is not reported as a
    // time-out.
    if (harness::Interrupted()) {
        failure = "interrupted";
        return std::nullopt;
    }
    if (!painted || !size) {
        failure = "it painted no window within 30 s";
        return std::nullopt;
    }
    return TPeerStart{Milliseconds(*painted - peer.Launched()), size->first, size->second};
}

// Inside the parentheses the names mean the parameters, not the members they initialise.
TPeerRuns::TPeerRuns(TPeer peer, harness::TEnvironment environment)
    : peer(std::move(peer)), environment(std::move(environment))
{}

void TPeerRuns::Run(harness::TScreen& screen, const std::string& display, int run)
{
    if (!Measured())
        return;
    // The reason goes straight into the member failure, so one failed start makes Measured false
    // and later calls return at once.
    const std::optional<TPeerStart> start =
        MeasurePeerStart(screen, display, peer.command, environment, failure);
    if (!start) {
        std::printf("run %d: %s failed: %s\n", run, peer.name.c_str(), failure.c_str());
        std::fflush(stdout);
        return;
    }
    std::printf("run %d: %s painted a window of %d x %d in %.0f ms\n", run, peer.name.c_str(), start->width,
                start->height, start->paintedMs);
    std::fflush(stdout);
    // Reached only after a success, and no run follows a failure, so the entries stay in run order
    // without gaps.
    paintedMs.push_back(start->paintedMs);
}

void TPeerRuns::PrintRows(const std::vector<double>& ours, double goal) const
{
    if (!peer.Found()) {
        std::printf("%s\n", peer.absence.c_str());
        return;
    }
    if (!failure.empty()) {
        std::printf("%s did not start as the probe needs (%s): the ratio to the peer is not measured.\n",
                    peer.name.c_str(), failure.c_str());
        return;
    }
    // The ratios pair entries by index, so both lists need the same length; the check for none
    // also guards Spread.
    if (paintedMs.empty() || paintedMs.size() != ours.size())
        return;
    std::vector<double> ratios;
    // Each run is divided by the peer's start beside it, not by an average: 30 ms against 600 ms
    // gives 0.05.
    for (std::size_t run = 0; run < ours.size(); ++run)
        ratios.push_back(ours[run] / paintedMs[run]);
    PrintRow((peer.name + " painted, from launch").c_str(), paintedMs, "ms", 0, 0,
             Spread(paintedMs, 0, "ms"));
    PrintRow(("start beside " + peer.name + " (ratio)").c_str(), ratios, "x", 3, goal, Spread(ratios, 3, ""));
}

} // namespace probe
