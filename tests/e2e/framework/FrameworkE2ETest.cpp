// The framework's window on a real X server: framework-demo is started under Xvfb with
// three animated drops from the generated art, and driven with xdotool; screenshots are
// checked at known pixels.

#include "Harness.h"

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

using namespace harness;

// Reads the KEY=VALUE lines that xdotool prints and keeps the four it knows. A key that is
// missing, as when the command fails, leaves its field as TGeometry initialises it.
TGeometry Geometry(const std::string& window)
{
    std::istringstream lines(Output("xdotool getwindowgeometry --shell " + window));
    TGeometry geometry;
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        // Without this check npos + 1 would wrap to 0 and the whole line would be read as the
        // value.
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

TEST(FrameworkWindow, AnimatesFollowsTheMouseTakesClicksAndKeysZoomsAndCloses)
{
    // Static, so this display outlives the test body and the demo started in it.
    static TVirtualDisplay display(94);
    if (!display.name)
        GTEST_SKIP() << "no virtual X server could be started";
    // The demo finds the game's art where it looks for resources: in its own folder.
    const fs::path folder = fs::path(FRAMEWORK_DEMO).parent_path();
    std::error_code ignored;
    // Creating the link throws if the name exists, so one left by an earlier run goes first.
    // Removing a link leaves its target alone, and a missing one is no error.
    fs::remove(folder / "DAT", ignored);
    fs::create_directory_symlink(fs::path(DRIZZLEWICK_DIR) / "DAT", folder / "DAT");

    // The order matters: the first clip stands at (40, 150), where the ink is counted below, and
    // the last becomes the flying one, starting at (0, 220).
    TChild demo({FRAMEWORK_DEMO, "DAT\\Balls\\ball0.dat", "DAT\\balls\\Ball3.dat", "DAT\\Balls\\ball5.dat"});
    // The demo sets its title before it builds its scene, so the search can succeed while the
    // window is still empty; the pause below gives the scene time to appear.
    const std::string window = Output("xdotool search --sync --name 'Framework demo' | head -n 1");
    ASSERT_FALSE(window.empty());
    // The id loses its newline, which would otherwise split the shell commands it is put into.
    const std::string id = window.substr(0, window.find('\n'));
    std::this_thread::sleep_for(700ms);
    const TGeometry at = Geometry(id);
    EXPECT_EQ(at.width, 400);
    EXPECT_EQ(at.height, 300);
    EXPECT_EQ(at.x, (1024 - 400) / 2) << "centred on the screen";

    // The flying drop moves between two pictures: the engine thread ticks and the main
    // thread shows what it composed.
    const auto dropRow = [&](const TScreenshot& shot) {
        // Row 235 lies 15 pixels below the flying drop's position. Its velocity is horizontal
        // only, so it stays on this row while it moves.
        std::vector<std::uint32_t> row;
        for (int x = 0; x < 400; ++x)
            row.push_back(shot.At(at.x + x, at.y + 235));
        return row;
    };
    const std::optional<TScreenshot> first = Screenshot("framework-e2e-");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->At(at.x + 5, at.y + 290), 0xFFFFFFu) << "the background";
    // Each comparison adds 0 or 1, so this counts the pixels that are not background among the
    // 1600 of a 40 x 40 patch.
    int inked = 0;
    for (int y = 150; y < 190; ++y)
        for (int x = 40; x < 80; ++x)
            inked += first->At(at.x + x, at.y + y) != 0xFFFFFFu;
    EXPECT_GT(inked, 100) << "a drop of the generated art";
    std::this_thread::sleep_for(300ms);
    const std::optional<TScreenshot> second = Screenshot("framework-e2e-");
    ASSERT_TRUE(second);
    EXPECT_NE(dropRow(*first), dropRow(*second));

    const auto relative = [&](int x, int y) {
        return std::to_string(at.x + x) + " " + std::to_string(at.y + y);
    };
    // The sprite is 10 pixels wide and placed 5 up and left of the pointer, so it covers x 195 to
    // 204 and the pixel read at 200 is inside it.
    ASSERT_TRUE(Shell("xdotool mousemove --sync " + relative(200, 270)));
    std::this_thread::sleep_for(300ms);
    std::optional<TScreenshot> shot = Screenshot("framework-e2e-");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->At(at.x + 200, at.y + 270), 0x000000u) << "the pointer sprite follows the mouse";

    // (330, 55) is the middle of the 60 x 30 button at (300, 40). The pauses let the window handle
    // the motion before the click, and the click before the key.
    ASSERT_TRUE(
        Shell("xdotool mousemove --sync " + relative(330, 55) + " sleep 0.2 click 1 sleep 0.2 key r"));
    std::this_thread::sleep_for(400ms);
    shot = Screenshot("framework-e2e-");
    ASSERT_TRUE(shot);
    // The marks are 40 pixels square at (20, 60) and (80, 60), so (40, 80) and (100, 80) are their
    // centres.
    EXPECT_EQ(shot->At(at.x + 40, at.y + 80), 0x00C000u) << "the click reached the button";
    EXPECT_EQ(shot->At(at.x + 100, at.y + 80), 0xC00000u) << "the key reached the window";

    ASSERT_TRUE(Shell("xdotool windowsize --sync " + id + " 800 600"));
    std::this_thread::sleep_for(500ms);
    // Measured again because the pixels below are counted from the window's present corner.
    const TGeometry zoomed = Geometry(id);
    EXPECT_EQ(zoomed.width, 800);
    shot = Screenshot("framework-e2e-");
    ASSERT_TRUE(shot);
    // At twice the size the click mark's corner (20, 60) lands on (40, 120), so this point is just
    // inside it; unscaled, the mark would end at y 99 and the point would be white. Near allows
    // for colours blended by the scaling.
    EXPECT_TRUE(Near(shot->At(zoomed.x + 42, zoomed.y + 122), 0x00C000))
        << "the scene is drawn twice as large";
    EXPECT_TRUE(Near(shot->At(zoomed.x + 198, zoomed.y + 158), 0xC00000));
    EXPECT_TRUE(Near(shot->At(zoomed.x + 10, zoomed.y + 580), 0xFFFFFF));

    // The pointer is put inside the window first, since without a window manager the key may go to
    // whatever window lies under it.
    ASSERT_TRUE(Shell("xdotool mousemove --sync " + std::to_string(zoomed.x + 400) + " " +
                      std::to_string(zoomed.y + 500) + " key Escape"));
    // A demo still running after five seconds yields no exit code, which also compares unequal to
    // 0.
    EXPECT_EQ(demo.Wait(5s), 0) << "Escape closes the window and ends the loop";
}

// Dragging and maximising are the window manager's work, so this runs under one.
TEST(FrameworkWindow, DragsByItsDragAreaAndMaximisesToTheSizeItWasMadeWith)
{
    TVirtualDisplay display(104);
    if (!display.name)
        GTEST_SKIP() << "no virtual X server could be started";
    // Declared between the display and the demo: locals are destroyed in reverse order, so the
    // demo goes first, then the manager, then the display both need.
    std::optional<TChild> manager;
    ASSERT_TRUE(StartWindowManager(manager)) << "the window manager did not start";
    const fs::path folder = fs::path(FRAMEWORK_DEMO).parent_path();
    std::error_code ignored;
    fs::remove(folder / "DAT", ignored);
    fs::create_directory_symlink(fs::path(DRIZZLEWICK_DIR) / "DAT", folder / "DAT");

    // A single clip is both first and last, so the only drop here is the flying one.
    TChild demo({FRAMEWORK_DEMO, "DAT\\Balls\\ball0.dat"});
    const std::string window = Output("xdotool search --sync --name 'Framework demo' | head -n 1");
    ASSERT_FALSE(window.empty());
    const std::string id = window.substr(0, window.find('\n'));
    std::this_thread::sleep_for(700ms);
    const TGeometry before = ClientArea(id);
    ASSERT_EQ(before.width, 400);

    // The band along the top drags the window; the pointer is pressed in it and moved.
    const auto point = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    // The press at (200, 10) is inside the 20-pixel band. The targets are all counted from the
    // window's old corner, so the pointer travels (100, 50) in total however far the window has
    // already followed.
    ASSERT_TRUE(Shell("xdotool mousemove --sync " + point(before.x + 200, before.y + 10) +
                      " mousedown 1 sleep 0.3 mousemove " + point(before.x + 240, before.y + 30) +
                      " sleep 0.2 mousemove " + point(before.x + 300, before.y + 60) +
                      " sleep 0.3 mouseup 1"));
    std::this_thread::sleep_for(500ms);
    const TGeometry dragged = ClientArea(id);
    EXPECT_EQ(dragged.x - before.x, 100);
    EXPECT_EQ(dragged.y - before.y, 50);
    EXPECT_EQ(dragged.width, 400);

    // A press below the band does not move it.
    ASSERT_TRUE(Shell("xdotool mousemove --sync " + point(dragged.x + 200, dragged.y + 150) +
                      " mousedown 1 sleep 0.2 mousemove " + point(dragged.x + 260, dragged.y + 190) +
                      " sleep 0.2 mouseup 1"));
    std::this_thread::sleep_for(300ms);
    const TGeometry still = ClientArea(id);
    EXPECT_EQ(still.x, dragged.x);
    EXPECT_EQ(still.y, dragged.y);

    // Made larger by hand and then maximised, it takes its first size in the top left
    // corner, and the scene is drawn at its own scale again.
    ASSERT_TRUE(Shell("xdotool windowsize --sync " + id + " 600 450"));
    std::this_thread::sleep_for(300ms);
    // Shows that the resize took effect; otherwise the width of 400 expected after maximising
    // would prove nothing.
    EXPECT_EQ(ClientArea(id).width, 600);
    ASSERT_TRUE(Shell("wmctrl -i -r " + id + " -b add,maximized_vert,maximized_horz"));
    std::this_thread::sleep_for(800ms);
    const TGeometry maximised = ClientArea(id);
    EXPECT_EQ(maximised.width, 400);
    EXPECT_EQ(maximised.height, 300);
    // The limits are loose because the manager's frame and title bar push the client area away
    // from the exact corner.
    EXPECT_LT(maximised.x, 40);
    EXPECT_LT(maximised.y, 60);
    const std::optional<TScreenshot> shot = Screenshot("framework-e2e-");
    ASSERT_TRUE(shot);
    // Were the scene still drawn at 1.5 times its size, x 330 would show scene column 220, left of
    // the button. The second point, y 110, is below the button's 60-pixel picture, which ends at y
    // 99.
    EXPECT_TRUE(Near(shot->At(maximised.x + 330, maximised.y + 55), 0x2040C0)) << "the button at scale 1";
    EXPECT_TRUE(Near(shot->At(maximised.x + 330, maximised.y + 110), 0xFFFFFF)) << "not zoomed any more";

    ASSERT_TRUE(
        Shell("xdotool mousemove --sync " + point(maximised.x + 200, maximised.y + 200) + " key Escape"));
    EXPECT_EQ(demo.Wait(5s), 0);
}

} // namespace
