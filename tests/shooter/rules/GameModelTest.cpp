// The rules run on their own: no window, no art, no data folder. Positions are set up
// through the saved game's text; time goes on by 20 ms a tick.
#include "ModelFixture.h"

#include <map>
#include <set>

namespace {

class GameModelTest : public ModelTest
{
protected:
    // Aims and fires at (x, y), then ticks until the drop has stuck or the game is over.
    void Shoot(int x, int y)
    {
        game.Aim(x, y);
        game.Fire(x, y);
        ASSERT_NE(game.CurrentBall(), nullptr);
        ASSERT_EQ(game.CurrentBall()->state, TStain::Moving);
        const std::uint32_t drop = game.CurrentBall()->id;
        for (int i = 0; i < 2000 && !game.GameOverPending() && game.CurrentBall()->id == drop; ++i)
            Step();
    }
};

TEST_F(GameModelTest, NewBoardComesInOneStainPerTickAndTheLauncherIsArmedWhenItRests)
{
    EXPECT_TRUE(game.Busy());
    EXPECT_FALSE(game.Armed());
    for (int tick = 0; tick < 153; ++tick) {
        Step();
        ASSERT_EQ(game.FillCount(), tick + 1);
    }
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(game.Armed());
    EXPECT_FALSE(game.Busy());
    EXPECT_EQ(Of(TKind::LauncherArmed).size(), 1u);
    int resting = 0;
    for (int cell = 0; cell < TGameModel::cellCount; ++cell) {
        const TStain* const stain = game.Cell(cell);
        if (stain == nullptr)
            continue;
        ++resting;
        EXPECT_EQ(stain->state, TStain::Resting);
        EXPECT_EQ(stain->x, Board::CellPosition(cell).x);
        EXPECT_EQ(stain->y, Board::CellPosition(cell).y);
        EXPECT_LT(cell, 9 * TGameModel::columns);
    }
    EXPECT_EQ(resting, 153);
    const std::vector<std::string> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "WAV\\born.wav"), 153);
}

// A tick tells whoever draws the board when the stains have been looked after: in every
// tick of the board's work, before the work's end arms the launcher and before anything
// moves; never while the launcher waits for the player.
TEST_F(GameModelTest, TheBoardsWorkIsReportedBeforeItsEndAndBeforeTheMotion)
{
    Step();
    int calls = 0;
    int flyingTicks = 0;
    bool armedWhenScanned = false;
    for (int tick = 0; tick < 20000 && !game.Armed(); ++tick) {
        clock += tickMs;
        // Stains on their way home, by id; one that has not arrived has not moved yet.
        std::map<std::uint32_t, std::pair<double, double>> before;
        for (int cell = 0; cell < TGameModel::cellCount; ++cell)
            if (const TStain* const stain = game.Cell(cell); stain && stain->state == TStain::Moving)
                before[stain->id] = {stain->x, stain->y};
        int callsThisTick = 0;
        bool unmoved = true;
        game.Tick(clock, [&] {
            ++callsThisTick;
            armedWhenScanned = armedWhenScanned || game.Armed();
            for (int cell = 0; cell < TGameModel::cellCount; ++cell)
                if (const TStain* const stain = game.Cell(cell); stain && stain->state == TStain::Moving)
                    if (const auto found = before.find(stain->id); found != before.end())
                        unmoved = unmoved && found->second == std::pair{stain->x, stain->y};
        });
        flyingTicks += before.empty() ? 0 : 1;
        Gather();
        ASSERT_EQ(callsThisTick, 1) << "tick " << tick;
        EXPECT_TRUE(unmoved) << "tick " << tick;
        calls += callsThisTick;
    }
    ASSERT_TRUE(game.Armed());
    EXPECT_FALSE(armedWhenScanned) << "the launcher is armed after the report";
    EXPECT_GT(calls, 153);
    EXPECT_GT(flyingTicks, 100) << "the stains' flights home were watched";
    int idleCalls = 0;
    for (int tick = 0; tick < 50; ++tick) {
        clock += tickMs;
        game.Tick(clock, [&idleCalls] { ++idleCalls; });
    }
    EXPECT_EQ(idleCalls, 0);
}

TEST_F(GameModelTest, BirthLastsTwoStepsAtItsPace)
{
    // A look steps on once its pace allows: at 6 steps a second, 167 ms after the step
    // before, so on the ninth 20 ms tick. The birth's last step comes 18 ticks after the
    // stain appeared, and the cell scan of the tick after sends the stain to its cell.
    Step();
    const int cell = [this] {
        for (int c = 0; c < TGameModel::cellCount; ++c)
            if (game.Cell(c) != nullptr)
                return c;
        return -1;
    }();
    ASSERT_GE(cell, 0);
    std::vector<int> steps;
    while (game.Cell(cell)->state == TStain::Born && steps.size() < 100) {
        Step();
        steps.push_back(game.Cell(cell)->step);
    }
    ASSERT_EQ(steps.size(), 19u);
    EXPECT_EQ(steps[7], 0);
    EXPECT_EQ(steps[8], 1);
    EXPECT_EQ(steps[16], 1);
    EXPECT_EQ(steps[17], 2);
    EXPECT_EQ(game.Cell(cell)->state, TStain::Moving);
    EXPECT_EQ(game.Cell(cell)->vy, Board::dropSpeed);
}

TEST_F(GameModelTest, MatchRemovesTheGroupScoresAndDropsWhatNoLongerHangs)
{
    // Colour 0 in cells 8 and 9; colour 1 in cell 26, hanging from 9 only, and in cell 0.
    // The pointer straight above the pivot points the tube up, and a click 15 pixels right
    // of the drop fires it straight up, where it touches cell 9 and rests in cell 25.
    Position({{0, 1}, {8, 0}, {9, 0}, {26, 1}}, 0, 1);
    ASSERT_TRUE(game.Armed());
    Shoot(407, 100);
    ASSERT_FALSE(game.GameOverPending());
    ASSERT_EQ(Of(TKind::DropStuck).size(), 1u);
    EXPECT_EQ(Of(TKind::DropStuck)[0].cell, 25);
    EXPECT_EQ(game.FloodCount(), 3);
    EXPECT_EQ(game.ShotResult(), 1);
    // A match of three scores 2 + 4 + 6.
    EXPECT_EQ(game.Score(), 12);
    ASSERT_TRUE(Settle());
    std::vector<int> removed;
    for (const TGameEvent& event : Of(TKind::StainRemoved))
        removed.push_back(event.cell);
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<int>{8, 9, 25}));
    // Cell 26 fell and scored 5; cell 0 still hangs.
    EXPECT_EQ(game.Cell(26), nullptr);
    ASSERT_EQ(Of(TKind::StainsFalling).size(), 1u);
    EXPECT_EQ(Of(TKind::StainsFalling)[0].count, 1);
    EXPECT_EQ(game.Score(), 17);
    ASSERT_NE(game.Cell(0), nullptr);
    EXPECT_EQ(game.Cell(0)->state, TStain::Resting);
    EXPECT_TRUE(game.Armed());
    // The flight's sound, then the stick's, which cuts off whatever plays.
    const std::vector<std::string> sounds = Sounds();
    ASSERT_GE(sounds.size(), 2u);
    EXPECT_EQ(sounds[0], "WAV\\Fly.wav");
    EXPECT_EQ(sounds[1], "WAV\\Plux.wav");
    EXPECT_FALSE(Of(TKind::Sound)[0].interrupt);
    EXPECT_TRUE(Of(TKind::Sound)[1].interrupt);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "WAV\\Kill.wav") != sounds.end(),
              std::find(sounds.begin(), sounds.end(), "WAV\\Kill_2.wav") != sounds.end());
}

TEST_F(GameModelTest, MisfiresCountDownToAPenaltyThatPausesPushesDownAndBringsInLines)
{
    Open(2);
    // Maestro: two misfires before a penalty. Stains far apart in the top row; the drops
    // are colours that are not on the board next to where they stick.
    Position({{0, 0}, {16, 1}}, 2, 3, 0, 6, 2, 2);
    ASSERT_EQ(game.ShotsLeft(), 2);
    Shoot(400, 43);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(game.ShotsLeft(), 1);
    ASSERT_EQ(Of(TKind::MisfireCounted).size(), 1u);
    EXPECT_EQ(Of(TKind::MisfireCounted)[0].count, 1);
    EXPECT_TRUE(Of(TKind::LinesAdded).empty());

    events.clear();
    Shoot(300, 43);
    ASSERT_EQ(Of(TKind::LinesAdded).size(), 1u);
    EXPECT_EQ(Of(TKind::LinesAdded)[0].count, 7 - game.ColourCount());
    EXPECT_EQ(game.ShotResult(), 2);
    EXPECT_NE(game.PauseStart(), 0u);
    // The pause: for 500 ms nothing but the motion of what already moves.
    const std::string before = game.SaveGameText();
    Step(24);
    EXPECT_EQ(game.SaveGameText(), before);
    EXPECT_NE(game.PauseStart(), 0u);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(game.PauseStart(), 0u);
    // Cell 0 moved down one row for each line, and as many new lines came in from the top.
    const int lines = Of(TKind::LinesAdded)[0].count;
    EXPECT_NE(game.Cell(lines * TGameModel::columns), nullptr);
    for (int cell = 0; cell < lines * TGameModel::columns; ++cell)
        EXPECT_NE(game.Cell(cell), nullptr) << cell;
    EXPECT_EQ(game.ShotsLeft(), game.PenaltyInterval());
}

TEST_F(GameModelTest, SavedGameTextRoundTripsAndBrokenTextLeavesACleanEmptyGame)
{
    const std::string text = PositionText({{0, 1}, {17, 2}, {100, 5}, {254, 0}}, 3, 4, 77, 6, 5, 2);
    Position({{0, 1}, {17, 2}, {100, 5}, {254, 0}}, 3, 4, 77, 6, 5, 2);
    EXPECT_EQ(game.SaveGameText(), text);
    EXPECT_EQ(game.Score(), 77);
    EXPECT_EQ(game.CellColour(100), 5);
    EXPECT_EQ(game.CurrentBall()->colour, 3);
    EXPECT_EQ(game.NextBall()->colour, 4);

    EXPECT_FALSE(game.RestoreGameText("0\t6\t6\t6\t0\t1\t2\t3\t4\t9\t"));
    EXPECT_EQ(game.CurrentBall(), nullptr);
    for (int cell = 0; cell < TGameModel::cellCount; ++cell)
        EXPECT_EQ(game.Cell(cell), nullptr);
    EXPECT_EQ(game.Score(), 0);
}

TEST_F(GameModelTest, DropStuckTooLowLosesAndTheGameEndsOnce)
{
    Position({{0, 1}, {14 * 17 + 8, 1}}, 0, 0);
    Shoot(Board::pivotX + 10, 100);
    ASSERT_TRUE(game.GameOverPending());
    EXPECT_FALSE(game.GameWon());
    Step(5);
    Gather();
    ASSERT_EQ(Of(TKind::GameEnded).size(), 1u);
    EXPECT_FALSE(Of(TKind::GameEnded)[0].won);
    EXPECT_EQ(Sounds().back(), "WAV\\Bad.wav");
}

TEST_F(GameModelTest, NewStainsTakeOnlyTheColoursStillInPlay)
{
    // Two colours in play, 4 and 2; a penalty of two lines brings in 34 new stains.
    std::string text = "0\t2\t2\t2\t4\t2\t";
    for (int cell = 0; cell < TGameModel::cellCount; ++cell)
        text += cell == 0 ? "0\t" : cell == 16 ? "1\t" : "-1\t";
    text += "0\t1\t";
    game.ReleaseBalls();
    game.ResetGameState();
    ASSERT_TRUE(game.RestoreGameText(text));
    game.StartPenalty(2);
    ASSERT_TRUE(RunWhileBusy());
    EXPECT_EQ(BallCount(), 2 + 34);
    std::set<int> seen;
    for (int cell = 0; cell < TGameModel::cellCount; ++cell)
        if (game.Cell(cell) != nullptr)
            seen.insert(game.Cell(cell)->colour);
    EXPECT_EQ(seen, (std::set<int>{2, 4}));
}

TEST_F(GameModelTest, RestartDropsTheOldGameAndStartsANewBoard)
{
    Position({{0, 1}, {1, 2}}, 3, 4, 120);
    game.RestartGame();
    EXPECT_EQ(game.Score(), 0);
    EXPECT_EQ(BallCount(), 0);
    EXPECT_TRUE(game.Busy());
    EXPECT_FALSE(game.NextReady());
    EXPECT_FALSE(game.Armed());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(BallCount(), 153);
}

} // namespace
