#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Another program started by the game and watched without waiting for it: the caller
// asks now and then whether it still runs, and its standard error is kept, so that what it
// complained of can be told. The program gets its arguments as a vector, never through a
// shell, and starts with the signals as a fresh process has them.
class TChildProcess
{
public:
    TChildProcess() = default;
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;
    // A program still running is asked to end, and waited for.
    ~TChildProcess();

    // False, with the reason, when the program could not be started.
    bool Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               std::string& reason);
    // Whether the program still runs; takes up what it wrote to its standard error.
    bool Running();
    // Once it ended: its exit code, or 128 + the signal that ended it.
    int ExitCode() const { return exitCode; }
    // Its standard error so far (the first KiBs of it).
    const std::string& ErrorOutput() const { return errorOutput; }
    // Asks a running program to end (SIGTERM) and waits for it.
    void Stop();

private:
    void ReadErrors();
    void Finish(int status);

    int pid = -1;
    int errorPipe = -1;
    int exitCode = 0;
    std::string errorOutput;
};
