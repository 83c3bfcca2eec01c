#pragma once

// The peer game a start-up probe measures ours beside: found on the PATH, started on the probe's
// own display as on a first start, timed from its launch to its first painted window, and the
// ratio of our start to its own printed against a goal. The peer's runs take turns with ours, so
// that whatever else loads the machine weighs on both alike.

#include "Process.h"

#include <optional>
#include <string>
#include <vector>

namespace harness {
class TScreen;
} // namespace harness

namespace probe {

// The peer's first painted window is awaited this long: a first start may build caches.
constexpr auto PeerWaitLimit = std::chrono::seconds(30);
// How long the peer has to end after SIGTERM before it is killed.
constexpr auto PeerEndGrace = std::chrono::seconds(3);
// The peer's first picture is its first window of at least this size not all black: smaller
// ones are tooltips, hidden helpers and the like.
constexpr int PeerMinimumSide = 100;

// The peer asked for: --peer COMMAND, else the environment variable, else the default name;
// "none" asks for none. The command is split at blanks.
struct TPeer
{
    // The file name of the command's program, as the table names the peer.
    std::string name;
    // The command, its program found, to start; empty when the peer is not measured.
    std::vector<std::string> command;
    // Why the peer is not measured, as the one line that tells it.
    std::string absence;

    bool Found() const { return !command.empty(); }
};

// The program is looked for on the PATH, then in /usr/games and /usr/local/games, where
// distributions put games whether or not the PATH names them.
TPeer FindPeer(const std::optional<std::string>& asked, const char* variable, const char* defaultName);

struct TPeerStart
{
    double paintedMs = 0;
    // The size of the window that counted as the first picture.
    int width = 0;
    int height = 0;
};

// One start of the peer on the display, with the variables given and a fresh home folder of its
// own (and XDG folders in it), from its launch to its first painted window; then the peer is
// ended (SIGTERM, SIGKILL after PeerEndGrace) and waited for. None, with the reason in failure,
// when it never painted a window or could not start.
std::optional<TPeerStart> MeasurePeerStart(harness::TScreen& screen, const std::string& display,
                                           const std::vector<std::string>& command,
                                           const harness::TEnvironment& environment, std::string& failure);

// The peer's starts, one after each of ours, and the rows they give.
class TPeerRuns
{
public:
    // The variables are those our own program is started with, that the peer meets the same
    // sound driver and toolkit platform.
    TPeerRuns(TPeer peer, harness::TEnvironment environment);

    // Whether the peer is measured: found, and no start of it failed so far.
    bool Measured() const { return peer.Found() && failure.empty(); }
    const TPeer& Peer() const { return peer; }

    // One start of the peer, its line printed. A failed start ends the peer's measuring, not the
    // probe's: the reason is printed with the rows.
    void Run(harness::TScreen& screen, const std::string& display, int run);

    // The peer's start over its runs, and the ratio of ours, run by run, to the peer's beside it
    // against the goal; or the one line telling why the ratio is not measured.
    void PrintRows(const std::vector<double>& ours, double goal) const;

private:
    const TPeer peer;
    const harness::TEnvironment environment;
    std::vector<double> paintedMs;
    std::string failure;
};

} // namespace probe
