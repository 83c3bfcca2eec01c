/*
 * Checks the high score functions against a real sealed table in a temporary folder. RecordScore
 * and ClearLevel change the file, FileText then shows the stored text and TopTen the rows as a
 * player sees them, with names cut. ProposePlayerName and RecordScore share the global PlayerName,
 * so the outcome of a proposal depends on the calls before it.
 */
#include "HighScores.h"

#include "SealedFile.h"
#include "TempFolder.h"

#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using TShownRow = std::pair<std::string, int>;

class HighScoresTest : public testing::Test
{
protected:
    // PlayerName outlives a test, and a name left in it would be proposed in the next one.
    void SetUp() override { PlayerName.clear(); }

    // Takes a fresh table for each call, because loading adds to the records a table already
    // holds.
    std::vector<TShownRow> TopTen(const std::string& level) const
    {
        TScoresTable table;
        std::vector<TShownRow> rows;
        for (const TScoreRow& row : ReadTopTen(table, level, file))
            rows.emplace_back(row.name, row.score);
        return rows;
    }

    // A checksum error also fails the calling test here, not just a missing file.
    std::string FileText() const
    {
        std::string text;
        EXPECT_TRUE(ReadSealedFile(file, BuiltInFileKey(), text));
        return text;
    }

    void Seed(const std::string& text) const { ASSERT_TRUE(WriteSealedFile(file, BuiltInFileKey(), text)); }

    TTempFolder folder;
    // Must stay below folder, since members are initialised in the order of declaration and this
    // path is built from it.
    const std::filesystem::path file = folder / "table.dat";
};

std::string Today()
{
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 stand for December 2026.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return ScoreDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

TEST(ScoreDate, HasNoLeadingZeros)
{
    EXPECT_EQ(ScoreDate(2026, 12, 14), "2026-12-14");
    EXPECT_EQ(ScoreDate(2027, 1, 5), "2027-1-5");
    EXPECT_EQ(ScoreDate(2007, 3, 5), "2007-3-5");
}

TEST_F(HighScoresTest, ProposesTheLevelNameUntilANameIsConfirmed)
{
    // Recording under a proposed level name does not confirm it, so level 3 proposes its own name
    // next. Ann is no level name and from then on is proposed on every level asked.
    EXPECT_EQ(ProposePlayerName("2", file), "Artist");
    RecordScore("Artist", 100, "2", file);
    EXPECT_EQ(ProposePlayerName("3", file), "Maestro");
    EXPECT_EQ(PlayerName, "Maestro");

    RecordScore("Ann", 50, "3", file);
    EXPECT_EQ(ProposePlayerName("1", file), "Ann");
    EXPECT_EQ(ProposePlayerName("2", file), "Ann");
}

TEST_F(HighScoresTest, NewRunProposesTheBestNameOfTheLevel)
{
    Seed("d\tBob\t1\t500\nd\tCat\t1\t700\nd\tDan\t2\t900\nd\tEve\t1\t700\nd\tMaestro\t3\t10\n");
    EXPECT_EQ(ProposePlayerName("1", file), "Cat")
        << "equal best scores: the newest, which the file lists first";
    // An empty PlayerName puts the state back to that of a new run; otherwise Cat would be
    // proposed again.
    PlayerName.clear();
    EXPECT_EQ(ProposePlayerName("2", file), "Dan");
    PlayerName.clear();
    EXPECT_EQ(ProposePlayerName("3", file), "Maestro");
    // The best name on level 2 is now the level name of level 3, and the proposal must not carry
    // it over.
    Seed("d\tMaestro\t2\t10\n");
    PlayerName.clear();
    EXPECT_EQ(ProposePlayerName("2", file), "Artist") << "a level name follows the level played";
}

TEST_F(HighScoresTest, RecordsTodaysDateAndTheFullName)
{
    // The date is taken before and after, so the test also passes when midnight falls between the
    // two.
    const std::string before = Today();
    RecordScore("Bartholomew the Great", 1200, "1", file);
    const std::string after = Today();
    const std::string text = FileText();
    EXPECT_TRUE(text == before + "\tBartholomew the Great\t1\t1200\n" ||
                text == after + "\tBartholomew the Great\t1\t1200\n")
        << text;
    EXPECT_EQ(TopTen("1"), (std::vector<TShownRow>{{"Bartholomew t", 1200}}));
}

// Names are UTF-8, stored as the bytes they are; the shown name keeps 13 characters,
// however many bytes each takes, and a Latin-1 byte of an older file counts as one.
TEST_F(HighScoresTest, ShownNamesAreCutAfterThirteenCharactersNotBytes)
{
    // Twelve characters of two bytes each, 24 bytes, so a cut by bytes would fall inside this
    // part.
    const std::string twelve = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                               "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
    // In the first case the thirteenth character takes four bytes and is kept whole, giving 28
    // bytes, while the fourteenth is dropped. The Latin-1 name has exactly 13 characters up to the
    // z. The last name is shorter than the limit and stays as it is.
    const struct
    {
        std::string stored;
        std::string shown;
    } cases[] = {
        {twelve + "\xF0\x9F\x8E\xA8\xF0\x9F\x8E\xA8", twelve + "\xF0\x9F\x8E\xA8"},
        {twelve + "\xE2\x82\xACxyz", twelve + "\xE2\x82\xAC"},
        {"Jos\xE9 Mart\xEDnez L\xF3pez", "Jos\xE9 Mart\xEDnez"},
        {"\xD0\x96\xD0\x96\xD0\x96", "\xD0\x96\xD0\x96\xD0\x96"},
    };
    for (const auto& c : cases) {
        // Each case starts without a table, so the list holds its one row only.
        std::filesystem::remove(file);
        RecordScore(c.stored, 10, "1", file);
        EXPECT_NE(FileText().find('\t' + c.stored + '\t'), std::string::npos) << c.stored;
        EXPECT_EQ(TopTen("1"), (std::vector<TShownRow>{{c.shown, 10}})) << c.stored;
    }
}

TEST_F(HighScoresTest, EmptyNameIsAnEmptyField)
{
    RecordScore("", 30, "2", file);
    EXPECT_NE(FileText().find("\t\t2\t30\n"), std::string::npos);
    EXPECT_EQ(TopTen("2"), (std::vector<TShownRow>{{"", 30}}));
}

TEST_F(HighScoresTest, ControlCharactersInANameBecomeSpaces)
{
    // A tab or line break kept in the name would split the record into wrong fields or lines. Each
    // becomes one space, so \r\n gives two.
    RecordScore("Ann\tB\r\nC", 40, "1", file);
    RecordScore("Dan", 20, "1", file);
    EXPECT_EQ(TopTen("1"), (std::vector<TShownRow>{{"Ann B  C", 40}, {"Dan", 20}}));
    EXPECT_EQ(PlayerName, "Dan");
}

TEST_F(HighScoresTest, KeepsTenScoresPerNameAndLevel)
{
    // Eight scores from 80 down to 10 and two of 5 fill Ann's ten places on level 1. The 100
    // recorded next is the eleventh, so one of the 5s must go.
    std::string text;
    for (int score = 80; score >= 10; score -= 10)
        text += "d\tAnn\t1\t" + std::to_string(score) + "\n";
    text += "late\tAnn\t1\t5\nearly\tAnn\t1\t5\nother\tAnn\t2\t1\n";
    Seed(text);
    RecordScore("Ann", 100, "1", file);

    TScoresTable table;
    table.Load(file);
    // Ten rows of level 1 and the one of level 2, which has a limit of its own.
    EXPECT_EQ(table.Count(), 11);
    const std::vector<TShownRow> rows = TopTen("1");
    ASSERT_EQ(rows.size(), 10U);
    EXPECT_EQ(rows.front(), (TShownRow{"Ann", 100}));
    EXPECT_EQ(rows.back(), (TShownRow{"Ann", 5}));
    // Of the two lowest, equal scores the older is dropped: the file lists it second.
    EXPECT_EQ(FileText().find("early"), std::string::npos);
    EXPECT_NE(FileText().find("late\tAnn\t1\t5\n"), std::string::npos);
}

TEST_F(HighScoresTest, ShowsTheTenBestOfManyNames)
{
    // Twelve different names keep clear of the limit per name, so the file holds all twelve and
    // only the list is cut, to scores 111 down to 102.
    for (int player = 0; player < 12; ++player)
        RecordScore("Player" + std::to_string(player), 100 + player, "3", file);
    TScoresTable table;
    table.Load(file);
    EXPECT_EQ(table.Count(), 12);

    std::vector<TShownRow> expected;
    for (int player = 11; player >= 2; --player)
        expected.emplace_back("Player" + std::to_string(player), 100 + player);
    EXPECT_EQ(TopTen("3"), expected);
    EXPECT_TRUE(TopTen("1").empty());
}

// The newest of equal scores comes first, in the file and in the list, and stays there
// through every later save.
TEST_F(HighScoresTest, EqualScoresStayNewestFirstFromSaveToSave)
{
    RecordScore("Old", 70, "1", file);
    RecordScore("New", 70, "1", file);
    const std::vector<TShownRow> newestFirst = {{"New", 70}, {"Old", 70}};
    for (int save = 0; save < 3; ++save) {
        SCOPED_TRACE(save);
        EXPECT_LT(FileText().find("New"), FileText().find("Old"));
        EXPECT_EQ(TopTen("1"), newestFirst);
        // A score on another level makes the file be loaded and saved again; an order turned round
        // by loading would show in the next pass.
        RecordScore("Other" + std::to_string(save), 10, "2", file);
    }
    ClearLevel("3", file);
    EXPECT_EQ(TopTen("1"), newestFirst);
}

TEST_F(HighScoresTest, ClearingALevelKeepsTheOthers)
{
    Seed("d\tA\t1\t10\nd\tB\t2\t20\nd\tC\t3\t30\nd\tD\t1\t40\n");
    ClearLevel("1", file);
    // The saved text runs from the highest score down, so C comes before B although it was seeded
    // after it.
    EXPECT_EQ(FileText(), "d\tC\t3\t30\nd\tB\t2\t20\n");
    EXPECT_TRUE(TopTen("1").empty());
}

TEST_F(HighScoresTest, MissingTableReadsEmptyAndIsCreatedByTheFirstScore)
{
    EXPECT_TRUE(TopTen("1").empty());
    // Reading alone must not create the table.
    EXPECT_FALSE(std::filesystem::exists(file));
    RecordScore("Zed", 9, "1", file);
    EXPECT_EQ(TopTen("1"), (std::vector<TShownRow>{{"Zed", 9}}));
}

} // namespace
