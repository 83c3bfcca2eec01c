/*
 * Checks the sealed file format and how reading and writing fail. The text is enciphered in
 * chained blocks of 8 bytes, the last of which ends in a length byte, and a 4-byte checksum
 * follows. Reading has two kinds of failure: an unusable file leaves the caller's text alone and
 * prints nothing, while a wrong checksum still hands over the text and prints both sums. Writing
 * must either replace the old file whole or leave it as it was.
 */
#include "SealedFile.h"

#include "Crc32.h"
#include "FileCipher.h"
#include "TempFolder.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// A fixed key, so that the results depend neither on the build's key nor on the environment.
const TFileKey key = {'P', 'a', 'l', 'e', 't', 't', 'e', 0};

class SealedFileTest : public testing::Test
{
protected:
    // Reads the file, returning the result and the text; the text starts as "keep" so
    // that an untouched text shows.
    bool Read(std::string& text, std::string& printed) const
    {
        text = "keep";
        // Only one capture of standard output may be open at a time, so the matching
        // GetCapturedStdout must follow before the next Read.
        CaptureStdout();
        const bool result = ReadSealedFile(file, key, text);
        printed = GetCapturedStdout();
        return result;
    }

    TTempFolder folder;
    // Built from folder, which therefore has to be declared first.
    const std::filesystem::path file = folder / "table.dat";
};

TEST_F(SealedFileTest, SealsEachLengthToItsSizeAndReadsItBack)
{
    // The size is (length / 8 + 1) * 8 + 4, with whole division. Eight characters need a second
    // block for the length byte, giving 20, and so do fifteen; sixteen need a third, giving 28.
    const struct
    {
        std::string text;
        std::uintmax_t size;
    } cases[] = {{"", 12},
                 {"12345678", 20},
                 {"123456789", 20},
                 {"123456789abcdef", 20},
                 {std::string(16, 'x'), 28},
                 {std::string("a\0b\r\n\t\xff", 7), 12}};
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteSealedFile(file, key, c.text));
        EXPECT_EQ(std::filesystem::file_size(file), c.size) << c.text;
        std::string text;
        std::string printed;
        EXPECT_TRUE(Read(text, printed));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(printed, "");
    }
}

TEST_F(SealedFileTest, EmptyTextEndsInAZeroChecksum)
{
    ASSERT_TRUE(WriteSealedFile(file, key, ""));
    const std::vector<std::uint8_t> bytes = ReadBytes(file);
    ASSERT_EQ(bytes.size(), 12U);
    // The first 8 bytes are the enciphered block, so the checksum starts at byte 8.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 8, bytes.end()), std::vector<std::uint8_t>(4, 0));
}

TEST_F(SealedFileTest, ChecksumIsStoredLittleEndian)
{
    ASSERT_TRUE(WriteSealedFile(file, key, "123456789"));
    const std::vector<std::uint8_t> bytes = ReadBytes(file);
    // The sum is 0xFC891918, stored with its lowest byte first.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 4, bytes.end()),
              (std::vector<std::uint8_t>{0x18, 0x19, 0x89, 0xFC}));
}

TEST_F(SealedFileTest, OneChangedCipherByteGarblesItsBlockAndOneByteOfTheNext)
{
    const std::string original = "block 0.block 1.block 2.block 3.block 4!";
    ASSERT_EQ(original.size(), 40U);
    ASSERT_TRUE(WriteSealedFile(file, key, original));
    std::vector<std::uint8_t> bytes = ReadBytes(file);
    // Byte 11 is position 3 of the second block. That block deciphers to noise, while the next is
    // only mixed with the changed byte: "block 2." comes out as "bloGk 2.", since 'c' ^ 0x24 is
    // 'G'.
    bytes[8 + 3] ^= 0x24;
    WriteBytes(file, bytes);

    std::string text;
    std::string printed;
    EXPECT_FALSE(Read(text, printed));
    EXPECT_EQ(printed.rfind("CRC error! ", 0), 0U) << printed;
    // The length byte sits in the last block, which the change does not reach, so the size stays
    // right.
    ASSERT_EQ(text.size(), original.size());
    EXPECT_EQ(text.substr(0, 8), original.substr(0, 8));
    EXPECT_NE(text.substr(8, 8), original.substr(8, 8));
    std::string expectedNext = original.substr(16, 8);
    expectedNext[3] = static_cast<char>(expectedNext[3] ^ 0x24);
    EXPECT_EQ(text.substr(16, 8), expectedNext);
    EXPECT_EQ(text.substr(24), original.substr(24));
}

TEST_F(SealedFileTest, ChangedChecksumKeepsTheTextAndPrintsBothSums)
{
    const std::string original = "0\t1\t1\t";
    ASSERT_TRUE(WriteSealedFile(file, key, original));
    std::vector<std::uint8_t> bytes = ReadBytes(file);
    const std::uint32_t computed = Crc32(AsBytes(original), fileCrcPolynomial);
    // Stored 0xFFFFFFFE prints as -2; the computed sum is printed signed as well.
    ASSERT_EQ(bytes.size(), 12U);
    // 0xFFFFFFFE with the lowest byte first.
    const std::uint8_t stored[] = {0xFE, 0xFF, 0xFF, 0xFF};
    std::copy(std::begin(stored), std::end(stored), bytes.end() - 4);
    WriteBytes(file, bytes);

    std::string text;
    std::string printed;
    EXPECT_FALSE(Read(text, printed));
    EXPECT_EQ(text, original);
    EXPECT_EQ(printed, "CRC error! -2 != " + std::to_string(static_cast<std::int32_t>(computed)) + "\n");
}

TEST_F(SealedFileTest, ShortFilesFollowTheChecksumRule)
{
    // Below four bytes there is no checksum and the text is not touched. From four on, the bytes
    // before the checksum that do not fill a block are ignored: eleven bytes hold no block, so the
    // text becomes empty and only a stored sum of zero matches it.
    const struct
    {
        std::vector<std::uint8_t> bytes;
        bool result;
        std::string text;
        bool message;
    } cases[] = {
        {{}, false, "keep", false},      {{0, 0, 0}, false, "keep", false},
        {{0, 0, 0, 0}, true, "", false}, {{9, 9, 9, 9, 9, 9, 9, 0, 0, 0, 0}, true, "", false},
        {{0, 0, 0, 1}, false, "", true}, {{1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4}, false, "", true},
    };
    for (const auto& c : cases) {
        WriteBytes(file, c.bytes);
        std::string text;
        std::string printed;
        EXPECT_EQ(Read(text, printed), c.result) << c.bytes.size();
        EXPECT_EQ(text, c.text) << c.bytes.size();
        EXPECT_EQ(!printed.empty(), c.message) << c.bytes.size();
    }
}

TEST_F(SealedFileTest, LengthByteOutOfRangeLeavesTheTextAlone)
{
    // One block deciphering to a length of -128 and one to 9, beyond its 8 bytes.
    for (const std::uint8_t lengthByte : {std::uint8_t{0x80}, std::uint8_t{9}}) {
        // The eighth byte holds the length and is read as signed, so 0x80 is negative. Both values
        // must be refused before any text is copied.
        std::array<std::uint8_t, 8> block = {'a', 'b', 'c', 'd', 'e', 'f', 'g', lengthByte};
        FileCipher cipher;
        cipher.SetKey(key);
        cipher.EncryptBlock(block);
        std::vector<std::uint8_t> bytes(block.begin(), block.end());
        bytes.insert(bytes.end(), {0, 0, 0, 0});
        WriteBytes(file, bytes);
        std::string text;
        std::string printed;
        EXPECT_FALSE(Read(text, printed));
        EXPECT_EQ(text, "keep");
        EXPECT_EQ(printed, "");
    }
}

TEST_F(SealedFileTest, MissingOrUnreadablePathLeavesTheTextAlone)
{
    std::string text;
    std::string printed;
    // Nothing has been written in this test, so the path does not exist yet.
    EXPECT_FALSE(Read(text, printed));
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(printed, "");

    text = "keep";
    EXPECT_FALSE(ReadSealedFile(folder.path, key, text)) << "a folder is no file";
    EXPECT_EQ(text, "keep");
}

TEST_F(SealedFileTest, AnotherKeyDoesNotReadTheFile)
{
    ASSERT_TRUE(WriteSealedFile(file, key, "2\t0\t1\t"));
    TFileKey other = key;
    other[0] = 'R'; // 'Q' would differ only in the ignored parity bit
    std::string text;
    CaptureStdout();
    EXPECT_FALSE(ReadSealedFile(file, other, text));
    // Ends the capture. The output is not checked, because a wrong key may garble the length byte
    // or just the text, and only the latter prints a message.
    GetCapturedStdout();
    EXPECT_NE(text, "2\t0\t1\t");
}

TEST_F(SealedFileTest, ReplacesTheOldFileAndLeavesNothingElse)
{
    ASSERT_TRUE(WriteSealedFile(file, key, "old text"));
    ASSERT_TRUE(WriteSealedFile(file, key, "new"));
    std::string text;
    std::string printed;
    EXPECT_TRUE(Read(text, printed));
    EXPECT_EQ(text, "new");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"table.dat"});
}

TEST_F(SealedFileTest, FailedWriteLeavesThePreviousFileIntact)
{
    const std::string previous = "2026-12-14\tAnn\t1\t1200\n";
    ASSERT_TRUE(WriteSealedFile(file, key, previous));

    // A file size limit makes the write fail part way, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process; ignored, it lets the write return an error that
    // WriteSealedFile can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again afterwards. 64 bytes is far below
    // the 5012 that the new text needs.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteSealedFile(file, key, std::string(5000, 'x'));
    // Restored before the first check, because the limit holds for every file this process writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    std::string text;
    std::string printed;
    EXPECT_TRUE(Read(text, printed));
    EXPECT_EQ(text, previous);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"table.dat"});
}

// A save killed between writing its new file and the rename leaves that file behind; the
// next save of the same file, or the game's start, clears it and nothing else.
TEST_F(SealedFileTest, TemporariesOfAnInterruptedSaveAreClearedAndNothingElse)
{
    // The pattern is the file's name, a dot, eight hex digits in either case and .tmp.
    const std::vector<std::string> leftovers = {"table.dat.0123abcd.tmp", "table.dat.FFFFFFFF.tmp"};
    // Each name misses the pattern in one way: another file, seven digits, a letter that is no hex
    // digit, text after or before it, or no suffix at all.
    const std::vector<std::string> others = {"state.dat.0123abcd.tmp",  "table.dat.0123abc.tmp",
                                             "table.dat.0123abcg.tmp",  "table.dat.0123abcd.tmp.keep",
                                             "xtable.dat.0123abcd.tmp", "table.dat"};
    const auto make = [this](const std::vector<std::string>& names) {
        for (const std::string& name : names)
            std::ofstream(folder / name) << "half";
    };
    // Takes its list by value, so sorting leaves the original alone; both sides need it because
    // the names above are not in order.
    auto sorted = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    };

    make(leftovers);
    make(others);
    ASSERT_TRUE(WriteSealedFile(file, key, "new"));
    EXPECT_EQ(sorted(folder.Entries()), sorted(others));

    make(leftovers);
    // The cleanup called by itself must clear the same names as a save does.
    RemoveLeftoverTemporaries(file);
    EXPECT_EQ(sorted(folder.Entries()), sorted(others));
}

TEST_F(SealedFileTest, FileThatCannotBeCreatedIsSkipped)
{
    // The parent folder does not exist, and a failed write must not create it.
    const std::filesystem::path nowhere = folder / "missing" / "state0.dat";
    EXPECT_FALSE(WriteSealedFile(nowhere, key, "0\t1\t1\t"));
    EXPECT_FALSE(std::filesystem::exists(nowhere.parent_path()));
}

} // namespace
