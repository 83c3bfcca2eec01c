// The framework's window on a real X server: framework-demo is started under Xvfb with
// three animated drops from the generated art, and driven with xdotool; screenshots are
// checked at known pixels.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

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
        if (pid > 0) {
            kill(pid, SIGTERM);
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

// A virtual X server of the test's own, on the first free display from :94.
class TVirtualDisplay
{
public:
    TVirtualDisplay()
    {
        for (int number = 94; number < 140 && !name; ++number) {
            if (fs::exists("/tmp/.X" + std::to_string(number) + "-lock") ||
                fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
                continue;
            const std::string display = ":" + std::to_string(number);
            server.emplace(std::vector<std::string>{"/usr/bin/Xvfb", display, "-screen", "0", "1024x768x24",
                                                    "-nolisten", "tcp"});
            for (int i = 0; i < 100 && !name; ++i) {
                if (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
                    name = display;
                else
                    std::this_thread::sleep_for(50ms);
            }
            if (!name)
                server.reset();
        }
        if (name) {
            setenv("DISPLAY", name->c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        }
    }

    std::optional<std::string> name;
    std::optional<TChild> server;
};

std::string Output(const std::string& command)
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

struct TScreenshot
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    // 0xRRGGBB
    std::uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0xFFFFFFFF;
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        return static_cast<std::uint32_t>(rgb[at]) << 16 | rgb[at + 1] << 8 | rgb[at + 2];
    }
};

std::optional<TScreenshot> Screenshot()
{
    const fs::path file = fs::temp_directory_path() / ("framework-e2e-" + std::to_string(getpid()) + ".ppm");
    if (std::system(("import -window root -depth 8 ppm:" + file.string()).c_str()) != 0)
        return std::nullopt;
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

struct TGeometry
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

TGeometry Geometry(const std::string& window)
{
    std::istringstream lines(Output("xdotool getwindowgeometry --shell " + window));
    TGeometry geometry;
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const int value = std::atoi(line.c_str() + equals + 1);
        if (key == "X")
            geometry.x = value;
        else if (key == "Y")
            geometry.y = value;
        else if (key == "WIDTH")
            geometry.width = value;
        else if (key == "HEIGHT")
            geometry.height = value;
    }
    return geometry;
}

bool Shell(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

// Whether a pixel is (nearly) the colour, with room for the scaler's rounding.
bool Near(std::uint32_t pixel, std::uint32_t colour)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) >
            8)
            return false;
    return true;
}

TEST(FrameworkWindow, AnimatesFollowsTheMouseTakesClicksAndKeysZoomsAndCloses)
{
    static TVirtualDisplay display;
    if (!display.name)
        GTEST_SKIP() << "no virtual X server could be started";
    // The demo finds the game's art where it looks for resources: in its own folder.
    const fs::path folder = fs::path(FRAMEWORK_DEMO).parent_path();
    std::error_code ignored;
    fs::remove(folder / "DAT", ignored);
    fs::create_directory_symlink(fs::path(DRIZZLEWICK_DIR) / "DAT", folder / "DAT");

    TChild demo({FRAMEWORK_DEMO, "DAT\\Balls\\ball0.dat", "DAT\\balls\\Ball3.dat", "DAT\\Balls\\ball5.dat"});
    const std::string window = Output("xdotool search --sync --name 'Framework demo' | head -n 1");
    ASSERT_FALSE(window.empty());
    const std::string id = window.substr(0, window.find('\n'));
    std::this_thread::sleep_for(700ms);
    const TGeometry at = Geometry(id);
    EXPECT_EQ(at.width, 400);
    EXPECT_EQ(at.height, 300);
    EXPECT_EQ(at.x, (1024 - 400) / 2) << "centred on the screen";

    // The flying drop moves between two pictures: the engine thread ticks and the main
    // thread shows what it composed.
    const auto dropRow = [&](const TScreenshot& shot) {
        std::vector<std::uint32_t> row;
        for (int x = 0; x < 400; ++x)
            row.push_back(shot.At(at.x + x, at.y + 235));
        return row;
    };
    const std::optional<TScreenshot> first = Screenshot();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->At(at.x + 5, at.y + 290), 0xFFFFFFu) << "the background";
    int inked = 0;
    for (int y = 150; y < 190; ++y)
        for (int x = 40; x < 80; ++x)
            inked += first->At(at.x + x, at.y + y) != 0xFFFFFFu;
    EXPECT_GT(inked, 100) << "a drop of the generated art";
    std::this_thread::sleep_for(300ms);
    const std::optional<TScreenshot> second = Screenshot();
    ASSERT_TRUE(second);
    EXPECT_NE(dropRow(*first), dropRow(*second));

    const auto relative = [&](int x, int y) {
        return std::to_string(at.x + x) + " " + std::to_string(at.y + y);
    };
    ASSERT_TRUE(Shell("xdotool mousemove --sync " + relative(200, 270)));
    std::this_thread::sleep_for(300ms);
    std::optional<TScreenshot> shot = Screenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->At(at.x + 200, at.y + 270), 0x000000u) << "the pointer sprite follows the mouse";

    ASSERT_TRUE(
        Shell("xdotool mousemove --sync " + relative(330, 55) + " sleep 0.2 click 1 sleep 0.2 key r"));
    std::this_thread::sleep_for(400ms);
    shot = Screenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->At(at.x + 40, at.y + 80), 0x00C000u) << "the click reached the button";
    EXPECT_EQ(shot->At(at.x + 100, at.y + 80), 0xC00000u) << "the key reached the window";

    ASSERT_TRUE(Shell("xdotool windowsize --sync " + id + " 800 600"));
    std::this_thread::sleep_for(500ms);
    const TGeometry zoomed = Geometry(id);
    EXPECT_EQ(zoomed.width, 800);
    shot = Screenshot();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(Near(shot->At(zoomed.x + 42, zoomed.y + 122), 0x00C000))
        << "the scene is drawn twice as large";
    EXPECT_TRUE(Near(shot->At(zoomed.x + 198, zoomed.y + 158), 0xC00000));
    EXPECT_TRUE(Near(shot->At(zoomed.x + 10, zoomed.y + 580), 0xFFFFFF));

    ASSERT_TRUE(Shell("xdotool mousemove --sync " + std::to_string(zoomed.x + 400) + " " +
                      std::to_string(zoomed.y + 500) + " key Escape"));
    EXPECT_EQ(demo.Wait(5s), 0) << "Escape closes the window and ends the loop";
}

} // namespace
