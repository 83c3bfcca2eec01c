#include "BoardFixture.h"
#include "Cnst.h"
#include "iq.h"

#include <gtest/gtest.h>

namespace {

class Opponent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Cnst::Skill = 3;
        Cnst::Randomize(7);
    }
};

// Seeds the generator so that its next draw below r is `wanted`.
void SeedSoNextDrawIs(int r, int wanted)
{
    for (std::uint64_t seed = 1;; ++seed) {
        Cnst::Randomize(seed);
        if (Cnst::RandomBelow(r) == wanted) {
            Cnst::Randomize(seed);
            return;
        }
    }
}

CellXY Reply()
{
    iq::CompMove();
    return LastMove();
}

TEST_F(Opponent, FirstReplyGoesBesideThePlayersStoneOnTheTopLeft)
{
    EmptyBoard(10);
    Cnst::Board[5][5] = Cnst::PlayerStone;
    Cnst::StoneCount = 1;
    EXPECT_EQ(Reply(), (CellXY{4, 4}));
    EXPECT_EQ(Cnst::Board[4][4], Cnst::ComputerStone);
    EXPECT_EQ(Cnst::GameResult, Cnst::InPlay);
}

TEST_F(Opponent, BlocksTheOnlyOpenFourAtEveryLevelAndSeed)
{
    for (const int skill : {1, 2, 3})
        for (std::uint64_t seed = 0; seed < 40; ++seed) {
            SCOPED_TRACE(::testing::Message() << "skill " << skill << " seed " << seed);
            SetPosition({"..........", "..........", "..OXXXX...", "..O.......", "..O.......", "..........",
                         "..........", "..........", "..........", ".........."});
            Cnst::Skill = skill;
            Cnst::Randomize(seed);
            ASSERT_EQ(Reply(), (CellXY{8, 3}));
        }
}

TEST_F(Opponent, CompletesItsOwnFourBeforeBlocking)
{
    SetPosition({"..........", ".XXXX.....", "..........", ".OOOO.....", "..........", "..........",
                 "..........", "..........", "..........", ".........."});
    const CellXY reply = Reply();
    EXPECT_TRUE(reply == (CellXY{1, 4}) || reply == (CellXY{6, 4})) << reply;
    EXPECT_EQ(Cnst::GameResult, Cnst::ComputerWon);
}

TEST_F(Opponent, PreferenceOrderAttackThenDefenceForEachCount)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
        CellXY reply;
    };
    const Case cases[] = {
        // Own three beats the player's three: extend (2, 6) .. (4, 6) rather than block.
        {"own three before player's three",
         {"..........", "..........", "..XXX.....", "..........", "..........", ".OOO......", "..........",
          "..........", "..........", ".........."},
         {5, 6}},
        // The player's three beats an own two.
        {"player's three before own two",
         {"..........", "..........", "..XXX.....", "..........", "..........", "..........", "..........",
          "......OO..", "..........", ".........."},
         {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPosition(c.rows);
        EXPECT_EQ(Reply(), c.reply);
    }
}

TEST_F(Opponent, CrowdedCellsWinTiesAndTheFrameCountsAsCrowded)
{
    // Two candidates of equal score: an interior cell with one stone beside it and a
    // corner cell, whose outside neighbours count as occupied.
    EmptyBoard(10);
    Cnst::Board[5][6] = Cnst::PlayerStone;
    iq::CellRef candidates[3] = {{0, 0}, {5, 5}, {1, 1}};
    const iq::CellRef chosen = iq::PickCrowded(candidates, 2);
    EXPECT_EQ((CellXY{chosen.x, chosen.y}), (CellXY{1, 1}));

    // Equal crowding: the first in scan order is kept.
    iq::CellRef twins[3] = {{0, 0}, {3, 3}, {7, 7}};
    const iq::CellRef first = iq::PickCrowded(twins, 2);
    EXPECT_EQ((CellXY{first.x, first.y}), (CellXY{3, 3}));
}

// A list that gives cell i of `cells` the score scores[i].
int ListWithScores(iq::CellList& list, const std::vector<std::pair<CellXY, int>>& scores)
{
    int count = 0;
    for (const auto& [cell, score] : scores)
        for (int k = 0; k < score; ++k)
            list[++count] = {static_cast<std::uint16_t>(cell.x), static_cast<std::uint16_t>(cell.y)};
    return count;
}

TEST_F(Opponent, LapsesAimAtTheEvenRoundedFractionOfTheBestScore)
{
    struct Case
    {
        int skill;
        int best;
        int target; // the score a lapse looks for
    };
    // Level 2 rounds 0.75 x {2, 6, 10, 14, 18} half to even; level 1 multiplies by 0.51.
    const Case cases[] = {{2, 2, 2}, {2, 6, 4}, {2, 10, 8}, {2, 14, 10}, {2, 18, 14},
                          {2, 4, 3}, {1, 4, 2}, {1, 10, 5}, {1, 13, 7},  {1, 1, 1}};
    iq::CellList& list = iq::SharedCellList();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "skill " << c.skill << " best " << c.best);
        EmptyBoard(20);
        Cnst::Skill = c.skill;
        // The best cell, the target cell, and decoys one above and one below the target.
        std::vector<std::pair<CellXY, int>> scores = {{{10, 10}, c.best}, {{15, 15}, c.target}};
        if (c.target + 1 < c.best)
            scores.push_back({{3, 3}, c.target + 1});
        if (c.target - 1 >= 1 && c.target - 1 != c.best)
            scores.push_back({{3, 17}, c.target - 1});
        const int count = ListWithScores(list, scores);

        SeedSoNextDrawIs(iq::SkillTable[c.skill].lapseRange, 1);
        const iq::CellRef lapse = iq::ChooseCell(list, count);
        const CellXY expected = c.target == c.best ? CellXY{10, 10} : CellXY{15, 15};
        EXPECT_EQ((CellXY{lapse.x, lapse.y}), expected);

        SeedSoNextDrawIs(iq::SkillTable[c.skill].lapseRange, 0);
        const iq::CellRef normal = iq::ChooseCell(list, count);
        EXPECT_EQ((CellXY{normal.x, normal.y}), (CellXY{10, 10}));
    }
}

TEST_F(Opponent, LapseWithoutACellOfTheTargetScoreKeepsTheBest)
{
    EmptyBoard(20);
    Cnst::Skill = 2;
    iq::CellList& list = iq::SharedCellList();
    const int count = ListWithScores(list, {{{10, 10}, 6}, {{15, 15}, 5}});
    SeedSoNextDrawIs(10, 1);
    const iq::CellRef cell = iq::ChooseCell(list, count);
    EXPECT_EQ((CellXY{cell.x, cell.y}), (CellXY{10, 10}));
}

TEST_F(Opponent, EveryChoiceDrawsOnceEvenWhenLapsesAreImpossible)
{
    EmptyBoard(10);
    Cnst::Board[5][5] = Cnst::PlayerStone;
    Cnst::StoneCount = 1;
    Cnst::Randomize(99);
    iq::CompMove();
    const int next = Cnst::RandomBelow(1 << 20);
    Cnst::Randomize(99);
    Cnst::RandomBelow(0);
    EXPECT_EQ(Cnst::RandomBelow(1 << 20), next);
}

TEST_F(Opponent, NamesARandomEmptyCellWhenEveryLineIsBlocked)
{
    // Every window of this 5 x 5 pattern holds stones of both sides, so with two cells left
    // open no window qualifies for either side at any count.
    const std::vector<std::string> rows = {"XXOOX", "OOXXO", "XX.OX", "OOXXO", "XXOO."};
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        SetPosition(rows);
        for (int n = 1; n <= 4; ++n)
            for (const int side : {1, 2})
                ASSERT_EQ(iq::FindCells(side, n, iq::SharedCellList()), 0) << side << " " << n;
        Cnst::Randomize(seed);
        iq::CompMove();
        const CellXY named = LastMove();
        EXPECT_TRUE(named == (CellXY{3, 3}) || named == (CellXY{5, 5})) << named;
        EXPECT_EQ(Cnst::Board[named.x][named.y], Cnst::Empty) << "the caller places the random move";
        EXPECT_EQ(Cnst::GameResult, Cnst::InPlay);
    }
}

TEST_F(Opponent, CellListHoldsEveryEntryOfTheLargestBoards)
{
    // One stone in every window: stones where (x + 2y) mod 5 = 0 meet each line of five
    // cells exactly once, in all four directions, so every window lists four cells.
    for (const auto& [n, windows] :
         {std::pair{29, 2 * 29 * 25 + 2 * 25 * 25}, {100, 2 * 100 * 96 + 2 * 96 * 96}}) {
        SCOPED_TRACE(n);
        EmptyBoard(n);
        for (int x = 1; x <= n; ++x)
            for (int y = 1; y <= n; ++y)
                if ((x + 2 * y) % 5 == 0) {
                    Cnst::Board[x][y] = Cnst::PlayerStone;
                    ++Cnst::StoneCount;
                }
        EXPECT_EQ(iq::FindCells(Cnst::PlayerStone, 1, iq::SharedCellList()), 4 * windows);
        iq::CompMove();
        EXPECT_NE(Cnst::MoveX, 0);
        EXPECT_EQ(Cnst::Board[Cnst::MoveX][Cnst::MoveY], Cnst::ComputerStone);
    }
}

} // namespace
