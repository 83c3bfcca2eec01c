/*
 * Runs the data tool as a separate process through the shell and checks its exit code, its two
 * output streams and the files it leaves. Sealed inputs are written in this process with
 * BuiltInFileKey, so the tests pass only while tool and test arrive at the same key. Each Run
 * overwrites the three stream files in the temporary folder, so Printed and Reported tell of the
 * latest run only. The cases expect 0 for success, 1 for bad arguments or a failed write, 2 for
 * unreadable input and 3 for a checksum error with the text still delivered.
 */
#include "Process.h"
#include "SealedFile.h"
#include "TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

class DrizzlewickDataTest : public testing::Test
{
protected:
    // Runs the tool with the arguments, standard output and standard error going to files;
    // returns the exit code. shellPrefix runs in the same shell first.
    int Run(const std::string& arguments, const std::string& input = "",
            const std::string& shellPrefix = "") const
    {
        // With no input given the file is empty, so a tool that reads standard input meets its end
        // at once instead of waiting on a terminal.
        const std::filesystem::path stdinFile = folder / "stdin.txt";
        WritePlain(stdinFile, input);
        // The prefix comes first so that its trap and limit are inherited by the tool. The
        // arguments go in as they are, so paths in them need Quoted.
        const std::string command = shellPrefix + std::string(DRIZZLEWICK_DATA_TOOL) + " " + arguments +
                                    " <'" + stdinFile.string() + "' >'" + (folder / "stdout.txt").string() +
                                    "' 2>'" + (folder / "stderr.txt").string() + "'";
        return harness::ShellExitCode(command);
    }

    std::string Printed() const { return ReadPlain(folder / "stdout.txt"); }
    std::string Reported() const { return ReadPlain(folder / "stderr.txt"); }

    static void WritePlain(const std::filesystem::path& path, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a command is started.
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::string ReadPlain(const std::filesystem::path& path)
    {
        // A missing file reads as an empty string here, which is why the tests ask separately
        // whether a file exists.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string Quoted(const std::string& name) const { return "'" + (folder / name).string() + "'"; }

    TTempFolder folder;
};

TEST_F(DrizzlewickDataTest, SealsAndUnsealsWithTheGamesKey)
{
    // The length of 10 is given because the text holds a zero byte, at which a plain literal would
    // end.
    const std::string text = std::string("0\t1\t1\t\0\xff\r\n", 10);
    EXPECT_EQ(Run("seal " + Quoted("state0.dat"), text), 0);
    std::string read;
    EXPECT_TRUE(ReadSealedFile(folder / "state0.dat", BuiltInFileKey(), read));
    EXPECT_EQ(read, text);

    EXPECT_EQ(Run("unseal " + Quoted("state0.dat") + " " + Quoted("plain.txt")), 0);
    EXPECT_EQ(ReadPlain(folder / "plain.txt"), text);
}

TEST_F(DrizzlewickDataTest, UnsealTellsDamagedFromUnreadable)
{
    ASSERT_TRUE(WriteSealedFile(folder / "table.dat", BuiltInFileKey(), "d\tAnn\t1\t5\n"));
    std::vector<std::uint8_t> bytes = ReadBytes(folder / "table.dat");
    // The last byte belongs to the checksum, not to the enciphered text, so the text still
    // deciphers whole and is written out with status 3.
    bytes.back() ^= 1;
    WriteBytes(folder / "table.dat", bytes);
    EXPECT_EQ(Run("unseal " + Quoted("table.dat") + " " + Quoted("damaged.txt")), 3);
    EXPECT_EQ(ReadPlain(folder / "damaged.txt"), "d\tAnn\t1\t5\n");
    EXPECT_EQ(Reported().rfind("CRC error! ", 0), 0U);
    EXPECT_EQ(Printed(), "");

    EXPECT_EQ(Run("unseal " + Quoted("none.dat") + " " + Quoted("missing.txt")), 2);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.txt"));

    // Three bytes are too few even for the four-byte checksum.
    WriteBytes(folder / "short.dat", {1, 2, 3});
    EXPECT_EQ(Run("unseal " + Quoted("short.dat") + " " + Quoted("short.txt")), 2);
    EXPECT_FALSE(std::filesystem::exists(folder / "short.txt"));
}

TEST_F(DrizzlewickDataTest, ListsALevelAsTheHighScoreWindowDoes)
{
    ASSERT_TRUE(
        WriteSealedFile(folder / "table.dat", BuiltInFileKey(),
                        "d\tAnn\t1\t50\nd\tBartholomew the Great\t1\t70\nd\tCat\t2\t90\nd\tDan\t1\t50\n"));
    // Cat is on level 2 and drops out; the long name is cut to 13 characters, "Bartholomew t".
    EXPECT_EQ(Run("scores " + Quoted("table.dat") + " 1"), 0);
    EXPECT_EQ(Printed(), "Bartholomew t\t70\nAnn\t50\nDan\t50\n") << "equal scores as the file lists them";
}

TEST_F(DrizzlewickDataTest, ScoresOfATableThatCannotBeListedFail)
{
    ASSERT_TRUE(WriteSealedFile(folder / "table.dat", BuiltInFileKey(), "d\tAnn\t1\t50\n"));
    std::vector<std::uint8_t> bytes = ReadBytes(folder / "table.dat");
    bytes.back() ^= 1;
    WriteBytes(folder / "damaged.dat", bytes);
    std::filesystem::create_directory(folder / "folder.dat");
    // Reading this to its end would never finish, and opening the pipe below for reading would
    // wait for a writer, so both must be refused early.
    std::filesystem::create_symlink("/dev/zero", folder / "endless.dat");
    ASSERT_EQ(mkfifo((folder / "pipe.dat").c_str(), 0600), 0);
    struct TCase
    {
        std::string arguments;
        int status;
        std::string printed;
        std::string reported;
    };
    // An empty level reaches the tool as an argument of its own through the quotes. The damaged
    // table still lists its row but ends with 3.
    const TCase cases[] = {
        {Quoted("none.dat") + " 1", 2, "", "cannot read or decipher"},
        {Quoted("folder.dat") + " 1", 2, "", "cannot read or decipher"},
        {Quoted("endless.dat") + " 1", 2, "", "cannot read or decipher"},
        {Quoted("pipe.dat") + " 1", 2, "", "cannot read or decipher"},
        {Quoted("table.dat") + " 7", 1, "", "LEVEL must be 1, 2 or 3"},
        {Quoted("table.dat") + " ''", 1, "", "LEVEL must be 1, 2 or 3"},
        {Quoted("damaged.dat") + " 1", 3, "Ann\t50\n", "CRC error! "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(Run("scores " + c.arguments), c.status);
        EXPECT_EQ(Printed(), c.printed);
        EXPECT_NE(Reported().find(c.reported), std::string::npos) << Reported();
    }
}

TEST_F(DrizzlewickDataTest, AFullDiskLeavesTheOldOutputWhole)
{
    // A file-size limit stands in for a full disk: writing past it fails with EFBIG.
    const std::string text(64 * 1024, 'x');
    ASSERT_TRUE(WriteSealedFile(folder / "big.dat", BuiltInFileKey(), text));
    WritePlain(folder / "out.txt", "the old output\n");
    // Ignoring XFSZ passes to the tool, so the write returns an error; otherwise the signal would
    // end the tool and the status would not be 1. The limit of 8 blocks is far below the 64 KiB of
    // text.
    EXPECT_EQ(Run("unseal " + Quoted("big.dat") + " " + Quoted("out.txt"), "", "trap '' XFSZ; ulimit -f 8; "),
              1);
    EXPECT_EQ(ReadPlain(folder / "out.txt"), "the old output\n");
    EXPECT_EQ(folder.Entries(),
              (std::vector<std::string>{"big.dat", "out.txt", "stderr.txt", "stdin.txt", "stdout.txt"}));

    // The same command without the limit succeeds, which shows that the limit caused the failure.
    EXPECT_EQ(Run("unseal " + Quoted("big.dat") + " " + Quoted("out.txt")), 0);
    EXPECT_EQ(ReadPlain(folder / "out.txt"), text);
}

TEST_F(DrizzlewickDataTest, RejectsUnknownCommands)
{
    EXPECT_EQ(Run(""), 1);
    EXPECT_EQ(Run("unseal only-one"), 1);
    EXPECT_EQ(Run("shred x"), 1);
}

} // namespace
