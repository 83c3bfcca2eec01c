/*
 * Starts a program with its standard error led into a pipe, and follows it by polling. Start sets
 * pid and errorPipe; Running drains the pipe and checks for the end without blocking, while Stop
 * forces the end and waits. Both leave the exit code and last output to Finish, which sets pid
 * back to -1.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Enough of a program's complaint to tell it; the rest is dropped.
constexpr std::size_t keptErrorBytes = 16 * 1024;

} // namespace

TChildProcess::~TChildProcess()
{
    Stop();
}

bool TChildProcess::Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                          std::string& reason)
{
    // One object follows one program, so an earlier one is ended and reaped before its pid is
    // overwritten.
    Stop();
    errorOutput.clear();
    exitCode = 0;
    int pipeEnds[2];
    // Both ends close on exec; the copy that dup2 makes on standard error does not, so the program
    // keeps just that one.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    // The game blocks the signals it watches in a thread of its own; the program it starts
    // must hear them as any program does.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGPIPE, SIGCHLD})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const std::string path = program.string();
    // argv points into path and arguments, which must stay unchanged until posix_spawn returns;
    // the list ends with a null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t started = -1;
    const int failure = posix_spawn(&started, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // With the game's own write end left open, read would never report the end of the pipe.
    close(pipeEnds[1]);
    // posix_spawn returns the error number itself, so errno is not consulted here.
    if (failure != 0) {
        close(pipeEnds[0]);
        reason = path + ": " + std::strerror(failure);
        return false;
    }
    // Without O_NONBLOCK, ReadErrors would hang the caller whenever the program is silent.
    fcntl(pipeEnds[0], F_SETFL, fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    pid = started;
    errorPipe = pipeEnds[0];
    return true;
}

void TChildProcess::ReadErrors()
{
    if (errorPipe < 0)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(errorPipe, buffer, sizeof buffer);
        if (got > 0) {
            // With 16000 bytes kept and 4096 read, 384 are appended. Reading goes on once the
            // limit is reached, because a full pipe would block the program.
            const std::size_t room = keptErrorBytes - std::min(keptErrorBytes, errorOutput.size());
            errorOutput.append(buffer, std::min(room, static_cast<std::size_t>(got)));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0) {
            close(errorPipe);
            errorPipe = -1;
        }
        return;
    }
}

void TChildProcess::Finish(int status)
{
    // A program ended by SIGTERM, signal 15, gives 143.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid = -1;
    // What it wrote before it ended is in the pipe now. A program it started in turn may
    // hold the pipe open still; nothing waits for that one.
    ReadErrors();
    if (errorPipe >= 0) {
        close(errorPipe);
        errorPipe = -1;
    }
}

bool TChildProcess::Running()
{
    if (pid < 0)
        return false;
    ReadErrors();
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == 0)
        return true;
    if (ended == pid)
        Finish(status);
    else
        pid = -1;
    return false;
}

void TChildProcess::Stop()
{
    if (pid >= 0) {
        kill(pid, SIGTERM);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        Finish(status);
    }
    if (errorPipe >= 0) {
        close(errorPipe);
        errorPipe = -1;
    }
}
