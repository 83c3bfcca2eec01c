#pragma once

#include "GameModel.h"
#include "PositionText.h"
#include "Rand.h"
#include "Settings.h"
#include "SoundFiles.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// The rules on their own, ticked with simulated time (20 ms per tick); a new game at the
// skill level from a seed. Positions are set up through the saved game's text, the way
// the game itself rebuilds a board; what the game reports is gathered in events.
class ModelTest : public ::testing::Test
{
protected:
    using TKind = TGameEvent::TKind;
    static constexpr std::uint32_t tickMs = 20;

    void SetUp() override { Open(0); }

    void Open(int level, std::uint32_t seed = 1)
    {
        SkillLevel = level;
        Rand::Seed(seed);
        game = TGameModel(clock);
        game.ResetGameState();
        game.NewBoard(EndlessRules(level));
        events.clear();
    }

    void Step(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            clock += tickMs;
            game.Tick(clock);
            Gather();
        }
    }

    void Gather()
    {
        for (const TGameEvent& event : game.TakeEvents())
            events.push_back(event);
    }

    // Ticks until the launcher is armed or the game is over; false when neither happens.
    bool Settle(int limit = 20000)
    {
        for (int i = 0; i < limit; ++i) {
            if (game.GameOverPending() || game.Armed())
                return true;
            Step();
        }
        return false;
    }

    // Ticks while work is pending on the board; false when it never ends.
    bool RunWhileBusy(int limit = 20000)
    {
        for (int i = 0; i < limit; ++i) {
            if (game.GameOverPending() || !game.Busy())
                return true;
            Step();
        }
        return false;
    }

    // Replaces the game by the position; the launcher is armed afterwards.
    void Position(const std::map<int, int>& balls, int current = 0, int next = 0, int score = 0,
                  int colourCount = 6, int interval = 6, int shotsLeft = 6)
    {
        game.ReleaseBalls();
        game.ResetGameState();
        ASSERT_TRUE(game.RestoreGameText(
            PositionText(balls, current, next, score, colourCount, interval, shotsLeft)));
        ASSERT_TRUE(game.Armed());
        game.TakeEvents();
        events.clear();
    }

    // Puts the drop in flight at (x, y) with the given velocity.
    void Launch(double x, double y, double vx = 0, double vy = -10) { game.SendDrop(x, y, vx, vy); }

    static int Cell(int column, int row) { return row * TGameModel::columns + column; }

    int BallCount() const
    {
        int count = 0;
        for (int cell = 0; cell < TGameModel::cellCount; ++cell)
            count += game.Cell(cell) != nullptr;
        return count;
    }

    std::uint8_t StateOf(int cell) const { return game.Cell(cell)->state; }

    std::vector<TGameEvent> Of(TKind kind) const
    {
        std::vector<TGameEvent> found;
        std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                     [kind](const TGameEvent& event) { return event.kind == kind; });
        return found;
    }

    std::vector<std::string> Sounds() const
    {
        std::vector<std::string> sounds;
        for (const TGameEvent& event : Of(TKind::Sound))
            sounds.emplace_back(SoundFileFor(event.cue));
        return sounds;
    }

    std::uint32_t clock = 1000;
    TGameModel game{clock};
    std::vector<TGameEvent> events;
};
