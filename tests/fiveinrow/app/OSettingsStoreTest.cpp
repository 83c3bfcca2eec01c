#include "OSettingsStore.h"

#include "Process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <memory>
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
    // A file written before the rules and the first mover could be chosen: freestyle, the player.
    EXPECT_EQ(s.rule, 0);
    EXPECT_EQ(s.first, 0);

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
    s.numbers = 1;
    s.coordinates = 1;
    s.zoom = 175;
    s.rule = 2;
    s.first = 1;
    s.tally.Add(3, TTally::Freestyle, TTally::TEnd::ComputerFive);
    s.tally.Add(2, "renju", TTally::TEnd::Draw);
    ASSERT_TRUE(OSettingsStore::Write(s));
    const TSettings back = OSettingsStore::Read();
    EXPECT_EQ(back.skill, 1);
    EXPECT_EQ(back.size, 25);
    EXPECT_EQ(back.skin, 17);
    EXPECT_EQ(back.form, 100);
    EXPECT_EQ(back.music, 0);
    EXPECT_EQ(back.sound, 1);
    EXPECT_EQ(back.lang, "languages\\German.lng");
    EXPECT_EQ(back.numbers, 1);
    EXPECT_EQ(back.coordinates, 1);
    EXPECT_EQ(back.zoom, 175);
    EXPECT_EQ(back.rule, 2);
    EXPECT_EQ(back.first, 1);
    EXPECT_EQ(back.tally.Of(3, TTally::Freestyle), (TTally::TCount{0, 1, 0}));
    EXPECT_EQ(back.tally.Of(2, "renju"), (TTally::TCount{0, 0, 1}));
    EXPECT_EQ(back.tally.Of(1, TTally::Freestyle), TTally::TCount{});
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

    // The settings file holds its own values, the seven, the two switches of the board, the
    // window's zoom, the rules, the first mover and the four levels' tallies, and nothing of the
    // game.
    std::ifstream in(File());
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        lines += line.find('=') != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 16);

    // A game written over another replaces it; none forgets it.
    TSavedGame other = AGame();
    other.size = 5;
    other.moves = 1;
    other.stones = {{3, 3}, {1, 1}};
    ASSERT_TRUE(OSettingsStore::WriteGame(other));
    EXPECT_EQ(OSettingsStore::ReadGame(), other);
    // A game looked back on, opened from a record and ended by the player's stone, keeps the
    // move it showed.
    other.stones.push_back({2, 2});
    other.moves = 2;
    other.shown = 1;
    other.opened = true;
    ASSERT_TRUE(OSettingsStore::WriteGame(other));
    EXPECT_EQ(OSettingsStore::ReadGame(), other);
    // A renju game the computer began, with the first mover taking turns.
    TSavedGame renju = AGame();
    renju.rule = 2;
    renju.first = 2;
    renju.computerBegan = true;
    renju.stones.insert(renju.stones.begin(), TSavedGame::TStone{8, 9});
    // Written over the game looked back on: it is a game in play, not one looked back on.
    ASSERT_TRUE(OSettingsStore::WriteGame(renju));
    EXPECT_EQ(OSettingsStore::ReadGame(), renju);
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
        {"a level out of range", "Size=15\nSkill=5\nTurn=1\nMoves=2\nStones=8:8 7:7 9:9 10:10\n"},
        {"the computer to move", "Size=15\nSkill=3\nTurn=2\nMoves=2\nStones=8:8 7:7 9:9 10:10\n"},
        {"a move count out of step", "Size=15\nSkill=3\nTurn=1\nMoves=3\nStones=8:8 7:7 9:9 10:10\n"},
        {"no moves", "Size=15\nSkill=3\nTurn=1\nMoves=0\nStones=\n"},
        {"a stone without its reply", "Size=15\nSkill=3\nTurn=1\nMoves=2\nStones=8:8 7:7 9:9\n"},
        {"a stone that is no cell", "Size=15\nSkill=3\nTurn=1\nMoves=2\nStones=8:8 7:7 9:nine 10:10\n"},
        {"a stone with a sign", "Size=15\nSkill=3\nTurn=1\nMoves=2\nStones=8:8 7:7 9:-9 10:10\n"},
        {"a shown count that is no number",
         "Size=15\nSkill=3\nTurn=1\nMoves=2\nStones=8:8 7:7 9:9 10:10\nShown=two\nOpened=1\n"},
        {"more stones shown than played",
         "Size=15\nSkill=3\nTurn=1\nMoves=2\nStones=8:8 7:7 9:9 10:10\nShown=5\n"},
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

namespace {

std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Keys of another program's, or of a file grown by damage, that push a file far past any size
// the game writes: about 2 MB in a section of their own, or as many bytes as asked.
std::string Padding(const char* section, std::size_t bytes = 2u * OSettingsStore::MaxFileBytes)
{
    std::string text = std::string("[") + section + "]\n";
    for (int i = 0; text.size() < bytes; ++i)
        text += "k" + std::to_string(i) + "=" + std::string(100, 'x') + "\n";
    return text;
}

} // namespace

// A settings file grown past the size the game writes is read for the seven values only, and
// written back with them alone, so that it never costs more than one start and one close.
TEST_F(OSettingsStoreTest, AnOversizedFileGivesItsOwnValuesAndIsWrittenBackWithThemAlone)
{
    // In the order the toolkit writes them.
    const std::string own = "[General]\nForm=100\nLang=languages\\\\German.lng\nMusic=0\nSize=25\nSkill=3\n"
                            "Skin=12\nSound=0\n";
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"strangers after the values", own + Padding("Junk")},
        {"strangers on both sides", Padding("AAA", OSettingsStore::MaxFileBytes / 2) + own + Padding("zzz")},
        {"values in a lower-case general section",
         Padding("Junk", OSettingsStore::MaxFileBytes / 2) +
             "[general]\nSkill=3\nSize=25\nSkin=12\n"
             "Form=100\nMusic=0\nSound=0\nLang=languages\\\\German.lng\n" +
             Padding("zzz")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(File(), std::ios::binary) << c.text;
        ASSERT_GT(fs::file_size(File()), static_cast<std::uintmax_t>(OSettingsStore::MaxFileBytes));
        const TSettings read = OSettingsStore::Read();
        EXPECT_EQ(read.skill, 3);
        EXPECT_EQ(read.size, 25);
        EXPECT_EQ(read.skin, 12);
        EXPECT_EQ(read.form, 100);
        EXPECT_EQ(read.music, 0);
        EXPECT_EQ(read.sound, 0);
        EXPECT_EQ(read.lang, "languages\\German.lng");

        ASSERT_TRUE(OSettingsStore::Write(read));
        EXPECT_EQ(FileText(File()),
                  "[General]\nCoordinates=0\nFirstMove=0\nForm=100\nLang=languages\\\\German.lng\n"
                  "Music=0\nNumbers=0\nRules=0\nSize=25\nSkill=3\nSkin=12\nSound=0\n"
                  "Tally-1-freestyle=0 0 0\nTally-2-freestyle=0 0 0\nTally-3-freestyle=0 0 0\n"
                  "Tally-4-freestyle=0 0 0\nZoom=100\n")
            << "the game's values alone, as the game writes them";
        EXPECT_EQ(OSettingsStore::Read().lang, read.lang);
    }

    // Below the limit, what the game does not know is kept as it always was.
    std::ofstream(File(), std::ios::binary) << "[General]\nSkill=1\n[Other]\nkept=yes\n";
    ASSERT_TRUE(OSettingsStore::Write(TSettings()));
    EXPECT_NE(FileText(File()).find("[Other]\nkept=yes\n"), std::string::npos);
}

TEST_F(OSettingsStoreTest, AnOversizedGameFileGivesItsGameAndIsWrittenBackWithItAlone)
{
    const std::string own = "[General]\nMoves=2\nSize=15\nSkill=3\nStones=8:8 7:7 9:9 10:10\nTurn=1\n";
    std::ofstream(GameFile(), std::ios::binary)
        << Padding("AAA", OSettingsStore::MaxFileBytes / 2) << own << Padding("zzz");
    EXPECT_EQ(OSettingsStore::ReadGame(), AGame());
    ASSERT_TRUE(OSettingsStore::WriteGame(AGame()));
    EXPECT_EQ(FileText(GameFile()),
              "[General]\nComputerBegan=0\nFirstMove=0\nMoves=2\nRules=0\nSize=15\nSkill=3\n"
              "Stones=8:8 7:7 9:9 10:10\nTurn=1\n");
}

namespace {

// Bytes this process has read from files so far, as the kernel counts them.
std::uint64_t BytesRead()
{
    std::ifstream io("/proc/self/io");
    for (std::string name; io >> name;) {
        std::uint64_t value = 0;
        io >> value;
        if (name == "rchar:")
            return value;
    }
    return 0;
}

} // namespace

// A file of many megabytes, however it came to be, is read only as far as a settings file of
// the game can go: what lies beyond counts as damage, its values are not taken, and none of
// it is read.
TEST_F(OSettingsStoreTest, AHugeFileIsReadOnlyAsFarAsASettingsFileCanGo)
{
    const std::uint64_t huge = 64u * OSettingsStore::MaxFileBytes;
    const std::string own = "[General]\nSkill=3\nSize=25\n";
    const std::string game = "[General]\nMoves=2\nSize=15\nSkill=3\nStones=8:8 7:7 9:9 10:10\nTurn=1\n";
    const struct
    {
        const char* name;
        fs::path file;
        std::string text;
        std::function<void()> check;
    } cases[] = {
        {"settings, then one endless line", File(), own + std::string(4096, 'x'),
         [] {
             const TSettings read = OSettingsStore::Read();
             EXPECT_EQ(read.skill, 3);
             EXPECT_EQ(read.size, 25);
         }},
        {"settings past the limit", File(), Padding("Junk") + own,
         [] { EXPECT_EQ(OSettingsStore::Read().skill, TSettings().skill) << "not taken"; }},
        {"a game, then one endless line", GameFile(), game + std::string(4096, 'x'),
         [] { EXPECT_EQ(OSettingsStore::ReadGame(), AGame()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(File());
        fs::remove(GameFile());
        std::ofstream(c.file, std::ios::binary) << c.text;
        // The rest of the file: bytes of no line, as a file system leaves a file it lost.
        fs::resize_file(c.file, std::max<std::uint64_t>(huge, c.text.size()));
        const std::uint64_t before = BytesRead();
        c.check();
        EXPECT_LT(BytesRead() - before, 4u * OSettingsStore::MaxFileBytes) << "read no further";
    }
}

// A symbolic link in a file's place is written through, as the player set it up: the file it
// leads to gets the values, and the link stays. A link to anything but a plain file is left
// alone.
TEST_F(OSettingsStoreTest, ALinkInAFilesPlaceIsWrittenThroughAndStays)
{
    const fs::path elsewhere = Config() / "elsewhere";
    const struct
    {
        const char* name;
        fs::path link;
        std::function<TSaveOutcome()> write;
        std::function<void()> check;
    } cases[] = {
        {"the settings", File(), [] { return OSettingsStore::Write(TSettings()); },
         [] { EXPECT_EQ(OSettingsStore::Read().skill, TSettings().skill); }},
        {"the game", GameFile(), [] { return OSettingsStore::WriteGame(AGame()); },
         [] { EXPECT_EQ(OSettingsStore::ReadGame(), AGame()); }},
    };
    for (const auto& c : cases) {
        for (const bool targetThere : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (targetThere ? ", to a file" : ", to a file not there yet"));
            fs::remove_all(elsewhere);
            fs::create_directories(elsewhere);
            fs::remove(c.link);
            const fs::path target = elsewhere / "kept.conf";
            if (targetThere)
                std::ofstream(target) << "[General]\nSkill=1\n";
            fs::create_symlink(target, c.link);
            ASSERT_TRUE(c.write());
            EXPECT_TRUE(fs::is_symlink(c.link)) << "the link stays";
            EXPECT_TRUE(fs::is_regular_file(target)) << "the file it leads to is written";
            c.check();
        }
        SCOPED_TRACE(std::string(c.name) + ", to a device");
        fs::remove(c.link);
        fs::create_symlink("/dev/null", c.link);
        EXPECT_EQ(c.write().error, TSaveOutcome::NotAFile);
        EXPECT_EQ(fs::read_symlink(c.link), "/dev/null") << "left alone";
        fs::remove(c.link);
    }

    // No game to keep: the file the link leads to goes, the link stays for the next one.
    const fs::path target = elsewhere / "game.conf";
    fs::create_symlink(target, GameFile());
    ASSERT_TRUE(OSettingsStore::WriteGame(AGame()));
    ASSERT_TRUE(fs::exists(target));
    ASSERT_TRUE(OSettingsStore::WriteGame(std::nullopt));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(GameFile())));
}

// A kept game that is there but damaged is found as such, and moved aside whole under a name
// of its own, never over an earlier one.
TEST_F(OSettingsStoreTest, ADamagedKeptGameIsMovedAsideWhole)
{
    const std::string whole = "[General]\nMoves=2\nSize=15\nSkill=3\nStones=8:8 7:7 9:9 10:10\nTurn=1\n";
    EXPECT_FALSE(OSettingsStore::FindGame().damaged) << "no game kept is no damage";
    std::ofstream(GameFile()) << whole;
    EXPECT_FALSE(OSettingsStore::FindGame().damaged);
    for (const char* aside : {".damaged", ".damaged.2"}) {
        SCOPED_TRACE(aside);
        const std::string cut = whole.substr(0, whole.size() - 9);
        std::ofstream(GameFile(), std::ios::binary) << cut;
        const OSettingsStore::TKeptGame found = OSettingsStore::FindGame();
        EXPECT_TRUE(found.damaged);
        EXPECT_EQ(found.game, std::nullopt);
        const OSettingsStore::TKeptAside kept = OSettingsStore::KeepDamagedGameAside();
        EXPECT_EQ(kept.error, 0);
        EXPECT_EQ(kept.path, GameFile().string() + aside);
        EXPECT_EQ(FileText(kept.path), cut);
        EXPECT_FALSE(fs::exists(GameFile()));
    }
}

namespace {

// Mounts a small file system of its own on the folder for the life of the object: only root
// may, and only where the machine lets it; mounted() says whether it did.
class TMountedFolder
{
public:
    TMountedFolder(const fs::path& folder, const char* options) : folder(folder)
    {
        const std::string command =
            "mount -t tmpfs -o " + std::string(options) + " tmpfs '" + folder.string() + "' 2>/dev/null";
        done = geteuid() == 0 && harness::ShellExitCode(command) == 0;
    }
    ~TMountedFolder()
    {
        if (done && harness::ShellExitCode("umount -l '" + folder.string() + "'") != 0)
            std::cout << "[ NOTE     ] " << folder << " stays mounted\n";
    }
    TMountedFolder(const TMountedFolder&) = delete;
    TMountedFolder& operator=(const TMountedFolder&) = delete;
    bool mounted() const { return done; }
    void Remount(const char* options) const
    {
        ASSERT_EQ(
            harness::ShellExitCode("mount -o remount," + std::string(options) + " '" + folder.string() + "'"),
            0);
    }

private:
    fs::path folder;
    bool done = false;
};

} // namespace

// Each way a folder refuses the settings gives the reason the player is told, and leaves the
// file it held as it was with nothing half-written beside it.
TEST_F(OSettingsStoreTest, AWriteThatFailsSaysWhyAndLeavesNothingBehind)
{
    const fs::path folder = Config() / "Orbelin";
    struct TCase
    {
        const char* name;
        int error;
        // Makes the folder refuse; returns false when this machine cannot.
        std::function<bool()> refuse;
        std::function<void()> undo;
    };
    std::unique_ptr<TMountedFolder> mount;
    const auto mounted = [&](const char* options, const char* then) {
        mount = std::make_unique<TMountedFolder>(folder, options);
        if (!mount->mounted())
            return false;
        EXPECT_TRUE(OSettingsStore::Write(TSettings())) << "a fresh file system takes the settings";
        if (then != nullptr)
            mount->Remount(then);
        return true;
    };
    const TCase cases[] = {
        {"folders in the files' places", TSaveOutcome::NotAFile,
         [&] {
             return fs::create_directory(folder / "Quorrel.conf") &&
                    fs::create_directory(folder / "Quorrel-game.conf");
         },
         [] {}},
        {"a file in the folder's place", ENOTDIR,
         [&] {
             fs::remove_all(folder);
             std::ofstream(folder) << "x";
             return true;
         },
         [&] {
             fs::remove(folder);
             fs::create_directories(folder);
         }},
        {"no permission", EACCES,
         [&] {
             std::ofstream(folder / "Quorrel.conf") << "[General]\nSkill=1\n";
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
             return geteuid() != 0; // root writes anyway
         },
         [&] { fs::permissions(folder, fs::perms::owner_all); }},
        {"a read-only disk", EROFS, [&] { return mounted("size=64k", "ro"); }, [&] { mount.reset(); }},
        {"a full disk", ENOSPC,
         [&] {
             if (!mounted("size=64k", nullptr))
                 return false;
             std::ofstream fill(folder / "filler", std::ios::binary);
             const std::string block(4096, 'x');
             while (fill.write(block.data(), block.size()))
                 ;
             return true;
         },
         [&] { mount.reset(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (!c.refuse()) {
            c.undo();
            std::cout << "[ NOTE     ] " << c.name << ": not tried, this machine cannot make it\n";
            continue;
        }
        const auto listing = [&] {
            std::vector<std::string> names;
            std::error_code ignored;
            if (fs::is_directory(folder))
                for (const auto& entry : fs::directory_iterator(folder, ignored))
                    names.push_back(entry.path().filename().string() + ":" +
                                    (entry.is_regular_file() ? FileText(entry.path()) : std::string()));
            std::sort(names.begin(), names.end());
            return names;
        };
        const std::vector<std::string> before = listing();
        TSettings changed;
        changed.skill = 3;
        EXPECT_EQ(OSettingsStore::Write(changed).error, c.error);
        EXPECT_EQ(OSettingsStore::WriteGame(AGame()).error, c.error);
        EXPECT_EQ(listing(), before);
        c.undo();
    }
}
