/*
 * Checks the score table from its text form to its sealed file. AddText and AddLine fill records
 * ordered by score, Text writes them from the highest down with at most ten for each name and
 * level, and Save and Load carry that text through a file. Text leaves the records themselves
 * alone, so Count can exceed the number of lines written.
 */
#include "ScoresTable.h"

#include "SealedFile.h"
#include "TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace {

using TRecordRow = std::tuple<int, std::string, std::string, std::string>;

// The records in walking order from the lowest score up: score, date, name, level.
std::vector<TRecordRow> Rows(const TScoresTable& table)
{
    std::vector<TRecordRow> rows;
    for (const auto& [score, record] : table.records)
        rows.emplace_back(score, record.date, record.name, record.level);
    return rows;
}

TEST(ScoresTable, ParsesTheTextForm)
{
    // A line needs exactly four fields; those with three or five are skipped and reading goes on.
    // A last line without a line break counts if its score is there, but an empty score needs the
    // break to be read as 0. Scores take leading digits only, so 7x is 7 and x7 is 0, and carriage
    // returns are dropped from any field.
    const struct
    {
        std::string text;
        std::vector<TRecordRow> rows;
    } cases[] = {
        {"2007-3-5\tAnna\t1\t1200\n", {{1200, "2007-3-5", "Anna", "1"}}},
        {"d\tn\t1\t5\r\nd\tm\t2\t6\r\n", {{5, "d", "n", "1"}, {6, "d", "m", "2"}}},
        {"d\tn\t1\t5\nd\tm\t2\t6", {{5, "d", "n", "1"}, {6, "d", "m", "2"}}},
        {"a\tb\tc\tx7\n", {{0, "a", "b", "c"}}},
        {"a\tb\tc\t7x\n", {{7, "a", "b", "c"}}},
        {"a\tb\tc\t-40\n", {{-40, "a", "b", "c"}}},
        {"a\tb\t5\nd\te\t1\t9\n", {{9, "d", "e", "1"}}},
        {"a\tb\tc\td\t5\nd\te\t1\t9\n", {{9, "d", "e", "1"}}},
        {"a\r\tb\r\tc\t3\n", {{3, "a", "b", "c"}}},
        {"\t\t\t\n", {{0, "", "", ""}}},
        {"a\tb\tc\t", {}},
        {"a\tb\tc\t\n", {{0, "a", "b", "c"}}},
        {"", {}},
        {"\n\n", {}},
    };
    for (const auto& c : cases) {
        TScoresTable table;
        table.AddText(c.text);
        EXPECT_EQ(Rows(table), c.rows) << c.text;
    }
}

TEST(ScoresTable, AddLineTakesMissingFieldsAsEmpty)
{
    // Unlike AddText, this takes any line: the last field is the score and the earlier ones fill
    // date, name and level in turn. With five fields the fourth is lost, and a carriage return
    // inside the level stays.
    const struct
    {
        std::string line;
        TRecordRow row;
    } cases[] = {
        {"2026-12-14\tAnn\t2\t800", {800, "2026-12-14", "Ann", "2"}},
        {"x\t7", {7, "x", "", ""}},
        {"7", {7, "", "", ""}},
        {"", {0, "", "", ""}},
        {"a\tb\tc\td\t9", {9, "a", "b", "c"}},
        {"a\tb\tc\r\t5\r", {5, "a", "b", "c\r"}},
    };
    for (const auto& c : cases) {
        TScoresTable table;
        table.AddLine(c.line);
        EXPECT_EQ(Rows(table), std::vector<TRecordRow>{c.row}) << c.line;
    }
}

TEST(ScoresTable, SaveKeepsTheTenBestOfEachNameAndLevel)
{
    TScoresTable table;
    table.AddLine("older\tAnn\t1\t50");
    table.AddLine("newer\tAnn\t1\t50");
    // Nine scores from 60 to 68 and the two 50s make eleven for Ann on level 1, so the older 50 is
    // left out of the text.
    for (int score = 60; score < 69; ++score)
        table.AddLine("d\tAnn\t1\t" + std::to_string(score));
    table.AddLine("d\tAnn\t2\t1");
    table.AddLine("d\tBob\t1\t1");

    std::string expected;
    for (int score = 68; score >= 60; --score)
        expected += "d\tAnn\t1\t" + std::to_string(score) + "\n";
    expected += "newer\tAnn\t1\t50\n";
    // Both have score 1; Bob was added later and so comes first.
    expected += "d\tBob\t1\t1\nd\tAnn\t2\t1\n";
    EXPECT_EQ(table.Text(), expected);
    EXPECT_EQ(table.Count(), 13) << "the limit applies to what is written only";
    EXPECT_EQ(table.Text(), expected) << "the counts start afresh on every save";
}

TEST(ScoresTable, GroupsByNameAndLevelRunTogether)
{
    // Name and level joined give "Bo11" for both groups. The ten scores of Bo fill it, so the
    // lower score of Bo1 is not written.
    TScoresTable table;
    for (int score = 10; score < 20; ++score)
        table.AddLine("d\tBo\t11\t" + std::to_string(score));
    table.AddLine("d\tBo1\t1\t5");
    const std::string text = table.Text();
    EXPECT_EQ(text.find("Bo1"), std::string::npos) << text;
}

// A text lists equal scores newest first, as the table writes them: loading and saving
// again keeps that order, and a record added later goes before them.
TEST(ScoresTable, EqualScoresKeepTheirOrderFromLoadToSave)
{
    const std::string text = "d\tA\t1\t7\nd\tB\t1\t7\nd\tC\t1\t7\nd\tD\t2\t3\n";
    TScoresTable table;
    table.AddText(text);
    EXPECT_EQ(table.Text(), text);
    TScoresTable again;
    again.AddText(table.Text());
    EXPECT_EQ(again.Text(), text);
    // A single added line counts as newer than the loaded ones and goes before its equals.
    again.AddLine("d\tN\t1\t7");
    EXPECT_EQ(again.Text(), "d\tN\t1\t7\n" + text);
}

TEST(ScoresTable, RemoveLevelMatchesTheWholeText)
{
    TScoresTable table;
    // Level 11 contains the text 1 but must stay when level 1 is removed; level 3 has no records
    // and removes nothing.
    table.AddText("d\ta\t1\t1\nd\tb\t11\t2\nd\tc\t2\t3\nd\td\t1\t4\n");
    table.RemoveLevel("3");
    EXPECT_EQ(table.Count(), 4);
    table.RemoveLevel("1");
    EXPECT_EQ(Rows(table), (std::vector<TRecordRow>{{2, "d", "b", "11"}, {3, "d", "c", "2"}}));
    EXPECT_EQ(table.Count(), 2);
}

TEST(ScoresTable, SavesAndLoadsThroughASealedFile)
{
    const TTempFolder folder;
    const std::filesystem::path file = folder / "table.dat";

    TScoresTable empty;
    empty.Save(file);
    // The marker shows that reading really sets the text to empty and does not merely leave it.
    std::string text = "keep";
    EXPECT_TRUE(empty.ReadText(file, text));
    EXPECT_EQ(text, "");
    // One block of 8 bytes, present even for empty text, and the 4-byte checksum.
    EXPECT_EQ(std::filesystem::file_size(file), 12U);

    TScoresTable written;
    written.AddText("2026-12-14\tAnn\t1\t1200\n2027-1-5\tBob\t3\t-5\n");
    written.Save(file);

    TScoresTable read;
    EXPECT_EQ(read.Load(file), 1);
    EXPECT_EQ(Rows(read), Rows(written));
    read.Load(file);
    EXPECT_EQ(read.Count(), 4) << "Load adds to what the table holds";

    TScoresTable missing;
    // Load returns 1 for a missing file too, so its result does not tell whether anything was
    // read; the count does.
    EXPECT_EQ(missing.Load(folder / "none.dat"), 1);
    EXPECT_EQ(missing.Count(), 0);
}

TEST(ScoresTable, DamagedFileStillYieldsItsIntactLines)
{
    const TTempFolder folder;
    const std::filesystem::path file = folder / "table.dat";
    // The first line fills bytes 0..23; a change in byte 9 spoils bytes 8..23 only.
    WriteSealedFile(file, BuiltInFileKey(),
                    "2026-1-1\tAnn\t1\t10000001\n2026-1-2\tBob\t1\t2000\n2026-1-3\tCat\t1\t300\n");
    std::vector<std::uint8_t> bytes = ReadBytes(file);
    // Byte 9 lies in the second block, which is garbled, and the change carries over to byte 17.
    // The line break at byte 23 is untouched, so Bob's line still starts cleanly.
    bytes[9] ^= 0x01;
    WriteBytes(file, bytes);

    TScoresTable table;
    testing::internal::CaptureStdout();
    table.Load(file);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    const std::vector<TRecordRow> rows = Rows(table);
    // Single rows are looked up instead of comparing the whole table, because the garbled bytes
    // may form rows of their own.
    EXPECT_NE(std::find(rows.begin(), rows.end(), TRecordRow{2000, "2026-1-2", "Bob", "1"}), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), TRecordRow{300, "2026-1-3", "Cat", "1"}), rows.end());
    EXPECT_EQ(std::find(rows.begin(), rows.end(), TRecordRow{10000001, "2026-1-1", "Ann", "1"}), rows.end());
}

} // namespace
