// The media player with the rendered tune, heard through SDL's disk audio driver running as
// fast as it can: a Play asked while the tune renders starts it once it is rendered, every
// play gives the very samples of the rendering, and a close in the middle of the rendering
// ends it at once.
#include "OMusic.h"

#include "TTuneRender.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path Folder = QUORREL_DIR;

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class OMusicTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "quorrel_music_tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
    }
    void SetUp() override
    {
        output = fs::temp_directory_path() / ("quorrel-music-" + std::to_string(getpid()) + ".raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    void TearDown() override { fs::remove(output); }

    // Runs the event loop until the condition holds or the time is up.
    static bool Until(const std::function<bool()>& done, int milliseconds = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    fs::path output;
};

// The samples between the first and the last that are not silence.
std::string Sounding(const std::string& bytes)
{
    std::size_t first = 0;
    while (first + 4 <= bytes.size() && bytes.compare(first, 4, std::string(4, '\0')) == 0)
        first += 4;
    std::size_t end = bytes.size() - bytes.size() % 4;
    while (end >= first + 4 && bytes.compare(end - 4, 4, std::string(4, '\0')) == 0)
        end -= 4;
    return bytes.substr(first, end - first);
}

TEST_F(OMusicTest, EveryPlayGivesTheRenderedSamplesFromMemory)
{
    OMusic music;
    int ended = 0;
    music.onNotify = [&] { ++ended; };
    ASSERT_TRUE(music.Open(Folder / "music.mid"));
    // Asked at once, while the tune still renders.
    music.Play();
    EXPECT_TRUE(music.Playing());
    ASSERT_TRUE(Until([&] { return ended == 1; })) << "the tune played to its end";
    music.Play();
    ASSERT_TRUE(Until([&] { return ended == 2; })) << "and again";
    music.Close();

    const std::atomic<bool> cancel = false;
    const auto wave = TTuneRender::Wave(FileBytes(Folder / "music.mid"), (Folder / "music.sf2").string(),
                                        44100, OMusic::MaxRenderedSeconds, cancel);
    ASSERT_TRUE(wave.has_value());
    const std::string tune = Sounding(wave->substr(44));
    const std::string heard = FileBytes(output);
    // Both plays, each the whole rendering: the first from its start, the second right after.
    const std::size_t first = heard.find(tune.substr(0, 4096));
    ASSERT_NE(first, std::string::npos) << "the rendering was heard";
    EXPECT_TRUE(heard.compare(first, tune.size(), tune) == 0) << "the first play";
    const std::size_t second = heard.find(tune.substr(0, 4096), first + tune.size());
    ASSERT_NE(second, std::string::npos) << "the second play";
    EXPECT_TRUE(heard.compare(second, tune.size(), tune) == 0) << "the second play";
}

TEST_F(OMusicTest, AClosingDuringTheRenderingEndsItAtOnceAndTheTuneOpensAgain)
{
    OMusic music;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(music.Open(Folder / "music.mid"));
        music.Play();
        QElapsedTimer clock;
        clock.start();
        music.Close();
        EXPECT_LT(clock.elapsed(), 2000) << "the rendering stops between two blocks";
        EXPECT_FALSE(music.Playing());
    }
}

} // namespace
