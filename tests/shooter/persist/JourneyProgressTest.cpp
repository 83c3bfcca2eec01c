/*
 * Checks that journey progress keeps the lowest shot count of each board, in memory and across
 * saves. RecordClear answers whether the count is a new best, Save merges with what the file
 * already holds, and Load reports damage while still taking the readable lines.
 */
#include "JourneyProgress.h"

#include "ScoresTable.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(JourneyProgress, KeepsTheFewestShotsOfEachBoardAndReadsBackWhatItWrote)
{
    TJourneyProgress progress;
    EXPECT_TRUE(progress.RecordClear("01-first-light/01.board", 4));
    EXPECT_FALSE(progress.RecordClear("01-first-light/01.board", 5)) << "more shots are no new best";
    EXPECT_TRUE(progress.RecordClear("01-first-light/01.board", 3));
    EXPECT_TRUE(progress.RecordClear("my-boards/mine.board", 7));
    // The tab separates key and count in the file, so a key containing one is refused, as is a
    // count of zero.
    EXPECT_FALSE(progress.RecordClear("bad\tkey", 2));
    EXPECT_FALSE(progress.RecordClear("zero.board", 0));
    EXPECT_EQ(progress.BestShots("01-first-light/01.board"), 3);
    EXPECT_EQ(progress.BestShots("02/none.board"), std::nullopt);

    const TTempFolder folder;
    const std::filesystem::path file = folder.path / "journeys.dat";
    ASSERT_TRUE(progress.Save(file));
    TJourneyProgress read;
    EXPECT_FALSE(read.Load(file).damaged);
    EXPECT_EQ(read.Text(), progress.Text());
}

TEST(JourneyProgress, ASaveKeepsWhatAnotherCopyOfTheGameSavedMeanwhile)
{
    const TTempFolder folder;
    const std::filesystem::path file = folder.path / "journeys.dat";
    TJourneyProgress mine;
    TJourneyProgress theirs;
    mine.RecordClear("a.board", 5);
    theirs.RecordClear("a.board", 3);
    theirs.RecordClear("b.board", 2);
    ASSERT_TRUE(theirs.Save(file));
    // This save must read the file first: a.board becomes the lower of 5 and 3, and b.board,
    // unknown to this object, survives.
    ASSERT_TRUE(mine.Save(file));
    TJourneyProgress read;
    read.Load(file);
    EXPECT_EQ(read.BestShots("a.board"), 3);
    EXPECT_EQ(read.BestShots("b.board"), 2);
}

TEST(JourneyProgress, ADamagedFileIsKeptAsideAndWhatReadsWellIsTaken)
{
    const TTempFolder folder;
    const std::filesystem::path file = folder.path / "journeys.dat";
    // A whole line, then one cut short.
    ASSERT_TRUE(TScoresTable().WriteText(file, "a.board\t4\nb.board\t"));
    TJourneyProgress read;
    // The result gives the path of the copy set aside, so the damaged file is not lost when
    // progress is saved again.
    const TJourneyProgress::TLoad load = read.Load(file);
    EXPECT_TRUE(load.damaged);
    EXPECT_TRUE(std::filesystem::exists(load.keptAside)) << load.keptAside;
    EXPECT_EQ(read.BestShots("a.board"), 4);
    EXPECT_EQ(read.BestShots("b.board"), std::nullopt);
}

} // namespace
