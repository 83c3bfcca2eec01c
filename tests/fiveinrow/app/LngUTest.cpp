/*
 * Checks how TLngU finds, reads and names language files, using small files written into a
 * throwaway program folder. Tests on the fixture write into its Languages folder, build a TLngU on
 * the folder above it, load a file by relative path and read captions back by key. A failed Load
 * must leave the earlier captions in place, and a kept fallback fills in for texts that are
 * missing or unusable. The checks of paths, display names and text need no files and run without
 * the fixture.
 */
#include "LngU.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;

// A program folder of its own in the temporary directory, removed afterwards.
class LngUTest : public testing::Test
{
protected:
    // The process id and the test's name keep tests running side by side out of each other's
    // folders. Clearing first removes what an interrupted run with the same id may have left.
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("quorrel-lng-" + std::to_string(getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "Languages");
    }
    void TearDown() override { fs::remove_all(folder); }

    // Binary mode keeps line ends and stray bytes as given. The parent folder must exist already,
    // and the temporary stream closes at the end of the statement, so the file is complete before
    // any Load.
    void Write(const fs::path& relative, const std::string& text)
    {
        std::ofstream(folder / relative, std::ios::binary) << text;
    }

    fs::path folder;
};

TEST_F(LngUTest, ValueIsTheRestOfTheFirstLineWithTheKeyIgnoringCase)
{
    // "S10" comes before "s10", so its text wins although the key is asked for in lower case.
    // "s2=a=b" splits at the first equals sign only, and the space in "s11 " belongs to the key.
    Write("Languages/English.lng", "\xEF\xBB\xBFs1=Game\r\n"
                                   "comment line\r\n"
                                   "S10=&About\r\n"
                                   "s10=second\r\n"
                                   "s2=a=b\r\n"
                                   "s3=\n"
                                   "s11 =spaced\n");
    TLngU lng(folder);
    ASSERT_TRUE(lng.Load("Languages\\English.lng"));
    EXPECT_EQ(lng.Value("s1"), "Game"); // byte order mark and line ends are not part of the text
    EXPECT_EQ(lng.Value("s10"), "&About");
    EXPECT_EQ(lng.Value("s2"), "a=b");
    EXPECT_EQ(lng.Value("s3"), "");
    EXPECT_EQ(lng.Value("s9"), "");  // missing key
    EXPECT_EQ(lng.Value("s11"), ""); // the key is the whole text before "="
    EXPECT_EQ(lng.Value("s"), "");
}

TEST_F(LngUTest, FilesAreFoundWhateverTheCaseOfTheirPath)
{
    // The names on disk now differ in case from both paths loaded below, so on a case-sensitive
    // file system an exact lookup would fail. Both kinds of slash must work as well.
    fs::rename(folder / "Languages", folder / "LANGUAGES");
    Write("LANGUAGES/russian.LNG", "s1=Игра\n");
    TLngU lng(folder);
    ASSERT_TRUE(lng.Load("languages\\RUSSIAN.lng"));
    EXPECT_EQ(lng.Value("s1"), "Игра");
    ASSERT_TRUE(lng.Load("Languages/Russian.lng"));
}

TEST_F(LngUTest, AFileThatCannotBeReadKeepsTheStrings)
{
    Write("Languages/English.lng", "s1=Game\n");
    TLngU lng(folder);
    ASSERT_TRUE(lng.Load("Languages\\English.lng"));
    EXPECT_FALSE(lng.Load("Languages\\Klingon.lng"));
    // The folder itself exists but is no file, and is refused like a missing one.
    EXPECT_FALSE(lng.Load("Languages"));
    EXPECT_EQ(lng.Value("s1"), "Game");
}

TEST_F(LngUTest, OnlyAPlainFileIsALanguageFile)
{
    Write("Languages/English.lng", "s1=Game\n");
    fs::create_directory(folder / "Languages" / "Folder.lng");
    // Reading this link to its end would never finish, so it has to be refused by what it leads
    // to.
    fs::create_symlink("/dev/zero", folder / "Languages" / "Zero.lng");
    // Opening a pipe for reading normally blocks until a writer comes, so a Load that opened it
    // that way would hang the test.
    ASSERT_EQ(mkfifo((folder / "Languages" / "Pipe.lng").c_str(), 0600), 0);
    std::ofstream(folder / "Languages" / "Huge.lng", std::ios::binary);
    // Stretches the empty file to one byte past the limit without writing the data.
    fs::resize_file(folder / "Languages" / "Huge.lng", TLngU::MaxFileBytes + 1);
    TLngU lng(folder);
    ASSERT_TRUE(lng.Load("Languages\\English.lng"));
    for (const char* path :
         {"Languages\\Folder.lng", "Languages\\Zero.lng", "Languages\\Pipe.lng", "Languages\\Huge.lng"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(lng.Load(path));
        EXPECT_EQ(lng.Value("s1"), "Game");
    }
}

TEST(LngUPathTest, OnlyFilesOfTheLanguagesFolderAreLanguagePaths)
{
    // An accepted path is the Languages folder in any case, one separator of either kind, and a
    // name with something before ".lng". Climbing out, absolute paths, a second separator and
    // other folders are refused, even where the path would end at a language file.
    const struct
    {
        const char* path;
        bool accepted;
    } cases[] = {
        {"Languages\\English.lng", true},
        {"languages\\RUSSIAN.LNG", true},
        {"LANGUAGES/German.lng", true},
        {"Languages\\x.lng", true},
        {"..\\..\\etc\\passwd", false},
        {"Languages\\..\\..\\etc\\passwd.lng", false},
        {"Languages\\..\\English.lng", false},
        {"/etc/passwd", false},
        {"/usr/share/quorrel/Languages/English.lng", false},
        {"Languages\\/English.lng", false},
        {"Languages\\.lng", false},
        {"Languages\\English.txt", false},
        {"Languages", false},
        {"English.lng", false},
        {"Other\\English.lng", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TLngU::IsLanguagePath(c.path), c.accepted);
    }
    constexpr char withNul[] = "Languages\\En\0/../x.lng";
    // The length is passed because a string built from the bare pointer would stop at the inner
    // NUL. Less one drops just the closing NUL, so the tested path still ends in ".lng" while a C
    // call would see only "Languages\En".
    EXPECT_FALSE(TLngU::IsLanguagePath(std::string(withNul, sizeof withNul - 1)));
}

TEST_F(LngUTest, MenuNamesAreSortedDisplayNamesOfTheLanguageFiles)
{
    Write("Languages/russian.lng", "");
    Write("Languages/English.lng", "");
    Write("Languages/GERMAN.LNG", "");
    Write("Languages/readme.txt", "");
    Write("Languages/.hidden.lng", "");
    fs::create_directories(folder / "Languages" / "folder.lng");
    TLngU lng(folder);
    // The text file and the folder named like a language file are left out. The dot sorts before
    // the letters, which puts ".hidden" first.
    EXPECT_EQ(lng.LanguageNames(), (std::vector<std::string>{".hidden", "English", "German", "Russian"}));
}

TEST_F(LngUTest, NamesDifferingOnlyByCaseGiveOneItem)
{
    Write("Languages/ENGLISH.LNG", "");
    Write("Languages/english.lng", "");
    EXPECT_EQ(TLngU(folder).LanguageNames(), (std::vector<std::string>{"English"}));
}

TEST(LngUNamesTest, DisplayNamesAndPaths)
{
    EXPECT_EQ(TLngU::DisplayName("ENGLISH.LNG"), "English");
    EXPECT_EQ(TLngU::DisplayName("english.lng"), "English");
    // The first letter is raised and all the rest lowered, even after the hyphen.
    EXPECT_EQ(TLngU::DisplayName("pt-BR.lng"), "Pt-br");
    EXPECT_EQ(TLngU::PathOfName("Russian"), "languages\\Russian.lng");
    const std::vector<std::string> names = {"English", "German", "Russian"};
    EXPECT_EQ(TLngU::IndexOfPath(names, "languages\\RUSSIAN.lng"), 2);
    EXPECT_EQ(TLngU::IndexOfPath(names, "Languages\\English.lng"), 0);
    EXPECT_EQ(TLngU::IndexOfPath(names, "Languages\\French.lng"), -1);
    // Case is ignored in this search but the separator is not: a forward slash finds nothing,
    // although IsLanguagePath accepts it.
    EXPECT_EQ(TLngU::IndexOfPath(names, "Languages/English.lng"), -1);
}

// A portable copy keeps its files beside the program; an installed tree, wherever it was
// moved, finds them under share/games.
TEST_F(LngUTest, ResourcesLieBesideTheProgramOrUnderShareGames)
{
    const fs::path games = folder / "prefix" / "games";
    fs::create_directories(games);
    fs::create_directories(folder / "prefix" / "share" / "games" / "quorrel" / "languages");
    const fs::path bare = folder / "bare";
    fs::create_directories(bare);

    // Three cases in turn: the folder holds the languages itself; it does not, but
    // share/games/quorrel beside it does; neither does, and the folder asked about comes back
    // unchanged.
    EXPECT_EQ(TLngU::ResourceFolderFor(folder), folder);
    EXPECT_EQ(TLngU::ResourceFolderFor(games),
              fs::canonical(folder / "prefix" / "share" / "games" / "quorrel"));
    EXPECT_EQ(TLngU::ResourceFolderFor(bare), bare);
}

} // namespace

TEST_F(LngUTest, MissingEmptyAndDamagedTextsFallBackToTheEnglishOnes)
{
    Write("Languages/English.lng", "s1=Game\ns2=&New game\ns4=Options\ns8=Help\ns9=&Help\ns10=&About\n");
    // The literal is broken after \x01 because a hex escape takes in every hex digit that follows,
    // and the "fe" of "Hilfe" would become part of it.
    Write("Languages/Damaged.lng", std::string("s1=Spiel\n"
                                               "s2=\n"        // empty
                                               "s4=Opt\xC3\n" // cut in the middle of a letter
                                               "s8=Hil\x01"   // a control character
                                               "fe\n"
                                               "s9=\xC0\xAF\n"         // an overlong form
                                               "s10=\xED\xA0\x80\n")); // a surrogate
    Write("Languages/Empty.lng", "");
    TLngU lng(folder);
    ASSERT_TRUE(lng.Load("Languages\\English.lng"));
    // Takes the captions loaded at this moment, so it has to come after the English file and
    // before the next Load.
    lng.KeepAsFallback();

    ASSERT_TRUE(lng.Load("languages\\Damaged.lng"));
    EXPECT_EQ(lng.Value("s1"), "Spiel");
    // The fallback works key by key: the file's good s1 is used while its damaged neighbours turn
    // English.
    for (const auto& [key, english] :
         {std::pair{"s2", "&New game"}, std::pair{"s4", "Options"}, std::pair{"s8", "Help"},
          std::pair{"s9", "&Help"}, std::pair{"s10", "&About"}})
        EXPECT_EQ(lng.Value(key), english) << key;
    EXPECT_EQ(lng.Value("s22"), ""); // in neither file

    // A file with nothing in it leaves every caption English, so the menus stay usable.
    ASSERT_TRUE(lng.Load("languages\\Empty.lng"));
    EXPECT_EQ(lng.Value("s1"), "Game");
    EXPECT_EQ(lng.Value("s9"), "&Help");
}

TEST(LngUTextTest, OnlyUtf8TextWithoutControlsIsUsable)
{
    // The bytes C2 85 are well-formed UTF-8 for U+0085, so that case is refused purely for being a
    // control character. F4 90 80 80 would be U+110000, one past the last code point.
    const std::pair<std::string, bool> cases[] = {
        {"Game", true},
        {"Справка", true},
        {"Hilfe \xE2\x80\xA6 \xF0\x9F\x8E\xB2", true}, // an ellipsis and a four-byte letter
        {"", false},
        {"Tab\there", false},
        {"C1 \xC2\x85", false},
        {"\xFF", false},
        {"\xE2\x80", false},         // cut short
        {"\xF4\x90\x80\x80", false}, // beyond the last code point
    };
    for (const auto& [text, usable] : cases)
        EXPECT_EQ(TLngU::IsUsableText(text), usable) << text;
}
