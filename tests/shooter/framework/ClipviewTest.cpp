/*
 * Runs the clipview program through a shell and checks its exit status, output and error text.
 * Each test builds its input with TClipBuilder or TImage inside a folder named after the process
 * id, which is made before the test and removed after it. Clipview() sends both output streams to
 * files in that folder and reads them back into a TRun. In a clip the image is added first,
 * because frames refer to it by the index that AddImage or AddRecord returns.
 */
#include "ClipWriter.h"
#include "Process.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The tests expect status 0 for success, 1 when a file cannot be loaded or a sheet cannot be made,
// and 2 for wrong usage.
struct TRun
{
    int status;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, so a missing output shows up as a failed
// comparison, not as an exception.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ClipviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("clipview-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    // remove_all deletes a symbolic link itself and does not follow it, so the link to /dev/zero
    // made by one test goes without its target being touched.
    void TearDown() override { std::filesystem::remove_all(folder); }

    // shellPrefix runs in the same shell first.
    TRun Clipview(const std::string& arguments, const std::string& shellPrefix = "")
    {
        // The shell splits the arguments at spaces, so one string carries the command, its paths
        // and its options. Both redirections truncate their file, so nothing from an earlier run
        // in the same test remains.
        const std::string command = shellPrefix + std::string(CLIPVIEW) + " " + arguments + " >" +
                                    (folder / "out").string() + " 2>" + (folder / "err").string();
        const int code = harness::ShellExitCode(command);
        return {code, ReadText(folder / "out"), ReadText(folder / "err")};
    }

    std::filesystem::path folder;
};

TEST_F(ClipviewTest, InfoReportsWhatTheLoaderReads)
{
    TClipBuilder clip;
    // The report shows 6 for this rate: the fraction is dropped, not rounded.
    clip.SetRate(6.9f);
    // This entry is neither image nor frame. It must leave no trace in the report and must not
    // upset which image the frames refer to.
    clip.AddOtherEntry(0, {1, 2, 3, 4});
    TImage picture(3, 2, 0x00FF00);
    picture.colourKey = 0xFF00FF;
    const int topDown = clip.AddImage(picture, true);
    const int sixteen = clip.AddRecord(2, 1, 0x1F, {5, 6, 5}, {0x1F, 0, 0, 0});
    clip.AddFrame(topDown, 0, 0, 0);
    clip.AddFrame(sixteen, 1.5, -2, 3, {1});
    clip.AddFrame(topDown, 4, 1, 0.25, {3, 0});
    clip.AddFrame(topDown, 0, 0, 0, {4, 1, 2});
    ASSERT_TRUE(clip.WriteClip(folder / "a.clp"));
    const TRun run = Clipview((folder / "a.clp").string() + "");
    EXPECT_EQ(run.status, 2) << "usage without a command";

    const TRun info = Clipview("info " + (folder / "a.clp").string());
    EXPECT_EQ(info.status, 0) << info.err;
    // The clip's size is the farthest edge measured from 0: the third frame reaches 4 + 3 = 7
    // across and 1 + 2 = 3 down, while the frame at y -2 adds nothing. The depth equals the
    // largest z, 3. The first frame to use an image has shares false, and later frames with that
    // image have it true.
    EXPECT_EQ(info.out,
              "{\"kind\":\"clip\",\"rate\":6,\"width\":7,\"height\":3,\"depth\":3,\"frames\":["
              "{\"x\":0,\"y\":0,\"z\":0,\"width\":3,\"height\":2,\"bits\":24,\"colourKey\":16711935,"
              "\"shares\":false,\"script\":[]},"
              "{\"x\":1.5,\"y\":-2,\"z\":3,\"width\":2,\"height\":1,\"bits\":16,\"colourKey\":31,"
              "\"shares\":false,\"script\":[1]},"
              "{\"x\":4,\"y\":1,\"z\":0.25,\"width\":3,\"height\":2,\"bits\":24,\"colourKey\":16711935,"
              "\"shares\":true,\"script\":[3,0]},"
              "{\"x\":0,\"y\":0,\"z\":0,\"width\":3,\"height\":2,\"bits\":24,\"colourKey\":16711935,"
              "\"shares\":true,\"script\":[4,1,2]}]}\n");

    TImage red(2, 2, 0xFF0000);
    ASSERT_TRUE(red.WriteBmp(folder / "red.bmp"));
    const TRun bitmap = Clipview("info " + (folder / "red.bmp").string());
    EXPECT_EQ(bitmap.status, 0) << bitmap.err;
    EXPECT_EQ(bitmap.out,
              "{\"kind\":\"bitmap\",\"width\":2,\"height\":2,\"bits\":24,\"colourKey\":16711680}\n");
}

TEST_F(ClipviewTest, DamagedFilesFailWithOneLine)
{
    TClipBuilder clip;
    clip.AddFrame(clip.AddImage(TImage(4, 4, 0)));
    std::vector<std::uint8_t> bytes = clip.Bytes();
    bytes.resize(bytes.size() - 1);
    ASSERT_TRUE(WriteFileBytes(folder / "cut.clp", bytes));
    std::vector<std::uint8_t> bmp = TImage(4, 4, 0).BmpBytes();
    // With 54 bytes of headers, 60 leaves 6 of the 48 pixel bytes that four rows of 12 need.
    bmp.resize(60);
    ASSERT_TRUE(WriteFileBytes(folder / "cut.bmp", bmp));
    for (const char* name : {"cut.clp", "cut.bmp", "missing.clp"}) {
        const std::string path = (folder / name).string();
        const TRun run = Clipview("info " + path);
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_TRUE(run.out.empty()) << name;
        // rfind with position 0 can match at the start alone, so this tests for a prefix.
        EXPECT_EQ(run.err.rfind("clipview: cannot load " + path + ": ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST_F(ClipviewTest, SheetWritesAPng)
{
    TClipBuilder clip;
    const int image = clip.AddImage(TImage(8, 8, 0x3060C0));
    clip.AddFrame(image);
    clip.AddFrame(image, 2, 2, 0, {3, 0});
    ASSERT_TRUE(clip.WriteClip(folder / "b.clp"));
    const std::string png = (folder / "b.png").string();
    const TRun run = Clipview("sheet " + (folder / "b.clp").string() + " " + png + " --scale 3");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadText(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(Clipview("sheet " + (folder / "b.clp").string() + " " + png + " --scale 0").status, 2);
}

TEST_F(ClipviewTest, FilesThatAreNotPlainAreRefusedWithoutWaiting)
{
    std::filesystem::create_directory(folder / "folder.clp");
    // Reading this link would never reach an end, and opening a pipe that has no writer would
    // block. The file type therefore has to be checked before the content is read.
    std::filesystem::create_symlink("/dev/zero", folder / "endless.clp");
    ASSERT_EQ(mkfifo((folder / "pipe.clp").c_str(), 0600), 0);
    for (const char* name : {"folder.clp", "endless.clp", "pipe.clp"}) {
        const std::string path = (folder / name).string();
        for (const std::string& command :
             {"info " + path, "sheet " + path + " " + (folder / "x.png").string()}) {
            const TRun run = Clipview(command);
            EXPECT_EQ(run.status, 1) << command;
            EXPECT_EQ(run.err, "clipview: cannot load " + path + ": not a plain file\n");
        }
    }
}

TEST_F(ClipviewTest, SheetOfA15BitImageStaysInsideItsRows)
{
    // 1000 pixels of 15 bits make rows of 1876 bytes, not 2000; the sanitizer pass would see
    // a read past them.
    constexpr int width = 1000;
    constexpr std::size_t rowBytes = (width * 15 + 31) / 32 * 4;
    TClipBuilder clip;
    // The record holds exactly two rows, 3752 bytes, so stepping two bytes per pixel through the
    // last row would leave the buffer.
    clip.AddFrame(
        clip.AddRecord(width, 2, 0xFFFFFFFF, {5, 5, 5}, std::vector<std::uint8_t>(2 * rowBytes, 0x5A)));
    ASSERT_TRUE(clip.WriteClip(folder / "wide.clp"));
    const std::string png = (folder / "wide.png").string();
    const TRun run = Clipview("sheet " + (folder / "wide.clp").string() + " " + png);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadText(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(ClipviewTest, SheetRefusesFramesBeyondAnySheet)
{
    // The huge values do not fit an integer, 40000 does but is still too far, and NaN makes every
    // ordered comparison false, so a check for "greater than the limit" alone would let it
    // through.
    for (const double x : {1e300, -1e300, 40000.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(x);
        TClipBuilder clip;
        const int image = clip.AddImage(TImage(4, 4, 0x3060C0));
        clip.AddFrame(image);
        clip.AddFrame(image, x, 0);
        ASSERT_TRUE(clip.WriteClip(folder / "far.clp"));
        const TRun run =
            Clipview("sheet " + (folder / "far.clp").string() + " " + (folder / "far.png").string());
        EXPECT_EQ(run.status, 1);
        // Frames count from 0, so the message must name the second one, not the valid first.
        EXPECT_NE(run.err.find("frame 1 of "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("outside any sheet"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "far.png"));
    }
}

TEST_F(ClipviewTest, AFullDiskLeavesTheOldSheetWhole)
{
    TClipBuilder clip;
    // Noise hardly compresses, so the PNG of 120000 bytes of pixels stays far above the size limit
    // set below.
    TImage noise(200, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            noise.SetPixel(x, y, static_cast<std::uint32_t>(x * 7919 + y * 104729) * 2654435761u >> 8);
    clip.AddFrame(clip.AddImage(noise));
    ASSERT_TRUE(clip.WriteClip(folder / "noise.clp"));
    const std::filesystem::path png = folder / "noise.png";
    ASSERT_TRUE(WriteFileBytes(png, {'o', 'l', 'd'}));
    // A file-size limit stands in for a full disk: writing past it fails with EFBIG.
    const TRun run = Clipview("sheet " + (folder / "noise.clp").string() + " " + png.string(),
                              "trap '' XFSZ; ulimit -f 8; ");
    // An ignored signal stays ignored in the program the shell starts, so the write returns an
    // error instead of killing the process, and clipview can still report status 1.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(ReadText(png), "old");
    // The four entries are noise.clp, noise.png, out and err.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 4)
        << "a temporary file is left";
}

} // namespace
