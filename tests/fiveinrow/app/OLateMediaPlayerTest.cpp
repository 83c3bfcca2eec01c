// The window's media player: the program links none of the audio stack, which comes with the
// audio module at the first Open, and FluidSynth's OpenMP then starts no threads of its own.
#include "OLateMediaPlayer.h"

#include <QCoreApplication>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path Folder = QUORREL_DIR;

// Whether the process has a library of that name mapped.
bool Mapped(const std::string& library)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/" + library) != std::string::npos)
            return true;
    }
    return false;
}

class OLateMediaPlayerTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        static int argc = 1;
        static char name[] = "quorrel_audio_module_tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
    }
};

TEST_F(OLateMediaPlayerTest, TheAudioStackComesWithTheModuleAtTheFirstOpenAndStartsNoOpenMpThreads)
{
    const char* const audio[] = {"libSDL2_mixer", "libSDL2-2.0", "libfluidsynth", "libasound"};
    for (const char* library : audio)
        EXPECT_FALSE(Mapped(library)) << library << " before the first Open";

    OLateMediaPlayer player;
    player.modulePlaces = {Folder / "no-such-folder" / OLateMediaPlayer::ModuleName,
                           Folder / OLateMediaPlayer::ModuleName};
    ASSERT_TRUE(player.Open(Folder / "music.mid"));
    for (const char* library : audio)
        EXPECT_TRUE(Mapped(library)) << library << " after the first Open";

    // OpenMP came with FluidSynth, or with the toolkit before it; either way no parallel region
    // of FluidSynth's may start a team of threads.
    void* const openMp = dlopen("libgomp.so.1", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(openMp, nullptr);
    using TGetMaxActiveLevels = int (*)();
    const auto levels = reinterpret_cast<TGetMaxActiveLevels>(dlsym(openMp, "omp_get_max_active_levels"));
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels(), 0);
    dlclose(openMp);
    player.Close();
}

TEST_F(OLateMediaPlayerTest, WithoutTheModuleThePlayerIsSilentAsOneWithoutADevice)
{
    OLateMediaPlayer player;
    player.modulePlaces = {Folder / "no-such-folder" / OLateMediaPlayer::ModuleName};
    EXPECT_FALSE(player.Open(Folder / "music.mid"));
    player.Play();
    player.PlaySound(Folder / "open.wav");
    EXPECT_FALSE(player.Playing());
    player.Stop();
    player.Close();
    EXPECT_FALSE(player.Open(Folder / "music.mid"));
}

} // namespace
