/*
 * Checks that a game turned into tab-separated text comes back the same, and that text which
 * cannot be used leaves an empty game behind. The text holds four counters (score, colour count,
 * penalty interval, shots left), then the colour list, the cells and the two drops. Before each
 * restore the running game is emptied with ReleaseBalls and ResetGameState, so what is read
 * afterwards comes from the text. The last test goes through a file as well, which depends on the
 * shared AutoSave switch and data folder.
 */
#include "SavedGame.h"

#include "ModelFixture.h"
#include "ResourcePath.h"

#include <filesystem>
#include <unistd.h>

namespace {

TEST_F(ModelTest, SavedTextRebuildsTheSameGame)
{
    ASSERT_TRUE(Settle());
    // The board of a new game under a colour list whose positions differ from the colour
    // numbers, with a score and a misfire count of its own.
    const std::array<int, 6> list{5, 0, 2, 4, 1, 3};
    std::string text = "1234\t6\t6\t3\t";
    for (const int colour : list)
        text += std::to_string(colour) + '\t';
    std::vector<int> colours;
    for (int cell = 0; cell < TGameModel::cellCount; ++cell) {
        const int colour = game.CellColour(cell);
        // The text stores a cell as a position in the colour list, not as a colour number: with
        // this list a 0 has to come back as colour 5. An empty cell is -1 and is not looked up.
        colours.push_back(colour < 0 ? -1 : list[static_cast<std::size_t>(colour)]);
        text += std::to_string(colour) + '\t';
    }
    text += "2\t3\t";

    game.ReleaseBalls();
    game.ResetGameState();
    ASSERT_TRUE(game.RestoreGameText(text));
    EXPECT_EQ(game.SaveGameText(), text);
    EXPECT_EQ(game.Score(), 1234);
    EXPECT_EQ(game.ShotsLeft(), 3);
    for (int cell = 0; cell < TGameModel::cellCount; ++cell) {
        EXPECT_EQ(game.CellColour(cell), colours[static_cast<std::size_t>(cell)]);
        if (const TStain* const stain = game.Cell(cell)) {
            EXPECT_EQ(stain->state, TStain::Resting);
            EXPECT_EQ(stain->y, Board::CellPosition(cell).y);
        }
    }
    // The drops go through the list too: the text says 2 and 3, and list[2] is 2 while list[3] is
    // 4.
    EXPECT_EQ(game.CurrentBall()->colour, 2);
    EXPECT_EQ(game.NextBall()->colour, 4);
    EXPECT_TRUE(game.Armed());
    EXPECT_FALSE(game.Busy());
    EXPECT_EQ(game.FillTotal(), 0);
}

TEST_F(ModelTest, RestoreCorrectsCountersAndRejectsBrokenBoards)
{
    struct TCase
    {
        int level;
        std::string text;
        bool restored;
        int score, colourCount, interval, shotsLeft;
    };
    // Everything after the four counters: the colour list, the cells and the two drops.
    const std::string board = PositionText({{0, 1}, {20, 0}}, 1, 0);
    std::size_t counters = 0;
    // Each pass moves just behind the next tab, so after four passes counters is the offset of the
    // colour list.
    for (int field = 0; field < 4; ++field)
        counters = board.find('\t', counters) + 1;
    const std::string tail = board.substr(counters);
    // Counters out of range are corrected, not refused. At level 2 an interval of 6 comes down to
    // 2 and takes the shots left with it; at level 0 an interval of 9 becomes 6 and one of 0
    // becomes 1, no shots left become a full interval, and a negative or empty score becomes 0. An
    // empty colour count, or text that ends after the counters, fails the restore.
    const std::vector<TCase> cases = {
        {2, "50\t6\t6\t6\t" + tail, true, 50, 6, 2, 2}, {0, "-5\t6\t9\t0\t" + tail, true, 0, 6, 6, 6},
        {1, "\t6\t3\t2\t" + tail, true, 0, 6, 3, 2},    {0, "7\t6\t0\t5\t" + tail, true, 7, 6, 1, 1},
        {0, "7\t\t4\t4\t" + tail, false, 0, 0, 0, 0},   {0, "7\t6\t4\t", false, 0, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        Open(c.level);
        ASSERT_TRUE(Settle());
        game.ReleaseBalls();
        game.ResetGameState();
        EXPECT_EQ(game.RestoreGameText(c.text), c.restored) << c.text.substr(0, 12);
        if (!c.restored) {
            EXPECT_EQ(BallCount(), 0);
            EXPECT_EQ(game.CurrentBall(), nullptr);
            EXPECT_EQ(game.NextBall(), nullptr);
            EXPECT_EQ(game.Score(), 0);
            continue;
        }
        EXPECT_EQ(game.Score(), c.score);
        EXPECT_EQ(game.ColourCount(), c.colourCount);
        EXPECT_EQ(game.PenaltyInterval(), c.interval);
        EXPECT_EQ(game.ShotsLeft(), c.shotsLeft);
        EXPECT_EQ(BallCount(), 2);
    }
}

TEST_F(ModelTest, RestoreFailsCleanlyOnColoursOutsideTheList)
{
    struct TCase
    {
        const char* what;
        std::string text;
    };
    // With three colours the valid cell values are -1 to 2, so 3 is the first one too high. The
    // last text gives 6 as its first colour list entry, where 0 to 5 are valid, and ends there.
    const std::vector<TCase> cases = {
        {"cell equal to colourCount", PositionText({{0, 0}, {5, 3}}, 0, 0, 10, 3, 3, 3)},
        {"cell below -1", PositionText({{0, 0}, {5, -2}})},
        {"template 6", "0\t1\t1\t1\t6\t"},
    };
    for (const TCase& c : cases) {
        game.ReleaseBalls();
        game.ResetGameState();
        EXPECT_FALSE(game.RestoreGameText(c.text)) << c.what;
        EXPECT_EQ(BallCount(), 0) << c.what;
        EXPECT_EQ(game.CurrentBall(), nullptr) << c.what << ": no stray drop";
        EXPECT_EQ(game.NextBall(), nullptr) << c.what << ": no stray preview";
        EXPECT_EQ(game.Score(), 0) << c.what;
    }
}

// A board without a single stain is accepted but not continued: the saved 500 points are dropped
// and a new board begins to fill, with all 153 stains still to come when the restore returns.
TEST_F(ModelTest, EmptySavedBoardStartsANewGame)
{
    ASSERT_TRUE(Settle());
    game.ReleaseBalls();
    game.ResetGameState();
    ASSERT_TRUE(game.RestoreGameText(PositionText({}, 0, 0, 500)));
    EXPECT_EQ(game.Score(), 0);
    EXPECT_TRUE(game.Busy());
    EXPECT_EQ(game.FillTotal(), 153);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(BallCount(), 153);
}

TEST_F(ModelTest, DropInFlightIsSavedAsTheLaunchersDrop)
{
    Position({{0, 1}, {1, 2}}, 3, 4);
    Launch(400, 300, 3, -8);
    // Three ticks keep the drop in the air, so the save happens in mid-flight. Position and
    // velocity are lost; only the colour returns, in an armed launcher.
    Step(3);
    ASSERT_EQ(game.CurrentBall()->state, TStain::Moving);
    const std::string text = game.SaveGameText();
    game.ReleaseBalls();
    game.ResetGameState();
    ASSERT_TRUE(game.RestoreGameText(text));
    EXPECT_EQ(game.CurrentBall()->colour, 3);
    EXPECT_EQ(game.NextBall()->colour, 4);
    EXPECT_TRUE(game.Armed());
}

TEST_F(ModelTest, SavedFileIsWrittenOnlyWithAutoSave)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("drizzlewick-rules-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    SetDataFolder(folder);
    const std::filesystem::path file = PlayerFilePath("state.dat");
    AutoSave = false;
    // A save skipped because AutoSave is off still reports success, so only the missing file shows
    // that nothing was written.
    EXPECT_TRUE(SaveGameFile(game.SaveGameText()));
    EXPECT_FALSE(std::filesystem::exists(file));
    AutoSave = true;
    Position({{0, 1}, {1, 2}}, 3, 4, 77);
    EXPECT_TRUE(SaveGameFile(game.SaveGameText()));
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string text = game.SaveGameText();
    game.ReleaseBalls();
    game.ResetGameState();
    EXPECT_TRUE(game.RestoreGameText(SavedGameFileText()));
    EXPECT_EQ(game.Score(), 77);
    EXPECT_EQ(game.SaveGameText(), text);
    // The file written above is still in the folder, so the empty text comes from the switch
    // alone.
    AutoSave = false;
    game.ReleaseBalls();
    game.ResetGameState();
    EXPECT_TRUE(SavedGameFileText().empty()) << "without AutoSave the saved game is ignored";
    // The data folder outlives this test's game, so it must stop pointing at the folder before
    // that is deleted.
    SetDataFolder({});
    std::filesystem::remove_all(folder);
}

} // namespace
