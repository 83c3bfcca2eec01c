#include "Startup.h"

#include "Game.h"
#include "HighScores.h"
#include "Oheadlessplatform.h"
#include "ResourcePath.h"
#include "Resources.h"
#include "SealedFile.h"
#include "Settings.h"
#include "TestDataFolder.h"
#include "VirtualKeys.h"
#include "Wndintro.h"
#include "Wndscores.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <tuple>

namespace {

namespace fs = std::filesystem;

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        liveBefore = LiveObjects().Size();
        OPlatform::SetCurrent(&platform);
        PlayWindowRequested = false;
    }
    void TearDown() override
    {
        for (OWindow* const window : OWindow::LiveWindows())
            window->Close();
        OPlatform::SetCurrent(nullptr);
        EXPECT_EQ(LiveObjects().Size(), liveBefore) << "scene objects left alive";
    }

    TTestDataFolder folder{DRIZZLEWICK_DIR};
    OHeadlessPlatform platform;
    // The intro window as the program opens it.
    const TWindowCreation introCreation{
        .clientWidth = 256, .clientHeight = 333, .frameStyle = 3, .backColour = 0xFFFFFF};
    std::size_t liveBefore = 0;
};

// A resource the program cannot do without is missing: the player is told which file,
// and the program ends without writing anything.
TEST_F(StartupTest, MissingClipIsReportedWithItsPathAndNothingIsWritten)
{
    struct TCase
    {
        const char* missing;
        const char* caption;
        std::string text;
    };
    const fs::path obj = folder.path / "DAT" / "Obj";
    const std::vector<TCase> cases = {
        {"digits.dat", "ERROR", "Could not read clip: " + (obj / "digits.dat").string()},
        {"Tub.dat", "ERROR", "Could not read clip: " + (obj / "Tub.dat").string()},
        // The dialogs' pictures are checked at the start too: without them the close
        // button would do nothing and a won game would show no result.
        {"Exit.dat", "ERROR", "Could not read clip: " + (obj / "Exit.dat").string()},
        {"Over.dat", "ERROR", "Could not read clip: " + (obj / "Over.dat").string()},
        {"intro.dat", "", "Could not read clip"},
    };
    // A DAT folder of the test's own, so that a file can go missing.
    fs::remove(folder.path / "DAT");
    fs::copy(fs::path(DRIZZLEWICK_DIR) / "DAT", folder.path / "DAT", fs::copy_options::recursive);
    for (const TCase& c : cases) {
        const fs::path file = obj / c.missing;
        const fs::path kept = folder.path / "kept.dat";
        fs::rename(file, kept);
        OHeadlessPlatform fresh;
        OPlatform::SetCurrent(&fresh);
        // A key for the intro, the first window made, so that the play window follows.
        fresh.InjectEvent({.kind = TEventKind::KeyDown, .window = 1, .key = VirtualKey::Space});
        fresh.InjectEvent({.kind = TEventKind::KeyUp, .window = 1, .key = VirtualKey::Space});
        PlayWindowRequested = false;
        TDrizzlewick program;
        EXPECT_EQ(program.Run(), TDrizzlewick::exitResourceMissing) << c.missing;
        const auto boxes = fresh.MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.missing;
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_FALSE(fs::exists(folder.path / "state0.dat")) << c.missing;
        EXPECT_TRUE(OWindow::LiveWindows().empty()) << c.missing;
        fs::rename(kept, file);
        OPlatform::SetCurrent(&platform);
    }
}

TEST_F(StartupTest, WindowThatCannotBeMadeEndsTheProgramWithCodeTwo)
{
    platform.SetWindowCreationFails(true);
    TDrizzlewick program;
    EXPECT_EQ(program.Run(), TDrizzlewick::exitWindowFailed);
    EXPECT_FALSE(fs::exists(folder.path / "state0.dat"));
}

// Scores that another copy kept beside the table, since the table was busy, go into it at
// the start, and their files go; a start with none leaves the table as it was.
TEST_F(StartupTest, PendingScoresGoIntoTheTableAtTheStart)
{
    platform.SetWindowCreationFails(true);
    ASSERT_TRUE(TScoresTable().WriteText(TableFilePath(), "2026-1-1\tKeeper\t1\t50\n"));
    for (const char* name : {"Ann", "Bob"}) {
        std::error_code reason;
        const std::string text = "2026-12-18\t" + std::string(name) + "\t1\t700\n";
        ASSERT_FALSE(AddFileBytes(PendingScoresPath(), SealText(BuiltInFileKey(), text), reason).empty());
    }
    TDrizzlewick program;
    EXPECT_EQ(program.Run(), TDrizzlewick::exitWindowFailed);
    TScoresTable table;
    std::vector<std::string> rows;
    for (const TScoreRow& row : ReadTopTen(table, "1"))
        rows.push_back(row.name + " " + std::to_string(row.score));
    EXPECT_EQ(rows, (std::vector<std::string>{"Ann 700", "Bob 700", "Keeper 50"}));
    EXPECT_TRUE(AddedFiles(PendingScoresPath()).empty());
}

// The sound setting read at the start silences, or sounds, everything from then on.
TEST_F(StartupTest, TheSoundSettingReadAtTheStartReachesTheSounds)
{
    platform.SetWindowCreationFails(true);
    for (const bool on : {false, true}) {
        SoundOn = on;
        ASSERT_TRUE(SaveSettings());
        SoundOn = !on;
        SetSoundsOn(!on);
        TDrizzlewick program;
        EXPECT_EQ(program.Run(), TDrizzlewick::exitWindowFailed);
        EXPECT_EQ(SoundsOn(), on);
    }
}

TEST_F(StartupTest, OnlyOnePlayWindowIsEverOpened)
{
    LoadSettings();
    TDrizzlewick program;
    EXPECT_TRUE(program.AfterMessage());
    EXPECT_EQ(program.playWindow, nullptr) << "not before the intro has gone";
    PlayWindowRequested = true;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(program.AfterMessage());
    ASSERT_NE(program.playWindow, nullptr);
    int playWindows = 0;
    for (OWindow* const window : OWindow::LiveWindows())
        playWindows += dynamic_cast<OGameWindow*>(window) != nullptr;
    EXPECT_EQ(playWindows, 1);
    EXPECT_TRUE(program.playWindow->quitOnClose);
    EXPECT_EQ(platform.WindowState(program.playWindow->PlatformWindow())->title, "Drizzlewick");
}

// The intro goes after 2.5 s of its own ticks, or at once for a key or a click when it
// comes up, so that no part of it reaches the play window.
TEST_F(StartupTest, IntroClosesAfterItsTimeOrAtAKeyOrAClick)
{
    const auto open = [this] {
        auto* const intro = new OWndIntro(nullptr, introCreation);
        EXPECT_TRUE(intro->Create());
        return intro;
    };
    const auto pump = [this] {
        TPlatformEvent event;
        while (platform.WaitEvent(event, 0))
            OWindow::HandleEvent(event);
    };

    OWndIntro* intro = open();
    intro->Tick(1000);
    intro->Tick(1000 + OWndIntro::showMs - 1);
    pump();
    EXPECT_TRUE(OWindow::IsLiveWindow(intro));
    intro->Tick(1000 + OWndIntro::showMs);
    pump();
    EXPECT_FALSE(OWindow::IsLiveWindow(intro));
    EXPECT_TRUE(PlayWindowRequested);

    for (const auto& [down, up, key] : {std::tuple{TEventKind::KeyDown, TEventKind::KeyUp, int{'A'}},
                                        std::tuple{TEventKind::ButtonDown, TEventKind::ButtonUp, 1}}) {
        PlayWindowRequested = false;
        intro = open();
        platform.InjectEvent({.kind = down, .window = intro->PlatformWindow(), .key = key});
        pump();
        EXPECT_TRUE(OWindow::IsLiveWindow(intro)) << "still down";
        platform.InjectEvent({.kind = up, .window = intro->PlatformWindow(), .key = key});
        pump();
        EXPECT_FALSE(OWindow::IsLiveWindow(intro));
        EXPECT_TRUE(PlayWindowRequested);
    }
}

// Space closes the intro and the play window that follows hears the very next key, and
// nothing of the Space: its armed drop stays in the launcher.
TEST_F(StartupTest, TheFirstKeyAfterASpaceClosedIntroIsHeard)
{
    LoadSettings();
    auto* const intro = new OWndIntro(nullptr, introCreation);
    ASSERT_TRUE(intro->Create());
    const auto pump = [this] {
        TPlatformEvent event;
        while (platform.WaitEvent(event, 0))
            OWindow::HandleEvent(event);
    };
    const auto key = [&](TWindowId window, int code) {
        platform.InjectEvent({.kind = TEventKind::KeyDown, .window = window, .key = code});
        pump();
        platform.InjectEvent({.kind = TEventKind::KeyUp, .window = window, .key = code});
        pump();
    };
    key(intro->PlatformWindow(), VirtualKey::Space);
    TDrizzlewick program;
    ASSERT_TRUE(program.AfterMessage());
    OGameWindow* const game = program.playWindow;
    ASSERT_NE(game, nullptr);
    for (std::uint32_t t = 20; t < 20000 && !game->gameOverPending; t += 20) {
        game->Tick(t);
        if (game->Model().Armed())
            break;
    }
    key(game->PlatformWindow(), VirtualKey::F2);
    bool scoresOpen = false;
    for (OWindow* const window : OWindow::LiveWindows())
        scoresOpen = scoresOpen || dynamic_cast<OWndScores*>(window) != nullptr;
    EXPECT_TRUE(scoresOpen) << "F2 opens the high scores";
    EXPECT_TRUE(game->Model().Armed());
}

} // namespace
