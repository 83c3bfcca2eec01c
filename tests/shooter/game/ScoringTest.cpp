/*
 * Checks how misfires lead to penalties, how colours leave play, how a penalty moves the board and
 * how a game ends. The first tests call CountMisfire and CheckLostColours directly, without flying
 * a drop; PenaltyTest then follows a real misfire through the pause, the shift and the new top
 * row. The counters hang together: shotsLeft counts down to a penalty, which shortens
 * penaltyInterval and refills shotsLeft from it, and losing a colour lowers the interval too.
 */
#include "GameFixture.h"

#include <algorithm>
#include <set>

namespace {

// The misfires after which penalties come, from a new game at the level with the given
// number of colours in play.
std::vector<int> PenaltyRhythm(OGameWindow& game, int colours, int penalties)
{
    game.colourCount = colours;
    std::vector<int> rhythm;
    int misfires = 0;
    while (static_cast<int>(rhythm.size()) < penalties) {
        // CountMisfire sets the result to 2 when a penalty is due. Without the reset, the misfires
        // after it would also be taken for penalties.
        game.shotResult = 0;
        game.CountMisfire(5000);
        ++misfires;
        if (game.shotResult == 2) {
            // Fewer colours bring more lines: six give 1, two give 5.
            EXPECT_EQ(game.penaltyLines, 7 - colours);
            EXPECT_EQ(game.pauseStart, 5000u);
            rhythm.push_back(misfires);
            misfires = 0;
        }
    }
    return rhythm;
}

TEST_F(GameTest, PenaltiesComeAfterFewerMisfiresUntilTheIntervalRunsOut)
{
    struct TCase
    {
        int level;
        int colours;
        std::vector<int> rhythm;
    };
    // After an interval of 1 the next one starts over from a value that fits colours - 2 * level,
    // but at least 1: 6 at level 0 and 4 at level 1 with six colours, 2 at level 0 with two. At
    // level 2 with four colours that is 0, raised to 1, hence 2, 1, 1, 1. The first entry still
    // comes from Reopen, before PenaltyRhythm lowers the number of colours.
    for (const TCase& c :
         {TCase{0, 6, {6, 5, 4, 3, 2, 1, 6, 5}}, TCase{1, 6, {4, 3, 2, 1, 4}}, TCase{2, 6, {2, 1, 2, 1}},
          TCase{2, 4, {2, 1, 1, 1}}, TCase{0, 2, {6, 5, 4, 3, 2, 1, 2, 1}}}) {
        Reopen(c.level);
        EXPECT_EQ(PenaltyRhythm(*game, c.colours, static_cast<int>(c.rhythm.size())), c.rhythm)
            << "level " << c.level << ", " << c.colours << " colours";
    }
}

TEST_F(GameTest, FourMisfiresAtArtistBringAPenaltyOfOneLine)
{
    Reopen(1);
    // The interval starts at 4 here, so three misfires leave one. The fourth brings the penalty,
    // and both counters go on from 3.
    for (int i = 0; i < 3; ++i)
        game->CountMisfire(5000);
    EXPECT_EQ(game->shotsLeft, 1);
    EXPECT_FALSE(game->penaltyActive);
    game->CountMisfire(5000);
    EXPECT_TRUE(game->penaltyActive);
    EXPECT_EQ(game->penaltyLines, 1);
    EXPECT_EQ(game->penaltyInterval, 3);
    EXPECT_EQ(game->shotsLeft, 3);
}

TEST_F(GameTest, LostColoursAddTheirBonusInTurnAndTightenThePenalty)
{
    struct TCase
    {
        int level;
        int colourCount;
        int shotsLeft;
        int score;
        std::vector<int> kept; // colours left on the board
        int colourCountAfter;
        int scoreAfter;
        int interval;
        int shotsAfter;
    };
    // A lost colour adds a twentieth of the score reached so far, rounded down: 400 + 20 = 420,
    // then 420 + 21 = 441. A score of 19 adds nothing. The interval drops to what the level allows
    // for the colours left, such as 4 - 2 = 2 at level 1.
    const std::vector<TCase> cases = {
        {0, 6, 6, 400, {0, 2, 4, 5}, 4, 441, 4, 4},
        {0, 6, 6, 19, {0, 1, 2, 3, 5}, 5, 19, 5, 5},
        {1, 5, 3, 400, {0, 1, 2, 4}, 4, 420, 2, 2},
        {2, 5, 2, 0, {0, 1, 2, 3}, 4, 0, 1, 1},
        // The last entry moves into the gap of the one lost before it and waits for the
        // next check.
        {0, 6, 6, 400, {0, 1, 2, 3}, 5, 420, 5, 5},
    };
    for (const TCase& c : cases) {
        Reopen(c.level);
        std::map<int, int> board;
        // The colour serves as the cell number too, so the kept balls lie side by side in the top
        // row. Colour 0 is among them in each case, so the two drops of colour 0 keep no further
        // colour in play.
        for (const int colour : c.kept)
            board[colour] = colour;
        Position(board, 0, 0, c.score, c.colourCount, 6, c.shotsLeft);
        // The position asks for an interval of 6, which the harder levels cut down, and shotsLeft
        // is cut with it.
        ASSERT_EQ(game->shotsLeft, std::min(c.shotsLeft, game->penaltyInterval));
        game->CheckLostColours();
        EXPECT_EQ(game->colourCount, c.colourCountAfter) << "level " << c.level;
        EXPECT_EQ(game->score, c.scoreAfter) << "level " << c.level;
        EXPECT_EQ(game->penaltyInterval, c.interval) << "level " << c.level;
        EXPECT_EQ(game->shotsLeft, c.shotsAfter) << "level " << c.level;
        std::set<int> inList;
        for (int i = 0; i < game->colourCount; ++i)
            inList.insert(game->colourList[static_cast<std::size_t>(i)]->colour);
        // In the last case colour 5 is lost but still listed, giving five entries for four kept
        // colours, so the sets are not compared there.
        if (c.colourCountAfter == static_cast<int>(c.kept.size())) {
            EXPECT_EQ(inList, std::set<int>(c.kept.begin(), c.kept.end()));
        }
    }
}

TEST_F(GameTest, TheDropInTheLauncherKeepsItsColourInPlay)
{
    Position({{0, 0}, {1, 1}}, 2, 2, 0, 3, 6, 6);
    game->CheckLostColours();
    EXPECT_EQ(game->colourCount, 3);
}

class PenaltyTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // A column of alternating colours hanging from the top row, colour 0 nowhere on the
        // board and in the launcher.
        std::map<int, int> board;
        for (int row = 0; row < 4; ++row)
            board[Cell(3, row)] = 1 + row % 2;
        board[Cell(9, 0)] = 3;
        // One misfire is left, so the first drop that fails to match brings the penalty. With six
        // colours in play that is one line.
        Position(board, 0, 0, 0, 6, 6, 1);
    }
};

TEST_F(PenaltyTest, PenaltyPausesPushesTheBoardDownAndBringsInANewLine)
{
    // The pointer is kept to show that the same ball is moved from row 0 to row 1, not replaced by
    // a new one.
    OBall* const drop = game->currentBall;
    Launch(OGameWindow::CellPosition(Cell(12, 0)).x, 42);
    Step();
    ASSERT_EQ(game->cells[Cell(12, 0)], drop);
    EXPECT_TRUE(game->penaltyActive);
    EXPECT_EQ(game->shotResult, 2);
    EXPECT_EQ(game->penaltyLines, 1);
    EXPECT_FALSE(game->shiftQueue.empty()) << "the first pass starts in the tick of the stick";
    const std::vector<int> queued = game->shiftQueue;
    Step(24);
    EXPECT_EQ(game->shiftQueue, queued) << "nothing moves in the 500 ms pause";
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(game->gameOverPending);
    EXPECT_EQ(game->cells[Cell(12, 1)], drop);
    for (int row = 0; row < 4; ++row) {
        const OBall* const ball = game->cells[static_cast<std::size_t>(Cell(3, row + 1))];
        ASSERT_NE(ball, nullptr);
        EXPECT_EQ(ball->relPos.y, OGameWindow::CellPosition(Cell(3, row + 1)).y);
    }
    for (int column = 0; column < 17; ++column)
        EXPECT_NE(game->cells[static_cast<std::size_t>(column)], nullptr) << "a full new top row";
    // The new row of 17, the column of four, the ball from (9, 0) and the drop.
    EXPECT_EQ(BallCount(), 17 + 6);
    EXPECT_EQ(game->score, 0);
}

TEST_F(PenaltyTest, ShiftIntoRowFourteenMovesOutOfItLoses)
{
    for (const auto& [row, loses] : {std::pair{13, false}, std::pair{14, true}}) {
        Position({{Cell(0, 0), 1}, {Cell(6, row), 2}}, 0, 0, 0, 6, 6, 1);
        // The penalty is started directly for one line. A ball in row 13 ends in row 14, the last
        // one; a ball already there has no row to go to and ends the game.
        game->StartPenalty(1);
        ASSERT_TRUE(RunWhileBusy());
        EXPECT_EQ(game->gameOverPending, loses) << row;
        if (loses) {
            EXPECT_FALSE(game->gameWon);
            EXPECT_EQ(game->cells[Cell(6, row)], nullptr);
            const std::vector<std::string> sounds = SoundNames();
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "WAV\\Bad.wav"), 1);
        } else {
            EXPECT_NE(game->cells[Cell(6, 14)], nullptr);
        }
    }
}

TEST_F(GameTest, GameEndsOnlyOnceUntilANewGameStarts)
{
    Position({{Cell(0, 0), 1}});
    game->EndGame(false);
    // The second call must change nothing: the loss stands, and no fanfare follows the first
    // sound.
    game->EndGame(true);
    EXPECT_TRUE(game->gameOverPending);
    EXPECT_FALSE(game->gameWon);
    EXPECT_EQ(game->score, 0);
    const std::vector<std::string> sounds = SoundNames();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "WAV\\Bad.wav"), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "WAV\\Fanfar.wav"), 0);
    game->RestartGame();
    EXPECT_FALSE(game->gameOverPending);
}

} // namespace
