/*
 * Talks to a Brain in protocol lines and checks how INFO settings shape its behaviour: the rule in
 * force, the master's time for a move and the move it answers. Converse seeds the random source,
 * passes the lines to Handle one by one and gathers the answers in order. The chosen rule lands in
 * the global Cnst::Rules, so the fixture puts freestyle back after each test. The two position
 * tests give one board under two rules and look at the last answer, which is the brain's move.
 */
#include "Brain.h"
#include "Cnst.h"
#include "iq.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class BrainRules : public ::testing::Test
{
protected:
    void TearDown() override { Cnst::Rules = Cnst::RuleSet::Freestyle; }

    // Feeds lines to a brain and collects every answer line.
    Lines Converse(Brain& brain, const Lines& lines)
    {
        Cnst::Randomize(5);
        Lines out;
        for (const std::string& line : lines)
            for (std::string& answer : brain.Handle(line))
                out.push_back(std::move(answer));
        return out;
    }
};

TEST_F(BrainRules, InfoRuleTakesTheProtocolsBitsAndRefusesTheOnesItLacks)
{
    struct Case
    {
        const char* line;
        Cnst::RuleSet rules;
        bool refused;
    };
    // A refused value still sets the rule from the bits that are supported: 3 is 2 + 1, so it
    // answers an error and leaves Standard; 12 is 8 + 4 and leaves Renju.
    const Case cases[] = {
        {"INFO rule 0", Cnst::RuleSet::Freestyle, false}, {"INFO rule 1", Cnst::RuleSet::Standard, false},
        {"INFO rule 4", Cnst::RuleSet::Renju, false},     {"INFO rule 2", Cnst::RuleSet::Freestyle, true},
        {"INFO rule 3", Cnst::RuleSet::Standard, true},   {"INFO rule 8", Cnst::RuleSet::Freestyle, true},
        {"INFO rule 12", Cnst::RuleSet::Renju, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Brain brain(4, "1.0");
        const Lines out = Converse(brain, {"START 15", c.line});
        // START answers OK and an accepted INFO answers nothing, so a second line can only be the
        // refusal.
        ASSERT_EQ(out.size(), c.refused ? 2u : 1u);
        if (c.refused) {
            EXPECT_EQ(out[1].rfind("ERROR ", 0), 0u) << out[1];
        }
        EXPECT_EQ(Cnst::Rules, c.rules);
    }
}

TEST_F(BrainRules, TheMasterTakesItsTimeFromTheTurnAndTheMatch)
{
    struct Case
    {
        Lines info;
        int milliseconds;
    };
    // The third case has five times the turn of the second yet a smaller budget, because the time
    // left in the match limits it too. A limit of zero gives 1 ms, not 0.
    const Case cases[] = {
        {{}, iq::MasterMilliseconds},
        {{"INFO timeout_turn 1000"}, 680},
        {{"INFO timeout_turn 5000", "INFO time_left 10000"}, 400},
        {{"INFO timeout_turn 100"}, 50},
        {{"INFO time_left 0"}, 1},
        {{"INFO timeout_turn 0"}, 1},
    };
    for (const Case& c : cases) {
        Brain brain(4, "1.0");
        Converse(brain, c.info);
        EXPECT_EQ(brain.MoveMilliseconds(), c.milliseconds) << ::testing::PrintToString(c.info);
    }
}

TEST_F(BrainRules, UnderExactlyFiveAnOverlineIsNoWinForTheBrain)
{
    // The brain's stones at 0..2 and 4..5 of the top row would make six; the manager has an
    // open four.
    const Lines board = {"START 10", "BOARD", "0,0,1", "1,0,1", "2,0,1", "4,0,1", "5,0,1",
                         "1,3,2",    "2,3,2", "3,3,2", "4,3,2", "9,9,2", "DONE"};
    for (const int skill : {3, 4}) {
        SCOPED_TRACE(skill);
        Brain freestyle(skill, "1.0");
        Lines in = board;
        // The rule goes in before BOARD, since DONE makes the brain move at once.
        in.insert(in.begin() + 1, "INFO rule 0");
        EXPECT_EQ(Converse(freestyle, in).back(), "3,0");
        Brain standard(skill, "1.0");
        in[1] = "INFO rule 1";
        const std::string reply = Converse(standard, in).back();
        // Six in a row does not win here, so the brain has to answer the four at 1..4,3; blocking
        // either end is accepted.
        EXPECT_TRUE(reply == "0,3" || reply == "5,3") << reply;
    }
}

TEST_F(BrainRules, UnderRenjuTheBrainThatMovedFirstPlaysNoForbiddenPoint)
{
    // The brain's 4,4 would make two fours: a win in freestyle, forbidden to black in renju.
    // Six stones each: the brain, to move, moved first.
    const Lines board = {"START 10", "BOARD", "1,4,1", "2,4,1", "3,4,1", "4,1,1", "4,2,1", "4,3,1",
                         "0,4,2",    "4,0,2", "9,9,2", "7,9,2", "9,7,2", "0,9,2", "DONE"};
    for (const int skill : {3, 4}) {
        SCOPED_TRACE(skill);
        Brain freestyle(skill, "1.0");
        Lines in = board;
        in.insert(in.begin() + 1, "INFO rule 0");
        // Only level 4 is required to find the double four; level 3 is just held to avoiding it
        // under renju.
        if (skill == 4) {
            EXPECT_EQ(Converse(freestyle, in).back(), "4,4");
        }
        Brain renju(skill, "1.0");
        in[1] = "INFO rule 4";
        EXPECT_NE(Converse(renju, in).back(), "4,4");
        EXPECT_EQ(Cnst::BlackStone(), Cnst::ComputerStone);
    }
}

} // namespace
