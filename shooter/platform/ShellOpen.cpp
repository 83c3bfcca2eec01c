#include "ShellOpen.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string FindProgram(const std::string& name)
{
    const char* const path = std::getenv("PATH");
    if (path == nullptr)
        return {};
    const std::string folders(path);
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        if (end > start) {
            const std::string candidate = folders.substr(start, end - start) + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

} // namespace

void OpenWithShell(std::string_view address)
{
    if (address.empty())
        return;
    std::string program = FindProgram("xdg-open");
    if (program.empty())
        return;
    // Everything the children need is made before forking: in a process with other
    // threads, a forked child may only make async-signal-safe calls.
    std::string argument(address);
    char* const arguments[] = {program.data(), argument.data(), nullptr};

    const pid_t child = fork();
    if (child < 0)
        return;
    if (child == 0) {
        // The intermediate child leaves at once, so the opener is adopted by init and
        // never becomes a zombie of the game.
        setsid();
        if (fork() == 0) {
            const int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, STDIN_FILENO);
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            execv(program.c_str(), arguments);
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}
