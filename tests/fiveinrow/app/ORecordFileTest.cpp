/*
 * Saves and loads small records through ORecordFile in a throwaway folder, checking the text that
 * comes back, the error code given for each refusal, and that no stray file stays behind.
 */
#include "ORecordFile.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class ORecordFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("record-file-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(ORecordFileTest, ASavedRecordLoadsAsWrittenAndReplacesTheOldOne)
{
    const std::string path = (folder / "game.psq").string();
    // The old text is longer than the new, so any tail of it left in place would show up in the
    // loaded record.
    std::ofstream(path) << "an older and much longer text than the new one\n";
    ASSERT_TRUE(ORecordFile::Save(path, "1,1,0\n-1\n"));
    // Starts at a value that is not the expected one, to prove that a successful Load sets the
    // error to 0 itself.
    int error = -5;
    EXPECT_EQ(ORecordFile::Load(path, error), "1,1,0\n-1\n");
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(fs::exists(path + ".new"));
}

TEST_F(ORecordFileTest, AFailedSaveSaysWhyAndLeavesNothingBehind)
{
    const struct
    {
        const char* name;
        fs::path path;
        int error;
    } cases[] = {
        {"a folder in the file's place", folder, TSaveOutcome::NotAFile},
        {"no such folder", folder / "missing" / "game.psq", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ORecordFile::Save(c.path.string(), "1,1,0\n").error, c.error);
    }
    // The missing folder must not have been created either.
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(ORecordFileTest, OnlyAPlainFileOfARecordsSizeLoads)
{
    int error = 0;
    EXPECT_FALSE(ORecordFile::Load((folder / "none.psq").string(), error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(ORecordFile::Load(folder.string(), error));
    // Loading a folder reports EISDIR, whereas saving over one reports TSaveOutcome::NotAFile.
    EXPECT_EQ(error, EISDIR);
    const fs::path huge = folder / "huge.psq";
    std::ofstream(huge).put('x');
    // One byte past the limit is already too much, and is refused with EFBIG.
    fs::resize_file(huge, ORecordFile::MaxBytes + 1);
    EXPECT_FALSE(ORecordFile::Load(huge.string(), error));
    EXPECT_EQ(error, EFBIG);
}

} // namespace
