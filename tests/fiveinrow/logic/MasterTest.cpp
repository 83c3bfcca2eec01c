/*
 * Tests the strongest level's search on drawn positions, both its solver for forced wins and its
 * full choice of a move. A test draws the board into the Cnst globals with SetPosition, then Load
 * copies it with the rule into the one shared TMaster, and only then is ForcedWin or Choose asked;
 * a board drawn after Load would not be the one loaded. Points count from 1, column first, so an
 * empty Point can stand for no win found. The last test goes through iq instead, which takes its
 * position from the globals.
 */
#include "Master.h"

#include "BoardFixture.h"
#include "Cnst.h"
#include "iq.h"

#include <gtest/gtest.h>
#include <set>

namespace {

class MasterLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Cnst::Skill = 4;
        Cnst::Randomize(9);
    }
    // Rules, skill, time budget and board are globals that outlive a test, so each is put back
    // here for whatever runs next in the process.
    void TearDown() override
    {
        Cnst::Rules = Cnst::RuleSet::Freestyle;
        Cnst::Skill = 3;
        iq::MasterMilliseconds = defaultMilliseconds;
        Cnst::NewGame();
    }

    // Read when the fixture object is built, which googletest does anew for every test and before
    // its body runs, so this is the value from before the test changes it.
    const int defaultMilliseconds = iq::MasterMilliseconds;
};

// Budgets in nodes, never in time, so that every run of a test searches the same tree.
constexpr std::int64_t SolverNodes = 400000;

// Built on first use and then shared by the tests, so it still holds the last position searched
// until Load replaces it.
TMaster& Master()
{
    static TMaster master;
    return master;
}

// Sets the global rule and the master's together, so that helpers reading Cnst::Rules and the
// search agree on what is forbidden or wins.
void Load(Cnst::RuleSet rules)
{
    Cnst::Rules = rules;
    Master().SetPosition(Cnst::BoardSize, Cnst::Board, rules, Cnst::BlackStone());
}

struct TWinCase
{
    const char* name;
    Cnst::RuleSet rules;
    std::vector<std::string> rows;
    int depth;        // the fewest fours the win needs: one fewer finds nothing
    bool withThrees;  // the win needs threes as well as fours
    CellXY firstMove; // (0, 0): no forced win for 'X'
};

// (8, 8) makes a four across from column 5, blocked at (4, 8), so the reply at (9, 8) is forced.
// It also makes three down column 8, rows 8 to 10, and the next move turns that into an open four:
// two fours in all, hence depth 2.
const std::vector<std::string> fourThree = {
    "...............", "...............", "...............", "...............", "...............",
    "...............", "...............", "...OXXX........", ".......X.......", ".......X.......",
    "...............", "...............", "...............", "...............", "..............."};

// Three fours, each forced: (8, 8) across, blocked at (9, 8); (8, 7) down, blocked at
// (8, 9); then (9, 7) makes two fours at once, along the falling diagonal and across.
const std::vector<std::string> threeFours = {
    "...............", "...............", "....O..........", ".....X.O.......", "......XX.......",
    ".......X.......", ".........XXO...", "...OXXX........", "...............", "...............",
    "...............", "...............", "...............", "...............", "..............."};

TEST_F(MasterLevel, TheThreatSolverFindsKnownForcedWins)
{
    using R = Cnst::RuleSet;
    const TWinCase cases[] = {
        {"a four-three", R::Freestyle, fourThree, 2, false, {8, 8}},
        {"three fours in a row, the last a double four", R::Freestyle, threeFours, 3, false, {8, 8}},
        {"the same fours under standard", R::Standard, threeFours, 3, false, {8, 8}},
        {"an open three becomes an open four",
         R::Freestyle,
         {"...............", "...............", "...............", "...............", "...............",
          "...............", "...............", ".....XXX.......", "...............", "...............",
          "...............", "...............", "...............", "...............", "..............."},
         1,
         false,
         {0, 0}},
        {"two open twos make a double three",
         R::Freestyle,
         {"...............", "...............", "...............", "...............", "...............",
          "...............", "......X........", "......X........", "....XX.........", "...............",
          "...............", "...............", "...............", "...............", "..............."},
         1,
         true,
         {7, 9}},
    };
    for (const TWinCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetPosition(c.rows);
        Load(c.rules);
        const Cnst::Point found = Master().ForcedWin(Cnst::PlayerStone, c.depth, c.withThrees, SolverNodes);
        // A zero first move marks the case with more than one winning point: the open three can be
        // extended at either end, so any point found will do.
        if (c.firstMove.x != 0) {
            EXPECT_EQ((CellXY{found.x, found.y}), c.firstMove);
            Load(c.rules);
            // With the limit one lower the same search must come back empty, which shows that the
            // depth in the table is the least that works and that the limit is obeyed.
            EXPECT_EQ(Master().ForcedWin(Cnst::PlayerStone, c.depth - 1, c.withThrees, SolverNodes),
                      Cnst::Point{})
                << "the win needs its every move";
        } else {
            EXPECT_NE(found, Cnst::Point{}) << "an open four is found at once";
        }
        Load(c.rules);
        // The other side gets two more fours than the win needed, so an empty answer is not just
        // the effect of a tight limit.
        EXPECT_EQ(Master().ForcedWin(Cnst::ComputerStone, c.depth + 2, c.withThrees, SolverNodes),
                  Cnst::Point{})
            << "the other side has nothing";
    }
}

TEST_F(MasterLevel, UnderRenjuBlackWinsNoMoreThroughAForbiddenDoubleFour)
{
    // Freestyle: the point at (5, 5) makes two fours and wins. Renju: it is forbidden to
    // black, the player here, and no other sequence of fours wins.
    SetPosition({".........", "....O....", "....X....", "....X....", "OXXX.....", "....X....", ".........",
                 ".........", "........."});
    // (5, 5) joins columns 2 to 5 across and rows 3 to 6 down. Each four is blocked at one end,
    // which leaves (6, 5) and (5, 7) to make five, and one reply cannot stop both.
    Load(Cnst::RuleSet::Freestyle);
    EXPECT_EQ(Master().ForcedWin(Cnst::PlayerStone, 4, false, SolverNodes), (Cnst::Point{5, 5}));
    Load(Cnst::RuleSet::Renju);
    EXPECT_EQ(Master().ForcedWin(Cnst::PlayerStone, 4, false, SolverNodes), Cnst::Point{});
    const TMaster::TResult result = Master().Choose(Cnst::PlayerStone, {0, 20000, 64}, 1);
    EXPECT_NE(result.move, (Cnst::Point{5, 5})) << "the search never plays a forbidden point";
}

TEST_F(MasterLevel, AnOpenFourOfItsOwnGoesBeforeTheOpponentsBestPoint)
{
    // The computer's (12, 8) makes an open four down the falling diagonal; (11, 6) would stop
    // the player's open three, and is worth more to the player than any point is to the
    // computer.
    SetPosition({"...............", "...............", "...............", "...............",
                 ".......O.......", ".......X.O.X...", ".......XOXO....", "....OXXXXO.....",
                 ".......XOOOXO..", ".......O.X.O...", "......X.....X..", "...............",
                 "...............", "...............", "..............."});
    Load(Cnst::RuleSet::Freestyle);
    const TMaster::TResult result = Master().Choose(Cnst::ComputerStone, {0, 5000, 64}, 1);
    // The computer then holds (10, 6) to (13, 9) with (9, 5) and (14, 10) both empty. The player's
    // three from (8, 9) to (10, 7) can only become a four, one move too late.
    EXPECT_EQ(result.move, (Cnst::Point{12, 8}));
    EXPECT_TRUE(result.forcedWin);
}

TEST_F(MasterLevel, TheSearchKeepsToItsNodeBudgetAndRepeatsWithItsSeed)
{
    SetPosition({"...............", "...............", "...............", "...............",
                 "...............", "...............", "......X........", ".......O.......",
                 "........X......", "...............", "...............", "...............",
                 "...............", "...............", "..............."});
    Load(Cnst::RuleSet::Freestyle);
    const TMaster::TLimits limits{0, 12000, 64};
    std::set<std::pair<int, int>> chosen;
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        Load(Cnst::RuleSet::Freestyle);
        const TMaster::TResult first = Master().Choose(Cnst::ComputerStone, limits, seed);
        // The search may overrun its budget slightly: with 12000 nodes allowed, up to 12064 pass.
        EXPECT_LE(first.nodes, limits.maxNodes + 64);
        EXPECT_GE(first.depth, 2);
        ASSERT_EQ(Cnst::Board[first.move.x][first.move.y], Cnst::Empty);
        // Loaded afresh so that the repeat starts from the same position; with the same seed it
        // must then choose the same move.
        Load(Cnst::RuleSet::Freestyle);
        EXPECT_EQ(Master().Choose(Cnst::ComputerStone, limits, seed).move, first.move) << seed;
        chosen.insert({first.move.x, first.move.y});
    }
    // The set drops repeats, so five seeds that all chose one point would leave a size of 1 and
    // fail.
    EXPECT_GE(chosen.size(), 2u) << "equally good moves are varied by the seed";
}

TEST_F(MasterLevel, MasterTurnsBlockFoursAndTheHintFindsThePlayersWin)
{
    const std::vector<std::string> rows = {"..........", "..........", "..........", "..OXXXX...",
                                           "..........", "....O.....", "..........", "..........",
                                           "..........", ".........."};
    // iq takes milliseconds, not nodes. The time hardly matters here, as one point both completes
    // and stops the five.
    iq::MasterMilliseconds = 100;
    for (const auto rules : {Cnst::RuleSet::Freestyle, Cnst::RuleSet::Standard, Cnst::RuleSet::Renju}) {
        Cnst::Rules = rules;
        SetPosition(rows);
        // Asked before CompMove, which puts a stone on this very point: the player's 4 to 7 in row
        // 4 are blocked at 3, so only column 8 completes five.
        EXPECT_EQ(iq::MasterHint(100).x, 8) << "the player's own five";
        iq::CompMove();
        EXPECT_EQ(LastMove(), (CellXY{8, 4}));
        EXPECT_EQ(Cnst::GameResult, Cnst::InPlay);
    }
}

} // namespace
