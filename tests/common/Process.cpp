/*
 * Starts child processes, passes on their output and makes sure they are ended and collected. The
 * constructor prepares everything it can, forks, and then waits on a pipe that tells whether the
 * exec succeeded. From then on pid is positive only while the child is uncollected, and Ended,
 * Wait, WaitForEnd and End all go by it and keep the wait status in endStatus. The shell helpers
 * at the end are built on TChild.
 */
#include "Process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace harness {

namespace {

// Wait and End look at the child this often, so they may notice its end up to about this much
// late.
constexpr auto PollInterval = 20ms;

// Holds pointers into the given strings, which must outlive the result and stay unchanged. The
// closing null is what exec needs to find the end, for arguments and environment alike.
std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// The inherited environment with the child's own variables put over it, made before the fork:
// between the fork and the exec only what is safe in a signal handler may be done.
std::vector<std::string> ChildEnvironment(const TEnvironment& own)
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        // Inherited entries that the child overrides are left out, so a name does not appear once
        // with the old value and once with the new.
        for (const auto& [ownName, value] : own)
            replaced = replaced || ownName == name;
        if (!replaced)
            variables.push_back(text);
    }
    for (const auto& [name, value] : own)
        variables.push_back(name + "=" + value);
    return variables;
}

// In the child: points the stream at its target; false when the file cannot be made.
bool Redirect(const TStream& stream, const char* file, int null, int capture, int target)
{
    switch (stream.kind) {
    case TStream::TKind::Inherit:
        return true;
    case TStream::TKind::Discard:
        // dup2 clears close-on-exec on the copy, so the standard stream survives the exec while
        // the descriptor it came from closes.
        return dup2(null, target) >= 0;
    case TStream::TKind::Capture:
        return dup2(capture, target) >= 0;
    case TStream::TKind::File: {
        const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        return fd >= 0 && dup2(fd, target) >= 0;
    }
    }
    return false;
}

// Retries when a signal interrupts the call. With WNOHANG it returns 0 while the child still runs.
pid_t WaitPid(pid_t pid, int* status, int options)
{
    pid_t got = 0;
    do
        got = waitpid(pid, status, options);
    while (got < 0 && errno == EINTR);
    return got;
}

} // namespace

TChild::TChild(const std::vector<std::string>& arguments, TStartOptions options) : endLimit(options.endLimit)
{
    std::vector<char*> argv = ArgumentVector(arguments);
    std::vector<std::string> variables = ChildEnvironment(options.environment);
    std::vector<char*> envp = ArgumentVector(variables);
    const std::string outputFile = options.output.file.string();
    const std::string errorFile = options.errors.file.string();
    // The write end closes on a successful exec, so a read that returns nothing means the
    // program runs, and an errno read back means it never started.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        startError = errno;
        return;
    }
    int capture[2] = {-1, -1};
    const bool capturing =
        options.output.kind == TStream::TKind::Capture || options.errors.kind == TStream::TKind::Capture;
    if (capturing && pipe2(capture, O_CLOEXEC) != 0) {
        startError = errno;
        close(report[0]);
        close(report[1]);
        return;
    }
    const pid_t parent = getpid();
    launched = Clock::now();
    pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers only a parent that dies after the prctl call. If the parent was
        // gone before that, the child has been given another parent and leaves by itself.
        if (getppid() != parent)
            _exit(127);
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        int error = 0;
        if (dup2(null, STDIN_FILENO) < 0 ||
            !Redirect(options.output, outputFile.c_str(), null, capture[1], STDOUT_FILENO) ||
            !Redirect(options.errors, errorFile.c_str(), null, capture[1], STDERR_FILENO)) {
            error = errno;
        } else {
            environ = envp.data();
            execvp(argv[0], argv.data());
            error = errno;
        }
        // Reached only when a redirection or the exec failed. _exit skips the exit handlers and
        // stdio buffers copied from the parent, which would otherwise run or be flushed twice.
        [[maybe_unused]] const ssize_t written = write(report[1], &error, sizeof error);
        _exit(127);
    }
    // The parent must give up its own write ends. With this one open the read below would never
    // see the end of the pipe, and with the capture one open ReadOutput would not either.
    close(report[1]);
    if (capturing)
        close(capture[1]);
    if (pid < 0) {
        startError = errno;
        if (capturing)
            close(capture[0]);
    } else {
        // Set from both sides, so that the group exists before either goes on.
        setpgid(pid, pid);
        int error = 0;
        ssize_t got = 0;
        do
            got = read(report[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
        // A full int is the errno of a failed start. The child is about to exit, so it is
        // collected here and pid goes back to -1, leaving nothing for the destructor to end.
        if (got == sizeof error) {
            startError = error;
            WaitPid(pid, nullptr, 0);
            pid = -1;
            if (capturing)
                close(capture[0]);
        } else if (capturing) {
            captured = capture[0];
        }
    }
    close(report[0]);
}

TChild::~TChild()
{
    End();
    if (captured >= 0)
        close(captured);
}

std::optional<int> TChild::Ended()
{
    if (pid > 0) {
        int status = 0;
        if (WaitPid(pid, &status, WNOHANG) == pid) {
            // Once collected, the number may be given to another process, so it must not be
            // signalled again. The stored status answers later calls.
            pid = -1;
            endStatus = status;
        }
    }
    return endStatus;
}

std::optional<int> TChild::Wait(Clock::duration limit)
{
    const auto end = Clock::now() + limit;
    for (;;) {
        // Checked before the limit, so even a limit of zero notices a child that has already
        // ended.
        if (const std::optional<int> status = Ended())
            return ExitCode(*status);
        if (pid <= 0 || Clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(PollInterval);
    }
}

// Returns the raw status, which ExitCode turns into an exit code, or -1 when there is none.
int TChild::WaitForEnd()
{
    if (pid > 0) {
        int status = 0;
        if (WaitPid(pid, &status, 0) == pid)
            endStatus = status;
        pid = -1;
    }
    return endStatus.value_or(-1);
}

std::string TChild::ReadOutput()
{
    std::string text;
    if (captured < 0)
        return text;
    char buffer[4096];
    // Reads until every write end is closed, so a process the child left behind with the stream
    // still open keeps this waiting. The pipe is closed afterwards, and a second call returns an
    // empty string.
    for (;;) {
        const ssize_t got = read(captured, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(captured);
    captured = -1;
    return text;
}

void TChild::End()
{
    if (pid <= 0)
        return;
    // Ended sets pid to -1 when it collects the leader, so the group number is kept apart for the
    // signals.
    const pid_t group = pid;
    // A negative number addresses the whole group; the leader alone is tried if that fails.
    if (kill(-group, SIGTERM) != 0)
        kill(group, SIGTERM);
    const auto limit = Clock::now() + endLimit;
    while (!Ended() && Clock::now() < limit)
        std::this_thread::sleep_for(PollInterval);
    // Still positive means the leader outlasted the limit. SIGKILL cannot be caught, so the
    // blocking wait that follows collects it.
    if (pid > 0) {
        kill(-group, SIGKILL);
        kill(group, SIGKILL);
        WaitForEnd();
    }
}

int ExitCode(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string DescribeEnd(int status)
{
    if (WIFSIGNALED(status))
        return std::string("signal ") + strsignal(WTERMSIG(status));
    return "exit code " + std::to_string(WEXITSTATUS(status));
}

std::string Output(const std::string& command)
{
    TChild shell({"/bin/sh", "-c", command}, {.output = TStream::Capture()});
    // The output is read before the wait: a child that fills the pipe blocks until someone reads,
    // and waiting first would then never finish.
    std::string text = shell.ReadOutput();
    shell.WaitForEnd();
    return text;
}

bool Shell(const std::string& command)
{
    return ShellExitCode(command) == 0;
}

int ShellExitCode(const std::string& command)
{
    TChild shell({"/bin/sh", "-c", command}, {.output = TStream::Inherit()});
    return shell.Started() ? ExitCode(shell.WaitForEnd()) : -1;
}

// On success the new program takes over the process and nothing after execvp runs, so a return at
// all tells the caller that it failed.
void ReplaceProcess(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv = ArgumentVector(arguments);
    execvp(argv[0], argv.data());
}

} // namespace harness
