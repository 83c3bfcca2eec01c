// The board editor of the real program under Xvfb and openbox, driven with xdotool as a
// player would: a new board painted with clicks and keys, named, saved with Ctrl+S, and
// the file read back as a board.

#include "BoardFile.h"
#include "Harness.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace harness;

// A program folder of the test's own, removed at the end.
class TEditorFolder
{
public:
    TEditorFolder()
    {
        path = fs::temp_directory_path() / ("drizzlewick-editor-e2e-" + std::to_string(getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
        fs::copy_file(DRIZZLEWICK_PROGRAM, path / "drizzlewick");
        for (const char* folder : {"DAT", "CLP", "WAV"})
            fs::create_directory_symlink(fs::path(DRIZZLEWICK_DIR) / folder, path / folder);
        fs::create_symlink(fs::path(DRIZZLEWICK_DIR) / "drizzlewick-text.so", path / "drizzlewick-text.so");
    }
    ~TEditorFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    TEditorFolder(const TEditorFolder&) = delete;
    TEditorFolder& operator=(const TEditorFolder&) = delete;

    fs::path Program() const { return path / "drizzlewick"; }

    fs::path path;
};

struct TEditorWindow
{
    std::string id;
    TGeometry area;
};

std::optional<TEditorWindow> WaitForEditor(const std::string& title, std::chrono::milliseconds limit = 8s)
{
    std::optional<TEditorWindow> found;
    WaitUntil(
        [&] {
            std::istringstream ids(
                Output("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null"));
            for (std::string id; std::getline(ids, id);) {
                const TGeometry area = ClientArea(id);
                if (area.width == 800 && area.height == 600) {
                    found = TEditorWindow{id, area};
                    return true;
                }
            }
            return false;
        },
        limit);
    return found;
}

std::string At(const TGeometry& area, int x, int y)
{
    return std::to_string(area.x + x) + " " + std::to_string(area.y + y);
}

bool ClickAt(const TGeometry& area, int x, int y)
{
    return Shell("xdotool mousemove --sync " + At(area, x - 5, y - 3) + " sleep 0.05 mousemove --sync " +
                 At(area, x, y) + " sleep 0.1 click 1");
}

// The middle of a cell's stain in the editor, which places the cells as the play window does.
bool ClickCell(const TGeometry& area, int column, int row)
{
    const TScenePoint at = Board::CellPosition(row * Board::columns + column);
    return ClickAt(area, static_cast<int>(at.x) + 15, static_cast<int>(at.y) + 15);
}

std::string Slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A new board painted with the mouse and the keys, named and saved with Ctrl+S; Esc then
// closes the editor, which has nothing unsaved.
TEST(DrizzlewickEditor, PaintsANewBoardWithClicksAndKeysAndSavesIt)
{
    TVirtualDisplay display(104);
    if (!display.name)
        GTEST_SKIP() << "no virtual X server could be started";
    std::optional<TChild> manager;
    ASSERT_TRUE(StartWindowManager(manager)) << "the window manager did not start";
    const TEditorFolder folder;
    const fs::path board = folder.path / "mine.board";
    TChild editor({folder.Program().string(), "--edit", board.string()});
    const std::optional<TEditorWindow> window = WaitForEditor("Drizzlewick board editor - mine.board");
    ASSERT_TRUE(window) << "the editor opens on a new file";
    std::this_thread::sleep_for(500ms);
    const TGeometry& area = window->area;

    // Yellow from the palette (its second swatch), two stains of the top row.
    ASSERT_TRUE(ClickAt(area, 37, 127));
    ASSERT_TRUE(ClickCell(area, 7, 0));
    ASSERT_TRUE(ClickCell(area, 8, 0));
    // The keys: from the last cell painted, one row down, bluish green; then to the left,
    // and sky blue there.
    ASSERT_TRUE(Shell("xdotool key --delay 80 Down 3 Left 4"));
    // The name, typed into its field.
    ASSERT_TRUE(ClickAt(area, 330, 537));
    ASSERT_TRUE(Shell("xdotool type --delay 60 'Clicks and keys'"));
    std::this_thread::sleep_for(200ms);
    const std::optional<TScreenshot> shot = Screenshot("drizzlewick-editor-e2e-");
    ASSERT_TRUE(Shell("xdotool key ctrl+s"));
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(board); }, 5s)) << "Ctrl+S saves";
    ASSERT_TRUE(WaitForEditor("Drizzlewick board editor - Clicks and keys", 3s))
        << "the title shows the name";

    TBoardDesign saved;
    std::string error;
    ASSERT_TRUE(ReadBoardFile(board, saved, error)) << error << "\n" << Slurp(board);
    EXPECT_EQ(saved.name, "Clicks and keys");
    EXPECT_EQ(saved.par, 1);
    EXPECT_EQ(saved.penalty, 0);
    TBoardDesign expected = saved;
    expected.cells = EmptyBoardCells();
    expected.cells[7] = 1;
    expected.cells[8] = 1;
    expected.cells[Board::columns + 8] = 2;
    expected.cells[Board::columns + 7] = 3;
    EXPECT_EQ(saved.cells, expected.cells) << Slurp(board);

    // The stains are drawn where the play window draws them: a yellow stain's middle is
    // yellow, an empty cell's paper is not.
    ASSERT_TRUE(shot);
    const TScenePoint yellow = Board::CellPosition(7);
    const std::uint32_t stain =
        shot->At(area.x + static_cast<int>(yellow.x) + 15 - 8, area.y + static_cast<int>(yellow.y) + 15);
    EXPECT_GT(stain >> 16 & 0xFF, 0xB0) << std::hex << stain;
    EXPECT_GT(stain >> 8 & 0xFF, 0x90) << std::hex << stain;
    EXPECT_LT(stain & 0xFF, 0x70) << std::hex << stain;

    ASSERT_TRUE(Shell("xdotool windowactivate --sync " + window->id + " key Escape"));
    EXPECT_EQ(editor.Wait(8s), std::optional<int>(0)) << "Esc closes an editor with nothing unsaved";

    // The saved board plays.
    TChild game({folder.Program().string(), "--board", board.string()});
    EXPECT_TRUE(WaitForEditor("Drizzlewick - Clicks and keys")) << "the saved file plays as a board";
    kill(game.Pid(), SIGTERM);
    EXPECT_EQ(game.Wait(10s), std::optional<int>(0));
}

// What --edit refuses before any window opens: no file named, or a file that is no board.
TEST(DrizzlewickEditor, RefusesAMissingArgumentAndABrokenBoard)
{
    const TEditorFolder folder;
    const fs::path broken = folder.path / "broken.board";
    std::ofstream(broken) << "name: Broken\npar: 1\nboard:\n. . 1\n";
    const fs::path said = folder.path / "said.txt";
    EXPECT_EQ(ShellExitCode(folder.Program().string() + " --edit 2>" + said.string()), 2);
    EXPECT_NE(Slurp(said).find("Usage:"), std::string::npos) << Slurp(said);
    EXPECT_EQ(ShellExitCode(folder.Program().string() + " --edit " + broken.string() + " 2>" + said.string()),
              2);
    EXPECT_NE(Slurp(said).find(broken.string() + ":4: row 0 has 3 cells"), std::string::npos) << Slurp(said);
}

} // namespace
