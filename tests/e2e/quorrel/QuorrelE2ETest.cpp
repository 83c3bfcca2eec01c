// Drives the real quorrel program on a virtual X display with xdotool and checks what it
// shows in screenshots and what it stores when it closes. The waits are long because the
// suite may share a busy machine; they only cost time when something is wrong.
#include "Harness.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using harness::TChild;
using harness::TGeometry;

// Runs a command to its end and returns what it printed.
std::string Output(const std::vector<std::string>& argv)
{
    TChild command(argv, {.output = harness::TStream::Capture(), .errors = harness::TStream::Discard()});
    std::string text = command.ReadOutput();
    command.WaitForEnd();
    return text;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 8000ms)
{
    return harness::WaitUntil(done, timeout);
}

struct TRgb
{
    int r, g, b;
    bool Light() const { return r > 190 && g > 190 && b > 190; }
    bool Dark() const { return r < 30 && g < 30 && b < 30; }
    bool Blue() const { return b > r + 30 && b > g + 20; }
    bool Brick() const { return r > g + 35 && r > b + 45 && r < 200; }
    bool Pink() const { return r > 180 && g > 120 && b > 140 && r > g + 15; }
    bool Red() const { return r > b + 60 && r > g + 60; }
    bool Green() const { return g > r + 50 && g > b + 50; }
    bool operator==(const TRgb&) const = default;
};

// A screenshot of the whole display.
class TShot
{
public:
    explicit TShot(std::optional<harness::TScreenshot> taken)
        : shot(std::move(taken).value_or(harness::TScreenshot{}))
    {}
    bool Taken() const { return shot.width > 0; }
    TRgb At(int x, int y) const
    {
        const std::uint32_t p = shot.At(x, y);
        return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
                static_cast<int>(p & 0xFF)};
    }
    // The mean colour of a patch, for textured backgrounds.
    TRgb Mean(int x, int y, int w, int h) const
    {
        TRgb sum{0, 0, 0};
        for (int j = y; j < y + h; ++j) {
            for (int i = x; i < x + w; ++i) {
                const TRgb p = At(i, j);
                sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b};
            }
        }
        const int n = w * h;
        return {sum.r / n, sum.g / n, sum.b / n};
    }

private:
    harness::TScreenshot shot;
};

// The values the game stores: the seven it always had, the move numbers' and coordinates'
// switches, the window's zoom, the rules, the first mover, and the tallies of the four levels.
constexpr std::size_t StoredValues = 16;

class QuorrelE2ETest : public testing::Test
{
protected:
    void SetUp() override { SetUpSession({}); }

    // A virtual display of the given size, which the server picks among the free ones.
    void SetUpSession(harness::TScreenSize size)
    {
        home = fs::temp_directory_path() / ("quorrel-e2e-" + std::to_string(getpid()));
        fs::remove_all(home);
        fs::create_directories(home / ".config");
        display.emplace(size);
        if (!display->name) {
            GTEST_SKIP() << "Xvfb could not start";
        }
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    }

    void TearDown() override
    {
        program.reset();
        manager.reset();
        display.reset();
        fs::remove_all(home);
    }

    fs::path SettingsFile() const { return home / ".config" / "Orbelin" / "Quorrel.conf"; }

    void Store(const std::string& text)
    {
        fs::create_directories(SettingsFile().parent_path());
        std::ofstream(SettingsFile()) << "[General]\n" << text;
    }

    fs::path GameFile() const { return home / ".config" / "Orbelin" / "Quorrel-game.conf"; }

    std::map<std::string, std::string> Stored() const { return Values(SettingsFile()); }
    // The unfinished game kept at the close.
    std::map<std::string, std::string> Kept() const { return Values(GameFile()); }

    static std::map<std::string, std::string> Values(const fs::path& file)
    {
        std::map<std::string, std::string> values;
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            const auto equals = line.find('=');
            if (equals != std::string::npos) {
                values[line.substr(0, equals)] = line.substr(equals + 1);
            }
        }
        return values;
    }

    // Starts the program and waits for its window; false when it does not appear.
    bool Start(const std::string& path = QUORREL_PROGRAM)
    {
        program.reset();
        program.emplace(std::vector<std::string>{path});
        // The toolkit maps small helper windows too; the program's window is the large one.
        return program->Pid() > 0 &&
               WaitUntil(
                   [&] {
                       std::istringstream found(
                           Output({"xdotool", "search", "--onlyvisible", "--name", "^Quorrel$"}));
                       while (std::getline(found, window)) {
                           if (Geometry().width > 1) {
                               return true;
                           }
                       }
                       return false;
                   },
                   30000ms);
    }

    bool Exited(int* exitCode = nullptr)
    {
        const std::optional<int> code = program && program->Pid() > 0 ? program->Wait(15000ms) : std::nullopt;
        if (code && exitCode != nullptr) {
            *exitCode = *code;
        }
        return code.has_value();
    }

    bool Running() { return program && program->Pid() > 0 && !program->Wait(300ms); }

    // Where the window system shows the client area.
    TGeometry Geometry() { return harness::ClientArea(window); }

    TShot Shot()
    {
        TShot shot(harness::Screenshot("quorrel-e2e-"));
        EXPECT_TRUE(shot.Taken());
        return shot;
    }

    void Key(const std::string& keys)
    {
        Output({"xdotool", "windowfocus", "--sync", window});
        Output({"xdotool", "key", keys});
    }

    // A key to whatever holds the keyboard (an open menu).
    void KeyRaw(const std::string& keys) { Output({"xdotool", "key", keys}); }

    // The level's background beside the board of the 10 x 10 tabbed window.
    TRgb Background(const TShot& shot, const TGeometry& g) const
    {
        return shot.Mean(g.x + 16, g.y + 195, 7, 10);
    }

    void Click(int x, int y, int button = 1)
    {
        Output(
            {"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", std::to_string(button)});
    }

    // The centre of board cell (cx, cy) on the screen.
    std::pair<int, int> CellCentre(const TGeometry& g, int boardLeft, int boardTop, int cx, int cy) const
    {
        return {g.x + boardLeft + 20 * (cx - 1) + 10, g.y + boardTop + 20 * (cy - 1) + 10};
    }

    // How many of the board's cell centres satisfy the test.
    int CountCells(const TShot& shot, const TGeometry& g, int boardLeft, int boardTop, int n,
                   bool (TRgb::*test)() const) const
    {
        int count = 0;
        for (int cx = 1; cx <= n; ++cx) {
            for (int cy = 1; cy <= n; ++cy) {
                const auto [x, y] = CellCentre(g, boardLeft, boardTop, cx, cy);
                count += (shot.At(x, y).*test)() ? 1 : 0;
            }
        }
        return count;
    }

    fs::path home;
    std::optional<harness::TVirtualDisplay> display;
    std::optional<TChild> manager;
    std::optional<TChild> program;
    std::string window;
};

TEST_F(QuorrelE2ETest, PlayChangeLevelSizeAndSkinThenRestoreThemAtTheNextStart)
{
    ASSERT_TRUE(Start());
    // First run: 10 x 10 in the tabbed window, level 2 (blue background), skin 4 (balls).
    TGeometry g = Geometry();
    EXPECT_EQ(g.width, 250);
    EXPECT_EQ(g.height, 290);
    const int left = 24;
    const int top = 60;
    TShot shot = Shot();
    EXPECT_EQ(CountCells(shot, g, left, top, 10, &TRgb::Light), 100);
    EXPECT_TRUE(Background(shot, g).Blue());
    EXPECT_TRUE(shot.At(g.x + 1, g.y + 1).Dark()); // outside the rounded tab

    // A click places the player's blue ball; the computer's red ball answers.
    const auto [px, py] = CellCentre(g, left, top, 5, 5);
    Click(px, py);
    EXPECT_TRUE(WaitUntil([&] {
        shot = Shot();
        return shot.At(px, py).Blue() && CountCells(shot, g, left, top, 10, &TRgb::Red) == 1;
    }));
    EXPECT_EQ(CountCells(shot, g, left, top, 10, &TRgb::Light), 98);

    // A right click clears the board.
    Click(px, py, 3);
    EXPECT_TRUE(WaitUntil([&] { return CountCells(Shot(), g, left, top, 10, &TRgb::Light) == 100; }));

    // Ctrl+F3: level 3, the brick wall.
    Key("ctrl+F3");
    EXPECT_TRUE(WaitUntil([&] { return Background(Shot(), g).Brick(); }));

    // Shift+F1: the 5 x 5 board, the tabbed window 250 x 193 with its body inset by 70.
    Key("shift+F1");
    EXPECT_TRUE(WaitUntil([&] { return Geometry().height == 193; }));
    g = Geometry();
    EXPECT_EQ(g.width, 250);
    const int smallLeft = 5 - 1 + 70;
    const int smallTop = 5 + 33 + 25;
    EXPECT_TRUE(WaitUntil([&] { return CountCells(Shot(), g, smallLeft, smallTop, 5, &TRgb::Light) == 25; }));
    EXPECT_TRUE(Shot().At(g.x + 40, g.y + 100).Dark()); // beside the narrow body

    // Ctrl+5: skin 5, a green ball for the player.
    Key("ctrl+5");
    const auto [sx, sy] = CellCentre(g, smallLeft, smallTop, 3, 3);
    Click(sx, sy);
    EXPECT_TRUE(WaitUntil([&] { return Shot().At(sx, sy).Green(); }));

    // A heading opens its menu below the heading row.
    EXPECT_TRUE(Shot().At(g.x + 40, g.y + 60).Dark());
    Click(g.x + 70, g.y + 10);
    EXPECT_TRUE(WaitUntil([&] { return Shot().At(g.x + 80, g.y + 60).Light(); }));
    KeyRaw("Escape");
    EXPECT_TRUE(WaitUntil([&] { return !Shot().At(g.x + 80, g.y + 60).Light(); }));
    // And so does Alt with the heading's letter, O for Options, from the keyboard.
    Key("alt+o");
    EXPECT_TRUE(WaitUntil([&] { return Shot().At(g.x + 80, g.y + 60).Light(); }))
        << "Alt+O opens the options";
    KeyRaw("Escape");
    EXPECT_TRUE(WaitUntil([&] { return !Shot().At(g.x + 80, g.y + 60).Light(); }));

    // Alt+X closes and stores all seven values.
    Key("alt+x");
    ASSERT_TRUE(Exited());
    const auto stored = Stored();
    EXPECT_EQ(stored.size(), StoredValues);
    EXPECT_EQ(stored.at("Skill"), "3");
    EXPECT_EQ(stored.at("Size"), "5");
    EXPECT_EQ(stored.at("Skin"), "5");
    EXPECT_EQ(stored.at("Form"), "1");
    EXPECT_TRUE(stored.contains("Music"));
    EXPECT_TRUE(stored.contains("Sound"));
    EXPECT_TRUE(stored.contains("Lang"));

    // The next start restores them.
    ASSERT_TRUE(Start());
    g = Geometry();
    EXPECT_EQ(g.width, 250);
    EXPECT_EQ(g.height, 193);
    const auto [nx, ny] = CellCentre(g, smallLeft, smallTop, 2, 4);
    Click(nx, ny);
    EXPECT_TRUE(WaitUntil([&] {
        shot = Shot();
        return shot.At(nx, ny).Green() && shot.Mean(g.x + 120, g.y + 168, 10, 10).Brick();
    }));
    Key("alt+x");
    EXPECT_TRUE(Exited());
}

TEST_F(QuorrelE2ETest, WindowFormsHaveTheirSizesAndShapes)
{
    struct Row
    {
        const char* form;
        const char* size;
        int width, height;
        bool cornerCut;
    };
    const Row rows[] = {
        {"0", "5", 166, 183, true},
        {"0", "20", 460, 480, true},
        {"100", "25", 554, 577, false},
        {"1", "15", 330, 390, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "form " << r.form << " size " << r.size);
        Store(std::string("Form=") + r.form + "\nSize=" + r.size + "\nSkill=1\nMusic=0\nSound=0\n");
        ASSERT_TRUE(Start());
        const TGeometry g = Geometry();
        EXPECT_EQ(g.width, r.width);
        EXPECT_EQ(g.height, r.height);
        const TShot shot = Shot();
        EXPECT_EQ(shot.At(g.x + 1, g.y + g.height - 2).Dark(), r.cornerCut);
        EXPECT_TRUE(shot.Mean(g.x + g.width / 2, g.y + g.height - 9, 4, 4).Pink()); // the body reaches down
        Key("alt+x");
        ASSERT_TRUE(Exited());
        EXPECT_EQ(Stored().at("Form"), r.form);
    }
}

TEST_F(QuorrelE2ETest, ShiftAltXDoesNothingAndCtrlShiftF1ChangesTheLevel)
{
    Store("Skill=3\nMusic=0\nSound=0\n");
    ASSERT_TRUE(Start());
    const TGeometry g = Geometry();
    EXPECT_TRUE(WaitUntil([&] { return Background(Shot(), g).Brick(); })); // bricks
    Key("shift+alt+x");
    Key("ctrl+shift+F1");
    EXPECT_TRUE(WaitUntil([&] { return Background(Shot(), g).Pink(); }));
    EXPECT_TRUE(Running());
    Key("alt+x");
    ASSERT_TRUE(Exited());
    EXPECT_EQ(Stored().at("Skill"), "1");
}

// A copy of the program folder in which the named file is replaced by something else: a
// folder, an endless device, a pipe no one writes to, or text.
fs::path DamagedProgramFolder(const fs::path& home, const std::string& kind, const std::string& file)
{
    const fs::path folder = home / ("program-" + kind + "-" + file);
    fs::copy(fs::path(QUORREL_PROGRAM).parent_path(), folder, fs::copy_options::recursive);
    fs::remove(folder / file);
    if (kind == "folder") {
        fs::create_directory(folder / file);
    } else if (kind == "endless") {
        fs::create_symlink("/dev/zero", folder / file);
    } else if (kind == "pipe") {
        mkfifo((folder / file).c_str(), 0600);
    } else {
        std::ofstream(folder / file) << "not a tune and not a sound\n";
    }
    return folder;
}

TEST_F(QuorrelE2ETest, DamagedMusicLeavesTheGameRunningAndThePlayersChoicesStored)
{
    // An audio device that always opens, so the tune itself is what fails. A damaged sound
    // font of the tune's own leaves the system's to play it.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const char* file : {"music.mid", "music.sf2"}) {
        for (const char* kind : {"folder", "endless", "pipe", "text"}) {
            SCOPED_TRACE(std::string(file) + ", " + kind);
            Store("Music=1\nSound=1\nLang=..\\\\..\\\\etc\\\\passwd\n");
            const fs::path folder = DamagedProgramFolder(home, kind, file);
            ASSERT_TRUE(Start((folder / "quorrel").string()));
            const TGeometry g = Geometry();
            EXPECT_EQ(g.width, 250);
            Key("alt+x");
            ASSERT_TRUE(Exited());
            const auto stored = Stored();
            EXPECT_EQ(stored.at("Music"), "1");
            EXPECT_EQ(stored.at("Sound"), "1");
            // A path out of the languages folder is refused for English, which its menu item
            // then names.
            EXPECT_EQ(stored.at("Lang"), "languages\\\\English.lng");
        }
    }
}

TEST_F(QuorrelE2ETest, ADamagedMoveSoundIsSilenceAndTheGameGoesOn)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const char* kind : {"folder", "endless", "pipe", "text"}) {
        SCOPED_TRACE(kind);
        Store("Music=0\nSound=1\n");
        const fs::path folder = DamagedProgramFolder(home, kind, "open.wav");
        ASSERT_TRUE(Start((folder / "quorrel").string()));
        const TGeometry g = Geometry();
        // Two moves: the first reads the sound, the second must not try again.
        for (const int cell : {2, 8}) {
            const auto [x, y] = CellCentre(g, 24, 60, cell, cell);
            Click(x, y);
            EXPECT_TRUE(WaitUntil([&] { return !Shot().At(x, y).Light(); })) << "move " << cell;
        }
        Key("alt+x");
        ASSERT_TRUE(Exited());
        EXPECT_EQ(Stored().at("Sound"), "1");
    }
}

TEST_F(QuorrelE2ETest, WithoutTheEnglishLanguageFileItStopsWithAMessage)
{
    // A program folder holding only the program: its pictures are built in, its languages not.
    const fs::path folder = home / "bare";
    fs::create_directories(folder);
    fs::copy_file(QUORREL_PROGRAM, folder / "quorrel");
    ASSERT_TRUE(Start((folder / "quorrel").string()));
    const TGeometry box = Geometry();
    EXPECT_NE(box.width, 250); // a message box, not the game window
    EXPECT_FALSE(fs::exists(SettingsFile()));
    Key("Return");
    int exitCode = 0;
    ASSERT_TRUE(Exited(&exitCode));
    EXPECT_NE(exitCode, 0);
    EXPECT_FALSE(fs::exists(SettingsFile()));
}

} // namespace

// At level 3 the computer never lapses, so these move lists lead to the same end whatever
// the random seed: they were found by playing the rules library against itself and hold
// for every seed tried.
TEST_F(QuorrelE2ETest, GamesPlayToAWinALossAndADraw)
{
    ASSERT_TRUE(Start());
    TGeometry g = Geometry();
    const int left = 24;
    const int top = 60;
    Key("ctrl+F3");
    EXPECT_TRUE(WaitUntil([&] { return Background(Shot(), g).Brick(); }));

    // Plays the player's moves, waiting each time for the stone and the computer's reply.
    const auto play = [&](const std::vector<std::pair<int, int>>& moves, int n, int boardLeft, int boardTop,
                          bool lastIsAnswered) {
        for (std::size_t i = 0; i < moves.size(); ++i) {
            const auto [x, y] = CellCentre(g, boardLeft, boardTop, moves[i].first, moves[i].second);
            Click(x, y);
            const bool answered = i + 1 < moves.size() || lastIsAnswered;
            const int stones = static_cast<int>(2 * (i + 1)) - (answered ? 0 : 1);
            ASSERT_TRUE(WaitUntil([&] {
                const TShot shot = Shot();
                // Beside the centre, where a winning line drawn through the stone does not pass.
                return shot.At(x + 4, y - 5).Blue() &&
                       n * n - CountCells(shot, g, boardLeft, boardTop, n, &TRgb::Light) == stones;
            })) << "move "
                << i + 1;
        }
    };
    const auto boardPixel = [&](const TShot& shot, int boardLeft, int boardTop, int bx, int by) {
        return shot.At(g.x + boardLeft + bx, g.y + boardTop + by);
    };
    const auto clickIsIgnored = [&](int boardLeft, int boardTop, int n, int cx, int cy) {
        const int before = CountCells(Shot(), g, boardLeft, boardTop, n, &TRgb::Light);
        const auto [x, y] = CellCentre(g, boardLeft, boardTop, cx, cy);
        Click(x, y);
        std::this_thread::sleep_for(700ms);
        return CountCells(Shot(), g, boardLeft, boardTop, n, &TRgb::Light) == before;
    };

    // A win: the player's diagonal from (3, 5) to (7, 9); the computer does not answer it,
    // the line is drawn through the stones, and the board takes no more moves.
    play({{6, 6}, {7, 7}, {5, 7}, {4, 6}, {4, 8}, {8, 6}, {6, 8}, {7, 9}, {3, 5}}, 10, left, top, false);
    EXPECT_TRUE(boardPixel(Shot(), left, top, 60, 100).Dark());
    EXPECT_TRUE(clickIsIgnored(left, top, 10, 1, 1));

    // A loss: the computer's row from (4, 5) to (8, 5).
    Click(g.x + left + 15, g.y + top + 15, 3);
    EXPECT_TRUE(WaitUntil([&] { return CountCells(Shot(), g, left, top, 10, &TRgb::Light) == 100; }));
    play({{5, 6}, {8, 6}, {2, 3}, {3, 10}, {9, 4}, {9, 3}}, 10, left, top, true);
    EXPECT_TRUE(boardPixel(Shot(), left, top, 80, 90).Dark());
    EXPECT_TRUE(clickIsIgnored(left, top, 10, 1, 1));

    // A draw: on 5 x 5 the player's thirteenth stone fills the board without five.
    Key("shift+F1");
    EXPECT_TRUE(WaitUntil([&] { return Geometry().height == 193; }));
    g = Geometry();
    const int smallLeft = 5 - 1 + 70;
    const int smallTop = 5 + 33 + 25;
    EXPECT_TRUE(WaitUntil([&] { return CountCells(Shot(), g, smallLeft, smallTop, 5, &TRgb::Light) == 25; }));
    play({{2, 5},
          {5, 4},
          {3, 1},
          {3, 4},
          {1, 3},
          {2, 4},
          {5, 5},
          {4, 4},
          {4, 1},
          {2, 3},
          {4, 2},
          {3, 3},
          {5, 3}},
         5, smallLeft, smallTop, false);
    EXPECT_EQ(CountCells(Shot(), g, smallLeft, smallTop, 5, &TRgb::Light), 0);

    // Only a new game goes on from there.
    Click(g.x + smallLeft + 10, g.y + smallTop + 10, 3);
    EXPECT_TRUE(WaitUntil([&] { return CountCells(Shot(), g, smallLeft, smallTop, 5, &TRgb::Light) == 25; }));
    Key("alt+x");
    EXPECT_TRUE(Exited());
}

namespace {

// Under a window manager, which reparents the window into a frame of its own and places it,
// on a laptop's screen.
class QuorrelWindowManagerTest : public QuorrelE2ETest
{
protected:
    void SetUp() override
    {
        SetUpSession({1366, 768});
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(harness::StartWindowManager(manager)) << "the window manager did not start";
    }

    std::string Property(const std::string& name) { return Output({"xprop", "-id", window, name}); }

    // Starts the program and waits until the window manager has framed its window.
    bool StartManaged()
    {
        return Start() &&
               WaitUntil([&] { return Property("_NET_FRAME_EXTENTS").find(" = ") != std::string::npos; });
    }

    // The numbers of a property or of xwininfo's line, in order.
    static std::vector<int> Numbers(const std::string& text)
    {
        std::vector<int> numbers;
        const auto equals = text.find('=');
        std::istringstream values(equals == std::string::npos ? std::string() : text.substr(equals + 1));
        std::string item;
        while (std::getline(values, item, ',')) {
            numbers.push_back(static_cast<int>(std::strtol(item.c_str(), nullptr, 0)));
        }
        return numbers;
    }

    // The window with the frame the manager draws around it.
    TGeometry Outer()
    {
        const TGeometry g = Geometry();
        std::vector<int> frame = Numbers(Property("_NET_FRAME_EXTENTS")); // left, right, top, bottom
        frame.resize(4, 0);
        return {g.x - frame[0], g.y - frame[2], g.width + frame[0] + frame[1],
                g.height + frame[2] + frame[3]};
    }

    bool FramedByTitleBar()
    {
        const std::vector<int> frame = Numbers(Property("_NET_FRAME_EXTENTS"));
        return frame.size() == 4 && frame[2] > frame[3];
    }

    static TGeometry WorkArea()
    {
        std::vector<int> area = Numbers(Output({"xprop", "-root", "_NET_WORKAREA"}));
        area.resize(4, 0);
        return {area[0], area[1], area[2], area[3]};
    }

    static bool Inside(const TGeometry& r, const TGeometry& area)
    {
        return r.x >= area.x && r.y >= area.y && r.x + r.width <= area.x + area.width &&
               r.y + r.height <= area.y + area.height;
    }

    bool Minimised() { return Property("WM_STATE").find("Iconic") != std::string::npos; }
    bool Normal()
    {
        return Property("WM_STATE").find("Normal") != std::string::npos &&
               Output({"xwininfo", "-id", window}).find("IsViewable") != std::string::npos;
    }

    // The popup menu on the screen: a mapped window the manager leaves alone.
    std::optional<TGeometry> Menu()
    {
        std::istringstream children(Output({"xwininfo", "-root", "-children"}));
        std::string line;
        while (std::getline(children, line)) {
            // The children's lines are indented; the root's and its parent's are not (and
            // xwininfo asked for window 0 waits for a click).
            const auto id = line.find("0x");
            if (id == std::string::npos || line.find_first_not_of(' ') != id || line[0] != ' ') {
                continue;
            }
            const std::string child = line.substr(id, line.find(' ', id) - id);
            const std::string info = Output({"xwininfo", "-id", child});
            if (info.find("IsViewable") == std::string::npos ||
                info.find("Override Redirect State: yes") == std::string::npos) {
                continue;
            }
            const TGeometry g = harness::ClientArea(child);
            if (g.width > 20 && g.height > 20) {
                return g;
            }
        }
        return std::nullopt;
    }

    // Presses on the window's background at (x, y) of the client area and drags by (dx, dy).
    // (No --sync on the first move: the pointer may already stand there, and xdotool would
    // wait for a motion that never comes.)
    void Drag(const TGeometry& g, int x, int y, int dx, int dy)
    {
        const auto at = [&](int fx, int fy) {
            return std::to_string(g.x + fx) + " " + std::to_string(g.y + fy);
        };
        harness::Shell("xdotool mousemove " + at(x, y) + " sleep 0.2 mousedown 1 sleep 0.3 mousemove " +
                       at(x + dx / 2, y + dy / 2) + " sleep 0.2 mousemove " + at(x + dx, y + dy) +
                       " sleep 0.3 mouseup 1");
    }

    // Options > Window > the first form, the framed window, by the menu.
    void ChooseFramedWindow(const TGeometry& g)
    {
        Click(g.x + 70, g.y + 10);
        ASSERT_TRUE(WaitUntil([&] { return Menu().has_value(); })) << "the options menu opens";
        for (const char* key : {"Down", "Down", "Right", "Return"}) {
            KeyRaw(key);
            std::this_thread::sleep_for(150ms);
        }
    }
};

// The window system may tell the toolkit a wrong place for a window it has just reparented
// and placed, now and then; the menus must open under their heading every time, and the
// about box over the window.
TEST_F(QuorrelWindowManagerTest, MenusAndTheAboutBoxOpenWhereTheWindowIsAfterEachFreshStart)
{
    for (int run = 1; run <= 8; ++run) {
        SCOPED_TRACE(testing::Message() << "start " << run);
        ASSERT_TRUE(StartManaged());
        const TGeometry g = Geometry();
        // The game menu's heading is the first, 5 pixels in on the 10 x 10 tabbed window.
        Click(g.x + 15, g.y + 10);
        std::optional<TGeometry> menu;
        ASSERT_TRUE(WaitUntil([&] { return (menu = Menu()).has_value(); }));
        EXPECT_EQ(menu->x, g.x + 5);
        EXPECT_EQ(menu->y, g.y + 25);
        KeyRaw("Escape");
        ASSERT_TRUE(WaitUntil([&] { return !Menu(); }));
        // The options menu opens under its own heading, to the right of the first.
        Click(g.x + 70, g.y + 10);
        ASSERT_TRUE(WaitUntil([&] { return (menu = Menu()).has_value(); }));
        EXPECT_GT(menu->x, g.x + 30);
        EXPECT_LE(menu->x, g.x + 70);
        EXPECT_EQ(menu->y, g.y + 25);
        KeyRaw("Escape");
        ASSERT_TRUE(WaitUntil([&] { return !Menu(); }));
        // Help > About: the about box opens centred over the window (lower by its own title
        // bar and, on this board, a few pixels more).
        Click(g.x + 115, g.y + 10);
        ASSERT_TRUE(WaitUntil([&] { return Menu().has_value(); }));
        for (const char* key : {"Down", "Down", "Down", "Return"}) {
            KeyRaw(key);
        }
        std::string about;
        ASSERT_TRUE(WaitUntil([&] {
            about = Output({"xdotool", "search", "--onlyvisible", "--name", "^About$"});
            return !about.empty();
        }));
        const TGeometry box = harness::ClientArea(about.substr(0, about.find('\n')));
        EXPECT_NEAR(box.x + box.width / 2, g.x + g.width / 2, 2);
        EXPECT_NEAR(box.y + box.height / 2, g.y + g.height / 2, 40);
        KeyRaw("Escape");
        ASSERT_TRUE(WaitUntil([&] {
            return Output({"xdotool", "search", "--onlyvisible", "--name", "^About$"}).empty();
        }));
        // The box, a window of the game's own, leaves the board, menus and buttons drawn into
        // the game window: made X windows of their own, they would leave the game window with
        // nothing to draw on an Expose of its own.
        EXPECT_NE(Output({"xwininfo", "-children", "-id", window}).find(" 0 children."), std::string::npos);
        Key("alt+x");
        ASSERT_TRUE(Exited());
    }
}

// The window follows the pointer from where it really stands, after fresh starts (when the
// toolkit may have been told a wrong place) and after earlier drags.
TEST_F(QuorrelWindowManagerTest, DraggingTheBackgroundMovesTheWindowByThePointersMovement)
{
    struct Move
    {
        int dx, dy;
    };
    for (int run = 1; run <= 5; ++run) {
        SCOPED_TRACE(testing::Message() << "start " << run);
        ASSERT_TRUE(StartManaged());
        TGeometry before = Geometry();
        const std::vector<Move> moves =
            run < 5 ? std::vector<Move>{{100, 60}} : std::vector<Move>{{100, 60}, {-150, -80}, {30, -100}};
        for (const Move m : moves) {
            SCOPED_TRACE(testing::Message() << "drag by " << m.dx << ", " << m.dy);
            // Left of the board, below the heading row.
            Drag(before, 18, 100, m.dx, m.dy);
            ASSERT_TRUE(WaitUntil([&] { return Geometry().x != before.x || Geometry().y != before.y; }));
            std::this_thread::sleep_for(300ms);
            const TGeometry after = Geometry();
            EXPECT_EQ(after.x - before.x, m.dx);
            EXPECT_EQ(after.y - before.y, m.dy);
            before = after;
        }
        // The menus follow the window.
        Click(before.x + 15, before.y + 10);
        std::optional<TGeometry> menu;
        ASSERT_TRUE(WaitUntil([&] { return (menu = Menu()).has_value(); }));
        EXPECT_EQ(menu->x, before.x + 5);
        EXPECT_EQ(menu->y, before.y + 25);
        KeyRaw("Escape");
        ASSERT_TRUE(WaitUntil([&] { return !Menu(); }));
        Key("alt+x");
        ASSERT_TRUE(Exited());
    }
}

// After a minimise and restore, the framed form keeps the window shown, its client area in
// place where the new title bar fits above it, and the whole frame on the screen.
TEST_F(QuorrelWindowManagerTest, TheFramedFormKeepsTheWindowOnTheScreenAndInItsState)
{
    struct Case
    {
        const char* where;
        bool atTheTop;
    };
    for (const Case c : {Case{"centred", false}, Case{"at the top of the screen", true}}) {
        SCOPED_TRACE(c.where);
        Store("Form=1\nSize=10\nMusic=0\nSound=0\n");
        ASSERT_TRUE(StartManaged());
        TGeometry g = Geometry();
        if (c.atTheTop) {
            Drag(g, 18, 100, 0, 2 - g.y);
            ASSERT_TRUE(WaitUntil([&] { return Geometry().y == 2; }));
            g = Geometry();
        }
        // The minimise glyph, then the window manager brings the window back.
        Click(g.x + 217, g.y + 11);
        ASSERT_TRUE(WaitUntil([&] { return Minimised(); })) << "the glyph minimises the window";
        Output({"wmctrl", "-i", "-a", window});
        ASSERT_TRUE(WaitUntil([&] { return Normal(); })) << "the window manager restores it";

        ChooseFramedWindow(g);
        ASSERT_TRUE(WaitUntil([&] { return Geometry().width == 260 && FramedByTitleBar(); }))
            << "the framed window of a 10 x 10 board";
        ASSERT_TRUE(WaitUntil([&] { return Inside(Outer(), WorkArea()); })) << "the frame on the screen";
        std::this_thread::sleep_for(500ms);
        EXPECT_TRUE(Normal()) << "neither minimised nor hidden";
        const TGeometry framed = Geometry();
        EXPECT_EQ(framed.x, g.x);
        if (c.atTheTop) {
            EXPECT_EQ(Outer().y, 0) << "moved down just enough for its title bar";
        } else {
            EXPECT_EQ(framed.y, g.y);
        }
        Key("alt+x");
        ASSERT_TRUE(Exited());
        EXPECT_EQ(Stored().at("Form"), "100");
    }
}

// The largest board on a 1366 x 768 screen: the window grows from where it stands and moves
// in just enough to keep its bottom rows, and its frame, on the screen.
// One game per display: a second start brings the running window back from its minimised
// state to the front, with the focus, and ends; the game goes on in the one window.
TEST_F(QuorrelWindowManagerTest, ASecondStartBringsTheRunningWindowToTheFrontAndEnds)
{
    Store("Music=0\nSound=0\n");
    ASSERT_TRUE(StartManaged());
    const std::string game = window;
    Key("Escape");
    ASSERT_TRUE(WaitUntil([&] { return Minimised(); })) << "Esc minimises the window";

    TChild second({QUORREL_PROGRAM});
    const std::optional<int> code = second.Wait(15s);
    ASSERT_TRUE(code.has_value()) << "the second start ends";
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(WaitUntil([&] { return Normal(); })) << "the running window is shown again";
    EXPECT_TRUE(WaitUntil([&] {
        return Output({"xdotool", "getactivewindow"}) == game + "\n";
    })) << "and has the focus";
    std::istringstream shown(Output({"xdotool", "search", "--onlyvisible", "--name", "^Quorrel$"}));
    int windows = 0;
    for (std::string id; std::getline(shown, id);) {
        windows += harness::ClientArea(id).width > 1 ? 1 : 0;
    }
    EXPECT_EQ(windows, 1) << "no second window";
    EXPECT_TRUE(Running());
    Key("alt+x");
    ASSERT_TRUE(Exited());
}

TEST_F(QuorrelWindowManagerTest, GrowingTheBoardKeepsTheWindowOnTheScreen)
{
    struct Case
    {
        const char* form;
        int width, height;
    };
    for (const Case c : {Case{"1", 550, 587}, Case{"100", 554, 577}, Case{"0", 554, 577}}) {
        SCOPED_TRACE(testing::Message() << "form " << c.form);
        Store(std::string("Form=") + c.form + "\nSize=10\nMusic=0\nSound=0\n");
        ASSERT_TRUE(StartManaged());
        const TGeometry before = Geometry();
        Key("shift+F5");
        ASSERT_TRUE(WaitUntil([&] { return Geometry().width == c.width && Geometry().height == c.height; }));
        EXPECT_TRUE(WaitUntil([&] { return Inside(Outer(), WorkArea()); }));
        const TGeometry grown = Geometry();
        EXPECT_EQ(grown.x, before.x) << "it fits across, so it keeps its left edge";
        EXPECT_EQ(Outer().y + Outer().height, WorkArea().height) << "moved up no further than needed";
        // The bottom row of the board is on the screen: its last cell is light.
        const TShot shot = Shot();
        EXPECT_TRUE(shot.At(grown.x + grown.width / 2, grown.y + grown.height - 35).Light());
        Key("alt+x");
        ASSERT_TRUE(Exited());
    }
}

TEST_F(QuorrelWindowManagerTest, TheFramedWindowResizesAndMaximisesWithTheBoardInIt)
{
    struct Case
    {
        const char* how;
        const char* storedForm;
    };
    for (const Case c : {Case{"started framed", "100"}, Case{"framed from the menu", "1"}}) {
        SCOPED_TRACE(c.how);
        Store(std::string("Form=") + c.storedForm + "\nSize=10\nMusic=0\nSound=0\n");
        ASSERT_TRUE(StartManaged());
        if (std::string(c.storedForm) != "100") {
            ChooseFramedWindow(Geometry());
            ASSERT_TRUE(WaitUntil([&] { return Geometry().width == 260 && FramedByTitleBar(); }));
        }
        std::string actions;
        ASSERT_TRUE(WaitUntil([&] {
            return (actions = Property("_NET_WM_ALLOWED_ACTIONS")).find("_MOVE") != std::string::npos;
        }));
        EXPECT_NE(actions.find("MAXIMIZE"), std::string::npos) << actions;
        EXPECT_NE(actions.find("RESIZE"), std::string::npos) << actions;
        // Never smaller than it was made for: the window manager is told so.
        const std::string hints = Output({"xprop", "-id", window, "WM_NORMAL_HINTS"});
        EXPECT_NE(hints.find("minimum size: 260 by 280"), std::string::npos) << hints;

        Output({"wmctrl", "-i", "-r", window, "-b", "add,maximized_vert,maximized_horz"});
        // Maximised once its size holds still, the manager having done both directions.
        TGeometry last{};
        ASSERT_TRUE(WaitUntil([&] {
            const TGeometry now = Geometry();
            const bool still = now.height > 600 && now.width == last.width && now.height == last.height;
            last = now;
            std::this_thread::sleep_for(200ms);
            return still;
        }));
        // The board grows with it: its cells as large as the window allows in both directions,
        // the whole centred in the window. A click on the middle of cell (5, 10) puts the
        // player's stone there.
        const TGeometry g = Geometry();
        const int cell = static_cast<int>(std::min(g.width / 260.0, g.height / 280.0) * 20);
        const auto grown = [cell](int length) { return static_cast<int>(std::lround(length * cell / 20.0)); };
        const int boardLeft = (g.width - grown(260)) / 2 + grown(30);
        const int boardTop = (g.height - grown(280)) / 2 + grown(55);
        const int x = g.x + boardLeft + 4 * cell + cell / 2;
        const int y = g.y + boardTop + 9 * cell + cell / 2;
        // A new game: the one of the first case was kept at its close.
        Key("F2");
        EXPECT_TRUE(WaitUntil([&] { return Shot().At(x, y).Light(); })) << "an empty cell of the bottom row";
        Click(x, y);
        EXPECT_TRUE(WaitUntil([&] { return Shot().At(x, y).Blue(); })) << "the player's stone in it";
        Key("alt+x");
        ASSERT_TRUE(Exited());
    }
}

} // namespace

namespace {

// Every pixel of the window's client area, to compare two pictures of it.
std::vector<int> ClientPicture(const TShot& shot, const TGeometry& g)
{
    std::vector<int> pixels;
    pixels.reserve(static_cast<std::size_t>(g.width) * g.height);
    for (int y = g.y; y < g.y + g.height; ++y) {
        for (int x = g.x; x < g.x + g.width; ++x) {
            const TRgb p = shot.At(x, y);
            pixels.push_back(p.r << 16 | p.g << 8 | p.b);
        }
    }
    return pixels;
}

// The moves of a 10 x 10 game at level 3 that the player wins with his ninth stone.
const std::vector<std::pair<int, int>> WinningMoves = {{6, 6}, {7, 7}, {5, 7}, {4, 6}, {4, 8},
                                                       {8, 6}, {6, 8}, {7, 9}, {3, 5}};
// The moves of a 5 x 5 game at level 3 that the player's thirteenth stone ends in a draw.
const std::vector<std::pair<int, int>> DrawnMoves = {{2, 5}, {5, 4}, {3, 1}, {3, 4}, {1, 3}, {2, 4}, {5, 5},
                                                     {4, 4}, {4, 1}, {2, 3}, {4, 2}, {3, 3}, {5, 3}};

// The play of a game as the player sees it: the window's picture after each move.
class QuorrelPlayE2ETest : public QuorrelE2ETest
{
protected:
    // Where the board lies in the client area, and its side.
    int left = 24;
    int top = 60;
    int n = 10;

    int Stones(const TShot& shot) { return n * n - CountCells(shot, Geometry(), left, top, n, &TRgb::Light); }

    // The client area's picture once two pictures in a row agree: the window has drawn all.
    std::vector<int> SteadyPicture()
    {
        std::vector<int> last;
        std::vector<int> now;
        WaitUntil([&] {
            last = std::move(now);
            now = ClientPicture(Shot(), Geometry());
            return now == last;
        });
        return now;
    }

    // A click on the cell, waiting for the stones the turn leaves on the board.
    void Play(int cx, int cy, int stonesAfter)
    {
        const auto [x, y] = CellCentre(Geometry(), left, top, cx, cy);
        Click(x, y);
        Output({"xdotool", "mousemove", "0", "0"});
        ASSERT_TRUE(WaitUntil([&] { return Stones(Shot()) == stonesAfter; })) << cx << ", " << cy;
    }

    // Dark pixels, as of letters, in the band of the board centred on the line below row
    // `row`, which holds no stone's middle.
    int DarkAcrossRowLine(int row)
    {
        const TShot shot = Shot();
        const TGeometry g = Geometry();
        int dark = 0;
        for (int y = 20 * row - 4; y <= 20 * row + 4; ++y) {
            for (int x = 0; x < 20 * n; ++x) {
                dark += shot.At(g.x + left + x, g.y + top + y).Dark() ? 1 : 0;
            }
        }
        return dark;
    }
};

TEST_F(QuorrelPlayE2ETest, UndoGivesBackThePictureBeforeAMoveAndItsReplyAlsoAfterAWin)
{
    Store("Skill=3\nMusic=0\nSound=0\n");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitUntil([&] { return Stones(Shot()) == 0; }));
    const std::vector<int> empty = SteadyPicture();
    Play(5, 5, 2);
    const std::vector<int> afterFirst = SteadyPicture();
    Play(7, 3, 4);
    ASSERT_NE(SteadyPicture(), afterFirst);

    Key("ctrl+z");
    EXPECT_TRUE(WaitUntil([&] { return ClientPicture(Shot(), Geometry()) == afterFirst; }))
        << "the second move and its reply are gone, the counter says 1, the mark is back on the first reply";
    Key("ctrl+z");
    EXPECT_TRUE(WaitUntil([&] { return ClientPicture(Shot(), Geometry()) == empty; }))
        << "back to the empty board";
    Key("ctrl+z");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(ClientPicture(Shot(), Geometry()), empty) << "nothing more to take back";

    // A won game: the result and the winning line go with the winning move, and play goes on
    // from the move before it.
    for (std::size_t i = 0; i + 1 < WinningMoves.size(); ++i) {
        Play(WinningMoves[i].first, WinningMoves[i].second, static_cast<int>(2 * (i + 1)));
    }
    const std::vector<int> beforeWin = SteadyPicture();
    Play(WinningMoves.back().first, WinningMoves.back().second, 17);
    EXPECT_TRUE(WaitUntil([&] { return DarkAcrossRowLine(9) > 20; })) << "the result is shown on the board";
    Key("ctrl+z");
    EXPECT_TRUE(WaitUntil([&] { return ClientPicture(Shot(), Geometry()) == beforeWin; }));
    Play(WinningMoves.back().first, WinningMoves.back().second, 17);
    EXPECT_TRUE(WaitUntil([&] { return DarkAcrossRowLine(9) > 20; })) << "won again";
    Key("alt+x");
    EXPECT_TRUE(Exited());
}

// Arrows move the cursor, Return and Space place a stone, F10 reaches the menu: a whole game
// and the next one started without the mouse, in German.
TEST_F(QuorrelPlayE2ETest, AWholeGameByKeyboardAlone)
{
    Store("Skill=3\nSize=5\nMusic=0\nSound=0\nLang=languages\\\\German.lng\n");
    ASSERT_TRUE(Start());
    left = 5 - 1 + 70;
    top = 5 + 33 + 25;
    n = 5;
    ASSERT_TRUE(WaitUntil([&] { return Stones(Shot()) == 0; }));
    Output({"xdotool", "mousemove", "0", "0"});

    // The first arrow shows the cursor, a yellow frame, in the middle of the board.
    Key("Up");
    const auto yellow = [&](int cx, int cy) {
        const TGeometry g = Geometry();
        const TRgb p = Shot().At(g.x + left + 20 * (cx - 1) + 2, g.y + top + 20 * (cy - 1) + 10);
        return p.r > 200 && p.g > 170 && p.b < 90;
    };
    EXPECT_TRUE(WaitUntil([&] { return yellow(3, 3); })) << "the cursor shows";

    int cx = 3;
    int cy = 3;
    for (std::size_t i = 0; i < DrawnMoves.size(); ++i) {
        const auto [tx, ty] = DrawnMoves[i];
        std::string keys;
        for (; cx < tx; ++cx) {
            keys += " Right";
        }
        for (; cx > tx; --cx) {
            keys += " Left";
        }
        for (; cy < ty; ++cy) {
            keys += " Down";
        }
        for (; cy > ty; --cy) {
            keys += " Up";
        }
        keys += i % 2 == 0 ? " Return" : " space";
        Output({"xdotool", "windowfocus", "--sync", window});
        harness::Shell("xdotool key --delay 30" + keys);
        const int stones = i + 1 < DrawnMoves.size() ? static_cast<int>(2 * (i + 1)) : 25;
        ASSERT_TRUE(WaitUntil([&] { return Stones(Shot()) == stones; })) << "move " << i + 1;
    }
    EXPECT_TRUE(WaitUntil([&] { return DarkAcrossRowLine(4) > 20; })) << "the draw is said on the board";

    // F10 opens the game menu with its first item chosen: a new game.
    Key("F10");
    std::this_thread::sleep_for(300ms);
    KeyRaw("Return");
    EXPECT_TRUE(WaitUntil([&] { return Stones(Shot()) == 0 && DarkAcrossRowLine(4) == 0; }));
    Key("alt+x");
    EXPECT_TRUE(Exited());
}

// H, or the game menu's item, shows a green disc on a free cell until the next key or click,
// with the keyboard's cursor on it: Enter then plays the hint.
TEST_F(QuorrelPlayE2ETest, AHintStaysUntilTheNextKeyAndEnterPlaysIt)
{
    Store("Skill=3\nMusic=0\nSound=0\n");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitUntil([&] { return Stones(Shot()) == 0; }));
    Play(5, 5, 2);
    const auto greenPixels = [&] {
        const TShot shot = Shot();
        const TGeometry g = Geometry();
        int green = 0;
        for (int y = 0; y < 20 * n; ++y) {
            for (int x = 0; x < 20 * n; ++x) {
                green += shot.At(g.x + left + x, g.y + top + y).Green() ? 1 : 0;
            }
        }
        return green;
    };
    ASSERT_EQ(greenPixels(), 0);
    for (const char* how : {"key", "menu"}) {
        SCOPED_TRACE(how);
        if (std::string(how) == "key") {
            Key("h");
        } else {
            // The game menu: new game, undo, hint.
            Key("F10");
            std::this_thread::sleep_for(300ms);
            for (const char* key : {"Down", "Down", "Return"}) {
                KeyRaw(key);
                std::this_thread::sleep_for(100ms);
            }
        }
        ASSERT_TRUE(WaitUntil([&] { return greenPixels() > 40; })) << "the hint shows";
        // Longer than a hint once lasted by itself.
        std::this_thread::sleep_for(2500ms);
        EXPECT_GT(greenPixels(), 40) << "and stays";
        if (std::string(how) == "key") {
            // The cursor is on the hint: Enter plays there, and the computer answers.
            Key("Return");
            EXPECT_TRUE(WaitUntil([&] { return Stones(Shot()) == 4; })) << "Enter plays the hint";
            EXPECT_TRUE(WaitUntil([&] { return greenPixels() == 0; })) << "and the hint goes";
        } else {
            // Any other key ends it too, placing nothing.
            Key("Left");
            EXPECT_TRUE(WaitUntil([&] { return greenPixels() == 0; })) << "an arrow ends the hint";
            EXPECT_EQ(Stones(Shot()), 4) << "a hint places nothing";
        }
    }
    Key("alt+x");
    EXPECT_TRUE(Exited());
}

TEST_F(QuorrelPlayE2ETest, AGameLeftUnfinishedIsShownAsItWasAtTheNextStart)
{
    // The rounded window, a 15 x 15 board, the square stones, level 1, in Russian.
    Store("Skill=1\nSize=15\nForm=0\nSkin=8\nMusic=0\nSound=0\nLang=languages\\\\Russian.lng\n");
    ASSERT_TRUE(Start());
    left = 30;
    top = 55;
    n = 15;
    ASSERT_TRUE(WaitUntil([&] { return Stones(Shot()) == 0; }));
    Play(8, 8, 2);
    Play(3, 12, 4);
    Play(12, 3, 6);
    const std::vector<int> left_behind = SteadyPicture();
    Key("alt+x");
    ASSERT_TRUE(Exited());
    EXPECT_EQ(Stored().size(), StoredValues) << "the settings stay the game's own values";

    ASSERT_TRUE(Start());
    EXPECT_TRUE(WaitUntil([&] { return ClientPicture(Shot(), Geometry()) == left_behind; }))
        << "the same stones, counter and mark";
    // The game goes on from there, and its turns can still be taken back.
    for (int i = 0; i < 3; ++i) {
        Key("ctrl+z");
    }
    EXPECT_TRUE(WaitUntil([&] { return Stones(Shot()) == 0; }));
    Key("alt+x");
    ASSERT_TRUE(Exited());

    // Taken back to the empty board, there is no game to keep.
    ASSERT_TRUE(Start());
    EXPECT_TRUE(WaitUntil([&] { return Stones(Shot()) == 0; }));
    Key("alt+x");
    ASSERT_TRUE(Exited());
}

// Red pixels of the sign of a forbidden point in the cell, which an empty cell of no skin has.
int RedIn(const TShot& shot, const TGeometry& g, int left, int top, int cx, int cy)
{
    int red = 0;
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 20; ++y) {
            const TRgb p = shot.At(g.x + left + 20 * (cx - 1) + x, g.y + top + 20 * (cy - 1) + y);
            red += p.r > 150 && p.g < 90 && p.b < 90 ? 1 : 0;
        }
    }
    return red;
}

TEST_F(QuorrelPlayE2ETest, UnderRenjuTheBlackPlayersForbiddenPointIsMarkedAndAClickOnItPlacesNothing)
{
    // A kept renju game: the player's stones make a double three on (6, 6).
    for (const int skin : {4, 1, 8}) {
        SCOPED_TRACE(skin);
        Store("Rules=2\nMusic=0\nSound=0\nSkin=" + std::to_string(skin) + "\n");
        std::ofstream(GameFile()) << "[General]\nSize=10\nSkill=2\nTurn=1\nMoves=4\nRules=2\nFirstMove=0\n"
                                     "ComputerBegan=0\nStones=4:6 1:1 5:6 10:1 6:4 1:10 6:5 10:10\n";
        ASSERT_TRUE(Start());
        ASSERT_TRUE(WaitUntil([&] { return RedIn(Shot(), Geometry(), left, top, 6, 6) > 8; }))
            << "the forbidden point is marked";
        EXPECT_EQ(RedIn(Shot(), Geometry(), left, top, 7, 7), 0) << "an allowed point is not";
        // The cells of rows 5 to 10 as drawn, clear of the word said over the upper rows.
        const auto lowerRows = [&] {
            const TShot shot = Shot();
            std::vector<TRgb> cells;
            for (int cx = 1; cx <= n; ++cx) {
                for (int cy = 5; cy <= n; ++cy) {
                    const auto [x, y] = CellCentre(Geometry(), left, top, cx, cy);
                    cells.push_back(shot.Mean(x - 5, y - 5, 10, 10));
                }
            }
            return cells;
        };
        const std::vector<TRgb> before = lowerRows();
        const int darkBefore = DarkAcrossRowLine(1);
        const auto [x, y] = CellCentre(Geometry(), left, top, 6, 6);
        Click(x, y);
        Output({"xdotool", "mousemove", "0", "0"});
        EXPECT_TRUE(WaitUntil([&] { return DarkAcrossRowLine(1) > darkBefore + 20; }))
            << "the refusal is said over the upper rows";
        EXPECT_TRUE(lowerRows() == before) << "no stone, no reply";
        EXPECT_GT(RedIn(Shot(), Geometry(), left, top, 6, 6), 8);
        Key("alt+x");
        ASSERT_TRUE(Exited());
        EXPECT_EQ(Kept()["Stones"], "4:6 1:1 5:6 10:1 6:4 1:10 6:5 10:10");
    }
}

TEST_F(QuorrelPlayE2ETest, TheComputerFirstOpensInTheCentreAndTheRulesAndFirstMoverComeBackWithTheKeptGame)
{
    Store("FirstMove=1\nRules=1\nMusic=0\nSound=0\n");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitUntil([&] { return Stones(Shot()) == 1; }));
    const auto [cx, cy] = CellCentre(Geometry(), left, top, 6, 6);
    EXPECT_FALSE(Shot().At(cx, cy).Light()) << "the computer's stone in the centre";
    Play(2, 2, 3);
    const std::vector<int> played = SteadyPicture();
    Key("alt+x");
    ASSERT_TRUE(Exited());
    EXPECT_EQ(Kept()["Rules"], "1");
    EXPECT_EQ(Kept()["FirstMove"], "1");
    EXPECT_EQ(Kept()["ComputerBegan"], "1");
    EXPECT_EQ(Stored()["Rules"], "1");
    EXPECT_EQ(Stored()["FirstMove"], "1");

    // Started with the settings of a first start, the kept game brings its own.
    Store("Music=0\nSound=0\n");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(WaitUntil([&] { return ClientPicture(Shot(), Geometry()) == played; }));
    // Taken back, it stops at the computer's first stone.
    Key("ctrl+z");
    Key("ctrl+z");
    EXPECT_TRUE(WaitUntil([&] { return Stones(Shot()) == 1; }));
    Key("alt+x");
    ASSERT_TRUE(Exited());
    EXPECT_EQ(Stored()["Rules"], "1");
    EXPECT_EQ(Stored()["FirstMove"], "1");
}

// The desktop ends a program with SIGTERM at logout and SIGHUP when the session goes: either
// is the window's close, with the settings written and the game kept, and a normal end.
TEST_F(QuorrelPlayE2ETest, TheSystemsRequestToEndIsTheWindowsClose)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // No settings and no game kept from the round before.
        fs::remove_all(SettingsFile().parent_path());
        Store("Skill=3\nMusic=0\nSound=0\n");
        ASSERT_TRUE(Start());
        ASSERT_TRUE(WaitUntil([&] { return Stones(Shot()) == 0; }));
        Play(8, 8, 2);
        const std::vector<int> left_behind = SteadyPicture();
        kill(program->Pid(), signal);
        int code = -1;
        ASSERT_TRUE(Exited(&code));
        EXPECT_EQ(code, 0);
        EXPECT_EQ(Stored().size(), StoredValues) << "the settings are written, all of them";

        ASSERT_TRUE(Start());
        EXPECT_TRUE(WaitUntil([&] { return ClientPicture(Shot(), Geometry()) == left_behind; }))
            << "the game is kept";
        Key("alt+x");
        ASSERT_TRUE(Exited());
    }
}

// A logout sends SIGTERM and, as the session goes, SIGHUP right after it: the burst is one
// close, which writes the settings and keeps the game, and the program ends normally.
TEST_F(QuorrelPlayE2ETest, ALogoutsBurstOfSignalsKeepsTheGameAndTheSettings)
{
    for (const auto gap : {0ms, 50ms, 150ms}) {
        SCOPED_TRACE(std::to_string(gap.count()) + " ms between TERM and HUP");
        fs::remove_all(SettingsFile().parent_path());
        Store("Skill=3\nMusic=0\nSound=0\n");
        ASSERT_TRUE(Start());
        ASSERT_TRUE(WaitUntil([&] { return Stones(Shot()) == 0; }));
        Key("alt+s");
        Play(8, 8, 2);
        kill(program->Pid(), SIGTERM);
        std::this_thread::sleep_for(gap);
        kill(program->Pid(), SIGHUP);
        int code = -1;
        ASSERT_TRUE(Exited(&code));
        EXPECT_EQ(code, 0);
        const auto stored = Stored();
        EXPECT_EQ(stored.size(), StoredValues) << "the settings are written, all of them";
        EXPECT_EQ(stored.count("Sound") ? stored.at("Sound") : "", "1") << "with the sound switched on";
        const auto kept = Kept();
        EXPECT_EQ(kept.count("Moves") ? kept.at("Moves") : "", "1") << "the game is kept";
        EXPECT_EQ(kept.count("Stones") ? kept.at("Stones").substr(0, 4) : "", "8:8 ");
    }
}

// The X server goes away in play: the program ends, with the settings and the game written,
// and nothing of it is left running.
TEST_F(QuorrelPlayE2ETest, TheDisplayGoingAwayKeepsTheGameAndTheSettings)
{
    Store("Skill=3\nMusic=0\nSound=0\n");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitUntil([&] { return Stones(Shot()) == 0; }));
    Key("alt+s");
    Play(8, 8, 2);
    Play(3, 3, 4);
    const pid_t group = program->Pid();
    display.reset();
    ASSERT_TRUE(Exited()) << "the program ends";
    EXPECT_TRUE(kill(-group, 0) != 0 && errno == ESRCH) << "nothing of it is left";
    const auto stored = Stored();
    EXPECT_EQ(stored.size(), StoredValues) << "the settings are written, all of them";
    EXPECT_EQ(stored.count("Sound") ? stored.at("Sound") : "", "1") << "with the sound switched on";
    const auto kept = Kept();
    EXPECT_EQ(kept.count("Moves") ? kept.at("Moves") : "", "2") << "the game is kept";
    EXPECT_EQ(kept.count("Stones") ? kept.at("Stones").substr(0, 4) : "", "8:8 ");
}

TEST_F(QuorrelPlayE2ETest, AFinishedGameIsNotKept)
{
    Store("Skill=3\nMusic=0\nSound=0\n");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitUntil([&] { return Stones(Shot()) == 0; }));
    for (std::size_t i = 0; i < WinningMoves.size(); ++i) {
        Play(WinningMoves[i].first, WinningMoves[i].second,
             static_cast<int>(2 * (i + 1)) - (i + 1 == WinningMoves.size() ? 1 : 0));
    }
    Key("alt+x");
    ASSERT_TRUE(Exited());
    ASSERT_TRUE(Start());
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(WaitUntil([&] { return Stones(Shot()) == 0; }));
    EXPECT_EQ(DarkAcrossRowLine(9), 0);
    Key("alt+x");
    EXPECT_TRUE(Exited());
}

TEST_F(QuorrelE2ETest, TheWindowIsTiedToItsMenuEntryAndCarriesTheGamesIcon)
{
    ASSERT_TRUE(Start());
    std::ifstream entry(QUORREL_DESKTOP_FILE);
    std::string line;
    std::string wmClass;
    while (std::getline(entry, line)) {
        if (line.starts_with("StartupWMClass=")) {
            wmClass = line.substr(15);
        }
    }
    ASSERT_FALSE(wmClass.empty()) << "the desktop entry names the window's class";
    EXPECT_NE(Output({"xprop", "-id", window, "WM_CLASS"}).find("\"" + wmClass + "\""), std::string::npos);
    // The game's icon in several sizes, not a single 20 x 20 stone.
    const std::string icons = Output({"xprop", "-id", window, "_NET_WM_ICON"});
    for (const char* size : {"Icon (16 x 16)", "Icon (32 x 32)", "Icon (48 x 48)"}) {
        EXPECT_NE(icons.find(size), std::string::npos) << size;
    }
    EXPECT_EQ(icons.find("Icon (20 x 20)"), std::string::npos);
    Key("alt+x");
    EXPECT_TRUE(Exited());
}

TEST(QuorrelWithoutADisplayTest, SaysSoInOneLineAndEndsWithCodeTwo)
{
    for (const char* display : {"", ":139"}) {
        SCOPED_TRACE(display[0] == '\0' ? "no display named" : "a display no server serves");
        const std::string environment =
            std::string("env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") +
            (display[0] == '\0' ? "-u DISPLAY" : std::string("DISPLAY=") + display);
        const std::string text =
            harness::Output(environment + " '" QUORREL_PROGRAM "' 2>&1 >/dev/null; echo \"exit $?\"");
        std::istringstream lines(text);
        std::vector<std::string> said;
        for (std::string line; std::getline(lines, line);) {
            said.push_back(line);
        }
        ASSERT_EQ(said.size(), 2u) << text;
        EXPECT_NE(said[0].find("display"), std::string::npos) << said[0];
        EXPECT_EQ(said[1], "exit 2");
    }
}

} // namespace

namespace {

class QuorrelMenuKeysTest : public QuorrelE2ETest
{
protected:
    void SetUp() override
    {
        SetUpSession({1366, 768});
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(harness::StartWindowManager(manager)) << "the window manager did not start";
    }

    std::string Property(const std::string& id, const std::string& name)
    {
        return Output({"xprop", "-id", id, name});
    }

    // The numbers of a property, in order.
    static std::vector<int> Numbers(const std::string& text)
    {
        std::vector<int> numbers;
        const auto equals = text.find('=');
        std::istringstream values(equals == std::string::npos ? std::string() : text.substr(equals + 1));
        std::string item;
        while (std::getline(values, item, ',')) {
            numbers.push_back(static_cast<int>(std::strtol(item.c_str(), nullptr, 0)));
        }
        return numbers;
    }

    // The open menu: a mapped window the manager leaves alone.
    std::optional<TGeometry> Menu()
    {
        std::istringstream children(Output({"xwininfo", "-root", "-children"}));
        std::string line;
        while (std::getline(children, line)) {
            const auto id = line.find("0x");
            if (id == std::string::npos || line.find_first_not_of(' ') != id || line[0] != ' ') {
                continue;
            }
            const std::string child = line.substr(id, line.find(' ', id) - id);
            const std::string info = Output({"xwininfo", "-id", child});
            if (info.find("IsViewable") == std::string::npos ||
                info.find("Override Redirect State: yes") == std::string::npos) {
                continue;
            }
            const TGeometry g = harness::ClientArea(child);
            if (g.width > 20 && g.height > 20) {
                return g;
            }
        }
        return std::nullopt;
    }

    bool StartManaged()
    {
        return Start() && WaitUntil([&] {
                   return Property(window, "_NET_FRAME_EXTENTS").find(" = ") != std::string::npos;
               });
    }
};

TEST_F(QuorrelMenuKeysTest, F10OpensTheGameMenuAndLeftAndRightGoToItsNeighbours)
{
    ASSERT_TRUE(StartManaged());
    const TGeometry g = Geometry();
    std::optional<TGeometry> menu;
    const auto menuAt = [&](const std::function<bool(const TGeometry&)>& where) {
        return WaitUntil([&] { return (menu = Menu()).has_value() && where(*menu); });
    };
    const auto game = [&](const TGeometry& m) { return m.x == g.x + 5 && m.y == g.y + 25; };
    const auto options = [&](const TGeometry& m) { return m.x > g.x + 30 && m.x <= g.x + 70; };
    const auto help = [&](const TGeometry& m) { return m.x > g.x + 70; };
    Key("F10");
    ASSERT_TRUE(menuAt(game)) << "the game menu";
    KeyRaw("Right");
    ASSERT_TRUE(menuAt(options)) << "options";
    KeyRaw("Left");
    ASSERT_TRUE(menuAt(game)) << "back to the game menu";
    KeyRaw("Left");
    ASSERT_TRUE(menuAt(help)) << "round to help";
    KeyRaw("Right");
    ASSERT_TRUE(menuAt(game)) << "round to the game menu";
    KeyRaw("Escape");
    EXPECT_TRUE(WaitUntil([&] { return !Menu(); }));
    Key("alt+x");
    EXPECT_TRUE(Exited());
}

TEST_F(QuorrelMenuKeysTest, TheAboutBoxIsADialogOfTheGameThatCannotBeMinimised)
{
    ASSERT_TRUE(StartManaged());
    const TGeometry g = Geometry();
    std::optional<TGeometry> first;
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(testing::Message() << "opening " << opening);
        // Help > About by the keyboard: round to the help menu, past the help and the web page.
        Key("F10");
        ASSERT_TRUE(WaitUntil([&] { return Menu().has_value(); }));
        for (const char* key : {"Left", "Down", "Down", "Return"}) {
            KeyRaw(key);
            std::this_thread::sleep_for(150ms);
        }
        std::string about;
        ASSERT_TRUE(WaitUntil([&] {
            about = Output({"xdotool", "search", "--onlyvisible", "--name", "^About$"});
            return !about.empty();
        }));
        about = about.substr(0, about.find('\n'));
        // Motif hints: flags, functions, decorations. Neither minimise (8) nor maximise (16) among
        // the functions, nor their buttons (32, 64) among the decorations.
        const std::vector<int> motif = Numbers(Property(about, "_MOTIF_WM_HINTS"));
        ASSERT_GE(motif.size(), 3u);
        EXPECT_TRUE((motif[0] & 1) && (motif[1] & (8 | 16 | 1)) == 0) << "functions " << motif[1];
        EXPECT_TRUE((motif[0] & 2) && (motif[2] & (32 | 64 | 1)) == 0) << "decorations " << motif[2];
        EXPECT_NE(Property(about, "WM_TRANSIENT_FOR").find("window id"), std::string::npos)
            << "it belongs to the game window";
        // Asked to minimise all the same, it comes back with the game it holds.
        Output({"xdotool", "windowminimize", about});
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(WaitUntil([&] {
            return Output({"xwininfo", "-id", about}).find("IsViewable") != std::string::npos &&
                   Output({"xwininfo", "-id", window}).find("IsViewable") != std::string::npos;
        })) << "shown again, over the game";

        // Centred across the window, and in the same place from the first opening on.
        const TGeometry box = harness::ClientArea(about);
        EXPECT_NEAR(box.x + box.width / 2, g.x + g.width / 2, 2);
        if (first) {
            EXPECT_EQ(box.x, first->x);
            EXPECT_EQ(box.y, first->y);
        }
        first = box;
        KeyRaw("Escape");
        ASSERT_TRUE(WaitUntil([&] {
            return Output({"xdotool", "search", "--onlyvisible", "--name", "^About$"}).empty();
        }));
    }
    Key("alt+x");
    EXPECT_TRUE(Exited());
}

} // namespace

namespace {

// The text of a key in one of the program's language files.
std::string LanguageText(const std::string& file, const std::string& key)
{
    std::ifstream in(fs::path(QUORREL_PROGRAM).parent_path() / "Languages" / file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return {};
}

std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Listing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A folder of settings that refuses them at the close: the player is told once, in his
// language, which file could not be saved and why; the file stays as it was, nothing is
// left half-written beside it, and the program ends normally once he has read it.
TEST_F(QuorrelE2ETest, SettingsThatCannotBeSavedAreToldOnceAtTheClose)
{
    const fs::path folder = SettingsFile().parent_path();
    const auto shell = [](const std::string& command) { return harness::Shell(command); };
    const struct
    {
        const char* name;
        const char* language;
        const char* reasonKey;
        // Run while the game is open; false when this machine cannot refuse that way.
        std::function<bool()> refuse;
    } cases[] = {
        {"a read-only disk", "English.lng", "s32",
         [&] { return geteuid() == 0 && shell("mount -o remount,ro '" + folder.string() + "'"); }},
        {"a full disk", "German.lng", "s33",
         [&] {
             return geteuid() == 0 && !shell("dd if=/dev/zero of='" + (folder / "filler").string() +
                                             "' bs=4k status=none 2>/dev/null");
         }},
        {"no permission", "Russian.lng", "s31",
         [&] { return geteuid() != 0 && shell("chmod 555 '" + folder.string() + "'"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(folder);
        // A small file system of its own for the folder, where root may mount one.
        const bool mounted = geteuid() == 0 &&
                             shell("mount -t tmpfs -o size=256k tmpfs '" + folder.string() + "' 2>/dev/null");
        Store(std::string("Skill=3\nMusic=0\nSound=0\nLang=languages\\\\") + c.language + "\n");
        const std::string stored = FileText(SettingsFile());
        ASSERT_TRUE(Start());
        const std::string game = window;
        if (!c.refuse()) {
            std::cout << "[ NOTE     ] " << c.name << ": not tried, this machine cannot make it\n";
            Key("alt+x");
            EXPECT_TRUE(Exited());
        } else {
            const std::vector<std::string> before = Listing(folder);
            Key("alt+x");
            std::string box;
            ASSERT_TRUE(WaitUntil(
                [&] {
                    std::istringstream found(
                        Output({"xdotool", "search", "--onlyvisible", "--name", "^Quorrel$"}));
                    for (std::string id; std::getline(found, id);)
                        if (id != game)
                            box = id;
                    return !box.empty();
                },
                20000ms))
                << "a message box titled Quorrel";
            const std::string expected = LanguageText(c.language, "s30") + "\n\n" + SettingsFile().string() +
                                         "\n" + LanguageText(c.language, c.reasonKey);
            const TGeometry area = harness::ClientArea(box);
            Click(area.x + area.width / 2, area.y + 20);
            Output({"xdotool", "key", "ctrl+a", "key", "ctrl+c"});
            std::string copied;
            WaitUntil([&] {
                copied = Output({"xclip", "-selection", "clipboard", "-o"});
                return copied == expected;
            });
            EXPECT_EQ(copied, expected);
            EXPECT_TRUE(Running()) << "the program waits for the player to read it";
            Output({"xdotool", "windowfocus", "--sync", box, "key", "Return"});
            int code = -1;
            ASSERT_TRUE(Exited(&code));
            EXPECT_EQ(code, 0);
            EXPECT_EQ(FileText(SettingsFile()), stored);
            EXPECT_EQ(Listing(folder), before) << "nothing half-written beside it";
        }
        if (mounted)
            shell("umount -l '" + folder.string() + "'");
        shell("chmod 755 '" + folder.string() + "'");
        fs::remove_all(folder);
    }
}

// A settings file grown far past anything the game writes is read for the game's own values
// and written back with them alone.
TEST_F(QuorrelE2ETest, AnOversizedSettingsFileKeepsTheGamesValuesAndShrinksToThem)
{
    std::string junk = "[Junk]\n";
    while (junk.size() < 10u << 20)
        junk += "k" + std::to_string(junk.size()) + "=" + std::string(200, 'x') + "\n";
    Store("Skill=3\nSize=15\nMusic=0\nSound=0\n" + junk);
    ASSERT_TRUE(Start());
    EXPECT_EQ(Geometry().width, 330) << "the stored board of 15 x 15";
    Key("alt+x");
    ASSERT_TRUE(Exited());
    EXPECT_LT(fs::file_size(SettingsFile()), 4096u);
    const auto stored = Stored();
    EXPECT_EQ(stored.size(), StoredValues);
    EXPECT_EQ(stored.at("Skill"), "3");
    EXPECT_EQ(stored.at("Size"), "15");
}

// A kept game whose file was cut short, or holds gigabytes of no game, cannot be continued:
// the window comes all the same, the file is kept aside whole and the player told where, and it
// is not taken from him at the close. A settings file of gigabytes gives its values as fast.
TEST_F(QuorrelE2ETest, ADamagedOrHugeKeptGameIsKeptAsideAndTold)
{
    const std::string whole = "[General]\nMoves=1\nSize=10\nSkill=3\nStones=5:5 4:4\nTurn=1\n";
    const struct
    {
        const char* name;
        std::string text;
        std::uintmax_t size;
        bool hugeSettings;
    } cases[] = {
        {"cut short", whole.substr(0, whole.size() - 12), whole.size() - 12, false},
        {"two gigabytes of no game", "", std::uintmax_t{2} << 30, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(SettingsFile().parent_path());
        Store("Skill=3\nSize=15\nMusic=0\nSound=0\n");
        if (c.hugeSettings) {
            fs::resize_file(SettingsFile(), c.size);
        }
        std::ofstream(GameFile(), std::ios::binary) << c.text;
        fs::resize_file(GameFile(), c.size);
        const fs::path aside = GameFile().string() + ".damaged";

        program.emplace(std::vector<std::string>{QUORREL_PROGRAM});
        std::string box;
        ASSERT_TRUE(WaitUntil(
            [&] {
                std::istringstream found(
                    Output({"xdotool", "search", "--onlyvisible", "--name", "^Quorrel$"}));
                for (std::string id; std::getline(found, id);) {
                    const int width = harness::ClientArea(id).width;
                    if (width == 330) {
                        window = id;
                    } else if (width > 1) {
                        box = id;
                    }
                }
                return !window.empty() && !box.empty();
            },
            30000ms))
            << "the window of the stored 15 x 15 board, and a message";
        EXPECT_TRUE(fs::exists(aside)) << "the file is kept aside";
        EXPECT_EQ(fs::exists(aside) ? fs::file_size(aside) : 0, c.size) << "whole";
        EXPECT_FALSE(fs::exists(GameFile()));
        const TGeometry area = harness::ClientArea(box);
        Click(area.x + area.width / 2, area.y + 20);
        Output({"xdotool", "key", "ctrl+a", "key", "ctrl+c"});
        const std::string expected = LanguageText("English.lng", "s35") + "\n\n" + aside.string();
        std::string copied;
        WaitUntil([&] {
            copied = Output({"xclip", "-selection", "clipboard", "-o"});
            return copied == expected;
        });
        EXPECT_EQ(copied, expected) << "the player is told where it is";
        Output({"xdotool", "windowfocus", "--sync", box, "key", "Return"});
        Key("alt+x");
        ASSERT_TRUE(Exited());
        EXPECT_TRUE(fs::exists(aside)) << "and stays there";
        EXPECT_LT(fs::file_size(SettingsFile()), 4096u);
        EXPECT_EQ(Stored().size(), StoredValues);
        window.clear();
    }
}

// What the game sends to the sound card, taken from SDL's disk audio driver, which writes it
// to a file at the pace a card would play it: 16-bit stereo frames.
std::vector<std::int32_t> Frames(const fs::path& file)
{
    const std::string bytes = FileText(file);
    std::vector<std::int32_t> frames(bytes.size() / 4);
    for (std::size_t i = 0; i < frames.size(); ++i)
        std::memcpy(&frames[i], bytes.data() + 4 * i, 4);
    return frames;
}

// A short tune loops from memory: each time it ends it starts again from its beginning, the
// very same samples every time; switched off it is silent, and switched on again it starts
// from its beginning.
TEST_F(QuorrelE2ETest, TheTuneLoopsTheSameSamplesAndStartsOverWhenSwitchedOnAgain)
{
    // One note of half a second (96 ticks a beat at 120 beats a minute), played with the
    // system's General MIDI font, since the program's own holds only its tune's instruments;
    // with the note's release the tune lasts a few seconds.
    const fs::path folder = home / "program-short-tune";
    fs::copy(fs::path(QUORREL_PROGRAM).parent_path(), folder, fs::copy_options::recursive);
    fs::remove(folder / "music.sf2");
    std::ofstream(folder / "music.mid", std::ios::binary) << std::string(
        "MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x0c\0\x90\x3c\x64\x60\x80\x3c\0\0\xff\x2f\0", 34);
    const fs::path audio = home / "audio.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
    Store("Music=1\nSound=0\n");
    ASSERT_TRUE(Start((folder / "quorrel").string()));
    std::this_thread::sleep_for(9500ms);
    Key("alt+m");
    std::this_thread::sleep_for(1500ms);
    Key("alt+m");
    std::this_thread::sleep_for(2s);
    Key("alt+x");
    ASSERT_TRUE(Exited());
    EXPECT_EQ(Stored().at("Music"), "1");

    const std::vector<std::int32_t> frames = Frames(audio);
    ASSERT_GT(frames.size(), 44100u * 5) << "the game's sound was written";
    const auto first = std::find_if(frames.begin(), frames.end(), [](std::int32_t f) { return f != 0; });
    ASSERT_NE(first, frames.end()) << "the tune was heard";
    // Where the tune starts: each place its first frames recur.
    constexpr std::size_t Head = 256;
    const std::vector<std::int32_t> head(first, first + Head);
    std::vector<std::size_t> starts;
    for (std::size_t i = first - frames.begin(); i + Head <= frames.size(); ++i)
        if (std::equal(head.begin(), head.end(), frames.begin() + static_cast<std::ptrdiff_t>(i)))
            starts.push_back(i);
    std::string at;
    for (const std::size_t start : starts)
        at += " " + std::to_string(start);
    SCOPED_TRACE("the tune starts at frames" + at);
    ASSERT_GE(starts.size(), 4u) << "the tune started over and over";
    // Every start is followed by the same second, the tune's own samples from memory, unless
    // the switch or the close cut it short: the tune itself is never silent that long.
    constexpr std::size_t Note = 44100;
    const auto cut = [&frames](std::size_t start) {
        std::size_t zeros = 0;
        for (std::size_t i = start; i < start + Note; ++i) {
            zeros = i >= frames.size() || frames[i] == 0 ? zeros + 1 : 0;
            if (zeros >= 2000)
                return true;
        }
        return false;
    };
    for (const std::size_t start : starts) {
        if (cut(start))
            continue;
        EXPECT_TRUE(std::equal(frames.begin() + static_cast<std::ptrdiff_t>(starts[0]),
                               frames.begin() + static_cast<std::ptrdiff_t>(starts[0] + Note),
                               frames.begin() + static_cast<std::ptrdiff_t>(start)))
            << "the tune at frame " << start;
    }
    // Looping: each start follows the end of the one before after the same short pause.
    const std::size_t loop = starts[1] - starts[0];
    EXPECT_GT(loop, Note);
    EXPECT_LT(std::max(loop, starts[2] - starts[1]) - std::min(loop, starts[2] - starts[1]), 44100u / 4);
    // Switched off for a second and a half, it is silent, and switched on it starts over: of
    // the starts after the first only that one follows a silence, the loop's own pause being
    // short.
    const auto silentBefore = [&frames](std::size_t start, std::size_t count) {
        return start >= count && std::all_of(frames.begin() + static_cast<std::ptrdiff_t>(start - count),
                                             frames.begin() + static_cast<std::ptrdiff_t>(start),
                                             [](std::int32_t f) { return f == 0; });
    };
    std::vector<std::size_t> afterSilence;
    for (std::size_t i = 1; i < starts.size(); ++i)
        if (silentBefore(starts[i], 44100 / 2))
            afterSilence.push_back(starts[i]);
    ASSERT_EQ(afterSilence.size(), 1u) << "one start after the switch, none in the loop";
    EXPECT_TRUE(silentBefore(afterSilence[0], 44100)) << "a second of silence while switched off";
    EXPECT_GE(afterSilence[0], starts[2]) << "after the tune looped";
}

} // namespace

namespace {

// Records, looking back and a larger window, as a player meets them: under a window manager,
// with the file dialog and the clipboard of the display.
class QuorrelRecordsE2ETest : public QuorrelPlayE2ETest
{
protected:
    void SetUp() override
    {
        SetUpSession({1366, 768});
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(harness::StartWindowManager(manager)) << "the window manager did not start";
    }

    // The board's picture alone, the bevel left out.
    std::vector<int> BoardPicture()
    {
        const TGeometry g = Geometry();
        return ClientPicture(Shot(), {g.x + left, g.y + top, 20 * n, 20 * n});
    }

    // The band above the board where the move counter or the move shown stands.
    std::vector<int> CounterPicture()
    {
        const TGeometry g = Geometry();
        return ClientPicture(Shot(), {g.x, g.y + 32, g.width, 22});
    }

    // Types a path into the open file dialog of that title and takes it.
    void ChooseFile(const std::string& title, const fs::path& path)
    {
        std::string dialog;
        ASSERT_TRUE(WaitUntil([&] {
            dialog = Output({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
            return !dialog.empty();
        })) << title;
        dialog = dialog.substr(0, dialog.find('\n'));
        Output({"xdotool", "windowfocus", "--sync", dialog});
        Output({"xdotool", "key", "ctrl+a"});
        Output({"xdotool", "type", "--delay", "5", path.string()});
        Output({"xdotool", "key", "Return"});
    }

    std::string Clipboard() { return Output({"xclip", "-selection", "clipboard", "-o"}); }

    // Puts the file's text on the clipboard; xclip serves it until another program takes it.
    void SetClipboard(const fs::path& file)
    {
        clipboard.reset();
        clipboard.emplace(
            std::vector<std::string>{"xclip", "-selection", "clipboard", "-quiet", "-i", file.string()},
            harness::TStartOptions{.output = harness::TStream::Discard(),
                                   .errors = harness::TStream::Discard()});
        WaitUntil([&] { return !Clipboard().empty(); });
    }

    void TearDown() override
    {
        clipboard.reset();
        QuorrelPlayE2ETest::TearDown();
    }

    std::optional<TChild> clipboard;
};

TEST_F(QuorrelRecordsE2ETest, ASavedGameOpensUnchangedAfterARestartAndIsSteppedThroughAndPlayedOn)
{
    Store("Skill=3\nMusic=0\nSound=0\n");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitUntil([&] { return Stones(Shot()) == 0; }));
    std::vector<std::vector<int>> boards{BoardPicture()};
    std::vector<int> afterThird;
    for (std::size_t i = 0; i < 4; ++i) {
        Play(WinningMoves[i].first, WinningMoves[i].second, static_cast<int>(2 * (i + 1)));
        SteadyPicture();
        boards.push_back(BoardPicture());
        if (i == 2) {
            afterThird = ClientPicture(Shot(), Geometry());
        }
    }
    const fs::path record = home / "game.psq";
    Key("ctrl+s");
    ChooseFile("Save game", home / "game");
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(record); })) << "saved with the extension added";
    std::ifstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 1u + 8u + 2u + 1u);
    EXPECT_EQ(lines.front(), "Piskvorky 10x10, 11:11, 0");
    EXPECT_EQ(lines[1].rfind("6,6,", 0), 0u) << "the player's first stone";
    EXPECT_EQ(lines[9], "Quorrel player=black");
    EXPECT_EQ(lines[10], "Quorrel computer=white level=3 rule=freestyle");
    EXPECT_EQ(lines.back(), "-1");

    Key("alt+x");
    ASSERT_TRUE(Exited());
    ASSERT_TRUE(Start());
    Key("F2");
    ASSERT_TRUE(WaitUntil([&] { return Stones(Shot()) == 0; }));
    Key("ctrl+o");
    ChooseFile("Open game", record);
    EXPECT_TRUE(WaitUntil([&] { return BoardPicture() == boards[4]; }))
        << "the last position, its mark on the last stone";
    const std::vector<int> lastShown = CounterPicture();
    Key("Prior");
    EXPECT_TRUE(WaitUntil([&] { return Stones(Shot()) == 7; }));
    EXPECT_NE(CounterPicture(), lastShown) << "the move shown is told";
    Key("Prior");
    EXPECT_TRUE(WaitUntil([&] { return BoardPicture() == boards[3]; }));
    Key("Home");
    EXPECT_TRUE(WaitUntil([&] { return BoardPicture() == boards[0]; }));
    Key("End");
    EXPECT_TRUE(WaitUntil([&] { return BoardPicture() == boards[4]; }));
    EXPECT_EQ(CounterPicture(), lastShown);
    Key("Home");
    for (int step = 0; step < 6; ++step) {
        Key("Next");
    }
    Output({"xdotool", "mousemove", "0", "0"});
    // Played on from the sixth stone: the window is as it was after the third turn, the counter
    // and the computer's mark included.
    Key("Return");
    EXPECT_TRUE(WaitUntil([&] { return ClientPicture(Shot(), Geometry()) == afterThird; }));
    Key("alt+x");
    EXPECT_TRUE(Exited());
}

TEST_F(QuorrelRecordsE2ETest, ThePlayersOwnBareMovesArePastedAndCopiedBackInTheServersLayout)
{
    Store("Skill=2\nMusic=0\nSound=0\n");
    ASSERT_TRUE(Start());
    const fs::path bare = home / "bare.txt";
    std::ofstream(bare) << "8,8,120\r\n9,9,0\r\n7,8,33\r\n";
    SetClipboard(bare);
    Key("ctrl+v");
    EXPECT_TRUE(WaitUntil([&] { return Stones(Shot()) == 3; }));
    clipboard.reset();
    Key("ctrl+c");
    EXPECT_TRUE(WaitUntil([&] {
        return Clipboard() == "Piskvorky 10x10, 11:11, 0\n8,8,120\n9,9,0\n7,8,33\n"
                              "Quorrel player=black\nQuorrel computer=white level=0 rule=freestyle\n-1\n";
    })) << Clipboard();

    // A broken record is refused with a message, and the game shown stays.
    std::ofstream(bare) << "Piskvorky 10x10, 11:11, 0\n1,1,0\n1,1,0\n";
    SetClipboard(bare);
    Key("ctrl+v");
    std::string box;
    ASSERT_TRUE(WaitUntil([&] {
        box = Output({"xdotool", "search", "--onlyvisible", "--name", "^Quorrel$"});
        return std::count(box.begin(), box.end(), '\n') >= 2;
    })) << "a message beside the window";
    KeyRaw("Return");
    EXPECT_TRUE(WaitUntil([&] { return Stones(Shot()) == 3; }));
    Key("alt+x");
    EXPECT_TRUE(Exited());
}

TEST_F(QuorrelRecordsE2ETest, TheGameLookedBackOnAtTheCloseIsShownAtTheSameMoveAtTheNextStart)
{
    Store("Skill=2\nMusic=0\nSound=0\n");
    ASSERT_TRUE(Start());
    const fs::path text = home / "won.psq";
    // Black wins on the column, a record that ends in a five with the player's stone.
    std::ofstream(text) << "Piskvorky 10x10, 11:11, 0\n2,2,0\n3,3,0\n2,3,0\n4,4,0\n2,4,0\n5,5,0\n2,5,0\n"
                           "6,6,0\n2,6,0\n-1\n";
    SetClipboard(text);
    Key("ctrl+v");
    EXPECT_TRUE(WaitUntil([&] { return Stones(Shot()) == 9; }));
    Key("Prior");
    Key("Prior");
    EXPECT_TRUE(WaitUntil([&] { return Stones(Shot()) == 7; }));
    const std::vector<int> shown = SteadyPicture();
    Key("alt+x");
    ASSERT_TRUE(Exited());
    EXPECT_EQ(Kept().at("Shown"), "7");
    EXPECT_EQ(Kept().at("Opened"), "1");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(WaitUntil([&] { return ClientPicture(Shot(), Geometry()) == shown; })) << "the same picture";
    Key("End");
    EXPECT_TRUE(WaitUntil([&] { return Stones(Shot()) == 9; }));
    Key("F2");
    EXPECT_TRUE(WaitUntil([&] { return Stones(Shot()) == 0; }));
    Key("alt+x");
    ASSERT_TRUE(Exited());
    EXPECT_FALSE(fs::exists(GameFile())) << "a new game and no move: nothing kept";
}

TEST_F(QuorrelRecordsE2ETest, AtTwiceItsSizeTheWindowShowsTheBoardTwiceAsLargeAndAClickFindsItsCell)
{
    Store("Skill=3\nMusic=0\nSound=0\nNumbers=1\nCoordinates=1\n");
    ASSERT_TRUE(Start());
    for (int step = 0; step < 4; ++step) {
        Key("ctrl+plus");
    }
    ASSERT_TRUE(WaitUntil([&] { return Geometry().width == 500 && Geometry().height == 580; }));
    left *= 2;
    top *= 2;
    const TGeometry g = Geometry();
    // The cell (3, 8) is 40 pixels square at (48 + 80, 120 + 280) in the window.
    Click(g.x + left + 40 * 2 + 20, g.y + top + 40 * 7 + 30);
    EXPECT_TRUE(WaitUntil([&] {
        return Shot().At(g.x + left + 40 * 2 + 30, g.y + top + 40 * 7 + 20).Blue();
    })) << "the player's stone in that cell";
    const TShot shot = Shot();
    int blue = 0;
    for (int cx = 1; cx <= 10; ++cx) {
        for (int cy = 1; cy <= 10; ++cy) {
            blue += shot.At(g.x + left + 40 * (cx - 1) + 30, g.y + top + 40 * (cy - 1) + 20).Blue() ? 1 : 0;
        }
    }
    EXPECT_EQ(blue, 1) << "and nowhere else";
    Key("alt+x");
    ASSERT_TRUE(Exited());
    EXPECT_EQ(Stored().at("Zoom"), "200");
    ASSERT_TRUE(Start());
    EXPECT_EQ(Geometry().width, 500) << "the size is kept";
    EXPECT_EQ(Geometry().height, 580);
    Key("ctrl+minus");
    EXPECT_TRUE(WaitUntil([&] { return Geometry().width == 438; })) << "a step of five pixels a cell";
    Key("alt+x");
    EXPECT_TRUE(Exited());
}

} // namespace
