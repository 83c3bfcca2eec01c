// Both real programs on a Wayland desktop with weston's defaults and no X display at all: each
// shows its window through its toolkit's Wayland support, and ends on SIGTERM as on its
// window's close, with a normal exit code and the player's files kept. What is checked is what
// shows and what is left behind. On a desktop without a seat (weston's headless backend) the
// shooter, whose SDL cannot start there, says so, or plays on an X display when there is one.

#include "Harness.h"
#include "WaylandSession.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace harness;

// Runs a command to its end; true when it succeeded.
bool Quietly(const std::string& command)
{
    return Shell(command + " >/dev/null 2>&1");
}

// A scratch folder of the test's own, removed at the end.
class TScratch
{
public:
    explicit TScratch(const std::string& name)
        : path(fs::temp_directory_path() / (name + "-" + std::to_string(getpid())))
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TScratch() { fs::remove_all(path); }
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;

    const fs::path path;
};

// A program folder of the shooter's: the program, with its resources linked in.
void PlaceTheShooterIn(const fs::path& folder)
{
    fs::copy_file(DRIZZLEWICK_PROGRAM, folder / "drizzlewick");
    for (const char* resources : {"DAT", "CLP", "WAV", "boards"})
        fs::create_directory_symlink(fs::path(DRIZZLEWICK_DIR) / resources, folder / resources);
    fs::create_symlink(fs::path(DRIZZLEWICK_DIR) / "drizzlewick-text.so", folder / "drizzlewick-text.so");
}

// A game in play: the top row full of the first colour.
const std::string savedGame = [] {
    std::string text = "120\t6\t6\t6\t0\t1\t2\t3\t4\t5\t";
    for (int cell = 0; cell < 255; ++cell)
        text += cell < 17 ? "0\t" : "-1\t";
    return text + "1\t2\t";
}();

TEST(WaylandDesktop, TheShooterShowsItsIntroAndEndsOnSigtermKeepingTheGameInPlay)
{
    const TWaylandCompositor desktop;
    ASSERT_TRUE(desktop.ready) << "weston did not start; see " << desktop.Log();
    // A program folder of the test's own, with a game in play saved in it.
    const TScratch folder("drizzlewick-wayland");
    PlaceTheShooterIn(folder.path);
    const fs::path state = folder.path / "state.dat";
    std::ofstream(folder.path / "game.txt") << savedGame;
    ASSERT_TRUE(Quietly(std::string(DRIZZLEWICK_DATA) + " seal " + state.string() + " < " +
                        (folder.path / "game.txt").string()));

    std::optional<TChild> game(std::vector<std::string>{(folder.path / "drizzlewick").string()});
    // Wayland has no shaped windows: the intro shows whole, as a rectangle of its size, and
    // gives way to the play window by itself.
    EXPECT_TRUE(desktop.WaitUntilShown([](TShownArea a) { return a.width == 256 && a.height == 333; }))
        << "the intro shows";
    ASSERT_TRUE(desktop.WaitUntilShown([](TShownArea a) { return a.width == 800 && a.height == 600; }))
        << "the play window shows";
    EXPECT_TRUE(desktop.WaitUntilRequested("set_app_id(\"example.orbelin.Drizzlewick\")"))
        << "the window names its menu entry, whose name and icon the desktop shows for it";

    kill(game->Pid(), SIGTERM);
    EXPECT_EQ(game->Wait(10s), 0) << "SIGTERM ends the program normally";
    game.reset();
    EXPECT_TRUE(fs::is_regular_file(folder.path / "state0.dat")) << "the settings are written";
    ASSERT_TRUE(Quietly(std::string(DRIZZLEWICK_DATA) + " unseal " + state.string() + " " +
                        (folder.path / "kept.txt").string()));
    std::ifstream kept(folder.path / "kept.txt");
    std::vector<int> fields;
    for (std::string field; std::getline(kept, field, '\t');)
        fields.push_back(std::atoi(field.c_str()));
    ASSERT_GE(fields.size(), 10u + 255u);
    EXPECT_EQ(fields[0], 120) << "the game in play is kept, with its score";
    EXPECT_EQ(
        std::count_if(fields.begin() + 10, fields.begin() + 10 + 255, [](int cell) { return cell >= 0; }), 17)
        << "and its balls";
}

TEST(WaylandDesktop, TheShooterOnADesktopWithoutASeatSaysSoOrPlaysOnAnXDisplay)
{
    const TWaylandCompositor desktop({}, TWaylandCompositor::TBackend::Headless);
    ASSERT_TRUE(desktop.ready) << "weston did not start; see " << desktop.Log();
    const TScratch folder("drizzlewick-seatless");
    PlaceTheShooterIn(folder.path);
    const fs::path said = folder.path / "said.txt";
    const auto saidText = [&] {
        std::ifstream in(said);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    {
        TChild game({(folder.path / "drizzlewick").string()}, {.errors = TStream::File(said)});
        EXPECT_EQ(game.Wait(10s), 2) << "no crash: " << saidText();
        const std::string text = saidText();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_NE(text.find("no keyboard or pointer"), std::string::npos) << text;
    }
    // An X display of its own besides, as a desktop with XWayland has.
    const TVirtualDisplay x(TScreenSize{});
    ASSERT_TRUE(x.name) << "no virtual X server could be started";
    setenv("SDL_VIDEODRIVER", "wayland", 1);
    TChild game({(folder.path / "drizzlewick").string()}, {.errors = TStream::File(said)});
    EXPECT_TRUE(WaitUntil([] { return Quietly("xdotool search --onlyvisible --name '^Drizzlewick$'"); }, 10s))
        << "the intro shows on the X display";
    kill(game.Pid(), SIGTERM);
    EXPECT_EQ(game.Wait(10s), 0);
    EXPECT_NE(saidText().find("playing on the X display"), std::string::npos) << saidText();
}

TEST(WaylandDesktop, QuorrelShowsItsWindowAndEndsOnSigtermWritingItsSettings)
{
    const TWaylandCompositor desktop;
    ASSERT_TRUE(desktop.ready) << "weston did not start; see " << desktop.Log();
    const TScratch home("quorrel-wayland");
    setenv("HOME", home.path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path / ".config").c_str(), 1);
    const fs::path settings = home.path / ".config" / "Orbelin" / "Quorrel.conf";
    fs::create_directories(settings.parent_path());
    std::ofstream(settings) << "[General]\nSkill=3\nMusic=0\nSound=0\n";

    std::optional<TChild> game(std::vector<std::string>{QUORREL_PROGRAM});
    ASSERT_TRUE(desktop.WaitUntilShown([](TShownArea a) { return a.width > 200 && a.height > 200; }))
        << "the window shows";
    EXPECT_TRUE(desktop.WaitUntilRequested("set_app_id(\"example.orbelin.Quorrel\")"))
        << "the window names its menu entry";

    kill(game->Pid(), SIGTERM);
    EXPECT_EQ(game->Wait(10s), 0) << "SIGTERM ends the program normally";
    game.reset();
    std::map<std::string, std::string> stored;
    std::ifstream in(settings);
    for (std::string line; std::getline(in, line);)
        if (const auto equals = line.find('='); equals != std::string::npos)
            stored[line.substr(0, equals)] = line.substr(equals + 1);
    for (const char* key : {"Skill", "Size", "Skin", "Form", "Music", "Sound", "Lang", "Rules", "FirstMove"})
        EXPECT_TRUE(stored.contains(key)) << key << " is written at the close";
    EXPECT_EQ(stored["Skill"], "3");
}

} // namespace
