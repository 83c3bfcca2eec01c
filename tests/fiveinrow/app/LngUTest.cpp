#include "LngU.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A program folder of its own in the temporary directory, removed afterwards.
class LngUTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("quorrel-lng-" + std::to_string(getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "Languages");
    }
    void TearDown() override { fs::remove_all(folder); }

    void Write(const fs::path& relative, const std::string& text)
    {
        std::ofstream(folder / relative, std::ios::binary) << text;
    }

    fs::path folder;
};

TEST_F(LngUTest, ValueIsTheRestOfTheFirstLineWithTheKeyIgnoringCase)
{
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
    EXPECT_FALSE(lng.Load("Languages"));
    EXPECT_EQ(lng.Value("s1"), "Game");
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
    EXPECT_EQ(TLngU::DisplayName("pt-BR.lng"), "Pt-br");
    EXPECT_EQ(TLngU::PathOfName("Russian"), "languages\\Russian.lng");
    const std::vector<std::string> names = {"English", "German", "Russian"};
    EXPECT_EQ(TLngU::IndexOfPath(names, "languages\\RUSSIAN.lng"), 2);
    EXPECT_EQ(TLngU::IndexOfPath(names, "Languages\\English.lng"), 0);
    EXPECT_EQ(TLngU::IndexOfPath(names, "Languages\\French.lng"), -1);
    EXPECT_EQ(TLngU::IndexOfPath(names, "Languages/English.lng"), -1);
}

} // namespace
