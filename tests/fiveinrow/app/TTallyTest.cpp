/*
 * Checks the win and loss record from the end of a game to its stored form. Counts decides whether
 * an end is to be recorded, Add files it under a level and a rule, and Values and Take carry the
 * counts out to named texts and back in. Counts and Add are tested apart: Add is given ends
 * directly, with no check of its own shown here.
 */
#include "TTally.h"

#include <gtest/gtest.h>

namespace {

using TEnd = TTally::TEnd;

TEST(TTallyTest, OnlyTheFirstEndByAFiveOrAFullBoardOfAGamePlayedHereCounts)
{
    // The last two rows repeat ends that count further up, with one flag set, so the flag alone
    // turns the answer.
    const struct
    {
        const char* name;
        TEnd end;
        bool fromRecord;
        bool countedAlready;
        bool counts;
    } cases[] = {
        {"a five of the player's", TEnd::PlayerFive, false, false, true},
        {"a five of the computer's", TEnd::ComputerFive, false, false, true},
        {"the player's stone fills the board", TEnd::Draw, false, false, true},
        {"the computer's stone fills the board", TEnd::FullBoard, false, false, true},
        {"a game left unfinished", TEnd::None, false, false, false},
        {"a game played on from a record", TEnd::PlayerFive, true, false, false},
        {"an end undone and played again", TEnd::ComputerFive, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TTally::Counts(c.end, c.fromRecord, c.countedAlready), c.counts);
    }
}

TEST(TTallyTest, EndsAreAddedPerLevelAndRule)
{
    TTally tally;
    for (const TEnd end :
         {TEnd::PlayerFive, TEnd::PlayerFive, TEnd::ComputerFive, TEnd::Draw, TEnd::FullBoard}) {
        tally.Add(2, TTally::Freestyle, end);
    }
    tally.Add(3, TTally::Freestyle, TEnd::ComputerFive);
    tally.Add(2, "renju", TEnd::PlayerFive);
    // The order is wins, losses, draws. Draw and FullBoard both go into the third number, so the
    // five ends give 2, 1, 2.
    EXPECT_EQ(tally.Of(2, TTally::Freestyle), (TTally::TCount{2, 1, 2}));
    EXPECT_EQ(tally.Of(3, TTally::Freestyle), (TTally::TCount{0, 1, 0}));
    EXPECT_EQ(tally.Of(1, TTally::Freestyle), TTally::TCount{});
    EXPECT_EQ(tally.Of(2, "renju"), (TTally::TCount{1, 0, 0}));
}

TEST(TTallyTest, StoredValuesReadBackAndStrayOnesAreLeftOut)
{
    TTally tally;
    tally.Add(1, TTally::Freestyle, TEnd::PlayerFive);
    tally.Add(4, "standard", TEnd::Draw);
    // The levels passed in are written under freestyle even when nothing was counted, hence the
    // zeros for 2 and 3. Level 4 is not in that list and appears because it has a count.
    const auto values = tally.Values({1, 2, 3});
    const std::vector<std::pair<std::string, std::string>> expected = {{"Tally-1-freestyle", "1 0 0"},
                                                                       {"Tally-2-freestyle", "0 0 0"},
                                                                       {"Tally-3-freestyle", "0 0 0"},
                                                                       {"Tally-4-standard", "0 0 1"}};
    EXPECT_EQ(values, expected);
    TTally read;
    for (const auto& [name, text] : values) {
        read.Take(name, text);
    }
    // Too few numbers, a negative one, too many, a level that is no number, an empty rule and a
    // foreign name. The first three aim at an entry already read as zeros, which must stay as it
    // is.
    for (const auto& [name, text] :
         std::vector<std::pair<std::string, std::string>>{{"Tally-2-freestyle", "1 2"},
                                                          {"Tally-2-freestyle", "1 2 -3"},
                                                          {"Tally-2-freestyle", "1 2 3 4"},
                                                          {"Tally-x-freestyle", "1 2 3"},
                                                          {"Tally-3-", "1 2 3"},
                                                          {"Skill", "1 2 3"}}) {
        read.Take(name, text);
    }
    EXPECT_EQ(read.Of(1, TTally::Freestyle), (TTally::TCount{1, 0, 0}));
    EXPECT_EQ(read.Of(2, TTally::Freestyle), TTally::TCount{});
    EXPECT_EQ(read.Of(4, "standard"), (TTally::TCount{0, 0, 1}));
    // Four names were read above; a stray one let in under a new key would make this five.
    EXPECT_EQ(read.counts.size(), 4u) << "the zeros read are counts too";
}

} // namespace
