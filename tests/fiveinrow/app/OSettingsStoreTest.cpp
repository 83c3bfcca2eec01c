#include "OSettingsStore.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The store lives under XDG_CONFIG_HOME, which the toolkit reads once per process, so the
// whole suite shares one temporary folder and each test starts from an empty one.
class OSettingsStoreTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Config() = fs::temp_directory_path() / ("quorrel-store-" + std::to_string(getpid()));
        fs::create_directories(Config());
        setenv("XDG_CONFIG_HOME", Config().c_str(), 1);
    }
    static void TearDownTestSuite() { fs::remove_all(Config()); }
    void SetUp() override
    {
        fs::remove_all(Config() / "Orbelin");
        fs::create_directories(Config() / "Orbelin");
    }

    static fs::path& Config()
    {
        static fs::path folder;
        return folder;
    }
    static fs::path File() { return Config() / "Orbelin" / "Quorrel.conf"; }
};

TEST_F(OSettingsStoreTest, MissingValuesTakeTheirDefaults)
{
    const TSettings s = OSettingsStore::Read();
    EXPECT_EQ(s.skill, 2);
    EXPECT_EQ(s.size, 10);
    EXPECT_EQ(s.skin, 4);
    EXPECT_EQ(s.form, 1);
    EXPECT_EQ(s.music, 1);
    EXPECT_EQ(s.sound, 1);
    EXPECT_EQ(s.lang, "Languages\\English.lng");

    std::ofstream(File()) << "[General]\nSkill=3\nLang=languages\\\\RUSSIAN.lng\n";
    const TSettings some = OSettingsStore::Read();
    EXPECT_EQ(some.skill, 3);
    EXPECT_EQ(some.size, 10);
    EXPECT_EQ(some.lang, "languages\\RUSSIAN.lng");
}

TEST_F(OSettingsStoreTest, WrittenValuesReadBackExactly)
{
    TSettings s;
    s.skill = 1;
    s.size = 25;
    s.skin = 17;
    s.form = 100;
    s.music = 0;
    s.sound = 1;
    s.lang = "languages\\German.lng";
    ASSERT_TRUE(OSettingsStore::Write(s));
    const TSettings back = OSettingsStore::Read();
    EXPECT_EQ(back.skill, 1);
    EXPECT_EQ(back.size, 25);
    EXPECT_EQ(back.skin, 17);
    EXPECT_EQ(back.form, 100);
    EXPECT_EQ(back.music, 0);
    EXPECT_EQ(back.sound, 1);
    EXPECT_EQ(back.lang, "languages\\German.lng");
}

// A disk that fills up while the settings are written: the write fails and the file keeps
// what it held, whole. The file size limit stops the write part way, as a full disk does,
// while the store's small lock file still fits.
TEST_F(OSettingsStoreTest, AWriteCutShortLeavesTheOldFileWhole)
{
    TSettings old;
    old.skill = 3;
    old.skin = 12;
    ASSERT_TRUE(OSettingsStore::Write(old));
    std::ifstream in(File(), std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();

    TSettings longer = old;
    longer.lang = "languages\\" + std::string(300, 'x') + ".lng";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = OSettingsStore::Write(longer);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    std::ifstream again(File(), std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, before);
    const TSettings back = OSettingsStore::Read();
    EXPECT_EQ(back.skill, 3);
    EXPECT_EQ(back.skin, 12);
    EXPECT_EQ(back.lang, old.lang);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Config() / "Orbelin"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Quorrel.conf"}) << "nothing half-written is left beside it";
}

TEST_F(OSettingsStoreTest, StrayValuesAreCheckedAndWrittenBackNormalised)
{
    std::ofstream(File()) << "[General]\nMusic=5\nSkin=9\nSize=abc\nForm=50\n";
    const TSettings read = OSettingsStore::Read();
    EXPECT_EQ(read.music, 5);
    EXPECT_EQ(read.size, 10); // not a number: the default
    const TSettings checked = read.Checked();
    EXPECT_EQ(checked.music, 1);
    EXPECT_EQ(checked.skin, 4);
    EXPECT_EQ(checked.form, 1);
    ASSERT_TRUE(OSettingsStore::Write(checked));
    EXPECT_EQ(OSettingsStore::Read().music, 1);
}

TEST_F(OSettingsStoreTest, AStoreThatCannotBeOpenedReadsAsZerosAndTakesNoWrite)
{
    fs::create_directories(File()); // a folder where the file should be
    const TSettings s = OSettingsStore::Read().Checked();
    EXPECT_EQ(s.skill, 2);
    EXPECT_EQ(s.size, 10);
    EXPECT_EQ(s.skin, 4);
    EXPECT_EQ(s.form, 0);
    EXPECT_EQ(s.music, 0);
    EXPECT_EQ(s.sound, 0);
    EXPECT_FALSE(OSettingsStore::Write(TSettings()));
    EXPECT_TRUE(fs::is_directory(File()));
}

TEST_F(OSettingsStoreTest, AStoreFileThatIsNotAPlainFileIsNeitherReadNorWritten)
{
    const auto makeFolder = [] { fs::create_directory(File()); };
    const auto makePipe = [] { ASSERT_EQ(mkfifo(File().c_str(), 0600), 0); };
    const auto makeEndless = [] { fs::create_symlink("/dev/zero", File()); };
    const struct
    {
        const char* name;
        std::function<void()> make;
    } cases[] = {{"folder", makeFolder}, {"pipe", makePipe}, {"endless", makeEndless}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Config() / "Orbelin");
        fs::create_directories(Config() / "Orbelin");
        c.make();
        const fs::file_type before = fs::symlink_status(File()).type();
        const TSettings s = OSettingsStore::Read();
        EXPECT_EQ(s.skill, TSettings::Unreadable().skill);
        EXPECT_EQ(s.music, 0);
        EXPECT_FALSE(OSettingsStore::Write(TSettings()));
        EXPECT_EQ(fs::symlink_status(File()).type(), before);
    }
}

} // namespace

namespace {

fs::path GameFile()
{
    return fs::path(std::getenv("XDG_CONFIG_HOME")) / "Orbelin" / "Quorrel-game.conf";
}

TSavedGame AGame()
{
    TSavedGame game;
    game.size = 15;
    game.skill = 3;
    game.moves = 2;
    game.stones = {{8, 8}, {7, 7}, {9, 9}, {10, 10}};
    return game;
}

} // namespace

TEST_F(OSettingsStoreTest, AnUnfinishedGameReadsBackAsWrittenBesideTheSevenSettings)
{
    ASSERT_TRUE(OSettingsStore::Write(TSettings()));
    ASSERT_TRUE(OSettingsStore::WriteGame(AGame()));
    EXPECT_EQ(OSettingsStore::ReadGame(), AGame());

    // The settings file holds its seven values and nothing of the game.
    std::ifstream in(File());
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        lines += line.find('=') != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 7);

    // A game written over another replaces it; none forgets it.
    TSavedGame other = AGame();
    other.size = 5;
    other.moves = 1;
    other.stones = {{3, 3}, {1, 1}};
    ASSERT_TRUE(OSettingsStore::WriteGame(other));
    EXPECT_EQ(OSettingsStore::ReadGame(), other);
    ASSERT_TRUE(OSettingsStore::WriteGame(std::nullopt));
    EXPECT_FALSE(fs::exists(GameFile()));
    EXPECT_EQ(OSettingsStore::ReadGame(), std::nullopt);
    EXPECT_TRUE(OSettingsStore::WriteGame(std::nullopt)) << "forgetting no game is no failure";
}

TEST_F(OSettingsStoreTest, AKeptGameWithAnyDamagedValueIsIgnored)
{
    const std::string whole = "Size=15\nSkill=3\nTurn=1\nMoves=2\nStones=8:8 7:7 9:9 10:10\n";
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"no size", "Skill=3\nTurn=1\nMoves=2\nStones=8:8 7:7 9:9 10:10\n"},
        {"a size the game does not offer", "Size=12\nSkill=3\nTurn=1\nMoves=2\nStones=8:8 7:7 9:9 10:10\n"},
        {"a size that is no number", "Size=fifteen\nSkill=3\nTurn=1\nMoves=2\nStones=8:8 7:7 9:9 10:10\n"},
        {"a number with more after it", "Size=15x\nSkill=3\nTurn=1\nMoves=2\nStones=8:8 7:7 9:9 10:10\n"},
        {"a level out of range", "Size=15\nSkill=4\nTurn=1\nMoves=2\nStones=8:8 7:7 9:9 10:10\n"},
        {"the computer to move", "Size=15\nSkill=3\nTurn=2\nMoves=2\nStones=8:8 7:7 9:9 10:10\n"},
        {"a move count out of step", "Size=15\nSkill=3\nTurn=1\nMoves=3\nStones=8:8 7:7 9:9 10:10\n"},
        {"no moves", "Size=15\nSkill=3\nTurn=1\nMoves=0\nStones=\n"},
        {"a stone without its reply", "Size=15\nSkill=3\nTurn=1\nMoves=2\nStones=8:8 7:7 9:9\n"},
        {"a stone that is no cell", "Size=15\nSkill=3\nTurn=1\nMoves=2\nStones=8:8 7:7 9:nine 10:10\n"},
        {"a stone with a sign", "Size=15\nSkill=3\nTurn=1\nMoves=2\nStones=8:8 7:7 9:-9 10:10\n"},
        {"a list where the stones belong",
         "Size=15\nSkill=3\nTurn=1\nMoves=2\nStones=8:8, 7:7, 9:9, 10:10\n"},
        {"no stones", "Size=15\nSkill=3\nTurn=1\nMoves=2\n"},
        {"bytes that are no text",
         std::string("Size=15\nSkill=3\nTurn=1\nMoves=2\nStones=8:8 7:7 9:9 10:10\xff\xfe\n")},
    };
    std::ofstream(GameFile()) << "[General]\n" << whole;
    ASSERT_EQ(OSettingsStore::ReadGame(), AGame()) << "the whole file reads";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(GameFile()) << "[General]\n" << c.text;
        EXPECT_EQ(OSettingsStore::ReadGame(), std::nullopt);
    }
}

TEST_F(OSettingsStoreTest, AGameFileThatIsNotAPlainFileIsNeitherReadNorWritten)
{
    fs::create_directory(GameFile());
    EXPECT_EQ(OSettingsStore::ReadGame(), std::nullopt);
    EXPECT_FALSE(OSettingsStore::WriteGame(AGame()));
    EXPECT_FALSE(OSettingsStore::WriteGame(std::nullopt));
    EXPECT_TRUE(fs::is_directory(GameFile()));
    fs::remove(GameFile());
    ASSERT_EQ(mkfifo(GameFile().c_str(), 0600), 0);
    EXPECT_EQ(OSettingsStore::ReadGame(), std::nullopt) << "a pipe in its place does not block the start";
    EXPECT_FALSE(OSettingsStore::WriteGame(AGame()));
    EXPECT_EQ(fs::symlink_status(GameFile()).type(), fs::file_type::fifo);
}
