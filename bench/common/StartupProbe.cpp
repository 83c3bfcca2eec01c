/*
 * Holds the pieces the start-up probes are built from: options for the display and the programs,
 * the reading of arguments, and the waits on a running program. TWatch checks before each look at
 * a condition that the program still runs, and StillRunning records the reason when it does not.
 * Until and Hold both rest on that check, so a caller that gets no result finds the cause in
 * failure.
 */
#include "StartupProbe.h"

#include <cstdio>
#include <cstdlib>

namespace probe {

harness::TDisplayOptions ProbeDisplay()
{
    // Well above the end-to-end tests' displays. The soak takes its own from 150 up too; each
    // passes over the numbers the other has taken.
    return {.size = {1024, 768}, .range = harness::TDisplayRange{150, 199}, .exportEnvironment = false};
}

harness::TStartOptions Quietly(harness::TEnvironment environment)
{
    return {.environment = std::move(environment),
            .output = harness::TStream::Discard(),
            .errors = harness::TStream::Discard(),
            .endLimit = EndLimit};
}

// Keeps the fraction: a span of 1500 microseconds gives 1.5.
double Milliseconds(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

std::optional<Clock::time_point> TWatch::Until(const std::string& awaited,
                                               const std::function<bool()>& condition)
{
    // Two results, as the wait's end alone does not tell whether the condition held or the program
    // stopped.
    std::optional<Clock::time_point> seen;
    bool stopped = false;
    harness::WaitUntil(
        [&] {
            if (!StillRunning(awaited)) {
                stopped = true;
                return true;
            }
            if (condition())
                seen = Clock::now();
            return seen.has_value();
        },
        WaitLimit, PollInterval);
    // The program may have ended after the last poll; this look reports that end instead of a
    // time-out.
    if (!seen && !stopped && !StillRunning(awaited))
        return std::nullopt;
    if (!seen && !stopped)
        failure = "waited 10 s in vain for " + awaited;
    return seen;
}

// The wait is for the program to stop, so its running out is the good result. The last check
// catches an end between the final poll and the return.
bool TWatch::Hold(Clock::duration span, const std::string& awaited)
{
    return !harness::WaitUntil([&] { return !StillRunning(awaited); }, span, HoldInterval) &&
           StillRunning(awaited);
}

bool TWatch::StillRunning(const std::string& awaited)
{
    if (harness::Interrupted()) {
        failure = "interrupted";
        return false;
    }
    if (const std::optional<int> status = program.Ended()) {
        failure = "the program ended (" + harness::DescribeEnd(*status) + ") while waiting for " + awaited;
        return false;
    }
    return true;
}

std::optional<TArguments> ReadArguments(int argc, char** argv, const char* probe, const char* program,
                                        TArguments defaults, int& exitCode)
{
    TArguments arguments = defaults;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // The value is consumed within the test. For "--runs 0" or "--runs x" atoi gives 0, the
        // test fails, and the name still held in argument leads to the usage message.
        if (argument == "--runs" && i + 1 < argc && (arguments.runs = std::atoi(argv[++i])) >= 1) {
            arguments.runsGiven = true;
            continue;
        }
        if (argument == "--peer" && i + 1 < argc && argv[i + 1][0] != '\0') {
            arguments.peer = argv[++i];
            continue;
        }
        if (argument.starts_with("-") || argument == "--runs") {
            std::fprintf(stderr, "Usage: %s [--runs N] [--peer COMMAND|none] [PROGRAM_FOLDER]\n", probe);
            exitCode = 2;
            return std::nullopt;
        }
        // Of several folders the last one counts.
        arguments.programFolder = argument;
    }
    std::error_code error;
    arguments.programFolder = fs::absolute(arguments.programFolder, error);
    if (error || !fs::is_regular_file(arguments.programFolder / program, error)) {
        std::fprintf(stderr, "There is no %s program in %s.\n", program, arguments.programFolder.c_str());
        exitCode = 1;
        return std::nullopt;
    }
    return arguments;
}

std::optional<int> ServerProblem(const harness::TVirtualDisplay& server)
{
    // Asked before the name, so that an absent Xvfb ends in a skip with 0, not an error.
    if (server.missing) {
        std::printf("Xvfb is not installed (Debian package xvfb); the start-up benchmark is skipped.\n");
        return 0;
    }
    if (!server.name) {
        std::fprintf(stderr, "The virtual display did not start: %s.\n", server.failure.c_str());
        return 1;
    }
    return std::nullopt;
}

} // namespace probe
