#pragma once

// What the end-to-end tests of both games' windows share: child processes, a virtual X
// server of the test's own, a window manager, command output and screenshots.

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A child process, ended when it goes out of scope.
class TChild
{
public:
    explicit TChild(const std::vector<std::string>& arguments)
    {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~TChild()
    {
        if (pid <= 0)
            return;
        // Asked first, as a desktop ends its programs; one that does not end is killed.
        kill(pid, SIGTERM);
        if (!Wait(10s)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    // The exit code once the process has ended within the time, else none.
    std::optional<int> Wait(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

    pid_t pid = -1;
};

// The size of a virtual screen.
struct TScreenSize
{
    int width = 1024;
    int height = 768;
};

// A virtual X server of the test's own: on the first free display from firstDisplay on, or,
// given only a screen size, on a display the server picks itself among the free ones (from
// the lowest up), so that runs in parallel never meet whatever numbers they would choose.
class TVirtualDisplay
{
public:
    explicit TVirtualDisplay(int firstDisplay, TScreenSize size = {})
    {
        const auto [first, end] = Range().value_or(std::pair{firstDisplay, 140});
        Scan(first, end, size);
    }

    explicit TVirtualDisplay(TScreenSize size)
    {
        if (const auto range = Range()) {
            Scan(range->first, range->second, size);
            return;
        }
        int report[2];
        if (pipe(report) != 0)
            return;
        // The server writes the number of the display it took to the descriptor, then a newline.
        server.emplace(Arguments({"-displayfd", std::to_string(report[1])}, size));
        close(report[1]);
        std::string number;
        pollfd ready{report[0], POLLIN, 0};
        while (poll(&ready, 1, 20000) > 0) {
            char c = 0;
            if (read(report[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(report[0]);
        if (number.empty())
            server.reset();
        else
            name = ":" + number;
        Export();
    }

    std::optional<std::string> name;
    std::optional<TChild> server;

private:
    // People who share a machine may keep every server a test starts to a range of display
    // numbers of their own, E2E_DISPLAYS=170-179; its first free number is then taken.
    static std::optional<std::pair<int, int>> Range()
    {
        const char* range = std::getenv("E2E_DISPLAYS");
        int first = 0;
        int last = 0;
        if (range == nullptr || std::sscanf(range, "%d-%d", &first, &last) != 2 || first > last)
            return std::nullopt;
        return std::pair{first, last + 1};
    }

    void Scan(int first, int end, TScreenSize size)
    {
        for (int number = first; number < end && !name; ++number) {
            if (fs::exists("/tmp/.X" + std::to_string(number) + "-lock") ||
                fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
                continue;
            const std::string display = ":" + std::to_string(number);
            server.emplace(Arguments({display}, size));
            for (int i = 0; i < 100 && !name; ++i) {
                if (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
                    name = display;
                else
                    std::this_thread::sleep_for(50ms);
            }
            if (!name)
                server.reset();
        }
        Export();
    }

    static std::vector<std::string> Arguments(std::vector<std::string> arguments, TScreenSize size)
    {
        arguments.insert(arguments.begin(), "/usr/bin/Xvfb");
        // No reset when the last client leaves: a program started while the server resets
        // cannot connect.
        for (const std::string& argument :
             {std::string("-screen"), std::string("0"),
              std::to_string(size.width) + "x" + std::to_string(size.height) + "x24", std::string("-br"),
              std::string("-noreset"), std::string("-nolisten"), std::string("tcp")})
            arguments.push_back(argument);
        return arguments;
    }

    void Export() const
    {
        if (name) {
            setenv("DISPLAY", name->c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        }
    }
};

inline std::string Output(const std::string& command)
{
    std::string text;
    if (FILE* const pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    return text;
}

inline bool Shell(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

struct TGeometry
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where the window system shows a window's client area, in screen coordinates, and its
// size. (xdotool reports a managed window's position off by its frame.)
inline TGeometry ClientArea(const std::string& window)
{
    std::istringstream lines(Output("xwininfo -id " + window + " 2>/dev/null"));
    TGeometry geometry;
    std::string line;
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const int value = std::atoi(line.c_str() + colon + 1);
        if (line.find("Absolute upper-left X") != std::string::npos)
            geometry.x = value;
        else if (line.find("Absolute upper-left Y") != std::string::npos)
            geometry.y = value;
        else if (line.find("Width") != std::string::npos)
            geometry.width = value;
        else if (line.find("Height") != std::string::npos)
            geometry.height = value;
    }
    return geometry;
}

// Starts openbox on the display and waits until it manages windows; false when it did
// not come up.
inline bool StartWindowManager(std::optional<TChild>& manager)
{
    manager.emplace(std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"});
    for (int i = 0; i < 100; ++i) {
        if (Output("wmctrl -m 2>/dev/null").find("Openbox") != std::string::npos)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// Whether a pixel is (nearly) the colour, with room for the scaler's rounding.
inline bool Near(std::uint32_t pixel, std::uint32_t colour, int tolerance = 8)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) >
            tolerance)
            return false;
    return true;
}

struct TScreenshot
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    // 0xRRGGBB; outside the screen, 0xFFFFFFFF.
    std::uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0xFFFFFFFF;
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        return static_cast<std::uint32_t>(rgb[at]) << 16 | rgb[at + 1] << 8 | rgb[at + 2];
    }
};

// A picture in the binary PPM form with 8 bits a channel, which is removed once read.
inline std::optional<TScreenshot> ReadScreenshot(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maximum = 0;
    TScreenshot shot;
    in >> magic >> shot.width >> shot.height >> maximum;
    in.get();
    if (magic != "P6" || maximum != 255)
        return std::nullopt;
    shot.rgb.resize(static_cast<std::size_t>(shot.width) * shot.height * 3);
    in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()));
    fs::remove(file);
    return shot;
}

// The whole screen; prefix names the scratch file.
inline std::optional<TScreenshot> Screenshot(const std::string& prefix)
{
    const fs::path file = fs::temp_directory_path() / (prefix + std::to_string(getpid()) + ".ppm");
    if (std::system(("import -window root -depth 8 ppm:" + file.string()).c_str()) != 0)
        return std::nullopt;
    return ReadScreenshot(file);
}

} // namespace e2e
