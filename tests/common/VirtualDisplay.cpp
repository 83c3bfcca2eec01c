/*
 * Starts an Xvfb server and finds the display it serves, either by trying numbers in a range or by
 * letting the server choose and report one through a pipe. Both ways leave name set on success and
 * failure set otherwise, and only a named display is exported to this process's environment. The
 * constructor blocks until one of the two is settled.
 */
#include "VirtualDisplay.h"

#include "Wait.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace harness {

namespace {

// Every wait for the server ends after this, and is reported.
constexpr auto StartLimit = 10s;

// "170-179" gives 170 and 179; a lone "170" matches one number and, like a reversed range, counts
// as no range at all.
std::optional<TDisplayRange> RangeFromEnvironment()
{
    const char* range = std::getenv("E2E_DISPLAYS");
    int first = 0;
    int last = 0;
    if (range == nullptr || std::sscanf(range, "%d-%d", &first, &last) != 2 || first > last)
        return std::nullopt;
    return TDisplayRange{first, last};
}

std::vector<std::string> Arguments(std::vector<std::string> arguments, TScreenSize size)
{
    // The caller's arguments go between the program name and the common ones: {":95"} at the
    // default size becomes Xvfb :95 -screen 0 1024x768x24 and so on.
    arguments.insert(arguments.begin(), "Xvfb");
    for (const std::string& argument :
         {std::string("-screen"), std::string("0"),
          std::to_string(size.width) + "x" + std::to_string(size.height) + "x24", std::string("-br"),
          std::string("-noreset"), std::string("-nolisten"), std::string("tcp")})
        arguments.push_back(argument);
    return arguments;
}

const TStartOptions Quiet{.output = TStream::Discard(), .errors = TStream::Discard()};

} // namespace

TVirtualDisplay::TVirtualDisplay(const TDisplayOptions& options)
{
    // The environment's range wins even over one the caller asked for.
    if (const std::optional<TDisplayRange> own = RangeFromEnvironment())
        Scan(*own, options.size);
    else if (options.range)
        Scan(*options.range, options.size);
    else
        LetServerPick(options.size);
    if (name && options.exportEnvironment) {
        setenv("DISPLAY", name->c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
}

TVirtualDisplay::TVirtualDisplay(int firstDisplay, TScreenSize size)
    : TVirtualDisplay(TDisplayOptions{size, TDisplayRange{firstDisplay, LastTestDisplay}})
{}

TVirtualDisplay::TVirtualDisplay(TScreenSize size) : TVirtualDisplay(TDisplayOptions{size}) {}

void TVirtualDisplay::Scan(TDisplayRange range, TScreenSize size)
{
    for (int number = range.first; number <= range.last && !name; ++number) {
        std::error_code error;
        const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
        // A lock file or a socket marks the number as taken. Passing error keeps a failed check
        // from throwing.
        if (fs::exists("/tmp/.X" + std::to_string(number) + "-lock", error) || fs::exists(socket, error))
            continue;
        const std::string display = ":" + std::to_string(number);
        server.emplace(Arguments({display}, size), Quiet);
        if (!server->Started()) {
            missing = server->StartError() == ENOENT;
            failure = std::string("cannot start Xvfb: ") + std::strerror(server->StartError());
            server.reset();
            return;
        }
        // Also stops when the server ends, so a number lost to another server does not cost the
        // full 10 s.
        const bool settled =
            WaitUntil([&] { return fs::exists(socket, error) || server->Ended(); }, StartLimit, 20ms);
        if (Interrupted()) {
            failure = "interrupted";
            server.reset();
            return;
        }
        if (settled && !server->Ended()) {
            name = display;
        } else if (!server->Ended()) {
            failure = "Xvfb did not open display " + display + " within 10 s";
            server.reset();
            return;
        } else {
            // The server ended by itself, so the loop goes on to the next number; the other
            // failures above end the scan.
            server.reset();
        }
    }
    if (!name)
        failure =
            "no free display from :" + std::to_string(range.first) + " to :" + std::to_string(range.last);
}

void TVirtualDisplay::LetServerPick(TScreenSize size)
{
    int report[2];
    if (pipe(report) != 0) {
        failure = std::string("cannot make a pipe: ") + std::strerror(errno);
        return;
    }
    // The server writes the number of the display it took to the descriptor, then a newline.
    server.emplace(Arguments({"-displayfd", std::to_string(report[1])}, size), Quiet);
    // Only the server may hold the write end now: if it exits without reporting, the read below
    // then sees end of file instead of polling until the limit.
    close(report[1]);
    if (!server->Started()) {
        missing = server->StartError() == ENOENT;
        failure = std::string("cannot start Xvfb: ") + std::strerror(server->StartError());
        server.reset();
        close(report[0]);
        return;
    }
    std::string number;
    pollfd ready{report[0], POLLIN, 0};
    // One byte per turn, each with up to 20 s to arrive; "95" and a newline end up as ":95".
    while (poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(StartLimit * 2).count())) > 0) {
        char c = 0;
        if (read(report[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(report[0]);
    if (number.empty()) {
        failure = "Xvfb named no display it took";
        server.reset();
    } else {
        name = ":" + number;
    }
}

void TVirtualDisplay::Kill()
{
    if (!server)
        return;
    // SIGKILL cannot be caught, so the server gets no chance to say goodbye to its clients. name
    // keeps its value afterwards, and a second call does nothing.
    kill(server->Pid(), SIGKILL);
    server->Wait(5s);
    server.reset();
}

} // namespace harness
