/*
 * Checks how data files are read from disk and how their kind is told from their bytes. One half
 * builds a scratch folder of awkward entries and asks ReadDataFile for them under a bound of 1000
 * bytes. The other half needs no disk: it puts small MIDI and RIFF images together in memory and
 * gives them to the kind checks, most of them differing from a valid file in one respect.
 */
#include "DataFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class DataFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        folder = fs::temp_directory_path() / ("quorrel-data-" + std::to_string(getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(DataFileTest, OnlyAPlainFileOfBoundedSizeIsRead)
{
    // The temporary stream closes at the end of the statement, so the bytes are on file before
    // anything reads them.
    std::ofstream(folder / "plain", std::ios::binary) << "MThd";
    std::ofstream(folder / "empty", std::ios::binary);
    fs::create_directory(folder / "folder");
    fs::create_symlink("/dev/zero", folder / "endless");
    fs::create_symlink(folder / "plain", folder / "link");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // reader that simply opened it would hang the test.
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    // A sparse file: larger than the bound without taking up the disk.
    std::ofstream(folder / "huge", std::ios::binary);
    // 1 << 20 is 1048576 bytes, far over the 1000 allowed below.
    fs::resize_file(folder / "huge", 1 << 20);

    const struct
    {
        const char* name;
        bool read;
        const char* bytes;
    } cases[] = {
        {"plain", true, "MThd"}, {"link", true, "MThd"}, {"empty", true, ""}, {"folder", false, ""},
        {"endless", false, ""},  {"pipe", false, ""},    {"huge", false, ""}, {"missing", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = ReadDataFile(folder / c.name, 1000);
        // An empty file must give a present but empty value, unlike a refused one. The assertion
        // also guards the dereference below.
        ASSERT_EQ(bytes.has_value(), c.read);
        if (c.read) {
            EXPECT_EQ(*bytes, c.bytes);
        }
    }
}

TEST_F(DataFileTest, AnUnreadableFileIsNotRead)
{
    std::ofstream(folder / "locked", std::ios::binary) << "RIFF";
    fs::permissions(folder / "locked", fs::perms::none);
    // A user such as root reads files whatever their mode, so the refusal could not be seen.
    if (access((folder / "locked").c_str(), R_OK) == 0) {
        GTEST_SKIP() << "this user reads every file";
    }
    EXPECT_FALSE(ReadDataFile(folder / "locked", 1000).has_value());
}

std::string Bytes(std::initializer_list<int> values)
{
    // Appended one by one because a string literal converted to std::string would end at its first
    // zero byte.
    std::string bytes;
    for (const int v : values) {
        bytes += static_cast<char>(v);
    }
    return bytes;
}

TEST(DataFileKindsTest, MidiAndWaveFilesAreToldFromOthers)
{
    // MIDI numbers are big-endian: a header of 6 bytes, format 1, one track, 96 ticks to the
    // quarter note. The track's 4 bytes are a zero delta time and the end-of-track event FF 2F 00.
    const std::string header = "MThd" + Bytes({0, 0, 0, 6, 0, 1, 0, 1, 0, 96});
    const std::string track = "MTrk" + Bytes({0, 0, 0, 4, 0, 0xFF, 0x2F, 0});
    const struct
    {
        const char* name;
        std::string bytes;
        bool midi;
    } midi[] = {
        {"one track", header + track, true},
        {"two announced, one there", "MThd" + Bytes({0, 0, 0, 6, 0, 1, 0, 2, 0, 96}) + track, false},
        {"no track", "MThd" + Bytes({0, 0, 0, 6, 0, 0, 0, 0, 0, 96}), false},
        {"track longer than the file", header + "MTrk" + Bytes({0x7F, 0xFF, 0xFF, 0xFF, 0}), false},
        {"format 3", "MThd" + Bytes({0, 0, 0, 6, 0, 3, 0, 1, 0, 96}) + track, false},
        {"header of another length", "MThd" + Bytes({0, 0, 0, 7, 0, 1, 0, 1, 0, 96, 0}) + track, false},
        {"a wave file", "RIFF" + Bytes({4, 0, 0, 0}) + "WAVE", false},
        {"empty", "", false},
    };
    for (const auto& c : midi) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsMidiFile(c.bytes), c.midi);
    }
    // RIFF sizes are little-endian and count what follows the size field, so 4 covers the form
    // type alone.
    EXPECT_TRUE(IsWaveFile("RIFF" + Bytes({4, 0, 0, 0}) + "WAVE"));
    EXPECT_FALSE(IsWaveFile("RIFF" + Bytes({4, 0, 0, 0}) + "AVI "));
    EXPECT_FALSE(IsWaveFile(header + track));
    EXPECT_FALSE(IsWaveFile("RIFF"));
}

TEST(DataFileKindsTest, SoundFontsAreToldFromOthers)
{
    const struct
    {
        const char* name;
        std::string bytes;
        bool soundFont;
    } cases[] = {
        {"empty sound font", "RIFF" + Bytes({4, 0, 0, 0}) + "sfbk", true},
        {"with a chunk", "RIFF" + Bytes({12, 0, 0, 0}) + "sfbkLIST" + Bytes({0, 0, 0, 0}), true},
        {"cut short", "RIFF" + Bytes({13, 0, 0, 0}) + "sfbkLIST" + Bytes({0, 0, 0, 0}), false},
        {"size past the end", "RIFF" + Bytes({0xff, 0xff, 0xff, 0xff}) + "sfbk", false},
        {"a wave file", "RIFF" + Bytes({4, 0, 0, 0}) + "WAVE", false},
        {"text", "not a tune and not a sound\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSoundFontFile(c.bytes), c.soundFont);
    }
}

} // namespace
