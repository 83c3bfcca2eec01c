// The controls on a real X server: controls-demo is started under Xvfb with the game's
// art and driven with xdotool; screenshots are checked, and the file the demo writes on
// closing tells what the controls ended up holding.

#include "Harness.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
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

using namespace harness;

struct TPoint
{
    int x = 0;
    int y = 0;
};

TPoint WindowOrigin(const std::string& window)
{
    std::istringstream lines(Output("xdotool getwindowgeometry --shell " + window));
    TPoint origin;
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("X=", 0) == 0)
            origin.x = std::atoi(line.c_str() + 2);
        else if (line.rfind("Y=", 0) == 0)
            origin.y = std::atoi(line.c_str() + 2);
    }
    return origin;
}

// The pixels of a rectangle of the window, row by row.
std::vector<std::uint32_t> Area(const TScreenshot& shot, TPoint origin, int left, int top, int width,
                                int height)
{
    std::vector<std::uint32_t> pixels;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            pixels.push_back(shot.At(origin.x + x, origin.y + y));
    return pixels;
}

std::map<std::string, std::string> ReadReport(const fs::path& file)
{
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (const auto equals = line.find('='); equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    return values;
}

TEST(ControlsWindow, ButtonHighlightsAndClicksCheckBoxTogglesFieldTakesTypingSelectionAndClipboard)
{
    static TVirtualDisplay display(95);
    if (!display.name)
        GTEST_SKIP() << "no virtual X server could be started";
    // The demo finds the game's art where it looks for resources: in its own folder.
    const fs::path folder = fs::path(CONTROLS_DEMO).parent_path();
    for (const char* part : {"DAT", "CLP"}) {
        std::error_code ignored;
        fs::remove(folder / part, ignored);
        fs::create_directory_symlink(fs::path(DRIZZLEWICK_DIR) / part, folder / part);
    }
    const fs::path report = fs::temp_directory_path() / ("controls-e2e-" + std::to_string(getpid()) + ".txt");
    fs::remove(report);

    const std::string cyrillicAndEuro = "\xD0\x96\xE2\x82\xAC";
    TChild demo({CONTROLS_DEMO, report.string(), cyrillicAndEuro});
    const std::string found = Output("xdotool search --sync --name 'Controls demo' | head -n 1");
    ASSERT_FALSE(found.empty());
    const std::string id = found.substr(0, found.find('\n'));
    std::this_thread::sleep_for(700ms);
    const TPoint at = WindowOrigin(id);
    const auto move = [&](int x, int y) {
        return "xdotool mousemove --sync " + std::to_string(at.x + x) + " " + std::to_string(at.y + y);
    };
    const auto settle = [] { std::this_thread::sleep_for(400ms); };

    // The button: its normal face, then highlighted under the mouse, then pressed.
    ASSERT_TRUE(Shell(move(390, 290)));
    settle();
    std::optional<TScreenshot> shot = Screenshot("controls-e2e-");
    ASSERT_TRUE(shot);
    const std::vector<std::uint32_t> normal = Area(*shot, at, 20, 20, 60, 30);
    ASSERT_TRUE(Shell(move(30, 25)));
    settle();
    shot = Screenshot("controls-e2e-");
    ASSERT_TRUE(shot);
    const std::vector<std::uint32_t> hover = Area(*shot, at, 20, 20, 60, 30);
    EXPECT_NE(hover, normal) << "the button highlights under the mouse";
    ASSERT_TRUE(Shell("xdotool mousedown 1"));
    settle();
    shot = Screenshot("controls-e2e-");
    ASSERT_TRUE(shot);
    EXPECT_NE(Area(*shot, at, 20, 20, 60, 30), hover) << "the button shows it is pressed";
    EXPECT_NE(shot->At(at.x + 320, at.y + 40), 0x00C000u) << "no click before the release";
    ASSERT_TRUE(Shell("xdotool mouseup 1"));
    settle();
    shot = Screenshot("controls-e2e-");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->At(at.x + 320, at.y + 40), 0x00C000u) << "the click reached the window";

    // The check box toggles.
    const std::vector<std::uint32_t> clear = Area(*shot, at, 20, 120, 30, 30);
    // One move takes the mouse from the button straight onto the box.
    ASSERT_TRUE(Shell(move(35, 135) + " sleep 0.2 click 1 sleep 0.2 " + move(390, 100).substr(8)));
    settle();
    shot = Screenshot("controls-e2e-");
    ASSERT_TRUE(shot);
    EXPECT_NE(Area(*shot, at, 20, 120, 30, 30), clear) << "the check box shows its checked look";

    // The edit field, which starts with a Cyrillic letter and a euro sign: typing after
    // them, a selection with Shift and the arrows, and copy and paste of the two through
    // the desktop's clipboard.
    ASSERT_TRUE(Shell(move(200, 215) + " sleep 0.2 click 1 sleep 0.2 type --delay 60 Paint"));
    ASSERT_TRUE(Shell("xdotool key --delay 80 shift+Left shift+Left"));
    settle();
    shot = Screenshot("controls-e2e-");
    ASSERT_TRUE(shot);
    int highlighted = 0;
    for (const std::uint32_t pixel : Area(*shot, at, 100, 200, 250, 32))
        highlighted += pixel == 0x555555u;
    EXPECT_GT(highlighted, 20) << "the selection is highlighted";
    ASSERT_TRUE(Shell("xdotool key --delay 80 Home shift+Right shift+Right ctrl+c End Right ctrl+v"));
    settle();
    ASSERT_TRUE(Shell("xdotool key Escape"));
    EXPECT_EQ(demo.Wait(5s), 0) << "Escape closes the window and ends the loop";

    const std::map<std::string, std::string> values = ReadReport(report);
    EXPECT_EQ(values.count("clicks") ? values.at("clicks") : "", "1");
    EXPECT_EQ(values.count("check") ? values.at("check") : "", "1");
    EXPECT_EQ(values.count("text") ? values.at("text") : "", cyrillicAndEuro + "Paint" + cyrillicAndEuro);
    EXPECT_EQ(values.count("caret") ? values.at("caret") : "", "9") << "the caret counts characters";
    fs::remove(report);
}

} // namespace
