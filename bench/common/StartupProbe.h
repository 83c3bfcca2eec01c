#pragma once

// What the start-up probes share: a virtual X server of the probe's own, child processes
// in process groups of their own, the windows found by title and size, waits that never
// hang, /proc readings, and the table of figures against their goals.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace probe {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Every wait for the server or the program ends after this and is reported, never hangs.
constexpr auto WaitLimit = 10s;
constexpr auto PollInterval = 1ms;
// Long waits only watch that the program still runs; a coarser step keeps the probe quiet.
constexpr auto HoldInterval = 20ms;
constexpr auto EndLimit = 5s;
// The end-to-end tests take displays below 140, so a benchmark beside them never collides.
constexpr int FirstDisplay = 150;
constexpr int LastDisplay = 199;

// Set by SIGINT and SIGTERM; the waits notice it, so an interrupted run still ends its
// children and removes its folder.
inline volatile std::sig_atomic_t interrupted = 0;

inline void Interrupt(int)
{
    interrupted = 1;
}

// Windows come and go between listing them and asking about them; a window that vanished
// is simply not the one being waited for, so its errors are dropped instead of ending the probe.
inline int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

inline std::string DescribeEnd(int status)
{
    if (WIFSIGNALED(status))
        return std::string("signal ") + strsignal(WTERMSIG(status));
    return "exit code " + std::to_string(WEXITSTATUS(status));
}

using TEnvironment = std::vector<std::pair<std::string, std::string>>;

// A child process with its standard streams on /dev/null, leading a process group of its own: a
// Ctrl-C reaches only the probe, which ends the group in order (SIGTERM, then SIGKILL) when the
// child goes out of scope. Should the probe die first, the kernel ends the child.
class TChild
{
public:
    TChild(const std::vector<std::string>& arguments, const TEnvironment& environment)
    {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // The write end closes on a successful exec, so a read that returns nothing means the
        // program runs, and an errno read back means it never started.
        int report[2];
        if (pipe2(report, O_CLOEXEC) != 0) {
            startError = errno;
            return;
        }
        const pid_t parent = getpid();
        launched = Clock::now();
        pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(127);
            for (const auto& [name, value] : environment)
                setenv(name.c_str(), value.c_str(), 1);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execvp(argv[0], argv.data());
            const int error = errno;
            [[maybe_unused]] const ssize_t written = write(report[1], &error, sizeof error);
            _exit(127);
        }
        if (pid < 0) {
            startError = errno;
            close(report[1]);
        } else {
            close(report[1]);
            int error = 0;
            ssize_t got = 0;
            do
                got = read(report[0], &error, sizeof error);
            while (got < 0 && errno == EINTR);
            if (got == sizeof error) {
                startError = error;
                waitpid(pid, nullptr, 0);
                pid = -1;
            }
        }
        close(report[0]);
    }
    ~TChild()
    {
        if (pid <= 0)
            return;
        // The whole group, so that whatever the child started itself ends with it.
        const pid_t group = pid;
        kill(-group, SIGTERM);
        const auto limit = Clock::now() + EndLimit;
        while (!Ended() && Clock::now() < limit)
            std::this_thread::sleep_for(HoldInterval);
        if (pid > 0) {
            kill(-group, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    bool Started() const { return startError == 0; }
    int StartError() const { return startError; }
    pid_t Pid() const { return pid; }
    // Taken just before the fork, which in this small process costs well under a millisecond.
    Clock::time_point Launched() const { return launched; }

    // The wait status once the process has ended, else none.
    std::optional<int> Ended()
    {
        if (pid > 0) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                endStatus = status;
            }
        }
        return endStatus;
    }

private:
    pid_t pid = -1;
    int startError = 0;
    std::optional<int> endStatus;
    Clock::time_point launched;
};

// Xvfb on the first free display from FirstDisplay on, with a screen of the given size. A
// display another server grabs while this one starts makes this one exit, and the next number
// is tried.
class TVirtualServer
{
public:
    explicit TVirtualServer(const std::string& screenSize = "1024x768x24")
    {
        // People who share a machine may keep the probes, as the tests, to a range of display
        // numbers of their own (E2E_DISPLAYS=170-179).
        int first = FirstDisplay;
        int last = LastDisplay;
        if (const char* range = std::getenv("E2E_DISPLAYS")) {
            int from = 0;
            int to = 0;
            if (std::sscanf(range, "%d-%d", &from, &to) == 2 && from <= to) {
                first = from;
                last = to;
            }
        }
        for (int number = first; number <= last && name.empty(); ++number) {
            std::error_code error;
            const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
            if (fs::exists("/tmp/.X" + std::to_string(number) + "-lock", error) || fs::exists(socket, error))
                continue;
            const std::string display = ":" + std::to_string(number);
            server.emplace(std::vector<std::string>{"Xvfb", display, "-screen", "0", screenSize, "-br",
                                                    "-noreset", "-nolisten", "tcp"},
                           TEnvironment{});
            if (!server->Started()) {
                missing = server->StartError() == ENOENT;
                failure = std::string("cannot start Xvfb: ") + std::strerror(server->StartError());
                return;
            }
            const auto limit = Clock::now() + WaitLimit;
            while (!fs::exists(socket, error) && !server->Ended() && !interrupted && Clock::now() < limit)
                std::this_thread::sleep_for(HoldInterval);
            if (interrupted) {
                failure = "interrupted";
                return;
            }
            if (fs::exists(socket, error) && !server->Ended()) {
                name = display;
            } else if (!server->Ended()) {
                failure = "Xvfb did not open display " + display + " within 10 s";
                return;
            }
        }
        if (name.empty())
            failure = "no free display from :" + std::to_string(first) + " to :" + std::to_string(last);
    }

    std::string name;
    // Set when Xvfb is not installed: the benchmark is skipped, not failed.
    bool missing = false;
    std::string failure;

private:
    std::optional<TChild> server;
};

// The probe's own connection to the virtual server: finds the program's windows by title and
// size, and reads their pixels.
class TScreen
{
public:
    TScreen(const std::string& name, std::string title)
        : display(XOpenDisplay(name.c_str())), title(std::move(title))
    {
        if (!display)
            return;
        root = DefaultRootWindow(display);
        black = BlackPixel(display, DefaultScreen(display));
        netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    }
    ~TScreen()
    {
        if (display)
            XCloseDisplay(display);
    }
    TScreen(const TScreen&) = delete;
    TScreen& operator=(const TScreen&) = delete;

    bool Connected() const { return display != nullptr; }

    // In the screen's top left corner, outside every window the program opens, so that it
    // never follows the pointer.
    void ParkPointer()
    {
        XWarpPointer(display, None, root, 0, 0, 0, 0, 0, 0);
        XSync(display, False);
    }

    // The program's viewable window of this size, if there is one. A window manager would put
    // the program's window inside a frame, so the frames' children are looked at too.
    std::optional<Window> Shown(int width, int height)
    {
        for (const Window top : Children(root)) {
            if (!Viewable(top))
                continue;
            if (IsProgramWindow(top, width, height))
                return top;
            for (const Window child : Children(top))
                if (IsProgramWindow(child, width, height))
                    return child;
        }
        return std::nullopt;
    }

    // Where the window's top left corner lies on the screen.
    std::optional<std::pair<int, int>> Origin(Window window)
    {
        int x = 0;
        int y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
            return std::nullopt;
        return std::pair{x, y};
    }

    // Whether every one of the points differs from black in the window: an unpainted window
    // shows the black root (Xvfb -br) through it.
    bool Painted(Window window, const std::vector<std::pair<int, int>>& points)
    {
        for (const auto& [x, y] : points) {
            XImage* const image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
            if (!image)
                return false;
            const unsigned long pixel = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            if (pixel == black)
                return false;
        }
        return true;
    }

    // Asks the window to close as a window manager does when the player clicks its close
    // button: the WM_DELETE_WINDOW message of the WM_PROTOCOLS the window takes part in.
    void RequestClose(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }

    // Whether the window is still on the screen; a destroyed one is not.
    bool StillShown(Window window) { return Viewable(window); }

    // Whether the window is viewable and already drawn at the points, seen at one instant: the
    // server serves no other client during the look, so no paint slips in between the two.
    bool ShownAndPainted(Window window, const std::vector<std::pair<int, int>>& points)
    {
        XGrabServer(display);
        const bool drawn = Viewable(window) && Painted(window, points);
        XUngrabServer(display);
        XSync(display, False);
        return drawn;
    }

private:
    std::vector<Window> Children(Window parent)
    {
        Window rootReturn = 0;
        Window parentReturn = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, parent, &rootReturn, &parentReturn, &children, &count))
            return {};
        std::vector<Window> list(children, children + count);
        if (children)
            XFree(children);
        return list;
    }

    bool Viewable(Window window)
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    }

    bool IsProgramWindow(Window window, int width, int height)
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
            attributes.width != width || attributes.height != height)
            return false;
        return Text(window, netWmName) == title || Text(window, XA_WM_NAME) == title;
    }

    // A title property as its bytes, in whichever 8-bit encoding it was stored.
    std::string Text(Window window, Atom property)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, 0, 64, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) != Success)
            return {};
        std::string text;
        if (data && format == 8)
            text.assign(reinterpret_cast<const char*>(data), count);
        if (data)
            XFree(data);
        return text;
    }

    Display* const display;
    const std::string title;
    Window root = 0;
    unsigned long black = 0;
    Atom netWmName = None;
};

inline std::optional<long> CpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The command name may hold spaces and parentheses; the fields after its closing one do not.
    const std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(nameEnd + 1));
    std::string skipped;
    // Fields 3 (state) to 13 come before utime (14) and stime (15).
    for (int field = 3; field <= 13; ++field)
        fields >> skipped;
    long user = 0;
    long system = 0;
    if (!(fields >> user >> system))
        return std::nullopt;
    return user + system;
}

inline std::optional<long> ResidentKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        long kilobytes = 0;
        if (line.starts_with("VmRSS:") && std::istringstream(line.substr(6)) >> kilobytes)
            return kilobytes;
    }
    return std::nullopt;
}

inline double Milliseconds(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

// Watches one program: every wait stops, with the reason in failure, when the program ends,
// the probe is interrupted or WaitLimit passes.
class TWatch
{
public:
    explicit TWatch(TChild& program) : program(program) {}

    // Polls every millisecond; the moment the condition was first seen to hold.
    std::optional<Clock::time_point> Until(const std::string& awaited, const std::function<bool()>& condition)
    {
        const auto limit = Clock::now() + WaitLimit;
        while (StillRunning(awaited)) {
            if (condition())
                return Clock::now();
            if (Clock::now() >= limit) {
                failure = "waited 10 s in vain for " + awaited;
                return std::nullopt;
            }
            std::this_thread::sleep_for(PollInterval);
        }
        return std::nullopt;
    }

    // Lets the program run for the span, checking that it keeps running.
    bool Hold(Clock::duration span, const std::string& awaited)
    {
        const auto end = Clock::now() + span;
        while (StillRunning(awaited)) {
            if (Clock::now() >= end)
                return true;
            std::this_thread::sleep_for(HoldInterval);
        }
        return false;
    }

    std::string failure;

private:
    bool StillRunning(const std::string& awaited)
    {
        if (interrupted) {
            failure = "interrupted";
            return false;
        }
        if (const std::optional<int> status = program.Ended()) {
            failure = "the program ended (" + DescribeEnd(*status) + ") while waiting for " + awaited;
            return false;
        }
        return true;
    }

    TChild& program;
};

inline std::string WithUnit(double value, int decimals, const char* unit)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f %s", decimals, value, unit);
    return text;
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One figure of a run, its unit and the goal it must not exceed.
template <typename TFigures> struct TFigureRow
{
    const char* name;
    double TFigures::*value;
    const char* unit;
    int decimals;
    double goal;
};

// The median and the worst run of each figure against its goal; every goal is a ceiling, so
// the worst run is the largest figure. A row without a goal (0) is shown for information.
template <typename TFigures, std::size_t Rows>
void PrintTable(const std::vector<TFigures>& runs, const std::array<TFigureRow<TFigures>, Rows>& rows)
{
    std::printf("\n%-40s %10s %10s %12s\n", "figure", "median", "worst", "goal");
    for (const TFigureRow<TFigures>& row : rows) {
        std::vector<double> values;
        for (const TFigures& run : runs)
            values.push_back(run.*row.value);
        const double worst = *std::max_element(values.begin(), values.end());
        const auto missed =
            std::count_if(values.begin(), values.end(), [&](double value) { return value > row.goal; });
        const std::string goal = row.goal > 0 ? "<= " + WithUnit(row.goal,
                                                                 row.goal < 0.1  ? 2
                                                                 : row.goal < 10 ? 1
                                                                                 : 0,
                                                                 row.unit)
                                              : "";
        const std::string verdict = row.goal <= 0 ? ""
                                    : missed == 0 ? "met"
                                                  : "missed in " + std::to_string(missed) + " of " +
                                                        std::to_string(runs.size()) + " runs";
        std::printf("%-40s %10s %10s %12s  %s\n", row.name,
                    WithUnit(Median(values), row.decimals, row.unit).c_str(),
                    WithUnit(worst, row.decimals, row.unit).c_str(), goal.c_str(), verdict.c_str());
    }
}

// What a probe's command line asks: "[--runs N] [PROGRAM_FOLDER]".
struct TArguments
{
    int runs;
    fs::path programFolder; // absolute
};

// The arguments, checked that the folder holds the program; none, with the exit code in exitCode
// after a message, when they are wrong.
inline std::optional<TArguments> ReadArguments(int argc, char** argv, const char* probe, const char* program,
                                               TArguments defaults, int& exitCode)
{
    TArguments arguments = defaults;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc && (arguments.runs = std::atoi(argv[++i])) >= 1)
            continue;
        if (argument.starts_with("-") || argument == "--runs") {
            std::fprintf(stderr, "Usage: %s [--runs N] [PROGRAM_FOLDER]\n", probe);
            exitCode = 2;
            return std::nullopt;
        }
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

// Whether the probe must stop because the virtual display did not come up: with exit code 0 when
// Xvfb is not installed (the benchmark is skipped), else 1.
inline std::optional<int> ServerProblem(const TVirtualServer& server)
{
    if (server.missing) {
        std::printf("Xvfb is not installed (Debian package xvfb); the start-up benchmark is skipped.\n");
        return 0;
    }
    if (!server.failure.empty()) {
        std::fprintf(stderr, "The virtual display did not start: %s.\n", server.failure.c_str());
        return 1;
    }
    return std::nullopt;
}

// SIGINT and SIGTERM end the waits instead of the probe, so its children and folders go too.
inline void CatchInterrupts()
{
    struct sigaction action = {};
    action.sa_handler = Interrupt;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    XSetErrorHandler(IgnoreXError);
}

} // namespace probe
