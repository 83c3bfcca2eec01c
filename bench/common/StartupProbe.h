#pragma once

// What the start-up probes share on top of the test harness: the virtual display and the program
// started their way, waits on one program that never hang, and their command line.

#include "Process.h"
#include "VirtualDisplay.h"
#include "Wait.h"

#include <functional>
#include <optional>
#include <string>

namespace probe {

namespace fs = std::filesystem;
using harness::Clock;
using namespace std::chrono_literals;

// Every wait for the server or the program ends after this and is reported, never hangs.
constexpr auto WaitLimit = 10s;
constexpr auto PollInterval = 1ms;
// Long waits only watch that the program still runs; a coarser step keeps the probe quiet.
constexpr auto HoldInterval = 20ms;
constexpr auto EndLimit = 5s;

// Xvfb on the first free display above the end-to-end tests' ones, with a screen of 1024 x 768;
// DISPLAY of the probe itself stays as it was.
harness::TDisplayOptions ProbeDisplay();

// A program with its standard streams on /dev/null and the variables set, ended in EndLimit.
harness::TStartOptions Quietly(harness::TEnvironment environment);

double Milliseconds(Clock::duration span);

// Watches one program: every wait stops, with the reason in failure, when the program ends,
// the probe is interrupted or WaitLimit passes.
class TWatch
{
public:
    explicit TWatch(harness::TChild& program) : program(program) {}

    // Polls every millisecond; the moment the condition was first seen to hold.
    std::optional<Clock::time_point> Until(const std::string& awaited,
                                           const std::function<bool()>& condition);

    // Lets the program run for the span, checking that it keeps running.
    bool Hold(Clock::duration span, const std::string& awaited);

    std::string failure;

private:
    bool StillRunning(const std::string& awaited);

    harness::TChild& program;
};

// What a probe's command line asks: "[--runs N] [--peer COMMAND] [PROGRAM_FOLDER]".
struct TArguments
{
    int runs;
    fs::path programFolder; // absolute
    // Whether --runs was given, rather than the default taken.
    bool runsGiven = false;
    // The peer program to measure beside ours, when --peer was given.
    std::optional<std::string> peer = std::nullopt;
};

// The arguments, checked that the folder holds the program; none, with the exit code in exitCode
// after a message, when they are wrong.
std::optional<TArguments> ReadArguments(int argc, char** argv, const char* probe, const char* program,
                                        TArguments defaults, int& exitCode);

// Whether the probe must stop because the virtual display did not come up: with exit code 0 when
// Xvfb is not installed (the benchmark is skipped), else 1.
std::optional<int> ServerProblem(const harness::TVirtualDisplay& server);

} // namespace probe
