#include "HighScores.h"
#include "SealedFile.h"
#include "TempFolder.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// Runs body in a child process; its exit code (0 when body returns true).
pid_t Fork(const std::function<bool()>& body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body() ? 0 : 1);
    return child;
}

bool EndedWell(pid_t child)
{
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One byte through a pipe, to let another process go on.
void Signal(int pipe)
{
    const char c = 'x';
    (void)!write(pipe, &c, 1);
}

bool Await(int pipe)
{
    char c = 0;
    return read(pipe, &c, 1) == 1;
}

// Copies that cannot have the folder's lock in time, because another copy holds it while it
// changes the table on a slow disk, never write the table: that copy would write its own
// over theirs. Each keeps its record in a pending file of its own, and the next start
// adds them all.
TEST_F(TableSafetyTest, CopiesThatCannotHaveTheLockKeepTheirScoresPending)
{
    int ready[2];
    int done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    constexpr int recorders = 2;
    // The holder reads the table, and writes it back with its record only once the others
    // have given up waiting.
    const pid_t holder = Fork([&] {
        const TFolderLock lock(folder.path);
        TScoresTable table;
        if (table.LoadForChange(file) != TTableRead::intact)
            return false;
        for (int i = 0; i < recorders; ++i)
            Signal(ready[1]);
        for (int i = 0; i < recorders; ++i)
            Await(done[0]);
        table.AddLine("2026-12-18\tHolder\t1\t500");
        return table.Save(file);
    });
    std::vector<pid_t> copies;
    for (const char* name : {"CopyA", "CopyB"})
        copies.push_back(Fork([&, name] {
            Await(ready[0]);
            const TTableChange change = RecordScore(name, 700, "1", file);
            Signal(done[1]);
            return !change.written && change.reason == TFileRefusal::folderBusy && !change.pending.empty() &&
                   change.pending.parent_path() == folder.path;
        }));
    for (const pid_t copy : copies)
        EXPECT_TRUE(EndedWell(copy)) << "kept pending, not written";
    ASSERT_TRUE(EndedWell(holder));
    EXPECT_EQ(Names(file).size(), 11U) << "the table holds the holder's change only";

    const std::vector<fs::path> pending = {folder / "table.dat.pending", folder / "table.dat.pending.2"};
    for (const fs::path& kept : pending) {
        std::string text;
        EXPECT_TRUE(ReadSealedFile(kept, BuiltInFileKey(), text)) << kept << " sealed like the table";
    }
    const TTableChange merged = MergePendingScores(file);
    EXPECT_TRUE(merged.written);
    EXPECT_EQ(merged.merged, 2);
    std::vector<std::string> names = Names(file);
    EXPECT_EQ(names.size(), 13U);
    for (const char* name : {"CopyA", "CopyB", "Holder"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    for (const fs::path& kept : pending)
        EXPECT_FALSE(fs::exists(kept)) << "merged once";
    EXPECT_EQ(MergePendingScores(file).merged, 0);
    EXPECT_EQ(Names(file).size(), 13U);
    for (const int end : {ready[0], ready[1], done[0], done[1]})
        close(end);
}

// A copy that cannot have the lock writes no new file at all: the copy that holds it clears
// every temporary file it finds as a leftover, and would clear a live one from under its
// writer ("No such file or directory" at the rename).
TEST_F(TableSafetyTest, NoNewFileAppearsWhileAnotherCopyHoldsTheLock)
{
    const fs::path state = folder / "state.dat";
    int ready[2];
    int done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t holder = Fork([&] {
        const TFolderLock lock(folder.path);
        const int watch = inotify_init1(IN_CLOEXEC);
        if (watch < 0 || inotify_add_watch(watch, folder.path.c_str(), IN_CREATE) < 0)
            return false;
        Signal(ready[1]);
        bool created = false;
        pollfd waits[2] = {{watch, POLLIN, 0}, {done[0], POLLIN, 0}};
        while (poll(waits, 2, -1) > 0 && (waits[1].revents & POLLIN) == 0) {
            alignas(inotify_event) char events[4096];
            if (read(watch, events, sizeof events) > 0) {
                created = true;
                // What this copy's own save of the file, or its start, does under the lock.
                RemoveLeftoverTemporaries(state);
            }
        }
        return !created;
    });
    ASSERT_TRUE(Await(ready[0]));
    std::error_code reason;
    const bool written = WriteSealedFile(state, BuiltInFileKey(), "12\t", &reason);
    Signal(done[1]);
    EXPECT_TRUE(EndedWell(holder)) << "a new file appeared under the holder's lock";
    EXPECT_FALSE(written);
    EXPECT_EQ(reason, std::error_code(TFileRefusal::folderBusy)) << reason.message();
    EXPECT_FALSE(fs::exists(state));
    for (const int end : {ready[0], ready[1], done[0], done[1]})
        close(end);
}

// A copy that keeps its score pending holds no lock while it writes, so its new file is
// never taken for a leftover by a copy that holds the lock: only one an hour old goes.
TEST_F(TableSafetyTest, APendingWritersNewFileIsClearedOnlyWhenAnHourOld)
{
    const fs::path writing = folder / "table.dat.pending.00c0ffee.tmp";
    std::ofstream(writing) << "half";
    {
        const TFolderLock lock(folder.path);
        ASSERT_TRUE(lock.Held());
        RemoveLeftoverTemporaries(file);
        EXPECT_EQ(MergePendingScores(file).merged, 0);
        EXPECT_TRUE(fs::exists(writing));
    }
    fs::last_write_time(writing, fs::file_time_type::clock::now() - std::chrono::hours(2));
    MergePendingScores(file);
    EXPECT_FALSE(fs::exists(writing));
    EXPECT_EQ(Names(file).size(), 10U);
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

    // A plain file larger than any table, all of it a hole, is too large: not something
    // other than a plain file.
    fs::remove(file);
    std::ofstream{file};
    fs::resize_file(file, std::uintmax_t{2} << 30);
    change = RecordScore("Ann", 50, "1", file);
    EXPECT_TRUE(change.unreadable);
    EXPECT_EQ(change.reason, std::errc::file_too_large) << change.reason.message();
    EXPECT_EQ(fs::file_size(file), std::uintmax_t{2} << 30);
}

// Each player file reached through a symbolic link is written only where the link leads to
// a plain file: a device or a pipe stays what it is, even for root, who could otherwise
// rename a plain file over it. A link to the null device says that the file is not kept.
TEST_F(TableSafetyTest, ALinkToSomethingOtherThanAPlainFileIsLeftAlone)
{
    struct TCase
    {
        const char* target;
        mode_t type;
        dev_t device;
        std::error_code reason;
    };
    std::vector<TCase> cases = {{"pipe", S_IFIFO, 0, TFileRefusal::notPlainFile}};
    // Only root may make device nodes: ones of the test's own, never the system's.
    if (geteuid() == 0) {
        cases.push_back({"zero", S_IFCHR, makedev(1, 5), TFileRefusal::notPlainFile});
        cases.push_back({"null", S_IFCHR, makedev(1, 3), TFileRefusal::notKept});
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.target);
        const fs::path target = folder / c.target;
        ASSERT_EQ(mknod(target.c_str(), c.type | 0600, c.device), 0);
        for (const char* name : {"state.dat", "state0.dat"}) {
            const fs::path link = folder / name;
            fs::create_symlink(target, link);
            std::error_code reason;
            EXPECT_FALSE(WriteSealedFile(link, BuiltInFileKey(), "0\t1\t1\t", &reason));
            EXPECT_EQ(reason, c.reason) << reason.message();
            struct stat info = {};
            ASSERT_EQ(lstat(target.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & S_IFMT, c.type) << "still what it was";
            EXPECT_EQ(info.st_rdev, c.device);
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
            fs::remove(link);
        }
        // The node in the file's own place is left alone just as well.
        fs::rename(target, folder / "state.dat");
        std::error_code reason;
        EXPECT_FALSE(WriteSealedFile(folder / "state.dat", BuiltInFileKey(), "12\t", &reason));
        EXPECT_EQ(reason, c.reason);
        struct stat info = {};
        ASSERT_EQ(lstat((folder / "state.dat").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & S_IFMT, c.type);
        fs::remove(folder / "state.dat");
    }
    if (geteuid() == 0) {
        ASSERT_EQ(mknod((folder / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
        fs::create_symlink(folder / "null", file.string() + ".link");
        const TTableChange change = RecordScore("Ann", 50, "1", file.string() + ".link");
        EXPECT_FALSE(change.written);
        EXPECT_EQ(change.reason, std::error_code(TFileRefusal::notKept));
        EXPECT_TRUE(fs::is_character_file(folder / "null"));
    }
    EXPECT_EQ(Names(file).size(), 10U);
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
