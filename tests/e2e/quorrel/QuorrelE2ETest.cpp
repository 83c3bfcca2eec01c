// Drives the real quorrel program on a virtual X display with xdotool and checks what it
// shows in screenshots and what it stores when it closes. The waits are long because the
// suite may share a busy machine; they only cost time when something is wrong.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

pid_t Spawn(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// Runs a command to its end and returns what it printed.
std::string Output(const std::vector<std::string>& argv)
{
    std::string line;
    for (const std::string& a : argv) {
        line += "'" + a + "' ";
    }
    std::string out;
    if (FILE* pipe = popen((line + "2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
            out += buffer;
        }
        pclose(pipe);
    }
    return out;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 8000ms)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    return done();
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
};

// A screenshot of the whole display.
class TShot
{
public:
    bool Read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::string magic;
        int maxValue = 0;
        in >> magic >> width >> height >> maxValue;
        in.get();
        if (magic != "P6" || maxValue != 255) {
            return false;
        }
        pixels.resize(static_cast<std::size_t>(width) * height * 3);
        in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
        return static_cast<bool>(in);
    }
    TRgb At(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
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
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
};

struct TGeometry
{
    int x = 0, y = 0, width = 0, height = 0;
};

class QuorrelE2ETest : public testing::Test
{
protected:
    void SetUp() override
    {
        home = fs::temp_directory_path() / ("quorrel-e2e-" + std::to_string(getpid()));
        fs::remove_all(home);
        fs::create_directories(home / ".config");
        // Xvfb picks a free display itself and reports its number, so parallel runs never meet.
        // It must not reset when its last client leaves: a program started again while it
        // resets cannot connect.
        int report[2];
        if (pipe(report) != 0) {
            GTEST_SKIP() << "no pipe for Xvfb";
        }
        xvfb = Spawn({"Xvfb", "-displayfd", std::to_string(report[1]), "-screen", "0", "1024x768x24",
                      "-nolisten", "tcp", "-br", "-noreset"});
        close(report[1]);
        std::string number;
        pollfd wait{report[0], POLLIN, 0};
        while (xvfb > 0 && poll(&wait, 1, 20000) > 0) {
            char c = 0;
            if (read(report[0], &c, 1) != 1 || c == '\n') {
                break;
            }
            number += c;
        }
        close(report[0]);
        if (xvfb <= 0 || number.empty()) {
            GTEST_SKIP() << "Xvfb could not start";
        }
        display = ":" + number;
        setenv("DISPLAY", display.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    }

    void TearDown() override
    {
        if (program > 0) {
            kill(program, SIGTERM);
            waitpid(program, nullptr, 0);
        }
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
        fs::remove_all(home);
    }

    fs::path SettingsFile() const { return home / ".config" / "Orbelin" / "Quorrel.conf"; }

    void Store(const std::string& text)
    {
        fs::create_directories(SettingsFile().parent_path());
        std::ofstream(SettingsFile()) << "[General]\n" << text;
    }

    std::map<std::string, std::string> Stored() const
    {
        std::map<std::string, std::string> values;
        std::ifstream in(SettingsFile());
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
        program = Spawn({path});
        // The toolkit maps small helper windows too; the program's window is the large one.
        return program > 0 && WaitUntil(
                                  [&] {
                                      std::istringstream found(Output(
                                          {"xdotool", "search", "--onlyvisible", "--name", "^Quorrel$"}));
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
        int status = 0;
        const bool gone = WaitUntil([&] { return waitpid(program, &status, WNOHANG) == program; }, 15000ms);
        if (gone) {
            program = -1;
            if (exitCode != nullptr) {
                *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return gone;
    }

    TGeometry Geometry()
    {
        TGeometry g;
        std::istringstream lines(Output({"xdotool", "getwindowgeometry", "--shell", window}));
        std::string line;
        while (std::getline(lines, line)) {
            const auto equals = line.find('=');
            const std::string key = line.substr(0, equals);
            const int value = equals == std::string::npos ? 0 : std::atoi(line.c_str() + equals + 1);
            if (key == "X") {
                g.x = value;
            } else if (key == "Y") {
                g.y = value;
            } else if (key == "WIDTH") {
                g.width = value;
            } else if (key == "HEIGHT") {
                g.height = value;
            }
        }
        return g;
    }

    TShot Shot()
    {
        const fs::path file = home / "shot.ppm";
        Output({"import", "-window", "root", "-depth", "8", "ppm:" + file.string()});
        TShot shot;
        EXPECT_TRUE(shot.Read(file));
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
    std::string display;
    pid_t xvfb = -1;
    pid_t program = -1;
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

    // Alt+X closes and stores all seven values.
    Key("alt+x");
    ASSERT_TRUE(Exited());
    const auto stored = Stored();
    EXPECT_EQ(stored.size(), 7u);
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
    EXPECT_EQ(waitpid(program, nullptr, WNOHANG), 0); // still running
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
            })) << "move " << i + 1;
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
    play({{2, 5}, {5, 4}, {3, 1}, {3, 4}, {1, 3}, {2, 4}, {5, 5}, {4, 4}, {4, 1}, {2, 3}, {4, 2}, {3, 3}, {5, 3}}, 5,
         smallLeft, smallTop, false);
    EXPECT_EQ(CountCells(Shot(), g, smallLeft, smallTop, 5, &TRgb::Light), 0);

    // Only a new game goes on from there.
    Click(g.x + smallLeft + 10, g.y + smallTop + 10, 3);
    EXPECT_TRUE(WaitUntil([&] { return CountCells(Shot(), g, smallLeft, smallTop, 5, &TRgb::Light) == 25; }));
    Key("alt+x");
    EXPECT_TRUE(Exited());
}
