/*
 * Plays hand-made boards to check which colours and drops come, how misfires push the board, and
 * how a win and a restart go. BoardRules builds the rules, and Start loads them into a new model
 * and lets it settle. The tests then shoot through ShootUpAt or call CountMisfire directly,
 * without ticking. The last test needs no game: it looks up each sound cue's file on disk.
 */
#include "ModelFixture.h"
#include "ResourcePath.h"
#include "SoundFiles.h"

#include <filesystem>
#include <set>

namespace {

// A hand-made board of the cells given (cell: colour), by the rules of a board file.
TGameRules BoardRules(const std::map<int, int>& cells, int penalty, std::vector<int> drops = {})
{
    TGameRules rules;
    std::array<int, Board::cellCount> board;
    board.fill(-1);
    // Colours of the fixed drops count as in play even if no stain has them. The set keeps each
    // colour once, in rising order, and must be filled before drops is moved from below.
    std::set<int> colours(drops.begin(), drops.end());
    for (const auto& [cell, colour] : cells) {
        board[static_cast<std::size_t>(cell)] = colour;
        colours.insert(colour);
    }
    rules.board = board;
    rules.colours.assign(colours.begin(), colours.end());
    rules.drops = std::move(drops);
    rules.firstInterval = penalty;
    return rules;
}

class GameRulesTest : public ModelTest
{
protected:
    // Old events are cleared before the board settles, so later counts cover this board alone, its
    // filling included. A failed ASSERT returns only from this helper, not from the test.
    void Start(const TGameRules& rules)
    {
        game = TGameModel(clock);
        game.ResetGameState();
        game.NewBoard(rules);
        events.clear();
        ASSERT_TRUE(Settle());
    }

    // A drop sent from the launcher's spot up at (x, 100), ticked until it has stuck.
    void ShootUpAt(double x)
    {
        // With no sideways speed the drop stays at x and climbs 10 pixels a tick. If no stain is
        // in the way, it passes the top row's 43 after 44 ticks, at y 40.
        Launch(x, 480, 0, -10);
        ASSERT_TRUE(RunWhileBusy());
        Step(2);
        ASSERT_TRUE(Settle());
    }
};

TEST_F(GameRulesTest, AHandMadeBoardComesInAsDrawnWithItsColoursOnly)
{
    const std::map<int, int> cells{{0, 2}, {1, 2}, {2, 4}, {Cell(1, 1), 4}, {Cell(8, 0), 5}};
    Start(BoardRules(cells, 0));
    for (int cell = 0; cell < TGameModel::cellCount; ++cell) {
        const auto found = cells.find(cell);
        EXPECT_EQ(game.CellColour(cell), found == cells.end() ? -1 : found->second) << "cell " << cell;
    }
    EXPECT_EQ(game.ColourCount(), 3);
    std::set<int> inPlay;
    for (int i = 0; i < game.ColourCount(); ++i)
        inPlay.insert(game.ColourAt(i));
    EXPECT_EQ(inPlay, (std::set<int>{2, 4, 5}));
}

TEST_F(GameRulesTest, FixedDropsComeFirstThenRandomOnesFromTheColoursInPlay)
{
    // Stains far apart, so that no drop matches and every colour stays in play.
    Start(BoardRules({{0, 1}, {8, 3}, {16, 5}}, 0, {5, 1, 1, 3}));
    std::vector<int> dealt{game.CurrentBall()->colour, game.NextBall()->colour};
    for (int shot = 0; shot < 12; ++shot) {
        ShootUpAt(Board::CellPosition(Cell(2 + 2 * (shot % 7), 0)).x);
        if (game.GameOverPending())
            break;
        // The drop now in the launcher was already noted as the next one, so only the new next
        // ball is added.
        dealt.push_back(game.NextBall()->colour);
    }
    ASSERT_GE(dealt.size(), 8u);
    EXPECT_EQ(std::vector<int>(dealt.begin(), dealt.begin() + 4), (std::vector<int>{5, 1, 1, 3}));
    for (std::size_t i = 4; i < dealt.size(); ++i)
        EXPECT_TRUE(dealt[i] == 1 || dealt[i] == 3 || dealt[i] == 5) << "drop " << i << " is " << dealt[i];
}

TEST_F(GameRulesTest, WithoutAPenaltyMisfiresNeverPushTheBoard)
{
    Start(BoardRules({{0, 1}, {16, 3}}, 0));
    // An interval of 0 turns the countdown off, so even thirty misfires report nothing.
    for (int misfire = 0; misfire < 30; ++misfire)
        game.CountMisfire(5000);
    Gather();
    EXPECT_TRUE(Of(TKind::LinesAdded).empty());
    EXPECT_TRUE(Of(TKind::MisfireCounted).empty());
    EXPECT_FALSE(game.PenaltyActive());
}

TEST_F(GameRulesTest, ABoardsPenaltyIntervalStaysTheSameAfterPushesAndLostColours)
{
    Start(BoardRules({{0, 1}, {16, 3}}, 3));
    std::vector<int> rhythm;
    int misfires = 0;
    while (rhythm.size() < 4) {
        // Emptying the queue first leaves only this misfire's events for the TakeEvents below.
        game.TakeEvents();
        game.CountMisfire(5000);
        ++misfires;
        const std::vector<TGameEvent> happened = game.TakeEvents();
        if (std::any_of(happened.begin(), happened.end(),
                        [](const TGameEvent& event) { return event.kind == TKind::LinesAdded; })) {
            // With two colours in play, a push brings 7 - 2 = 5 lines.
            EXPECT_EQ(game.PenaltyLines(), 7 - game.ColourCount());
            rhythm.push_back(misfires);
            misfires = 0;
        }
    }
    EXPECT_EQ(rhythm, (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ(game.PenaltyInterval(), 3);
}

TEST_F(GameRulesTest, ClearingABoardWinsAndRestartingPlaysItAgain)
{
    // Three of a colour at the top, and the drop to match them.
    const TGameRules rules = BoardRules({{7, 2}, {8, 2}, {Cell(7, 1), 2}}, 0, {2});
    Start(rules);
    // The drop rises at x 389 and joins the three in a match of four. That empties the top row,
    // which wins the game.
    ShootUpAt(Board::CellPosition(Cell(8, 1)).x);
    ASSERT_TRUE(game.GameOverPending());
    EXPECT_TRUE(game.GameWon());
    const std::vector<std::string> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "WAV\\Fanfar.wav"), 1);
    game.ClearGameOver();
    // RestartGame is given no rules, so the model has to keep the board it was started with.
    game.RestartGame();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(game.CellColour(8), 2) << "a restart plays the same board";
    EXPECT_EQ(game.CurrentBall()->colour, 2);
}

TEST(SoundFiles, EveryCueOfTheRulesHasItsFile)
{
    for (int cue = 0; cue < soundCueCount; ++cue) {
        const std::string name = SoundFileFor(static_cast<TSoundCue>(cue));
        ASSERT_FALSE(name.empty()) << "cue " << cue;
        // Cue names are written with backslashes, and their case may differ from the files on
        // disk, so both are dealt with before the lookup.
        EXPECT_TRUE(
            std::filesystem::is_regular_file(ResolveCaseInsensitive(DRIZZLEWICK_DIR, WithSlashes(name))))
            << "cue " << cue << ": " << name;
    }
}

} // namespace
