/*
 * Checks how misfires lead to penalties, what a penalty does to the board, what losing a colour
 * changes, and how a game ends. A misfire uses up one of the shots left; when none remain, lines
 * are pushed in from the top, and the next interval is one misfire shorter until it runs out and
 * starts again. The skill level and the colours in play limit that interval, so tests call Open
 * for the level before Position sets up a board. The counting tests call the model directly, while
 * the penalty tests mostly launch a drop and let ticks carry the work out.
 */
#include "ModelFixture.h"

#include <set>

namespace {

// The misfires after which penalties come, from a new game at the level.
std::vector<int> PenaltyRhythm(TGameModel& game, int penalties)
{
    std::vector<int> rhythm;
    int misfires = 0;
    while (static_cast<int>(rhythm.size()) < penalties) {
        // Events left from earlier calls are thrown away first, so a LinesAdded found below
        // belongs to this misfire.
        game.TakeEvents();
        game.CountMisfire(5000);
        ++misfires;
        const std::vector<TGameEvent> events = game.TakeEvents();
        if (std::any_of(events.begin(), events.end(), [](const TGameEvent& event) {
                return event.kind == TGameEvent::TKind::LinesAdded;
            })) {
            EXPECT_EQ(game.ShotResult(), 2);
            // Fewer colours bring more lines: one with all six in play, five with only two.
            EXPECT_EQ(game.PenaltyLines(), 7 - game.ColourCount());
            EXPECT_EQ(game.PauseStart(), 5000u);
            rhythm.push_back(misfires);
            misfires = 0;
        }
    }
    return rhythm;
}

// With six colours the interval starts at 6, 4 or 2 for levels 0, 1 and 2. Each penalty shortens
// it by one, and after the penalty that follows a single misfire it is back at the start.
TEST_F(ModelTest, PenaltiesComeAfterFewerMisfiresUntilTheIntervalRunsOut)
{
    struct TCase
    {
        int level;
        std::vector<int> rhythm;
    };
    for (const TCase& c :
         {TCase{0, {6, 5, 4, 3, 2, 1, 6, 5}}, TCase{1, {4, 3, 2, 1, 4}}, TCase{2, {2, 1, 2, 1}}}) {
        Open(c.level);
        EXPECT_EQ(PenaltyRhythm(game, static_cast<int>(c.rhythm.size())), c.rhythm) << "level " << c.level;
    }
}

TEST_F(ModelTest, AnIntervalThatRunsOutStartsAgainFromWhatTheColoursInPlayAllow)
{
    struct TCase
    {
        int level;
        int colours;
        std::vector<int> rhythm;
    };
    // The last misfire of the interval: every penalty after it comes after as many misfires
    // as the colours in play allow at the level, counting down again to 1.
    for (const TCase& c : {TCase{0, 2, {1, 2, 1, 2, 1}}, TCase{2, 4, {1, 1, 1}}, TCase{1, 5, {1, 3, 2, 1, 3}},
                           TCase{0, 4, {1, 4, 3, 2, 1, 4}}}) {
        Open(c.level);
        std::map<int, int> board;
        // One stain of each colour, side by side in the top row, keeps exactly these colours in
        // play.
        for (int colour = 0; colour < c.colours; ++colour)
            board[colour] = colour;
        Position(board, 0, 0, 0, c.colours, 1, 1);
        ASSERT_EQ(game.PenaltyInterval(), 1);
        EXPECT_EQ(PenaltyRhythm(game, static_cast<int>(c.rhythm.size())), c.rhythm)
            << "level " << c.level << ", " << c.colours << " colours";
    }
}

TEST_F(ModelTest, FourMisfiresAtArtistBringAPenaltyOfOneLine)
{
    Open(1);
    for (int i = 0; i < 3; ++i)
        game.CountMisfire(5000);
    // The interval is 4 at this level, so three misfires leave one shot. The fourth brings the
    // penalty and refills the shots from the shortened interval of 3.
    EXPECT_EQ(game.ShotsLeft(), 1);
    EXPECT_FALSE(game.PenaltyActive());
    game.CountMisfire(5000);
    EXPECT_TRUE(game.PenaltyActive());
    EXPECT_EQ(game.PenaltyLines(), 1);
    EXPECT_EQ(game.PenaltyInterval(), 3);
    EXPECT_EQ(game.ShotsLeft(), 3);
}

TEST_F(ModelTest, LostColoursAddTheirBonusInTurnAndTightenThePenalty)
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
    // Each lost colour adds a twentieth of the score reached so far, rounded down: losing two
    // turns 400 into 420 and then 441, while 19 gains nothing. The interval drops to what the
    // remaining colours allow at the level, and the shots left drop with it.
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
        Open(c.level);
        std::map<int, int> board;
        for (const int colour : c.kept)
            board[colour] = colour;
        Position(board, 0, 0, c.score, c.colourCount, 6, c.shotsLeft);
        // A restore cuts the shots left to the interval, which itself depends on level and colour
        // count, so the expected value is worked out from the interval in force.
        ASSERT_EQ(game.ShotsLeft(), std::min(c.shotsLeft, game.PenaltyInterval()));
        game.CheckLostColours();
        EXPECT_EQ(game.ColourCount(), c.colourCountAfter) << "level " << c.level;
        EXPECT_EQ(game.Score(), c.scoreAfter) << "level " << c.level;
        EXPECT_EQ(game.PenaltyInterval(), c.interval) << "level " << c.level;
        EXPECT_EQ(game.ShotsLeft(), c.shotsAfter) << "level " << c.level;
        // A set, because removing a colour moves the last entry into its place and the order of
        // the list changes.
        std::set<int> inList;
        for (int i = 0; i < game.ColourCount(); ++i)
            inList.insert(game.ColourAt(i));
        // Where a lost colour is still waiting for the next check, the list holds more than the
        // kept colours and cannot be compared with them.
        if (c.colourCountAfter == static_cast<int>(c.kept.size())) {
            EXPECT_EQ(inList, std::set<int>(c.kept.begin(), c.kept.end()));
        }
    }
}

TEST_F(ModelTest, TheDropInTheLauncherKeepsItsColourInPlay)
{
    // Colour 2 is on no cell, only in the two drops, and must still count as the third colour.
    Position({{0, 0}, {1, 1}}, 2, 2, 0, 3, 6, 6);
    game.CheckLostColours();
    EXPECT_EQ(game.ColourCount(), 3);
}

// Starts each test with one shot left, so the first drop that sticks without a match brings a
// penalty at once. With six colours in play that penalty is one line.
class PenaltyTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // A column of alternating colours hanging from the top row, colour 0 nowhere on the
        // board and in the launcher.
        std::map<int, int> board;
        for (int row = 0; row < 4; ++row)
            board[Cell(3, row)] = 1 + row % 2;
        board[Cell(9, 0)] = 3;
        Position(board, 0, 0, 0, 6, 6, 1);
    }
};

TEST_F(PenaltyTest, PenaltyPausesPushesTheBoardDownAndBringsInANewLine)
{
    // The id follows this one drop from the cell where it sticks to the cell it is pushed into.
    const std::uint32_t drop = game.CurrentBall()->id;
    Launch(Board::CellPosition(Cell(12, 0)).x, 42);
    Step();
    ASSERT_NE(game.Cell(Cell(12, 0)), nullptr);
    ASSERT_EQ(game.Cell(Cell(12, 0))->id, drop);
    EXPECT_TRUE(game.PenaltyActive());
    EXPECT_EQ(game.ShotResult(), 2);
    EXPECT_EQ(game.PenaltyLines(), 1);
    EXPECT_FALSE(game.ShiftQueue().empty()) << "the first pass starts in the tick of the stick";
    const std::vector<int> queued = game.ShiftQueue();
    // Together 24 ticks make 480 ms, just short of the end of the pause.
    Step(24);
    EXPECT_EQ(game.ShiftQueue(), queued) << "nothing moves in the 500 ms pause";
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(game.GameOverPending());
    ASSERT_NE(game.Cell(Cell(12, 1)), nullptr);
    EXPECT_EQ(game.Cell(Cell(12, 1))->id, drop);
    for (int row = 0; row < 4; ++row) {
        const TStain* const stain = game.Cell(Cell(3, row + 1));
        ASSERT_NE(stain, nullptr);
        EXPECT_EQ(stain->y, Board::CellPosition(Cell(3, row + 1)).y);
    }
    for (int column = 0; column < 17; ++column)
        EXPECT_NE(game.Cell(column), nullptr) << "a full new top row";
    // The new line of 17, the five stains from SetUp and the drop that stuck.
    EXPECT_EQ(BallCount(), 17 + 6);
    EXPECT_EQ(game.Score(), 0);
}

// Row 14 is the last one a stain may be in. Pushed from 13 to 14 it stays and the game goes on;
// pushed out of 14 it is gone and the game is lost.
TEST_F(PenaltyTest, ShiftIntoRowFourteenMovesOutOfItLoses)
{
    for (const auto& [row, loses] : {std::pair{13, false}, std::pair{14, true}}) {
        Position({{Cell(0, 0), 1}, {Cell(6, row), 2}}, 0, 0, 0, 6, 6, 1);
        game.StartPenalty(1);
        // Settle would return without a tick if the launcher were still armed after StartPenalty;
        // this waits for the shifting itself. Position has cleared the events, so the sounds
        // counted below belong to this row alone.
        ASSERT_TRUE(RunWhileBusy());
        EXPECT_EQ(game.GameOverPending(), loses) << row;
        if (loses) {
            EXPECT_FALSE(game.GameWon());
            EXPECT_EQ(game.Cell(Cell(6, row)), nullptr);
            const std::vector<std::string> sounds = Sounds();
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "WAV\\Bad.wav"), 1);
        } else {
            EXPECT_NE(game.Cell(Cell(6, 14)), nullptr);
        }
    }
}

TEST_F(PenaltyTest, StainsAPenaltyCutsLooseFallWithoutScoring)
{
    // (4, 1) hangs from (5, 0) alone. Pushed down a row each, they no longer touch: odd
    // and even rows lean opposite ways.
    Position({{Cell(5, 0), 1}, {Cell(4, 1), 2}, {Cell(12, 0), 3}}, 0, 0, 0, 6, 6, 1);
    // Colour 0 matches nothing on this board, so the drop uses up the last shot and the penalty
    // follows.
    Launch(Board::CellPosition(Cell(9, 0)).x, 42);
    ASSERT_TRUE(Settle());
    ASSERT_FALSE(game.GameOverPending());
    EXPECT_EQ(Of(TKind::LinesAdded).size(), 1u);
    ASSERT_EQ(Of(TKind::StainsFalling).size(), 1u);
    EXPECT_EQ(Of(TKind::StainsFalling)[0].count, 1);
    EXPECT_EQ(game.Cell(Cell(4, 2)), nullptr);
    // The stain pushed from (5, 0) stays because the new top line holds it; only its former
    // neighbour, now without support, falls.
    EXPECT_NE(game.Cell(Cell(5, 1)), nullptr);
    EXPECT_EQ(game.Score(), 0) << "balls cut loose by a penalty score nothing";
}

// The first EndGame decides the result: the later win changes neither the outcome nor the sounds
// and adds no second GameEnded event.
TEST_F(ModelTest, GameEndsOnlyOnceUntilANewGameStarts)
{
    Position({{Cell(0, 0), 1}});
    game.EndGame(false);
    game.EndGame(true);
    // No tick runs in this test, so the events have to be collected by hand before they are
    // counted.
    Gather();
    EXPECT_TRUE(game.GameOverPending());
    EXPECT_FALSE(game.GameWon());
    EXPECT_EQ(game.Score(), 0);
    const std::vector<std::string> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "WAV\\Bad.wav"), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "WAV\\Fanfar.wav"), 0);
    EXPECT_EQ(Of(TKind::GameEnded).size(), 1u);
    game.RestartGame();
    EXPECT_FALSE(game.GameOverPending());
}

} // namespace
