/*
 * Saves a game as tab-separated text or to a file, wipes the live game with ReleaseBalls and
 * ResetGameState, and checks what a restore brings back. The text holds score, number of colours,
 * penalty interval and misfires left, then the colours in play, the cells and the two drops. Cells
 * name a colour by its position in that list, with -1 for an empty cell. Counters out of range are
 * corrected, while a broken list or board makes the restore fail and leaves the game empty.
 */
#include "GameFixture.h"
#include "ResourcePath.h"

#include <filesystem>

namespace {

TEST_F(GameTest, SavedTextRebuildsTheSameGame)
{
    ASSERT_TRUE(Settle());
    // Lose colour 3 from the list order so that positions differ from template numbers.
    game->colourList = {game->ballTemplates[5], game->ballTemplates[0], game->ballTemplates[2],
                        game->ballTemplates[4], game->ballTemplates[1], game->ballTemplates[3]};
    game->score = 1234;
    game->shotsLeft = 3;
    // Template 5 now stands at position 0, so a restore that took the saved positions for template
    // numbers would give wrong colours.
    const std::string text = game->SaveGameText();
    // The colours are copied out as numbers because ReleaseBalls below does away with the balls
    // themselves.
    std::vector<int> colours;
    for (const OBall* const ball : game->cells)
        colours.push_back(ball == nullptr ? -1 : ball->colour);
    const int current = game->currentBall->colour;
    const int next = game->nextBall->colour;

    // With the live game wiped, whatever is found after the restore can come only from the text.
    game->ReleaseBalls();
    game->ResetGameState();
    ASSERT_TRUE(game->RestoreGameText(text));
    EXPECT_EQ(game->SaveGameText(), text);
    EXPECT_EQ(game->score, 1234);
    EXPECT_EQ(game->shotsLeft, 3);
    for (int cell = 0; cell < OGameWindow::cellCount; ++cell) {
        const OBall* const ball = game->cells[static_cast<std::size_t>(cell)];
        EXPECT_EQ(ball == nullptr ? -1 : ball->colour, colours[static_cast<std::size_t>(cell)]);
        if (ball != nullptr) {
            EXPECT_EQ(ball->ballState, OBall::Resting);
            // Restored balls stand in their places at once. The fill that brings in a new board is
            // not run, which is also why busy is false and fillTotal is 0 below.
            EXPECT_EQ(ball->relPos.y, OGameWindow::CellPosition(cell).y);
        }
    }
    EXPECT_EQ(game->currentBall->colour, current);
    EXPECT_EQ(game->nextBall->colour, next);
    EXPECT_TRUE(Armed());
    EXPECT_FALSE(game->busy);
    EXPECT_EQ(game->fillTotal, 0);
}

TEST_F(GameTest, RestoreCorrectsCountersAndRejectsBrokenBoards)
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
    // Steps past four tabs to find where the colour list starts. In a text beginning
    // "0\t6\t6\t6\t" the index goes 2, 4, 6, 8.
    std::size_t counters = 0;
    for (int field = 0; field < 4; ++field)
        counters = board.find('\t', counters) + 1;
    const std::string tail = board.substr(counters);
    // A negative or empty score becomes 0. The interval is held between 1 and the most the level
    // allows, so 6 becomes 2 at level 2, and 9 becomes 6 at level 0. Misfires left cannot exceed
    // the interval, and 0 is replaced by it. An empty colour count or a text that stops after the
    // counters is refused.
    const std::vector<TCase> cases = {
        {2, "50\t6\t6\t6\t" + tail, true, 50, 6, 2, 2}, {0, "-5\t6\t9\t0\t" + tail, true, 0, 6, 6, 6},
        {1, "\t6\t3\t2\t" + tail, true, 0, 6, 3, 2},    {0, "7\t6\t0\t5\t" + tail, true, 7, 6, 1, 1},
        {0, "7\t\t4\t4\t" + tail, false, 0, 0, 0, 0},   {0, "7\t6\t4\t", false, 0, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        Reopen(c.level);
        ASSERT_TRUE(Settle());
        game->ReleaseBalls();
        game->ResetGameState();
        EXPECT_EQ(game->RestoreGameText(c.text), c.restored) << c.text.substr(0, 12);
        if (!c.restored) {
            EXPECT_EQ(BallCount(), 0);
            EXPECT_EQ(game->currentBall, nullptr);
            EXPECT_EQ(game->score, 0);
            // A refused text leaves no balls and no drop, so a new board is set up before moving
            // on.
            game->NewBoard();
            continue;
        }
        EXPECT_EQ(game->score, c.score);
        EXPECT_EQ(game->colourCount, c.colourCount);
        EXPECT_EQ(game->penaltyInterval, c.interval);
        EXPECT_EQ(game->shotsLeft, c.shotsLeft);
        EXPECT_EQ(BallCount(), 2);
    }
}

TEST_F(GameTest, RestoreFailsCleanlyOnColoursOutsideTheList)
{
    struct TCase
    {
        const char* what;
        std::string text;
    };
    // With three colours in play the valid positions are 0 to 2, so 3 is just outside; below 0
    // only -1 has a meaning, and templates run from 0 to 5.
    const std::vector<TCase> cases = {
        {"cell equal to colourCount", PositionText({{0, 0}, {5, 3}}, 0, 0, 10, 3, 3, 3)},
        {"cell below -1", PositionText({{0, 0}, {5, -2}})},
        {"template 6", "0\t1\t1\t1\t6\t"},
    };
    for (const TCase& c : cases) {
        game->ReleaseBalls();
        game->ResetGameState();
        // In the first two cases cell 0 is valid and comes before the bad cell 5, so a ball may
        // already exist when the restore fails. The count taken here shows whether it was released
        // again.
        const std::size_t liveCleared = LiveObjects().Size();
        EXPECT_FALSE(game->RestoreGameText(c.text)) << c.what;
        EXPECT_EQ(LiveObjects().Size(), liveCleared) << c.what << ": no stray balls";
        EXPECT_EQ(BallCount(), 0) << c.what;
        EXPECT_EQ(game->score, 0) << c.what;
        game->NewBoard();
    }
}

TEST_F(GameTest, EmptySavedBoardStartsANewGame)
{
    ASSERT_TRUE(Settle());
    game->ReleaseBalls();
    game->ResetGameState();
    // The saved score of 500 is dropped together with the empty board, yet the restore still
    // reports success. The new board fills with 153 balls, nine rows of 17.
    ASSERT_TRUE(game->RestoreGameText(PositionText({}, 0, 0, 500)));
    EXPECT_EQ(game->score, 0);
    EXPECT_TRUE(game->busy);
    EXPECT_EQ(game->fillTotal, 153);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(BallCount(), 153);
}

TEST_F(GameTest, DropInFlightIsSavedAsTheLaunchersDrop)
{
    Position({{0, 1}, {1, 2}}, 3, 4);
    Launch(400, 300, 3, -8);
    // The drop must still be in flight when the text is taken; the assertion below guards against
    // it having stuck already.
    Step(3);
    ASSERT_EQ(game->currentBall->ballState, OBall::Moving);
    const std::string text = game->SaveGameText();
    game->ReleaseBalls();
    game->ResetGameState();
    ASSERT_TRUE(game->RestoreGameText(text));
    EXPECT_EQ(game->currentBall->colour, 3);
    EXPECT_EQ(game->nextBall->colour, 4);
    EXPECT_TRUE(Armed());
}

TEST_F(GameTest, SavedFileIsWrittenOnlyWithAutoSave)
{
    const std::filesystem::path file = PlayerFilePath("state.dat");
    // A file left from an earlier run would make the first check fail.
    std::filesystem::remove(file);
    AutoSave = false;
    game->SaveGame();
    EXPECT_FALSE(std::filesystem::exists(file));
    AutoSave = true;
    Position({{0, 1}, {1, 2}}, 3, 4, 77);
    game->SaveGame();
    ASSERT_TRUE(std::filesystem::exists(file));
    game->ReleaseBalls();
    game->ResetGameState();
    EXPECT_TRUE(game->RestoreGame());
    EXPECT_EQ(game->score, 77);
    // The file still exists at this point, so a restore that looked only for the file would
    // succeed.
    AutoSave = false;
    game->ReleaseBalls();
    game->ResetGameState();
    EXPECT_FALSE(game->RestoreGame()) << "without AutoSave the saved game is ignored";
    game->NewBoard();
    std::filesystem::remove(file);
}

} // namespace
