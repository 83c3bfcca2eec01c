/*
 * Plays hand-made boards through the play window and checks how they start, end, restart, are
 * saved and are reached from the journeys window. The board tests hand their design over before
 * the window opens, while the journeys tests begin in the endless game and switch to a board from
 * there. Time moves by Step and Settle, so a test has to let the board come to rest before it
 * reads the model or shoots again. The end of a game is first just a pending flag, and the WakeUp
 * key makes the window act on it. One further test reads a folder tree of chapters without a
 * window.
 */
#include "JourneyProgress.h"
#include "Journeys.h"
#include "PlayFixture.h"
#include "ResourcePath.h"
#include "ScoresTable.h"
#include "Wndboardend.h"
#include "Wndexit.h"
#include "Wndjourneys.h"
#include "Wndresult.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace {

// A hand-made board played in the play window: it keeps to itself, away from the endless
// game's saved game and scores.
class BoardPlayTest : public PlayTest
{
protected:
    void SetUp() override
    {
        // The design goes into boardToPlay before PlayTest::SetUp runs, because the window opened
        // there has to find the board waiting.
        design.name = "Two pairs";
        design.par = 2;
        // The drops are worked out for a clear in two shots: colour 0 joins the pair at cells 8
        // and 9, then colour 3 joins the pair at cells 0 and 1. That equals the par of 2.
        design.drops = {0, 3, 0};
        // A pair of the first colour straight above the launcher, and a pair of the fourth in
        // the top left corner.
        design.cells[8] = 0;
        design.cells[9] = 0;
        design.cells[0] = 3;
        design.cells[1] = 3;
        boardToPlay = OGameWindow::TBoardPlay{design, "pair.board", 0, ""};
        keepGames = true;
        PlayTest::SetUp();
        ASSERT_TRUE(Settle());
    }

    // Fires at the middle of the cell, as a click there does.
    void FireAt(int cell)
    {
        // CellPosition gives the corner where a ball is drawn. Cells in a row lie 30 apart, so 15
        // more on each axis is the middle: cell 8 at (374, 43) is shot at through (389, 58). A
        // failed ASSERT in here leaves this helper but not the test that called it.
        const TScenePoint at = OGameWindow::CellPosition(cell);
        game->Fire(static_cast<int>(at.x) + 15, static_cast<int>(at.y) + 15);
        ASSERT_TRUE(RunWhileBusy());
        Step(2);
        ASSERT_TRUE(Settle());
    }

    TBoardDesign design;
};

TEST_F(BoardPlayTest, ABoardStartsAsDrawnAndItsClearShowsItsOwnPanel)
{
    // The design uses the same cell numbers as the model, so the two can be compared index by
    // index, empty cells included.
    for (int cell = 0; cell < OGameWindow::cellCount; ++cell)
        EXPECT_EQ(game->Model().CellColour(cell), design.cells[static_cast<std::size_t>(cell)]) << cell;
    EXPECT_EQ(game->Model().CurrentBall()->colour, 0);
    FireAt(8);
    EXPECT_FALSE(game->gameOverPending);
    // After the first shot the colour 3 pair is still there, so the game goes on; the second drop
    // is colour 3 and takes it.
    FireAt(1);
    ASSERT_TRUE(game->gameOverPending);
    Key(game, VirtualKey::WakeUp);
    EXPECT_EQ(Find<OWndResult>(), nullptr) << "a board has no result window nor top ten";
    OWndBoardEnd* const end = Find<OWndBoardEnd>();
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->cleared);
    EXPECT_EQ(end->shots, 2);
    EXPECT_EQ(end->par, 2);
    Click(end, end->retryButton);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(game->board->shots, 0);
    EXPECT_EQ(game->Model().CellColour(8), 0) << "Retry plays the board again";
}

TEST_F(BoardPlayTest, RRestartsTheBoardAtOnce)
{
    FireAt(8);
    ASSERT_EQ(game->board->shots, 1);
    // One shot has moved the fixed drops from 0 on to 3, so the return to colour 0 below shows
    // that the sequence was wound back too.
    ASSERT_EQ(game->Model().CurrentBall()->colour, 3);
    Key(game, 'R');
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Find<OWndBoardEnd>(), nullptr);
    EXPECT_EQ(game->board->shots, 0);
    EXPECT_EQ(game->Model().CurrentBall()->colour, 0) << "the fixed drops start again";
    EXPECT_EQ(game->Model().CellColour(8), 0);
}

TEST_F(BoardPlayTest, ABoardIsContinuedFromItsOwnFileAndTheEndlessGameIsLeftAlone)
{
    FireAt(8);
    const std::string position = game->Model().SaveGameText();
    const int dealt = game->Model().DropsDealt();
    // Starts as false, so that a true can come from nowhere but QueryClose.
    bool allow = false;
    game->QueryClose(&allow);
    ASSERT_TRUE(allow);
    Close();
    // A board is kept in board.dat, and state.dat belongs to the endless game; a state.dat here
    // would mean that the board had taken the endless game's place.
    EXPECT_FALSE(std::filesystem::exists(PlayerFilePath("state.dat")));
    EXPECT_TRUE(std::filesystem::exists(PlayerFilePath("board.dat")));

    Open(0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(game->Model().SaveGameText(), position);
    EXPECT_EQ(game->board->shots, 1);
    EXPECT_EQ(game->Model().CurrentBall()->colour, 3);
    EXPECT_EQ(game->Model().DropsDealt(), dealt) << "the fixed drops go on where they were";

    // Another board, or this one changed, starts afresh.
    Close();
    // Changing the name alone is enough to make the saved position belong to another board. Cell 8
    // tells the two outcomes apart: its pair was shot away in the saved position and is back on a
    // fresh board.
    boardToPlay->design.name = "Pair, changed";
    Open(0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(game->board->shots, 0);
    EXPECT_EQ(game->Model().CellColour(8), 0);
}

// Aims and fires as a player pointing degrees from straight up does.
void FireAtAngle(OGameWindow* game, double degrees)
{
    // The angle is measured from straight up, so sine gives x and cosine gives y, which is
    // subtracted because y grows downwards. At -79 degrees the point lies about 250 left of the
    // pivot and 49 above it.
    const double a = degrees * std::numbers::pi / 180;
    const int x = static_cast<int>(std::lround(Board::pivotX + 255 * std::sin(a)));
    const int y = static_cast<int>(std::lround(Board::pivotY - 255 * std::cos(a)));
    game->Aim(x, y);
    game->Fire(x, y);
}

TEST(Journeys, ChaptersComeInTheOrderOfTheirFoldersWithThePlayersOwnBoardsLast)
{
    // The process id keeps test runs going on at the same time out of each other's folders.
    // Clearing the folder first matters because a failed ASSERT skips the removal at the end.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("journeys-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    const std::string board = "name: A\npar: 1\nboard:\n1 1 . . . . . . . . . . . . . . .\n";
    // Folders and files are made in the reverse of the expected order, so a loader that kept the
    // order of creation would fail. Each stream is a temporary that closes at the end of its
    // statement, so the files are complete before LoadJourneys reads them.
    std::filesystem::create_directories(root / "shipped" / "02-second");
    std::filesystem::create_directories(root / "shipped" / "01-first");
    std::filesystem::create_directories(root / "own");
    std::ofstream(root / "shipped" / "01-first" / "chapter.txt")
        << "# the first\nname: Beginnings\nidea: Easy\n";
    std::ofstream(root / "shipped" / "01-first" / "b.board") << board;
    std::ofstream(root / "shipped" / "01-first" / "a.board") << board;
    std::ofstream(root / "shipped" / "02-second" / "a.board") << board;
    std::ofstream(root / "own" / "mine.board") << board;
    // It has a name but no par and no cells, so it has to turn up among the problems and not among
    // the boards.
    std::ofstream(root / "own" / "broken.board") << "name: B\n";

    const std::vector<TJourneyChapter> chapters = LoadJourneys(root / "shipped", root / "own");
    ASSERT_EQ(chapters.size(), 3u);
    EXPECT_EQ(chapters[0].name, "Beginnings");
    EXPECT_EQ(chapters[0].idea, "Easy");
    ASSERT_EQ(chapters[0].boards.size(), 2u);
    EXPECT_EQ(chapters[0].boards[0].key, "01-first/a.board");
    EXPECT_EQ(chapters[1].name, "02-second") << "without chapter.txt the folder names the chapter";
    EXPECT_EQ(chapters[2].name, "My boards");
    ASSERT_EQ(chapters[2].boards.size(), 1u);
    EXPECT_EQ(chapters[2].boards[0].key, "my-boards/mine.board");
    ASSERT_EQ(chapters[2].problems.size(), 1u) << "a broken board of the player's is named, not hidden";
    EXPECT_NE(chapters[2].problems[0].find("broken.board"), std::string::npos);
    std::filesystem::remove_all(root);
}

class JourneysTest : public PlayTest
{
protected:
    void SetUp() override
    {
        keepGames = true;
        PlayTest::SetUp();
        ASSERT_TRUE(Settle());
    }
};

TEST_F(JourneysTest, ABoardChosenPlaysHereItsClearIsKeptAndEndlessTakesTheGameUpAgain)
{
    // A score of 77 marks this endless game, so a fresh one could not pass for it when the texts
    // are compared at the end.
    game->score = 77;
    const std::string endless = game->Model().SaveGameText();
    Key(game, 'J');
    OWndJourneys* const journeys = Find<OWndJourneys>();
    ASSERT_NE(journeys, nullptr);
    ASSERT_FALSE(journeys->chapters.empty()) << "the game's boards are found through its resources";
    Key(journeys, VirtualKey::Enter);
    ASSERT_TRUE(game->board);
    EXPECT_EQ(game->board->key, "01-first-light/01-first-light.board") << "the first board not cleared yet";
    std::string kept;
    EXPECT_TRUE(TScoresTable().ReadText(PlayerFilePath("state.dat"), kept))
        << "the endless game was kept before the board came";
    ASSERT_TRUE(Settle());

    // The first board's one shot banks off the left wall.
    FireAtAngle(game, -79);
    // The limit of 2000 ticks turns a shot that never clears the board into a failed assertion
    // instead of an endless loop.
    for (int tick = 0; tick < 2000 && !game->gameOverPending; ++tick)
        Step();
    ASSERT_TRUE(game->gameOverPending);
    Key(game, VirtualKey::WakeUp);
    OWndBoardEnd* const end = Find<OWndBoardEnd>();
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->cleared);
    EXPECT_TRUE(end->best);
    // A new object loaded from the file shows that the clear was written down, not merely
    // remembered by the window.
    TJourneyProgress progress;
    progress.Load();
    EXPECT_EQ(progress.BestShots("01-first-light/01-first-light.board"), 1);

    // Counted while the panel is open. The journeys window replaces the panel, so the number must
    // come out the same; one more would mean that the panel had stayed behind.
    const std::size_t windowsWithPanel = platform.Windows().size();
    Key(end, VirtualKey::Escape);
    Pump();
    Step();
    Pump();
    OWndJourneys* const again = Find<OWndJourneys>();
    EXPECT_EQ(platform.Windows().size(), windowsWithPanel) << "the panel's window went as the journeys' came";
    ASSERT_NE(again, nullptr) << "Boards goes back to the journeys";
    Click(again, again->endlessButton);
    Pump();
    EXPECT_EQ(Find<OWndBoardEnd>(), nullptr);
    EXPECT_EQ(Find<OWndJourneys>(), nullptr);
    EXPECT_FALSE(game->disabled) << "the play window takes the player's input again";
    EXPECT_FALSE(game->board);
    EXPECT_EQ(game->Model().SaveGameText(), endless) << "the endless game goes on where it was left";

    // And Quit ends the game as it always does.
    Click(game, game->closeButton);
    OWndExit* const exit = Find<OWndExit>();
    ASSERT_NE(exit, nullptr);
    Click(exit, exit->quitButton);
    for (int tick = 0; tick < 2000 && OWindow::IsLiveWindow(game); ++tick) {
        Step();
        Pump();
    }
    EXPECT_FALSE(OWindow::IsLiveWindow(game));
    // The window is gone by now, so the pointer is cleared before the fixture's teardown can use
    // it.
    game = nullptr;
}

} // namespace
