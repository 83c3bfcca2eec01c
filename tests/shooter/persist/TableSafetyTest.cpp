#include "HighScores.h"
#include "SealedFile.h"
#include "TempFolder.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Ten records of level 1, best first, as the table writes them.
std::string TenRecords()
{
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "2026-12-" + std::to_string(i + 1) + "\tPlayer" + std::to_string(i) + "\t1\t" +
                std::to_string(1000 - i * 10) + "\n";
    return text;
}

std::vector<std::uint8_t> FileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The names of the records held, best first.
std::vector<std::string> Names(const fs::path& file)
{
    TScoresTable table;
    table.Load(file);
    std::vector<std::string> names;
    for (auto it = table.records.rbegin(); it != table.records.rend(); ++it)
        names.push_back(it->second.name);
    return names;
}

class TableSafetyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        PlayerName.clear();
        ASSERT_TRUE(WriteSealedFile(file, BuiltInFileKey(), TenRecords()));
        sealed = FileBytes(file);
    }

    TTempFolder folder;
    const fs::path file = folder / "table.dat";
    std::vector<std::uint8_t> sealed;
};

// Each kind of damage: the file as it was is kept aside, the records that read whole up
// to the damage are kept, and the new record is added to them.
TEST_F(TableSafetyTest, ADamagedTableIsKeptAsideAndWhatReadsWholeIsKept)
{
    struct TCase
    {
        const char* damage;
        std::function<std::vector<std::uint8_t>(std::vector<std::uint8_t>)> make;
        std::size_t keptAtLeast;
        std::size_t keptAtMost;
    };
    const std::vector<TCase> cases = {
        // A byte changed in the middle garbles two blocks: the records before them stay.
        {"a byte changed in the middle",
         [](std::vector<std::uint8_t> bytes) {
             bytes[bytes.size() / 2] ^= 0x5A;
             return bytes;
         },
         3, 7},
        {"cut short",
         [](std::vector<std::uint8_t> bytes) {
             bytes.resize(bytes.size() / 2 + 3);
             return bytes;
         },
         3, 6},
        {"the checksum changed",
         [](std::vector<std::uint8_t> bytes) {
             bytes.back() ^= 1;
             return bytes;
         },
         10, 10},
        {"emptied", [](std::vector<std::uint8_t>) { return std::vector<std::uint8_t>(); }, 0, 0},
        {"random bytes",
         [](std::vector<std::uint8_t> bytes) {
             for (std::size_t i = 0; i < bytes.size(); ++i)
                 bytes[i] = static_cast<std::uint8_t>(i * 97 + 13);
             return bytes;
         },
         0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.damage);
        for (const fs::path& old : {folder / "table.dat.damaged", folder / "table.dat.damaged.2"})
            fs::remove(old);
        const std::vector<std::uint8_t> damaged = c.make(sealed);
        WriteBytes(file, damaged);

        const TTableChange change = RecordScore("Newcomer", 5, "1", file);
        EXPECT_TRUE(change.written);
        EXPECT_EQ(change.keptAside, folder / "table.dat.damaged");
        EXPECT_EQ(FileBytes(folder / "table.dat.damaged"), damaged) << "kept as it was";
        std::vector<std::string> names = Names(file);
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.back(), "Newcomer");
        names.pop_back();
        EXPECT_GE(names.size(), c.keptAtLeast);
        EXPECT_LE(names.size(), c.keptAtMost);
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(names[i], "Player" + std::to_string(i)) << "only whole records, in their order";

        // A second damage keeps its own copy; the first stays.
        WriteBytes(file, damaged);
        EXPECT_EQ(RecordScore("Newcomer", 6, "1", file).keptAside, folder / "table.dat.damaged.2");
        EXPECT_EQ(FileBytes(folder / "table.dat.damaged"), damaged);
    }
}

// Something in the table's place that cannot be read is never written over; the score is
// not recorded and the change says why.
TEST_F(TableSafetyTest, ATableThatCannotBeReadIsLeftAlone)
{
    fs::remove(file);
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    TTableChange change = RecordScore("Ann", 50, "1", file);
    EXPECT_FALSE(change.written);
    EXPECT_TRUE(change.unreadable);
    EXPECT_TRUE(fs::is_fifo(fs::status(file)));
    EXPECT_FALSE(ClearLevel("1", file).written);
    EXPECT_TRUE(fs::is_fifo(fs::status(file)));

    fs::remove(file);
    fs::create_directory(file);
    change = RecordScore("Ann", 50, "1", file);
    EXPECT_TRUE(change.unreadable);
    EXPECT_TRUE(fs::is_directory(file));
}

// A table kept elsewhere through a symbolic link is written where the link leads, and
// the link stays a link.
TEST_F(TableSafetyTest, ALinkedTableIsWrittenAtItsTarget)
{
    const fs::path elsewhere = folder / "kept" / "scores.dat";
    fs::create_directory(folder / "kept");
    fs::rename(file, elsewhere);
    fs::create_symlink(elsewhere, file);
    ASSERT_TRUE(RecordScore("Linda", 2000, "1", file).written);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_EQ(Names(elsewhere).front(), "Linda");
    EXPECT_EQ(Names(elsewhere).size(), 11U);
}

// Two copies of the game recording scores in one folder at the same time: every record
// of both is kept.
TEST_F(TableSafetyTest, TwoCopiesRecordingAtOnceLoseNothing)
{
    fs::remove(file);
    constexpr int perCopy = 15;
    const auto record = [this](const char* who) {
        for (int i = 0; i < perCopy; ++i)
            if (!RecordScore(std::string(who) + std::to_string(i), 100 + i, "1", file).written)
                return false;
        return true;
    };
    const pid_t other = fork();
    if (other == 0)
        _exit(record("Other") ? 0 : 1);
    EXPECT_TRUE(record("Self"));
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Names(file).size(), 2U * perCopy);
}

// The clean-up at a save or at the start removes only what no writer works on: a
// temporary file of a copy that holds the folder's lock stays while the copy writes.
TEST_F(TableSafetyTest, TheCleanUpLeavesAnotherWritersFileAlone)
{
    const fs::path writing = folder / "table.dat.00c0ffee.tmp";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        const TFolderLock lock(folder.path);
        std::ofstream(writing) << "half";
        const char c = 'x';
        (void)!write(ready[1], &c, 1);
        std::this_thread::sleep_for(std::chrono::seconds(8));
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    RemoveLeftoverTemporaries(file);
    EXPECT_TRUE(fs::exists(writing)) << "its writer still holds the lock";
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    RemoveLeftoverTemporaries(file);
    EXPECT_FALSE(fs::exists(writing)) << "its writer is gone";
    close(ready[0]);
    close(ready[1]);
}

} // namespace
