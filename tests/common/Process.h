#pragma once

// Child processes for the tests and probes that drive real programs: each leads a process group
// of its own, which is ended in order (SIGTERM, then SIGKILL) when the child goes out of scope; a
// program that cannot be started is reported as such, not as one that ended at once; and its
// standard streams go where they are asked to, its output read back if wanted.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace harness {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Variables set in the child on top of the environment it inherits.
using TEnvironment = std::vector<std::pair<std::string, std::string>>;

// Where one of a child's standard streams goes.
struct TStream
{
    enum class TKind
    {
        Inherit,
        Discard,
        // Into a pipe the parent reads with TChild::ReadOutput; the output and the errors share it
        // when both are captured.
        Capture,
        File
    };
    TKind kind = TKind::Discard;
    fs::path file = {}; // for File: made anew

    static TStream Inherit() { return {TKind::Inherit, {}}; }
    static TStream Discard() { return {TKind::Discard, {}}; }
    static TStream Capture() { return {TKind::Capture, {}}; }
    static TStream File(fs::path path) { return {TKind::File, std::move(path)}; }
};

struct TStartOptions
{
    TEnvironment environment = {};
    TStream output = TStream::Discard();
    TStream errors = TStream::Inherit();
    // How long the group has to end after SIGTERM before it is killed.
    Clock::duration endLimit = 10s;
};

// A program found on the PATH (or named by its path) in a process group of its own; its standard
// input is /dev/null. Should this process die first, the kernel ends the child.
class TChild
{
public:
    explicit TChild(const std::vector<std::string>& arguments, TStartOptions options = {});
    ~TChild();
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    bool Started() const { return startError == 0; }
    // The errno of the failed start.
    int StartError() const { return startError; }
    // -1 once the process has ended and been collected, or when it never started.
    pid_t Pid() const { return pid; }
    // Taken just before the fork, which in a small process costs well under a millisecond.
    Clock::time_point Launched() const { return launched; }

    // The wait status once the process has ended, else none; never blocks.
    std::optional<int> Ended();
    // The exit code (-1 after a signal) once the process has ended within the limit, else none.
    std::optional<int> Wait(Clock::duration limit);
    // Blocks until the process ends; its wait status.
    int WaitForEnd();
    // Everything the child writes to a captured stream, up to its closing (normally the end).
    std::string ReadOutput();
    // Ends the whole group, so that whatever the child started itself ends with it: SIGTERM,
    // and SIGKILL for a group that has not ended within the end limit.
    void End();

private:
    pid_t pid = -1;
    int startError = 0;
    int captured = -1;
    std::optional<int> endStatus;
    Clock::time_point launched;
    Clock::duration endLimit;
};

// The exit code of a wait status; -1 for a process ended by a signal.
int ExitCode(int status);
// "exit code 3", "signal Killed".
std::string DescribeEnd(int status);

// Runs a command of /bin/sh to its end, its errors on ours; what it printed.
std::string Output(const std::string& command);
// Runs a command of /bin/sh to its end, its output and errors on ours; whether it exited with 0.
bool Shell(const std::string& command);
// The same, with the command's exit code (-1 after a signal or when the shell cannot start).
int ShellExitCode(const std::string& command);

// Runs the program in place of this process, keeping its id; returns only when it could not.
void ReplaceProcess(const std::vector<std::string>& arguments);

} // namespace harness
