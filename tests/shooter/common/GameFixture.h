#pragma once

#include "Game.h"
#include "Oheadlessplatform.h"
#include "PositionText.h"
#include "Rand.h"
#include "Resources.h"
#include "Settings.h"
#include "TestDataFolder.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

// A play window on the headless platform with the generated art in a program folder of
// its own,
// ticked with simulated time (20 ms per tick). Positions are set up through the saved
// game's text, the way the game itself rebuilds a board. Every scene object must be gone
// when the test ends.
class GameTest : public ::testing::Test
{
protected:
    static constexpr std::uint32_t tickMs = 20;

    void SetUp() override { Open(0); }

    void TearDown() override
    {
        Close();
        EXPECT_EQ(LiveObjects().Size(), liveBefore) << "scene objects left alive";
    }

    // A new window at the skill level, with a new board from the seed.
    void Open(int level, std::uint32_t seed = 1)
    {
        liveBefore = LiveObjects().Size();
        OPlatform::SetCurrent(&platform);
        SkillLevel = level;
        SoundOn = true;
        SetSoundsOn(true);
        AutoSave = keepGames;
        Rand::Seed(seed);
        game = new OGameWindow(nullptr, {.clientWidth = 800, .clientHeight = 600});
        game->tickTime = clock;
        game->board = boardToPlay;
        ASSERT_TRUE(game->Create());
    }

    void Close()
    {
        if (OWindow::IsLiveWindow(game))
            game->Close();
        game = nullptr;
        OPlatform::SetCurrent(nullptr);
    }

    void Reopen(int level, std::uint32_t seed = 1)
    {
        Close();
        Open(level, seed);
    }

    void Step(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            clock += tickMs;
            game->Tick(clock);
        }
    }

    // Ticks until the launcher is armed or the game is over; false when neither happens.
    bool Settle(int limit = 20000)
    {
        for (int i = 0; i < limit; ++i) {
            if (game->gameOverPending || Armed())
                return true;
            Step();
        }
        return false;
    }

    // Ticks while work is pending on the board; false when it never ends.
    bool RunWhileBusy(int limit = 20000)
    {
        for (int i = 0; i < limit; ++i) {
            if (game->gameOverPending || !game->busy)
                return true;
            Step();
        }
        return false;
    }

    bool Armed() const { return game->Model().Armed(); }

    // Replaces the game by the position; the launcher is armed afterwards.
    void Position(const std::map<int, int>& balls, int current = 0, int next = 0, int score = 0,
                  int colourCount = 6, int interval = 6, int shotsLeft = 6)
    {
        game->ReleaseBalls();
        game->ResetGameState();
        ASSERT_TRUE(game->RestoreGameText(
            PositionText(balls, current, next, score, colourCount, interval, shotsLeft)));
        ASSERT_TRUE(Armed());
    }

    // The drop in the launcher or in flight, and its sprite.
    const TStain& Drop() const { return *game->Model().CurrentBall(); }
    OClip* DropSprite() const { return game->SpriteOf(Drop().id); }

    // Puts the drop in flight at (x, y) with the given velocity.
    void Launch(double x, double y, double vx = 0, double vy = -10) { game->Model().SendDrop(x, y, vx, vy); }

    static int Cell(int column, int row) { return row * OGameWindow::columns + column; }

    int BallCount() const
    {
        int count = 0;
        for (int cell = 0; cell < OGameWindow::cellCount; ++cell)
            count += game->Model().Cell(cell) != nullptr;
        return count;
    }

    std::vector<std::string> SoundNames()
    {
        std::vector<std::string> names;
        for (const auto& sound : platform.Sounds())
            names.push_back(sound.name);
        return names;
    }

    // Whether the next window keeps its game (AutoSave).
    bool keepGames = false;
    // A hand-made board the next window opens on, instead of the endless game.
    std::optional<OGameWindow::TBoardPlay> boardToPlay;
    TTestDataFolder dataFolder{DRIZZLEWICK_DIR};
    OHeadlessPlatform platform;
    OGameWindow* game = nullptr;
    std::uint32_t clock = 1000;
    std::size_t liveBefore = 0;
};
