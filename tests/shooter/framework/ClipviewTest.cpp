#include "ClipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TRun
{
    int status;
    std::string out;
    std::string err;
};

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
    void TearDown() override { std::filesystem::remove_all(folder); }

    TRun Clipview(const std::string& arguments)
    {
        const std::string command = std::string(CLIPVIEW) + " " + arguments + " >" + (folder / "out").string() +
                                    " 2>" + (folder / "err").string();
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(folder / "out"), ReadText(folder / "err")};
    }

    std::filesystem::path folder;
};

TEST_F(ClipviewTest, InfoReportsWhatTheLoaderReads)
{
    TClipBuilder clip;
    clip.SetRate(6.9f);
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
    EXPECT_EQ(bitmap.out, "{\"kind\":\"bitmap\",\"width\":2,\"height\":2,\"bits\":24,\"colourKey\":16711680}\n");
}

TEST_F(ClipviewTest, DamagedFilesFailWithOneLine)
{
    TClipBuilder clip;
    clip.AddFrame(clip.AddImage(TImage(4, 4, 0)));
    std::vector<std::uint8_t> bytes = clip.Bytes();
    bytes.resize(bytes.size() - 1);
    ASSERT_TRUE(WriteFileBytes(folder / "cut.clp", bytes));
    std::vector<std::uint8_t> bmp = TImage(4, 4, 0).BmpBytes();
    bmp.resize(60);
    ASSERT_TRUE(WriteFileBytes(folder / "cut.bmp", bmp));
    for (const char* name : {"cut.clp", "cut.bmp", "missing.clp"}) {
        const std::string path = (folder / name).string();
        const TRun run = Clipview("info " + path);
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_TRUE(run.out.empty()) << name;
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

} // namespace
