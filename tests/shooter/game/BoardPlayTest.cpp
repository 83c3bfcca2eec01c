#include "PlayFixture.h"
#include "ResourcePath.h"
#include "ScoresTable.h"
#include "Wndboardend.h"
#include "Wndresult.h"

#include <filesystem>

namespace {

// A hand-made board played in the play window: it keeps to itself, away from the endless
// game's saved game and scores.
class BoardPlayTest : public PlayTest
{
protected:
    void SetUp() override
    {
        design.name = "Two pairs";
        design.par = 2;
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
    for (int cell = 0; cell < OGameWindow::cellCount; ++cell)
        EXPECT_EQ(game->Model().CellColour(cell), design.cells[static_cast<std::size_t>(cell)]) << cell;
    EXPECT_EQ(game->Model().CurrentBall()->colour, 0);
    FireAt(8);
    EXPECT_FALSE(game->gameOverPending);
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
    bool allow = false;
    game->QueryClose(&allow);
    ASSERT_TRUE(allow);
    Close();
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
    boardToPlay->design.name = "Pair, changed";
    Open(0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(game->board->shots, 0);
    EXPECT_EQ(game->Model().CellColour(8), 0);
}

} // namespace
