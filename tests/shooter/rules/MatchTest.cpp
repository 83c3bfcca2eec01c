#include "ModelFixture.h"

namespace {

class MatchTest : public ModelTest
{
protected:
    // Flies the drop into the empty cell: halfway to an occupied neighbour it touches that
    // stain, and the cell is the nearest empty one.
    void ShootInto(int cell, int neighbour)
    {
        const TScenePoint at = Board::CellPosition(cell);
        const TScenePoint by = Board::CellPosition(neighbour);
        Launch((at.x + by.x) / 2, (at.y + by.y) / 2);
        Step();
        ASSERT_NE(game.Cell(cell), nullptr);
        ASSERT_EQ(game.Cell(cell)->colour, 0);
    }

    static bool Removing(std::uint8_t state) { return state == TStain::KillA || state == TStain::KillB; }
};

TEST_F(MatchTest, TwoTouchingStainsMakeAMatchOneDoesNot)
{
    for (const auto& [stains, matches] : {std::pair{1, false}, std::pair{2, true}}) {
        std::map<int, int> board{{Cell(0, 0), 0}, {Cell(10, 0), 1}};
        if (stains == 2)
            board[Cell(1, 0)] = 0;
        Position(board);
        // The drop comes to rest in (1, 1) or (0, 1), touching (0, 0) and (1, 0).
        if (stains == 2)
            ShootInto(Cell(0, 1), Cell(0, 0));
        else
            ShootInto(Cell(1, 0), Cell(0, 0));
        EXPECT_EQ(game.FloodCount(), stains + 1);
        EXPECT_EQ(game.ShotResult(), matches ? 1 : 0);
        EXPECT_EQ(game.Score(), matches ? 12 : 0);
        // The first removal starts in the tick of the stick.
        EXPECT_EQ(game.RemovalQueue().size(), matches ? 2u : 0u);
        EXPECT_EQ(Of(TKind::StainRemoved).size(), matches ? 1u : 0u);
        EXPECT_EQ(game.Busy(), matches);
        for (int cell = 0; cell < TGameModel::cellCount; ++cell)
            EXPECT_TRUE(game.Cell(cell) == nullptr || !game.Cell(cell)->marked);
    }
}

TEST_F(MatchTest, GroupOfFiveStartsItsRemovalsTwoTicksApart)
{
    // Four of colour 0 in the top row; the drop joins them at (4, 0).
    Position({{Cell(0, 0), 0}, {Cell(1, 0), 0}, {Cell(2, 0), 0}, {Cell(3, 0), 0}, {Cell(16, 0), 1}});
    std::vector<int> starts;
    const TScenePoint at = Board::CellPosition(Cell(4, 0));
    Launch(at.x, 42);
    for (int tick = 0; tick < 12; ++tick) {
        const std::size_t before = Of(TKind::StainRemoved).size();
        Step();
        if (Of(TKind::StainRemoved).size() > before)
            starts.push_back(tick);
    }
    EXPECT_EQ(starts, (std::vector<int>{0, 2, 4, 6, 8}));
    for (const int cell : {0, 1, 2, 3, 4}) {
        ASSERT_NE(game.Cell(cell), nullptr);
        const TStain& stain = *game.Cell(cell);
        EXPECT_TRUE(Removing(stain.state));
        EXPECT_EQ(stain.look, stain.state == TStain::KillA ? TLook::RemovalA : TLook::RemovalB);
    }
    EXPECT_EQ(StateOf(Cell(16, 0)), TStain::Resting);
}

TEST_F(MatchTest, RemovedStainsGoWhenTheirRemovalHasRunItsSteps)
{
    Position({{Cell(0, 0), 0}, {Cell(1, 0), 0}, {Cell(16, 0), 1}});
    ShootInto(Cell(0, 1), Cell(0, 0));
    const int first = Of(TKind::StainRemoved).at(0).cell;
    // Seven steps at six a second, each on the ninth tick after the one before. The look's
    // clock starts at the board's motion of the tick before the removal starts, so the last
    // step comes 6 x 9 - 1 ticks after the start, and the cell scan of the tick after takes
    // the stain away.
    int ticks = 0;
    while (game.Cell(first) != nullptr && ticks < 200) {
        Step();
        ++ticks;
    }
    EXPECT_EQ(ticks, 6 * 9);
}

TEST_F(MatchTest, MatchRemovesTheGroupThenCutLooseBallsFallAndScore)
{
    // Colour 0 hangs from (0, 0) in (0, 1) and (1, 1); two balls of colour 2 hang below
    // them in row 2, and one of colour 3 far away stays put. Four colours are in play.
    Position({{Cell(0, 0), 1},
              {Cell(0, 1), 0},
              {Cell(1, 1), 0},
              {Cell(0, 2), 2},
              {Cell(1, 2), 2},
              {Cell(10, 0), 3}},
             0, 0, 0, 4, 4, 4);
    // The drop joins the group at (2, 1).
    ShootInto(Cell(2, 1), Cell(1, 1));
    ASSERT_EQ(game.FloodCount(), 3);
    bool overlap = false;
    bool sawFall = false;
    for (int tick = 0; tick < 2000 && !game.Armed(); ++tick) {
        Step();
        bool killing = false;
        bool falling = false;
        for (int cell = 0; cell < TGameModel::cellCount; ++cell) {
            if (game.Cell(cell) == nullptr)
                continue;
            killing |= Removing(StateOf(cell));
            falling |= StateOf(cell) == TStain::FallStart || StateOf(cell) == TStain::Falling;
        }
        overlap |= killing && falling;
        sawFall |= falling;
    }
    ASSERT_TRUE(game.Armed());
    EXPECT_TRUE(sawFall);
    EXPECT_FALSE(overlap) << "cut-loose balls fall only once every removal has finished";
    // The match, the two falls, then colour 2 leaves play: 27 / 20 more.
    EXPECT_EQ(game.Score(), 12 + 5 + 10 + 1);
    EXPECT_EQ(BallCount(), 2);
    EXPECT_NE(game.Cell(Cell(0, 0)), nullptr);
    EXPECT_NE(game.Cell(Cell(10, 0)), nullptr);
    EXPECT_EQ(game.ColourCount(), 3) << "colour 0 stays in play in the launcher";
}

TEST_F(MatchTest, FallingBallIsRemovedWhenFadedOrAtTheBottom)
{
    // A column of alternating colours 2 and 3 hangs from a pair of colour 0 down to the
    // bottom row; the drop takes the pair away and the whole column falls.
    std::map<int, int> board{{Cell(0, 0), 1}, {Cell(5, 0), 0}, {Cell(6, 0), 0}};
    for (int row = 1; row < TGameModel::rows; ++row)
        board[Cell(5, row)] = 2 + row % 2;
    Position(board);
    ShootInto(Cell(4, 0), Cell(5, 0));
    std::map<int, int> startedAt;
    std::map<int, int> removedAt;
    std::map<int, bool> fadesUp{{3, true}, {14, true}};
    std::map<int, int> lastFade{{3, -1}, {14, -1}};
    for (int tick = 0; tick < 2000 && removedAt.size() < 2; ++tick) {
        Step();
        for (const int row : {3, 14}) {
            const TStain* const stain = game.Cell(Cell(5, row));
            if (stain == nullptr) {
                if (startedAt.contains(row) && !removedAt.contains(row))
                    removedAt[row] = tick;
                continue;
            }
            if (stain->state == TStain::FallStart) {
                EXPECT_EQ(stain->y, Board::CellPosition(Cell(5, row)).y + 30);
            }
            if (!startedAt.contains(row) && stain->state == TStain::Falling)
                startedAt[row] = tick;
            fadesUp[row] = fadesUp[row] && stain->fade >= lastFade[row];
            lastFade[row] = stain->fade;
        }
    }
    for (const auto& [row, ticks] : {std::pair{3, 34}, std::pair{14, 1}}) {
        ASSERT_TRUE(removedAt.contains(row)) << "row " << row;
        EXPECT_EQ(removedAt[row] - startedAt[row], ticks) << "row " << row;
        EXPECT_TRUE(fadesUp[row]) << "row " << row;
    }
}

TEST_F(MatchTest, EmptyingTheTopRowWinsWithBallsLeft)
{
    Position({{Cell(0, 0), 0}, {Cell(1, 0), 0}, {Cell(1, 1), 0}, {Cell(5, 5), 1}}, 0, 0, 0, 2, 2, 2);
    ShootInto(Cell(2, 0), Cell(1, 0));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(game.GameOverPending());
    EXPECT_TRUE(game.GameWon());
    EXPECT_EQ(game.Score(), 2 + 4 + 6 + 8 + 5) << "a win skips the lost-colour bonus";
    const std::vector<std::string> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "WAV\\Fanfar.wav"), 1);
    ASSERT_EQ(Of(TKind::GameEnded).size(), 1u);
    EXPECT_TRUE(Of(TKind::GameEnded)[0].won);
}

} // namespace
