// The real program under Xvfb, from a program folder of the test's own (a copy of the
// program with the generated resources linked in), driven with xdotool as a player would:
// the intro, a shot, help, the exit with the saved game, and the window under a window
// manager. Saved files are read back with drizzlewick-data.

#include "Harness.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace harness;

// A program folder of the test's own, removed at the end.
class TProgramFolder
{
public:
    explicit TProgramFolder(const fs::path& under = fs::temp_directory_path())
    {
        path = under / ("drizzlewick-e2e-" + std::to_string(getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
        fs::copy_file(DRIZZLEWICK_PROGRAM, path / "drizzlewick");
        for (const char* folder : {"DAT", "CLP", "WAV", "boards"})
            fs::create_directory_symlink(fs::path(DRIZZLEWICK_DIR) / folder, path / folder);
        fs::create_symlink(fs::path(DRIZZLEWICK_DIR) / "drizzlewick-text.so", path / "drizzlewick-text.so");
    }
    // A folder on a disk a test left read-only stays; the disk goes with its mount.
    ~TProgramFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    TProgramFolder(const TProgramFolder&) = delete;
    TProgramFolder& operator=(const TProgramFolder&) = delete;

    fs::path Program() const { return path / "drizzlewick"; }

    // Seals text into one of the game's data files.
    bool Seal(const std::string& name, const std::string& text) const
    {
        const fs::path plain = path / "plain.txt";
        std::ofstream(plain, std::ios::binary) << text;
        const bool sealed =
            Shell(std::string(DRIZZLEWICK_DATA) + " seal " + (path / name).string() + " < " + plain.string());
        fs::remove(plain);
        return sealed;
    }

    // The text of a sealed data file; empty when it cannot be read.
    std::string Unseal(const std::string& name) const
    {
        const fs::path plain = path / "plain.txt";
        if (!Shell(std::string(DRIZZLEWICK_DATA) + " unseal " + (path / name).string() + " " +
                   plain.string()))
            return {};
        std::ifstream in(plain, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fs::remove(plain);
        return text;
    }

    fs::path path;
};

struct TWindow
{
    std::string id;
    TGeometry area;
};

// A visible window of the game whose title matches the pattern and whose client area has that
// size, waiting up to limit for it.
std::optional<TWindow> WaitForTitledWindow(const std::string& title, int width, int height,
                                           std::chrono::milliseconds limit = 8s)
{
    std::optional<TWindow> found;
    WaitUntil(
        [&] {
            std::istringstream ids(Output("xdotool search --onlyvisible --name '" + title + "' 2>/dev/null"));
            for (std::string id; std::getline(ids, id);) {
                const TGeometry area = ClientArea(id);
                if (area.width == width && area.height == height) {
                    found = TWindow{id, area};
                    return true;
                }
            }
            return false;
        },
        limit);
    return found;
}

// The game's visible window of that client size, waiting up to limit for it.
std::optional<TWindow> WaitForWindow(int width, int height, std::chrono::milliseconds limit = 8s)
{
    return WaitForTitledWindow("^Drizzlewick$", width, height, limit);
}

// Waits until no visible game window of that size is left.
bool WaitUntilGone(int width, int height, std::chrono::milliseconds limit = 8s)
{
    return WaitUntil([&] { return !WaitForWindow(width, height, 0ms); }, limit);
}

std::string At(const TGeometry& area, int x, int y)
{
    return std::to_string(area.x + x) + " " + std::to_string(area.y + y);
}

// A player's pointer glides onto what it clicks; it is not put there in one jump.
bool ClickAt(const TGeometry& area, int x, int y)
{
    return Shell("xdotool mousemove --sync " + At(area, x - 6, y - 4) + " sleep 0.05 mousemove --sync " +
                 At(area, x, y) + " sleep 0.15 click 1");
}

// How far two colours lie apart, summed over the channels.
int Distance(std::uint32_t a, std::uint32_t b)
{
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8)
        sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return sum;
}

// A saved game's text with six colours in play, the first colour in the cells for which
// holds is true, and the drop in the launcher and the next one of the colours given.
template <typename THolds> std::string SavedGame(int score, THolds holds, int current, int next)
{
    std::string text = std::to_string(score) + "\t6\t6\t6\t";
    for (int colour = 0; colour < 6; ++colour)
        text += std::to_string(colour) + "\t";
    for (int cell = 0; cell < 255; ++cell)
        text += holds(cell) ? "0\t" : "-1\t";
    return text + std::to_string(current) + "\t" + std::to_string(next) + "\t";
}

// A full top row of the first colour, the drop in the launcher of the second.
std::string TopRowGame()
{
    return SavedGame(
        0, [](int cell) { return cell < 17; }, 1, 2);
}

// Clicks the intro away as soon as it shows; the play window that follows, or none.
std::optional<TWindow> PlayWindowAfterTheIntro()
{
    const std::optional<TWindow> intro = WaitForWindow(256, 333);
    if (!intro || !ClickAt(intro->area, 128, 160))
        return std::nullopt;
    return WaitForWindow(800, 600);
}

// The saved game's cells that hold a ball.
int BallCount(const std::string& saved)
{
    std::istringstream fields(saved);
    std::vector<int> values;
    std::string field;
    while (std::getline(fields, field, '\t'))
        values.push_back(std::atoi(field.c_str()));
    if (values.size() < 4 || values.size() < 4 + static_cast<std::size_t>(values[1]) + 255)
        return -1;
    return static_cast<int>(std::count_if(values.begin() + 4 + values[1],
                                          values.begin() + 4 + values[1] + 255,
                                          [](int value) { return value >= 0; }));
}

// Where a click at (400, 300) puts the drop from the launcher with the top row full: in
// the second row, under the middle of the board.
constexpr int landingX = 404;
constexpr int landingY = 88;

// Quit through the close button and the exit confirmation; the program's exit code.
std::optional<int> QuitThroughTheExitConfirmation(TChild& game, const TGeometry& play)
{
    if (!ClickAt(play, 777, 17))
        return std::nullopt;
    const std::optional<TWindow> exit = WaitForWindow(339, 413, 6s);
    if (!exit) {
        ADD_FAILURE() << "the close button opens no exit confirmation"
                      << Output(
                             "for id in $(xdotool search --name Drizzlewick); do xwininfo -id $id | grep -E "
                             "'Map State|Width|Height|Absolute'; done");
        return std::nullopt;
    }
    // Quit's face spans (200, 200) to (322, 250) of the confirmation.
    if (!ClickAt(exit->area, 260, 225))
        return std::nullopt;
    // The game is saved once the board has come to rest.
    const std::optional<int> code = game.Wait(20s);
    if (!code)
        ADD_FAILURE() << "the program did not end after Quit";
    return code;
}

TEST(DrizzlewickProgram, IntroPlayHelpAndExitWithTheGameContinuedAtTheNextStart)
{
    TVirtualDisplay display(114);
    if (!display.name)
        GTEST_SKIP() << "no virtual X server could be started";
    const TProgramFolder folder;
    ASSERT_TRUE(folder.Seal("state.dat", TopRowGame()));

    std::optional<TChild> game(std::vector<std::string>{folder.Program().string()});
    const auto launched = std::chrono::steady_clock::now();
    const std::optional<TWindow> intro = WaitForWindow(256, 333);
    ASSERT_TRUE(intro) << "the intro appears";
    std::this_thread::sleep_for(300ms);
    std::optional<TScreenshot> shot = Screenshot("drizzlewick-e2e-");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->At(intro->area.x + 1, intro->area.y + 1), 0x000000u) << "rounded corners: the root shows";
    EXPECT_EQ(shot->At(intro->area.x + 254, intro->area.y + 331), 0x000000u);
    EXPECT_NE(shot->At(intro->area.x + 128, intro->area.y + 3), 0x000000u) << "the top edge is the intro's";
    EXPECT_NE(shot->At(intro->area.x + 2, intro->area.y + 166), 0x000000u) << "so is the left edge";

    // Without input the intro gives way to the play window after about 2.5 s.
    const std::optional<TWindow> play = WaitForWindow(800, 600);
    ASSERT_TRUE(play) << "the play window follows the intro";
    const auto waited = std::chrono::steady_clock::now() - launched;
    EXPECT_GE(waited, 2400ms);
    EXPECT_LE(waited, 8s);
    EXPECT_TRUE(WaitUntilGone(256, 333));

    // The restored board: a full top row. A click on the board fires the drop, which sticks
    // under the row.
    std::this_thread::sleep_for(500ms);
    const std::optional<TScreenshot> before = Screenshot("drizzlewick-e2e-");
    ASSERT_TRUE(before);
    const std::uint32_t canvas = before->At(play->area.x + landingX, play->area.y + landingY);
    EXPECT_GT(Distance(before->At(play->area.x + 389, play->area.y + 58), canvas), 60)
        << "the restored top row";
    ASSERT_TRUE(ClickAt(play->area, 400, 300));
    std::this_thread::sleep_for(1500ms);
    const std::optional<TScreenshot> after = Screenshot("drizzlewick-e2e-");
    ASSERT_TRUE(after);
    EXPECT_GT(Distance(after->At(play->area.x + landingX, play->area.y + landingY), canvas), 60)
        << "the drop sits in its cell";

    // F1 opens the help over the play window; Play closes it.
    ASSERT_TRUE(Shell("xdotool mousemove --sync " + At(play->area, 720, 500) + " key F1"));
    const std::optional<TWindow> help = WaitForWindow(571, 475, 3s);
    ASSERT_TRUE(help) << "F1 opens the help";
    EXPECT_EQ(help->area.x - play->area.x, (800 - 571) / 2) << "centred on the play window";
    EXPECT_EQ(help->area.y - play->area.y, (600 - 475) / 2);
    // The help is cut round its paper's corners: there the play window shows through.
    std::this_thread::sleep_for(500ms);
    const std::optional<TScreenshot> helpShot = Screenshot("drizzlewick-e2e-");
    ASSERT_TRUE(helpShot);
    for (const auto& [x, y] : {std::pair{1, 1}, {569, 1}, {1, 473}, {569, 473}}) {
        const int screenX = help->area.x + x;
        const int screenY = help->area.y + y;
        EXPECT_EQ(helpShot->At(screenX, screenY), after->At(screenX, screenY))
            << "the play window shows at the help's corner " << x << "," << y;
    }
    EXPECT_NE(helpShot->At(help->area.x + 285, help->area.y + 2),
              after->At(help->area.x + 285, help->area.y + 2))
        << "the top edge is the help's";
    ASSERT_TRUE(ClickAt(help->area, 490, 415));
    EXPECT_TRUE(WaitUntilGone(571, 475, 3s)) << "Play closes the help";

    const std::optional<int> code = QuitThroughTheExitConfirmation(*game, play->area);
    EXPECT_EQ(code, 0);
    game.reset();
    EXPECT_TRUE(fs::exists(folder.path / "state0.dat"));
    EXPECT_EQ(folder.Unseal("state0.dat"), "0\t1\t1\t");
    const std::string saved = folder.Unseal("state.dat");
    EXPECT_EQ(BallCount(saved), 18) << saved;

    // The next start continues the saved board: a click skips the intro, and leaving at
    // once saves the same game again.
    game.emplace(std::vector<std::string>{folder.Program().string()});
    const std::optional<TWindow> secondIntro = WaitForWindow(256, 333);
    ASSERT_TRUE(secondIntro);
    const auto clicked = std::chrono::steady_clock::now();
    ASSERT_TRUE(ClickAt(secondIntro->area, 128, 160));
    const std::optional<TWindow> secondPlay = WaitForWindow(800, 600);
    ASSERT_TRUE(secondPlay);
    EXPECT_LT(std::chrono::steady_clock::now() - clicked, 2000ms) << "a click closes the intro at once";
    std::this_thread::sleep_for(500ms);
    shot = Screenshot("drizzlewick-e2e-");
    ASSERT_TRUE(shot);
    EXPECT_GT(Distance(shot->At(secondPlay->area.x + landingX, secondPlay->area.y + landingY), canvas), 60)
        << "the drop fired in the last run is still there";
    EXPECT_EQ(QuitThroughTheExitConfirmation(*game, secondPlay->area), 0);
    game.reset();
    EXPECT_EQ(folder.Unseal("state.dat"), saved);
}

TEST(DrizzlewickProgram, WithoutAutoSaveTheSavedGameIsNeitherUsedNorWritten)
{
    TVirtualDisplay display(124);
    if (!display.name)
        GTEST_SKIP() << "no virtual X server could be started";
    const TProgramFolder folder;
    ASSERT_TRUE(folder.Seal("state.dat", TopRowGame()));
    ASSERT_TRUE(folder.Seal("state0.dat", "0\t1\t0\t"));
    const auto bytes = [&folder] {
        std::ifstream in(folder.path / "state.dat", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string before = bytes();

    TChild game({folder.Program().string()});
    const std::optional<TWindow> play = PlayWindowAfterTheIntro();
    ASSERT_TRUE(play);
    // A new game brings in nine rows, one ball a tick; the saved game had one.
    int rowsFilled = 0;
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (rowsFilled < 8 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(500ms);
        const std::optional<TScreenshot> shot = Screenshot("drizzlewick-e2e-");
        ASSERT_TRUE(shot);
        const std::uint32_t canvas = shot->At(play->area.x + 400, play->area.y + 450);
        rowsFilled = 0;
        for (int row = 0; row < 9; ++row)
            rowsFilled +=
                Distance(shot->At(play->area.x + 149 + 15 * (row % 2), play->area.y + 58 + 30 * row),
                         canvas) > 60;
    }
    EXPECT_GE(rowsFilled, 8) << "a new board, not the saved one";
    EXPECT_EQ(QuitThroughTheExitConfirmation(game, play->area), 0);
    EXPECT_EQ(bytes(), before) << "the old saved game stays untouched";
}

// A saved game one shot from a win: two stains of the drop's colour in the top row, and a
// score already.
std::string OneShotFromAWin()
{
    return SavedGame(
        100, [](int cell) { return cell == 7 || cell == 8; }, 0, 2);
}

// The pixels of a row of the high-score list darker than its paper: the letters of a
// name.
int InkInRow(const TScreenshot& shot, const TGeometry& scores, int row)
{
    int ink = 0;
    for (int y = 87 + 25 * row + 3; y < 87 + 25 * row + 22; ++y)
        for (int x = 30; x < 200; ++x) {
            const std::uint32_t pixel = shot.At(scores.x + x, scores.y + y);
            ink += ((pixel >> 16) & 0xFF) < 0xB0 && ((pixel >> 8) & 0xFF) < 0xB0;
        }
    return ink;
}

std::vector<std::uint32_t> Pixels(const TScreenshot& shot, const TGeometry& area, int left, int top,
                                  int right, int bottom)
{
    std::vector<std::uint32_t> pixels;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            pixels.push_back(shot.At(area.x + x, area.y + y));
    return pixels;
}

// A won game asks for the name and enters the score; the high scores show it and can be
// cleared for the level; the options change the settings, and a level change during a
// scored game is asked for.
TEST(DrizzlewickProgram, ResultHighScoresAndOptions)
{
    TVirtualDisplay display(74);
    if (!display.name)
        GTEST_SKIP() << "no virtual X server could be started";
    const TProgramFolder folder;
    ASSERT_TRUE(folder.Seal("state.dat", OneShotFromAWin()));
    ASSERT_TRUE(folder.Seal("table.dat", "2026-1-1\tLevelTwo\t2\t500\n"));
    const std::string scoresOfLevel =
        std::string(DRIZZLEWICK_DATA) + " scores " + (folder.path / "table.dat").string() + " ";

    TChild game({folder.Program().string()});
    const std::optional<TWindow> play = PlayWindowAfterTheIntro();
    ASSERT_TRUE(play);
    std::this_thread::sleep_for(500ms);
    const std::optional<TScreenshot> start = Screenshot("drizzlewick-e2e-");
    ASSERT_TRUE(start);
    const auto plate = [&play](const TScreenshot& shot) {
        return Pixels(shot, play->area, 34, 266, 130, 300);
    };

    // Sound off and Maestro at a score above 0: after OK the play window asks, and No keeps
    // the level.
    ASSERT_TRUE(Shell("xdotool mousemove --sync " + At(play->area, 720, 500) + " key F3"));
    const std::optional<TWindow> options = WaitForWindow(339, 413, 3s);
    ASSERT_TRUE(options) << "F3 opens the options";
    ASSERT_TRUE(ClickAt(options->area, 86, 64));
    ASSERT_TRUE(ClickAt(options->area, 86, 284));
    ASSERT_TRUE(ClickAt(options->area, 124, 348));
    ASSERT_TRUE(WaitUntilGone(339, 413, 3s));
    const std::optional<TWindow> ask = WaitForWindow(339, 259, 3s);
    ASSERT_TRUE(ask) << "the restart question follows the options";
    ASSERT_TRUE(ClickAt(ask->area, 265, 188));
    ASSERT_TRUE(WaitUntilGone(339, 259, 3s));
    std::this_thread::sleep_for(300ms);
    std::optional<TScreenshot> shot = Screenshot("drizzlewick-e2e-");
    ASSERT_TRUE(shot);
    EXPECT_EQ(plate(*shot), plate(*start)) << "the level plate still shows the old level";

    // The winning shot, and a name with Cyrillic letters.
    ASSERT_TRUE(ClickAt(play->area, 400, 300));
    const std::optional<TWindow> result = WaitForWindow(339, 259, 6s);
    ASSERT_TRUE(result) << "the result window opens at the end of the game";
    ASSERT_TRUE(
        Shell("xdotool mousemove --sync " + At(result->area, 168, 144) +
              " click 1 sleep 0.2 key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace "
              "BackSpace BackSpace BackSpace BackSpace"));
    // xdotool reads its text in the locale's encoding: UTF-8 here, whatever the machine's is.
    // Letters the keymap lacks it binds to a spare key for each stroke and unbinds at once, which
    // races the game's reading of the stroke on a busy machine; with a Russian layout beside the
    // English one it types them from the keymap, and each stroke carries its layout.
    ASSERT_TRUE(Shell("setxkbmap -layout us,ru"));
    ASSERT_TRUE(Shell("LC_ALL=C.UTF-8 xdotool type --delay 80 'Жора'"));
    ASSERT_TRUE(ClickAt(result->area, 125, 188));
    ASSERT_TRUE(WaitUntilGone(339, 259, 3s));
    EXPECT_EQ(Output(scoresOfLevel + "1"), "Жора\t122\n");

    ASSERT_TRUE(Shell("xdotool mousemove --sync " + At(play->area, 720, 500) + " key F2"));
    const std::optional<TWindow> scores = WaitForWindow(339, 413, 3s);
    ASSERT_TRUE(scores) << "F2 opens the high scores";
    std::this_thread::sleep_for(300ms);
    shot = Screenshot("drizzlewick-e2e-");
    ASSERT_TRUE(shot);
    const int emptyRow = InkInRow(*shot, scores->area, 2);
    EXPECT_GT(InkInRow(*shot, scores->area, 0), emptyRow + 40) << "the new record at the top";

    // Clear, Yes: the rows empty at once, and only this level's records go.
    ASSERT_TRUE(ClickAt(scores->area, 264, 353));
    const std::optional<TWindow> confirm = WaitForWindow(339, 259, 3s);
    ASSERT_TRUE(confirm) << "Clear asks first";
    ASSERT_TRUE(ClickAt(confirm->area, 265, 188));
    ASSERT_TRUE(WaitUntilGone(339, 259, 3s));
    std::this_thread::sleep_for(300ms);
    shot = Screenshot("drizzlewick-e2e-");
    ASSERT_TRUE(shot);
    EXPECT_LE(InkInRow(*shot, scores->area, 0), emptyRow + 10) << "the rows are empty";
    EXPECT_EQ(Output(scoresOfLevel + "1"), "");
    EXPECT_EQ(Output(scoresOfLevel + "2"), "LevelTwo\t500\n") << "other levels keep their records";
    ASSERT_TRUE(ClickAt(scores->area, 124, 353));
    ASSERT_TRUE(WaitUntilGone(339, 413, 3s));

    EXPECT_EQ(QuitThroughTheExitConfirmation(game, play->area), 0);
    EXPECT_EQ(folder.Unseal("state0.dat"), "0\t0\t1\t") << "Amateur, sound off, auto-save on";
}

// Under a window manager: the top band drags the window, the minimise button minimises
// it and it comes back whole, and dialogs open centred on it wherever it stands.
TEST(DrizzlewickProgram, MovesMinimisesAndCentresItsDialogsUnderAWindowManager)
{
    TVirtualDisplay display(134);
    if (!display.name)
        GTEST_SKIP() << "no virtual X server could be started";
    std::optional<TChild> manager;
    ASSERT_TRUE(StartWindowManager(manager)) << "the window manager did not start";
    const TProgramFolder folder;
    TChild game({folder.Program().string()});
    const std::optional<TWindow> play = PlayWindowAfterTheIntro();
    ASSERT_TRUE(play);
    std::this_thread::sleep_for(700ms);
    const TGeometry before = ClientArea(play->id);

    ASSERT_TRUE(Shell("xdotool mousemove --sync " + At(before, 300, 12) +
                      " mousedown 1 sleep 0.3 mousemove " + At(before, 260, 0) + " sleep 0.2 mousemove " +
                      At(before, 220, -20) + " sleep 0.3 mouseup 1"));
    std::this_thread::sleep_for(500ms);
    const TGeometry dragged = ClientArea(play->id);
    EXPECT_EQ(dragged.x - before.x, -80) << "moved by the pointer's movement";
    EXPECT_EQ(dragged.y - before.y, -32);
    EXPECT_EQ(dragged.width, 800);

    ASSERT_TRUE(Shell("xdotool windowactivate --sync " + play->id + " key F3"));
    const std::optional<TWindow> options = WaitForWindow(339, 413, 3s);
    ASSERT_TRUE(options) << "F3 opens the options";
    EXPECT_EQ(options->area.x - dragged.x, (800 - 339) / 2) << "centred where the window stands now";
    EXPECT_EQ(options->area.y - dragged.y, (600 - 413) / 2);
    // Cancel's face spans (210, 330) to (332, 380).
    ASSERT_TRUE(ClickAt(options->area, 270, 355));
    ASSERT_TRUE(WaitUntilGone(339, 413, 3s));

    // The minimise button is the left one of the two in the top right corner.
    ASSERT_TRUE(ClickAt(dragged, 727, 17));
    EXPECT_TRUE(WaitUntil(
        [&] { return Output("xwininfo -id " + play->id).find("IsViewable") == std::string::npos; }, 3s))
        << "the minimise button minimises the window";
    ASSERT_TRUE(Shell("wmctrl -i -a " + play->id));
    std::this_thread::sleep_for(800ms);
    const TGeometry back = ClientArea(play->id);
    EXPECT_EQ(back.width, 800);
    EXPECT_EQ(back.height, 600);
    const std::optional<TScreenshot> shot = Screenshot("drizzlewick-e2e-");
    ASSERT_TRUE(shot);
    int blank = 0;
    for (int y = 50; y < 600; y += 50)
        for (int x = 50; x < 800; x += 50)
            blank += shot->At(back.x + x, back.y + y) == 0x000000u;
    EXPECT_EQ(blank, 0) << "it comes back whole";
}

// A player without a mouse, under a window manager: Space at the intro, F2 and Esc, a
// shot with Space that wins the game, a name typed over the proposal and Enter, Esc on the
// exit confirmation, F11 and back, then the window manager's close, which keeps the game;
// the next start continues it, and a SIGTERM keeps it too.
TEST(DrizzlewickProgram, AWholeGameWithTheKeyboardAlone)
{
    TVirtualDisplay display(137, {1280, 800});
    if (!display.name)
        GTEST_SKIP() << "no virtual X server could be started";
    std::optional<TChild> manager;
    ASSERT_TRUE(StartWindowManager(manager)) << "the window manager did not start";
    const TProgramFolder folder;
    // A full top row of the first colour and a drop of the same colour: one shot straight
    // up takes the whole row away and wins.
    ASSERT_TRUE(folder.Seal("state.dat", SavedGame(
                                             0, [](int cell) { return cell < 17; }, 0, 1)));
    ASSERT_TRUE(Shell("xdotool mousemove 0 0"));
    std::optional<TChild> game(std::vector<std::string>{folder.Program().string()});
    const std::optional<TWindow> intro = WaitForWindow(256, 333);
    ASSERT_TRUE(intro);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(Shell("xdotool key space"));
    const std::optional<TWindow> play = WaitForWindow(800, 600, 3s);
    ASSERT_TRUE(play) << "Space closes the intro";
    std::this_thread::sleep_for(200ms);

    ASSERT_TRUE(Shell("xdotool key F2"));
    ASSERT_TRUE(WaitForWindow(339, 413, 3s)) << "the first key after the intro is heard";
    ASSERT_TRUE(Shell("xdotool key Escape"));
    ASSERT_TRUE(WaitUntilGone(339, 413, 3s)) << "Esc closes the high scores";

    ASSERT_TRUE(Shell("xdotool key space"));
    const std::optional<TWindow> result = WaitForWindow(339, 259, 15s);
    ASSERT_TRUE(result) << "the shot straight up wins the game";
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(Shell("xdotool type --delay 80 Kay && xdotool key Return"));
    ASSERT_TRUE(WaitUntilGone(339, 259, 3s)) << "Enter confirms the name";

    ASSERT_TRUE(Shell("xdotool key Escape"));
    ASSERT_TRUE(WaitForWindow(339, 413, 3s)) << "Esc asks whether to leave";
    ASSERT_TRUE(Shell("xdotool key Escape"));
    ASSERT_TRUE(WaitUntilGone(339, 413, 3s)) << "Esc there plays on";

    ASSERT_TRUE(Shell("xdotool key F11"));
    EXPECT_TRUE(WaitForWindow(1280, 800, 3s)) << "F11 fills the screen";
    std::this_thread::sleep_for(300ms);
    const std::optional<TScreenshot> full = Screenshot("drizzlewick-e2e-");
    ASSERT_TRUE(full);
    // The scene at 4/3 of its size, 1067 x 800, with bars left and right.
    EXPECT_EQ(full->At(50, 400), 0x000000u) << "a bar beside the scene";
    EXPECT_EQ(full->At(1230, 400), 0x000000u);
    EXPECT_NE(full->At(640, 400), 0x000000u);
    ASSERT_TRUE(Shell("xdotool key F11"));
    const std::optional<TWindow> back = WaitForWindow(800, 600, 3s);
    ASSERT_TRUE(back) << "and F11 again gives the window back";

    // The window manager's close, as Alt+F4 or a taskbar gives it.
    ASSERT_TRUE(Shell("wmctrl -i -c " + back->id));
    EXPECT_EQ(game->Wait(20s), 0) << "the close ends the program normally";
    game.reset();
    const std::string saved = folder.Unseal("state.dat");
    EXPECT_GT(BallCount(saved), 17) << "the game in play is kept: " << saved;
    EXPECT_NE(folder.Unseal("table.dat").find("Kay"), std::string::npos) << "the name typed is in the table";

    game.emplace(std::vector<std::string>{folder.Program().string()});
    ASSERT_TRUE(WaitForWindow(256, 333));
    ASSERT_TRUE(Shell("xdotool key Return"));
    ASSERT_TRUE(WaitForWindow(800, 600, 3s));
    std::this_thread::sleep_for(500ms);
    kill(game->Pid(), SIGTERM);
    EXPECT_EQ(game->Wait(10s), 0) << "SIGTERM ends the program normally";
    game.reset();
    EXPECT_EQ(folder.Unseal("state.dat"), saved) << "the continued game is kept again";
}

// The window fits any screen: on a 640 x 480 screen the whole scene shows, scaled down;
// on a desktop of twice the density (Xft.dpi 192) the intro and the play window open at
// twice their size.
TEST(DrizzlewickProgram, FitsASmallScreenAndDoublesOnADenseOne)
{
    {
        TVirtualDisplay display(TScreenSize{640, 480});
        if (!display.name)
            GTEST_SKIP() << "no virtual X server could be started";
        const TProgramFolder folder;
        TChild game({folder.Program().string()});
        ASSERT_TRUE(WaitForWindow(256, 333)) << "the intro fits as it is";
        ASSERT_TRUE(Shell("xdotool key space"));
        const std::optional<TWindow> play = WaitForWindow(640, 480, 4s);
        ASSERT_TRUE(play) << "the play window fills the small screen";
        EXPECT_EQ(play->area.x, 0);
        EXPECT_EQ(play->area.y, 0);
        std::this_thread::sleep_for(300ms);
        // The close button's centre, (777, 17) of the scene, is on the screen now.
        ASSERT_TRUE(ClickAt(play->area, 622, 14));
        EXPECT_TRUE(WaitForWindow(271, 330, 3s)) << "the exit confirmation, at the same scale";
    }
    {
        TVirtualDisplay display(TScreenSize{1800, 1300});
        if (!display.name)
            GTEST_SKIP() << "no virtual X server could be started";
        ASSERT_TRUE(Shell("echo 'Xft.dpi: 192' | xrdb -merge"));
        const TProgramFolder folder;
        TChild game({folder.Program().string()});
        ASSERT_TRUE(WaitForWindow(512, 666)) << "the intro at twice its size";
        ASSERT_TRUE(Shell("xdotool key space"));
        const std::optional<TWindow> play = WaitForWindow(1600, 1200, 4s);
        ASSERT_TRUE(play) << "the play window at twice its size";
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(Shell("xdotool key F3"));
        EXPECT_TRUE(WaitForWindow(678, 826, 3s)) << "and so are its dialogs";
    }
}

// Both games installed with cmake --install into a prefix of the test's own: the Debian
// games layout with the desktop's files, the shooter keeping the player's files in the
// player's data folder and nothing beside the program, and the tree still working when
// moved elsewhere.
TEST(InstalledGames, RunFromTheirPrefixWhereverItIsAndKeepThePlayersFilesApart)
{
    TVirtualDisplay display(84);
    if (!display.name)
        GTEST_SKIP() << "no virtual X server could be started";
    const fs::path root = fs::temp_directory_path() / ("drizzlewick-install-" + std::to_string(getpid()));
    fs::remove_all(root);
    const fs::path prefix = root / "usr";
    ASSERT_TRUE(
        Shell("cmake --install " + std::string(BUILD_DIR) + " --prefix " + prefix.string() + " > /dev/null"));

    std::vector<fs::path> expected = {"games/drizzlewick",
                                      "games/quorrel",
                                      "games/quorrel-engine",
                                      "lib/games/drizzlewick/drizzlewick-text.so",
                                      "lib/games/quorrel/quorrel-audio.so",
                                      "share/games/drizzlewick/DAT/Obj/Tub.dat",
                                      "share/games/drizzlewick/WAV/Fly.wav",
                                      "share/games/drizzlewick/CLP/def_btn.clp",
                                      "share/games/drizzlewick/boards/01-first-light/chapter.txt",
                                      "share/games/drizzlewick/boards/01-first-light/01-first-light.board",
                                      "share/games/quorrel/Languages/English.lng",
                                      "share/games/quorrel/music.mid",
                                      "share/games/quorrel/music.sf2",
                                      "share/games/quorrel/help/index.html",
                                      "share/games/quorrel/help/style.css",
                                      "share/games/quorrel/help/de/index.html",
                                      "share/games/quorrel/help/de/style.css",
                                      "share/games/quorrel/help/ru/index.html",
                                      "share/games/quorrel/help/ru/style.css",
                                      "share/games/quorrel/quorrel.chm",
                                      "share/games/quorrel/quorrel-de.chm",
                                      "share/games/quorrel/quorrel-ru.chm",
                                      "share/applications/example.orbelin.Drizzlewick.desktop",
                                      "share/applications/example.orbelin.Quorrel.desktop",
                                      "share/metainfo/example.orbelin.Drizzlewick.metainfo.xml",
                                      "share/metainfo/example.orbelin.Quorrel.metainfo.xml",
                                      "share/man/man6/drizzlewick.6",
                                      "share/man/man6/quorrel.6",
                                      "share/man/man6/quorrel-engine.6"};
    for (const char* id : {"example.orbelin.Drizzlewick", "example.orbelin.Quorrel"}) {
        for (const int size : {16, 32, 48, 64, 128, 256})
            expected.push_back(fs::path("share/icons/hicolor") /
                               (std::to_string(size) + "x" + std::to_string(size)) / "apps" /
                               (std::string(id) + ".png"));
        expected.push_back(fs::path("share/icons/hicolor/scalable/apps") / (std::string(id) + ".svg"));
    }
    for (const fs::path& file : expected)
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;

    const fs::path home = root / "home";
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    const fs::path moved = root / "elsewhere";
    for (const fs::path& tree : {prefix, moved}) {
        if (tree == moved)
            fs::rename(prefix, moved);
        TChild game({(tree / "games" / "drizzlewick").string()});
        const std::optional<TWindow> play = PlayWindowAfterTheIntro();
        ASSERT_TRUE(play) << "the installed shooter starts from " << tree;
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(QuitThroughTheExitConfirmation(game, play->area), 0);
        EXPECT_TRUE(fs::is_regular_file(home / ".local/share/drizzlewick/state0.dat"));
        EXPECT_TRUE(fs::is_regular_file(home / ".local/share/drizzlewick/state.dat"));
        std::vector<std::string> beside;
        for (const fs::directory_entry& entry : fs::directory_iterator(tree / "games"))
            beside.push_back(entry.path().filename().string());
        std::sort(beside.begin(), beside.end());
        EXPECT_EQ(beside, (std::vector<std::string>{"drizzlewick", "quorrel", "quorrel-engine"}))
            << "an installed game writes nothing beside itself";
    }

    TChild quorrel({(moved / "games" / "quorrel").string()});
    bool shown = false;
    for (int i = 0; i < 100 && !shown; ++i) {
        shown = !Output("xdotool search --onlyvisible --name '^Quorrel$' 2>/dev/null").empty();
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(shown) << "the installed Quorrel finds its languages in the moved tree";
    fs::remove_all(root);
}

// On a machine without a sound card both games start silent and say nothing: no line of the
// sound library's about the devices it could not open. Such a machine is made here whatever
// this one has: ALSA reads an empty configuration, and no sound server answers.
TEST(BothGames, StartQuietlyWithoutASoundCard)
{
    TVirtualDisplay display(88);
    if (!display.name)
        GTEST_SKIP() << "no virtual X server could be started";
    const TProgramFolder folder;
    const fs::path home = folder.path / "home";
    fs::create_directories(home);
    fs::permissions(home, fs::perms::owner_all, fs::perm_options::replace);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    const fs::path noDevices = folder.path / "alsa.conf";
    std::ofstream(noDevices) << "";
    setenv("ALSA_CONFIG_PATH", noDevices.c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + (folder.path / "no-server").string()).c_str(), 1);
    unsetenv("SDL_AUDIODRIVER");

    const std::string quorrel = std::string(BUILD_DIR) + "/quorrel/quorrel";
    for (const auto& [program, title] : {std::pair{folder.Program().string(), std::string("Drizzlewick")},
                                         std::pair{quorrel, std::string("Quorrel")}}) {
        SCOPED_TRACE(title);
        const fs::path said = folder.path / "stderr.txt";
        // The program itself, its standard error kept in a file.
        std::optional<TChild> game(std::in_place, std::vector<std::string>{program},
                                   TStartOptions{.errors = TStream::File(said)});
        EXPECT_TRUE(WaitUntil(
            [&] {
                return !Output("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null").empty();
            },
            10s))
            << "the game starts";
        std::this_thread::sleep_for(500ms);
        kill(game->Pid(), SIGTERM);
        EXPECT_EQ(game->Wait(10s), 0);
        game.reset();
        std::ifstream in(said);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "") << "nothing is said";
    }
    unsetenv("ALSA_CONFIG_PATH");
    unsetenv("PULSE_SERVER");
}

// A small disk of the test's own, to be made read-only or filled while a game runs: a tmpfs,
// so only where the test may mount one (as root).
class TSmallDisk
{
public:
    TSmallDisk()
    {
        path = fs::temp_directory_path() / ("drizzlewick-disk-" + std::to_string(getpid()));
        fs::create_directories(path);
        mounted =
            geteuid() == 0 && Shell("mount -t tmpfs -o size=8m tmpfs " + path.string() + " 2>/dev/null");
    }
    ~TSmallDisk()
    {
        if (mounted)
            Shell("umount -l " + path.string());
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    bool MakeReadOnly() const { return Shell("mount -o remount,ro " + path.string()); }
    bool MakeWritable() const { return Shell("mount -o remount,rw " + path.string()); }
    // Takes all the room there is: dd stops at the first write the disk refuses.
    bool Fill() const
    {
        Shell("dd if=/dev/zero of=" + (path / "filler").string() + " bs=4k status=none 2>/dev/null");
        return fs::space(path).available == 0;
    }
    void Empty() const { fs::remove(path / "filler"); }

    fs::path path;
    bool mounted = false;
};

std::string Slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the shooter says on its standard error, kept in said.
TStartOptions WithStandardErrorIn(const fs::path& said)
{
    return {.errors = TStream::File(said)};
}

// The messages the game shows now: its message windows, and the toolkit's message boxes,
// windows of a size none of its own windows has. (xdotool finds no window by a name the
// toolkit's message box gives, so the window tree is read instead; its lines run
// `0x1e00002 "ERROR": ()  433x153+1+20  +296+225`.)
std::vector<std::string> MessageBoxes()
{
    std::vector<std::string> boxes;
    std::istringstream lines(Output("xwininfo -root -tree 2>/dev/null"));
    const std::regex window(
        R"re((0x[0-9a-f]+) "(Drizzlewick|Drizzlewick message|ERROR)": \(.*\)\s+([0-9]+)x([0-9]+)\+)re");
    for (std::string line; std::getline(lines, line);) {
        std::smatch found;
        if (!std::regex_search(line, found, window))
            continue;
        const int width = std::stoi(found[3]);
        const int height = std::stoi(found[4]);
        const std::string id = found[1];
        const bool own = (width == 800 && height == 600) || (width == 256 && height == 333) ||
                         (width == 339 && (height == 413 || height == 259));
        if (!own || found[2] == "Drizzlewick message")
            boxes.push_back(id);
    }
    return boxes;
}

// Answers the first message box to show within the limit with Return; false when none showed.
bool AnswerAMessageBox(std::chrono::milliseconds limit = 6s)
{
    std::vector<std::string> boxes;
    return WaitUntil([&] { return !(boxes = MessageBoxes()).empty(); }, limit) &&
           Shell("xdotool windowactivate --sync " + boxes.front() + " key Return");
}

// Waits for the game to end, answering the message boxes it shows on the way; its exit code,
// none when it did not end.
std::optional<int> EndAnsweringMessageBoxes(TChild& game, int& answered)
{
    for (int i = 0; i < 200; ++i) {
        if (const std::optional<int> code = game.Wait(100ms))
            return code;
        for (const std::string& box : MessageBoxes())
            answered += Shell("xdotool windowactivate --sync " + box + " key Return");
    }
    return std::nullopt;
}

std::vector<std::string> TemporaryFiles(const fs::path& folder)
{
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".tmp")
            left.push_back(entry.path().filename().string());
    return left;
}

// A score or a game that finds no room or no right to be written is not kept, and the player
// is told which file and why, then plays on; what the disk held before stays whole, and
// nothing half-written is left.
TEST(DrizzlewickProgram, ASaveWithoutRoomOrRightsIsToldAndSpoilsNothing)
{
    TVirtualDisplay display(TScreenSize{});
    if (!display.name)
        GTEST_SKIP() << "no virtual X server could be started";
    std::optional<TChild> manager;
    ASSERT_TRUE(StartWindowManager(manager)) << "the window manager did not start";
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "a full disk" : "a read-only disk");
        const TSmallDisk disk;
        if (!disk.mounted)
            GTEST_SKIP() << "a disk of the test's own needs the right to mount a tmpfs (root): not tried";
        const TProgramFolder folder(disk.path);
        ASSERT_TRUE(folder.Seal("state.dat", OneShotFromAWin()));
        ASSERT_TRUE(folder.Seal("table.dat", "2026-1-1\tKeeper\t1\t50\n"));
        const std::string table = Slurp(folder.path / "table.dat");
        const std::string state = Slurp(folder.path / "state.dat");
        const fs::path said = fs::temp_directory_path() / ("drizzlewick-said-" + std::to_string(getpid()));

        TChild game({folder.Program().string()}, WithStandardErrorIn(said));
        const std::optional<TWindow> play = PlayWindowAfterTheIntro();
        ASSERT_TRUE(play);
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(full ? disk.Fill() : disk.MakeReadOnly());
        ASSERT_TRUE(ClickAt(play->area, 400, 300));
        const std::optional<TWindow> result = WaitForWindow(339, 259, 6s);
        ASSERT_TRUE(result) << "the result window opens at the end of the game";
        ASSERT_TRUE(ClickAt(result->area, 125, 188));
        EXPECT_TRUE(AnswerAMessageBox()) << "the score that could not be recorded is told at once";
        EXPECT_TRUE(WaitUntilGone(339, 259, 3s));

        ASSERT_TRUE(ClickAt(play->area, 777, 17));
        const std::optional<TWindow> exit = WaitForWindow(339, 413, 6s);
        ASSERT_TRUE(exit) << "the game goes on: the close button asks";
        ASSERT_TRUE(ClickAt(exit->area, 260, 225));
        int answered = 0;
        EXPECT_EQ(EndAnsweringMessageBoxes(game, answered), 0);
        EXPECT_GE(answered, 1) << "the game in play that could not be saved is told";

        const std::string reason = full ? "No space left on device" : "Read-only file system";
        const std::string text = Slurp(said);
        fs::remove(said);
        EXPECT_NE(text.find("Your score could not be saved to " + (folder.path / "table.dat").string() +
                            ": " + reason),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("The game in play could not be saved to " + (folder.path / "state.dat").string() +
                            ": " + reason),
                  std::string::npos)
            << text;
        if (full)
            disk.Empty();
        else
            ASSERT_TRUE(disk.MakeWritable());
        EXPECT_EQ(Slurp(folder.path / "table.dat"), table) << "the old records are kept as they were";
        EXPECT_EQ(Slurp(folder.path / "state.dat"), state);
        EXPECT_EQ(TemporaryFiles(folder.path), std::vector<std::string>{});
    }
}

// A table kept elsewhere through a symbolic link is written at the link's target, and the
// link stays.
TEST(DrizzlewickProgram, ATableKeptElsewhereThroughALinkIsWrittenThere)
{
    TVirtualDisplay display(TScreenSize{});
    if (!display.name)
        GTEST_SKIP() << "no virtual X server could be started";
    const TProgramFolder folder;
    fs::create_directories(folder.path / "kept");
    ASSERT_TRUE(folder.Seal("kept/scores.dat", "2026-1-1\tKeeper\t1\t50\n"));
    fs::create_symlink("kept/scores.dat", folder.path / "table.dat");
    ASSERT_TRUE(folder.Seal("state.dat", OneShotFromAWin()));

    TChild game({folder.Program().string()});
    const std::optional<TWindow> play = PlayWindowAfterTheIntro();
    ASSERT_TRUE(play);
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(ClickAt(play->area, 400, 300));
    const std::optional<TWindow> result = WaitForWindow(339, 259, 6s);
    ASSERT_TRUE(result) << "the result window opens at the end of the game";
    ASSERT_TRUE(ClickAt(result->area, 125, 188));
    ASSERT_TRUE(WaitUntilGone(339, 259, 3s));

    EXPECT_TRUE(fs::is_symlink(folder.path / "table.dat"));
    EXPECT_EQ(fs::read_symlink(folder.path / "table.dat"), "kept/scores.dat");
    const std::string scores = Output(std::string(DRIZZLEWICK_DATA) + " scores " +
                                      (folder.path / "kept/scores.dat").string() + " 1");
    EXPECT_NE(scores.find("\t122\n"), std::string::npos) << "the new record is at the target: " << scores;
    EXPECT_NE(scores.find("Keeper\t50\n"), std::string::npos) << "beside the old one: " << scores;
    EXPECT_EQ(QuitThroughTheExitConfirmation(game, play->area), 0);
    EXPECT_EQ(TemporaryFiles(folder.path), std::vector<std::string>{});
    EXPECT_EQ(TemporaryFiles(folder.path / "kept"), std::vector<std::string>{});
}

// A damaged picture of a dialog stops the start, as one of the play window's does, and says
// which file: no game is played that could not be closed or whose result could not be shown.
TEST(DrizzlewickProgram, ADamagedDialogPictureStopsTheStartAndNamesTheFile)
{
    TVirtualDisplay display(TScreenSize{});
    if (!display.name)
        GTEST_SKIP() << "no virtual X server could be started";
    std::optional<TChild> manager;
    ASSERT_TRUE(StartWindowManager(manager)) << "the window manager did not start";
    for (const char* clip : {"Exit.dat", "Over.dat"}) {
        SCOPED_TRACE(clip);
        const TProgramFolder folder;
        fs::remove(folder.path / "DAT");
        fs::copy(fs::path(DRIZZLEWICK_DIR) / "DAT", folder.path / "DAT", fs::copy_options::recursive);
        const fs::path damaged = folder.path / "DAT" / "Obj" / clip;
        fs::resize_file(damaged, fs::file_size(damaged) / 2);
        const fs::path said = folder.path / "said.txt";

        TChild game({folder.Program().string()}, WithStandardErrorIn(said));
        EXPECT_TRUE(AnswerAMessageBox(10s)) << "the error is shown";
        EXPECT_EQ(game.Wait(10s), 1);
        const std::string text = Slurp(said);
        EXPECT_NE(text.find("Could not read clip: "), std::string::npos) << text;
        EXPECT_NE(text.find("DAT/Obj/" + std::string(clip)), std::string::npos) << text;
    }
}

// Without a display the shooter says which variable to set and ends at once with code 2; it
// does not run on unseen.
TEST(DrizzlewickProgram, WithoutADisplayItSaysWhatToSetAndEnds)
{
    const TProgramFolder folder;
    const fs::path said = folder.path / "said.txt";
    std::vector<std::pair<std::string, std::optional<std::string>>> kept;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        kept.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        unsetenv(name);
    }
    TChild game({folder.Program().string()}, WithStandardErrorIn(said));
    EXPECT_EQ(game.Wait(10s), 2);
    const std::string text = Slurp(said);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "one line: " << text;
    EXPECT_NE(text.find("DISPLAY"), std::string::npos) << text;
    for (const auto& [name, value] : kept)
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
}

TEST(DrizzlewickProgram, ABoardFilePlaysAtOnceAndABrokenOneIsRefused)
{
    TVirtualDisplay display(TScreenSize{});
    if (!display.name)
        GTEST_SKIP() << "no virtual X server could be started";
    std::optional<TChild> manager;
    ASSERT_TRUE(StartWindowManager(manager)) << "the window manager did not start";
    const TProgramFolder folder;
    const fs::path said = folder.path / "said.txt";
    const fs::path broken = folder.path / "broken.board";
    std::ofstream(broken) << "name: Broken\npar: 1\nboard:\n. . 1\n";
    TChild refused({folder.Program().string(), "--board", broken.string()}, WithStandardErrorIn(said));
    EXPECT_EQ(refused.Wait(10s), 2) << "a board that breaks the format is refused as a bad option is";
    EXPECT_NE(Slurp(said).find("broken.board:4:"), std::string::npos)
        << "the error names its line: " << Slurp(said);

    // A pair of vermilion stains straight above the tube and a vermilion drop: one shot.
    const fs::path oneShot = folder.path / "one-shot.board";
    std::ofstream(oneShot) << "name: One shot\npar: 1\ndrops: 1\nboard:\n"
                              ". . . . . . . . 1 1 . . . . . . .\n";
    TChild game({folder.Program().string(), "--board", oneShot.string()});
    const std::optional<TWindow> play = WaitForTitledWindow("^Drizzlewick - One shot$", 800, 600);
    ASSERT_TRUE(play) << "the board opens at once, without the intro";
    std::this_thread::sleep_for(1500ms);
    // The middle of the pair's right stain, where the player clicks.
    ASSERT_TRUE(ClickAt(play->area, 134 + 9 * 30 + 15, 43 + 15));
    const std::optional<TWindow> end = WaitForTitledWindow(".", 339, 259, 10s);
    ASSERT_TRUE(end) << "the board's own panel shows that it was cleared";
    Shell("xdotool key --window " + end->id + " Escape");
    EXPECT_EQ(game.Wait(15s), 0) << "Quit in the panel ends the game";
    EXPECT_TRUE(fs::exists(folder.path / "board.dat"));
    EXPECT_FALSE(fs::exists(folder.path / "state.dat")) << "the endless game's saved game is left alone";
    EXPECT_FALSE(fs::exists(folder.path / "table.dat")) << "a board keeps no score in the top ten";
}

TEST(DrizzlewickProgram, TheJourneysArePlayedByKeysAndTheirProgressIsKept)
{
    TVirtualDisplay display(TScreenSize{});
    if (!display.name)
        GTEST_SKIP() << "no virtual X server could be started";
    std::optional<TChild> manager;
    ASSERT_TRUE(StartWindowManager(manager)) << "the window manager did not start";
    const TProgramFolder folder;
    // A board of the player's own, the journeys' last chapter: a pair straight above the tube.
    fs::create_directories(folder.path / "my-boards");
    std::ofstream(folder.path / "my-boards" / "pair.board") << "name: Pair\npar: 1\ndrops: 1\nboard:\n"
                                                               ". . . . . . . . 1 1 . . . . . . .\n";
    for (int round = 0; round < 2; ++round) {
        TChild game({folder.Program().string()});
        const std::optional<TWindow> play = PlayWindowAfterTheIntro();
        ASSERT_TRUE(play);
        // The pointer off the board: the keys aim, from straight up.
        Shell("xdotool mousemove 0 0");
        std::this_thread::sleep_for(1500ms);
        Shell("xdotool key --window " + play->id + " j");
        const std::optional<TWindow> journeys = WaitForWindow(571, 475);
        ASSERT_TRUE(journeys) << "J opens the journeys";
        if (round == 1) {
            Shell("xdotool key --window " + journeys->id + " Escape");
            ASSERT_TRUE(WaitUntilGone(571, 475));
            EXPECT_EQ(QuitThroughTheExitConfirmation(game, play->area), 0);
            break;
        }
        // Page Up goes round to the last chapter, the player's own boards; Enter plays the
        // first, and one drop straight up clears it.
        Shell("xdotool key --window " + journeys->id + " Prior sleep 0.3 key --window " + journeys->id +
              " Return");
        ASSERT_TRUE(WaitUntilGone(571, 475));
        const std::optional<TWindow> board = WaitForTitledWindow("^Drizzlewick - Pair$", 800, 600);
        ASSERT_TRUE(board) << "the board plays in the play window";
        std::this_thread::sleep_for(1500ms);
        Shell("xdotool key --window " + board->id + " space");
        const std::optional<TWindow> end = WaitForWindow(339, 413, 12s);
        ASSERT_TRUE(end) << "the board's own panel shows its clear";
        EXPECT_NE(folder.Unseal("journeys.dat").find("my-boards/pair.board\t1\n"), std::string::npos)
            << "the clear is kept at once";
        // Esc is Boards: back to the journeys, and Endless back to the endless game.
        Shell("xdotool key --window " + end->id + " Escape");
        const std::optional<TWindow> again = WaitForWindow(571, 475);
        ASSERT_TRUE(again);
        // Endless's face spans (245, 400) to (355, 440) of the journeys.
        ASSERT_TRUE(ClickAt(again->area, 300, 420));
        ASSERT_TRUE(WaitForTitledWindow("^Drizzlewick$", 800, 600)) << "the endless game is back";
        EXPECT_EQ(QuitThroughTheExitConfirmation(game, play->area), 0);
    }
    EXPECT_NE(folder.Unseal("journeys.dat").find("my-boards/pair.board\t1\n"), std::string::npos)
        << "the progress is kept after a restart";
}

// Where a game stands when the session ends: what the player has there is what must be kept.
enum class TStanding
{
    // A drop has just stuck under a full top row.
    InPlay,
    // A new board still fills (no saved game to continue).
    Filling,
    // A won game's result is open with a name half typed.
    ResultOpen,
    // A message is open over the play window: the score could not be recorded.
    MessageOpen
};

const char* Name(TStanding standing)
{
    switch (standing) {
    case TStanding::InPlay:
        return "in play";
    case TStanding::Filling:
        return "while the board fills";
    case TStanding::ResultOpen:
        return "with the result open";
    case TStanding::MessageOpen:
        return "with a message open";
    }
    return "";
}

// Starts the game in folder and brings it to the standing; false when it did not get there.
bool StartAndStand(std::optional<TChild>& game, const TProgramFolder& folder, TStanding standing)
{
    switch (standing) {
    case TStanding::InPlay:
        // The drop is of another colour than the top row: it sticks under it.
        if (!folder.Seal("state.dat", SavedGame(
                                          0, [](int cell) { return cell < 17; }, 1, 2)))
            return false;
        break;
    case TStanding::Filling:
        break;
    case TStanding::ResultOpen:
    case TStanding::MessageOpen:
        // One shot straight up takes the whole top row and wins.
        if (!folder.Seal("state.dat", SavedGame(
                                          0, [](int cell) { return cell < 17; }, 0, 1)))
            return false;
        if (standing == TStanding::MessageOpen)
            fs::create_directory(folder.path / "table.dat");
        break;
    }
    game.emplace(std::vector<std::string>{folder.Program().string()});
    const std::optional<TWindow> intro = WaitForWindow(256, 333);
    if (!intro || !Shell("xdotool mousemove " + At(intro->area, 128, 160) + " sleep 0.3 key space"))
        return false;
    const std::optional<TWindow> play = WaitForWindow(800, 600, 5s);
    if (!play)
        return false;
    if (standing == TStanding::Filling) {
        std::this_thread::sleep_for(300ms);
        return true;
    }
    // A click straight above the launcher.
    if (!ClickAt(play->area, 400, 300))
        return false;
    if (standing == TStanding::InPlay) {
        std::this_thread::sleep_for(1500ms);
        return true;
    }
    const std::optional<TWindow> result = WaitForWindow(339, 259, 15s);
    if (!result ||
        !Shell("xdotool mousemove " + At(result->area, 170, 130) + " sleep 0.3 type --delay 60 Ka"))
        return false;
    if (standing == TStanding::MessageOpen &&
        (!Shell("xdotool key Return") || !WaitUntil([] { return !MessageBoxes().empty(); }, 5s)))
        return false;
    std::this_thread::sleep_for(300ms);
    return true;
}

// What the ended game left: the game in play settled and saved, the settings written, and
// the name typed in the table.
void ExpectKept(const TProgramFolder& folder, TStanding standing)
{
    const std::string saved = folder.Unseal("state.dat");
    switch (standing) {
    case TStanding::InPlay:
        EXPECT_EQ(BallCount(saved), 18) << "the drop that stuck is kept: " << saved;
        break;
    case TStanding::Filling:
        EXPECT_GT(BallCount(saved), 100) << "the whole new board: " << saved;
        break;
    case TStanding::ResultOpen:
    case TStanding::MessageOpen:
        EXPECT_EQ(saved.substr(0, 2), "0\t") << "the next game: " << saved;
        EXPECT_GT(BallCount(saved), 100) << "the next game's whole board: " << saved;
        break;
    }
    EXPECT_TRUE(fs::exists(folder.path / "state0.dat")) << "the settings are written";
    if (standing == TStanding::ResultOpen) {
        EXPECT_NE(folder.Unseal("table.dat").find("Ka"), std::string::npos)
            << "the name typed so far is kept";
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path))
        EXPECT_NE(entry.path().extension(), ".tmp") << "left behind: " << entry.path();
}

// A session that ends sends TERM and, a moment later, HUP: the first asks the game to
// close, the second belongs to the same request. The game settles at once and is saved with
// the settings and the score, however close the two come.
TEST(DrizzlewickProgram, TheSignalsOfALogoutKeepTheGameTheSettingsAndTheScore)
{
    TVirtualDisplay display(84);
    if (!display.name)
        GTEST_SKIP() << "no virtual X server could be started";
    for (const TStanding standing :
         {TStanding::InPlay, TStanding::Filling, TStanding::ResultOpen, TStanding::MessageOpen}) {
        for (const auto gap : {0ms, 50ms, 150ms}) {
            SCOPED_TRACE(std::string(Name(standing)) + ", HUP " + std::to_string(gap.count()) +
                         " ms after TERM");
            const TProgramFolder folder;
            std::optional<TChild> game;
            ASSERT_TRUE(StartAndStand(game, folder, standing)) << "the game did not get there";
            kill(game->Pid(), SIGTERM);
            std::this_thread::sleep_for(gap);
            kill(game->Pid(), SIGHUP);
            EXPECT_EQ(game->Wait(10s), 0) << "the game ends as closed";
            game.reset();
            ExpectKept(folder, standing);
        }
    }
}

// The display goes away (the X server crashes or its session ends first): the game keeps
// what it has without it and ends within seconds, leaving no process behind.
TEST(DrizzlewickProgram, TheDisplayGoingAwayKeepsEverythingAndEnds)
{
    for (const TStanding standing :
         {TStanding::InPlay, TStanding::Filling, TStanding::ResultOpen, TStanding::MessageOpen}) {
        SCOPED_TRACE(Name(standing));
        TVirtualDisplay display(88);
        if (!display.name)
            GTEST_SKIP() << "no virtual X server could be started";
        const TProgramFolder folder;
        std::optional<TChild> game;
        ASSERT_TRUE(StartAndStand(game, folder, standing)) << "the game did not get there";
        display.Kill();
        EXPECT_TRUE(game->Wait(5s).has_value()) << "the game ends without its display";
        EXPECT_FALSE(Shell("pgrep -f '^" + folder.Program().string() + "' >/dev/null"))
            << "a process is left";
        game.reset();
        ExpectKept(folder, standing);
    }
}

// A message box up before any window of the game (a start that cannot read its pictures)
// goes with a signal or with the display: the program ends at once and leaves no process,
// not even the box's own.
TEST(DrizzlewickProgram, AStartErrorsBoxGoesWithASignalOrTheDisplay)
{
    for (const bool signal : {true, false}) {
        SCOPED_TRACE(signal ? "SIGTERM" : "the display going away");
        TVirtualDisplay display(94);
        if (!display.name)
            GTEST_SKIP() << "no virtual X server could be started";
        const TProgramFolder folder;
        fs::remove(folder.path / "DAT");
        fs::copy(fs::path(DRIZZLEWICK_DIR) / "DAT", folder.path / "DAT", fs::copy_options::recursive);
        fs::resize_file(folder.path / "DAT" / "Obj" / "Exit.dat", 100);
        TChild game({folder.Program().string()}, WithStandardErrorIn(folder.path / "said.txt"));
        ASSERT_TRUE(WaitUntil([] { return !MessageBoxes().empty(); }, 10s)) << "the error is shown";
        if (signal)
            kill(game.Pid(), SIGTERM);
        else
            display.Kill();
        EXPECT_TRUE(game.Wait(2s).has_value()) << "the program ends with its box";
        EXPECT_FALSE(Shell("pgrep -f '^" + folder.Program().string() + "' >/dev/null"))
            << "a process is left";
    }
}

} // namespace
