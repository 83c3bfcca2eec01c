/*
 * Tests how a sound name is resolved to a file and when a request to play reaches the mixer. The
 * fixture builds a small tree under the temporary folder and makes its cwd branch the current
 * directory, so that relative names given to the player meet known files. The fake mixer writes
 * its calls to a log that the test owns, and the test ends a sound by clearing a flag there.
 */
#include "Osoundplayer.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A voice that plays until the test says the sound has ended.
class TFakeMixer final : public OMixer
{
public:
    // Kept outside the mixer because the player takes the mixer over through a unique_ptr; the
    // test still reads and changes the log afterwards.
    struct TLog
    {
        std::vector<std::string> played; // file names
        int stops = 0;
        bool playing = false;
    };
    explicit TFakeMixer(TLog& log) : log(log) {}
    bool IsPlaying() override { return log.playing; }
    bool Play(const fs::path& file) override
    {
        log.played.push_back(file.filename().string());
        log.playing = true;
        return true;
    }
    void Stop() override
    {
        ++log.stops;
        log.playing = false;
    }

private:
    // A reference, so the log must be declared before the player and outlive it.
    TLog& log;
};

class SoundFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() /
               ("sounds-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The same path can come up again in a later run, so leftovers go before the files are
        // made.
        fs::remove_all(root);
        Touch(root / "cwd" / "WAV" / "Fly.wav");
        Touch(root / "cwd" / "WAV" / "Both.wav");
        Touch(root / "cwd" / "WAV" / "Wall.wav");
        Touch(root / "program" / "WAV" / "Bad.wav");
        // The same name in both trees shows which folder wins.
        Touch(root / "program" / "WAV" / "Both.wav");
        previous = fs::current_path();
        fs::current_path(root / "cwd");
    }
    void TearDown() override
    {
        // Leave the tree before deleting it: some systems refuse to remove the current directory.
        fs::current_path(previous);
        fs::remove_all(root);
    }
    static void Touch(const fs::path& file)
    {
        // An ofstream does not create missing folders, so the parents come first.
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "RIFF";
    }

    fs::path root;
    fs::path previous;
};

TEST_F(SoundFiles, NamesAreFoundInTheCurrentDirectoryFirstThenInTheProgramFolder)
{
    const fs::path cwd = root / "cwd";
    const fs::path program = root / "program";
    // An empty expected path means that nothing was found.
    const struct
    {
        const char* name;
        fs::path expected;
    } cases[] = {
        {"WAV\\Fly.wav", cwd / "WAV" / "Fly.wav"},
        {"wav\\FLY.WAV", cwd / "WAV" / "Fly.wav"},
        {"\\WAV\\Fly.wav", cwd / "WAV" / "Fly.wav"},
        {"WAV\\Both.wav", cwd / "WAV" / "Both.wav"},
        {"WAV\\Bad.wav", program / "WAV" / "Bad.wav"},
        {"WAV\\Missing.wav", {}},
        {"WAV", {}}, // a folder is no sound
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSoundPlayer::FindSound(c.name, cwd, program), c.expected) << c.name;
    // The cwd tree has no Bad.wav and no program folder is given, so only taking the absolute name
    // as it is can find it.
    const fs::path absolute = program / "WAV" / "Bad.wav";
    EXPECT_EQ(OSoundPlayer::FindSound(absolute.string(), cwd, {}), absolute);
}

TEST_F(SoundFiles, OnceIsSkippedWhileASoundPlaysAndNowReplacesIt)
{
    TFakeMixer::TLog log;
    OSoundPlayer player(std::make_unique<TFakeMixer>(log));
    player.Play("WAV\\Fly.wav", TSoundMode::Once);
    player.Play("WAV\\Wall.wav", TSoundMode::Once);
    EXPECT_EQ(log.played, std::vector<std::string>{"Fly.wav"});

    player.Play("WAV\\Wall.wav", TSoundMode::Now);
    EXPECT_EQ(log.played, (std::vector<std::string>{"Fly.wav", "Wall.wav"}));
    EXPECT_EQ(log.stops, 1);

    log.playing = false; // the sound has ended
    player.Play("WAV\\Fly.wav", TSoundMode::Once);
    EXPECT_EQ(log.played.back(), "Fly.wav");
    EXPECT_EQ(log.played.size(), 3U);
}

TEST_F(SoundFiles, MissingFileIsSilenceAndLeavesThePlayingSound)
{
    TFakeMixer::TLog log;
    OSoundPlayer player(std::make_unique<TFakeMixer>(log));
    player.Play("WAV\\Missing.wav", TSoundMode::Once);
    EXPECT_TRUE(log.played.empty());
    player.Play("WAV\\Fly.wav", TSoundMode::Once);
    // The file is looked up before the running sound is touched; stopping first would leave stops
    // at 1 and playing false.
    player.Play("WAV\\Missing.wav", TSoundMode::Now);
    EXPECT_EQ(log.stops, 0);
    EXPECT_TRUE(log.playing);
}

TEST_F(SoundFiles, WithoutAudioDeviceEverythingIsSilent)
{
    // With a null mixer there is nothing to observe: the test passes if both calls return.
    OSoundPlayer player(nullptr);
    player.Play("WAV\\Fly.wav", TSoundMode::Once);
    player.Play("WAV\\Fly.wav", TSoundMode::Now);
}

} // namespace
