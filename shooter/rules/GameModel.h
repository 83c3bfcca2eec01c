#pragma once

#include "Board.h"
#include "GameRules.h"
#include "SoundCue.h"
#include "Stain.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a tick or a shot did, for the play window to show and sound.
struct TGameEvent
{
    enum class TKind : std::uint8_t
    {
        Sound,          // play cue; interrupt says whether it cuts off the sound playing
        DropFired,      // the drop left the launcher
        DropStuck,      // the drop came to rest in cell
        StainRemoved,   // the stain of cell starts its removal
        StainsFalling,  // stains no longer hanging from the top row start to fall
        MisfireCounted, // a shot matched nothing; shotsLeft went down
        LinesAdded,     // a penalty pushes the board down and brings count lines in
        ScoreChanged,   // the score changed
        LauncherArmed,  // the next drop is in the launcher
        GameEnded       // the game is over; won says how
    };
    TKind kind = TKind::Sound;
    int cell = -1;
    int count = 0;
    bool won = false;
    bool interrupt = false;
    TSoundCue cue = TSoundCue::StainBorn;
};

// The shooter's rules: the honeycomb of 255 cells and its colour stains, the launcher and
// the drop in flight, matching, falls, scoring, misfires, penalty lines, the end of a game
// and the saved game. Everything that moves is advanced by Tick, one engine tick at a
// time, with the time in milliseconds; what happened waits in an event queue for whoever
// shows the game. Random choices come from the shared generator (Rand), in a fixed order.
// A game is played by the rules it was started with (TGameRules).
class TGameModel
{
public:
    static constexpr int columns = Board::columns;
    static constexpr int rows = Board::rows;
    static constexpr int cellCount = Board::cellCount;
    static constexpr int colourTotal = Board::colourTotal;

    // The pause after a penalty starts, before the board moves.
    static constexpr std::uint32_t pauseMs = 500;
    // The rows of a new board and the penalty lines are shuffled with this many swaps per
    // row, and the removal queue with queueSwaps.
    static constexpr int rowSwaps = 34;
    static constexpr int queueSwaps = 1000;
    // A stain that reaches its cell this close (in whole pixels, each axis) is put in it.
    static constexpr int snapDistance = 8;
    // Where new stains appear above the board, and where a new drop and the preview wait.
    static constexpr double birthY = 40;
    static constexpr TScenePoint newDropSpot{413, 488};
    static constexpr TScenePoint previewSpot{180, 540};
    // Paces of the looks, in steps per second.
    static constexpr int birthPace = 6;
    static constexpr int removalLookPace = 6;
    static constexpr int flightPace = 6;
    static constexpr int bouncePace = 12;
    static constexpr int shiftPace = 18;
    // Falling stains drop this many pixels a tick; a stain moving to its cell flies at the
    // drop's speed.
    static constexpr double fallSpeed = 5;
    // The board's motion runs at most this many times a second.
    static constexpr int motionRate = 50;

    // tickTime is the clock the game starts on; the rules are the endless game's first
    // level until a game is started with others.
    explicit TGameModel(std::uint32_t tickTime = 0);

    // Board and drops. A new board or a restart plays by the rules given, or by the rules
    // of the game before.
    void ResetGameState();
    void NewBoard(const TGameRules& rules);
    void NewBoard();
    void RestartGame(const TGameRules& rules);
    void RestartGame();
    // The rules of the game; a saved game's text is read by them.
    const TGameRules& Rules() const { return rules; }
    void SetRules(const TGameRules& value) { rules = value; }
    // How many of the rules' fixed drops have been dealt, which a saved game of a board
    // keeps beside the model's text.
    int DropsDealt() const { return static_cast<int>(dropsDealt); }
    void SetDropsDealt(int count)
    {
        dropsDealt = static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(rules.drops.size())));
    }
    // Drops every stain of the game: the board, the drop and the prepared preview.
    void ReleaseBalls();

    // How a tick ended.
    enum class TTickEnd
    {
        // The board went on moving and waits for later ticks.
        Waiting,
        // The board is idle (or a drop flies): everything the tick had to do is done.
        Done,
        // The game was lost in this tick; nothing moved.
        Lost
    };
    // One engine tick at time now: the flight, the board's work, and the board's motion
    // (unless the game was lost). A window that draws the board's work before it moves
    // passes scanned: it is called once the stains of the board have been looked after,
    // before whatever the end of the work brings and before the motion.
    TTickEnd Tick(std::uint32_t now, const std::function<void()>& scanned = {});
    // Whether ticks would change anything now.
    bool WantsTicks() const;
    // Runs the board's work to its end at once, tick by tick on the game's own clock but
    // without waiting for the ticks nor reporting what they did: stains come to rest,
    // removals and falls finish, a penalty's lines come in. A drop in flight flies on no
    // further; the saved game puts it back in the launcher. Returns how the last tick
    // ended: Done, or Lost when the game was lost on the way (it may also have been won:
    // GameOverPending tells).
    TTickEnd Settle();

    // Turns the tube towards (x, y) and moves an armed drop with it.
    void Aim(int x, int y);
    // Fires the armed drop by a click at (x, y); nothing when the click is off the board
    // or no drop is armed.
    void Fire(int x, int y);

    // The saved game: its text, and the game rebuilt from it by the game's rules; false
    // (with a clean, empty game state) when the text breaks the rules of the file.
    std::string SaveGameText() const;
    bool RestoreGameText(std::string_view text);

    // The events since the last call, oldest first.
    std::vector<TGameEvent> TakeEvents();

    // The end of the game has been taken up; the game may end again.
    void ClearGameOver() { gameOverPending = false; }
    // Whether the end of the game waits to be taken up; set, the game does not end again
    // until it is cleared.
    void SetGameOverPending(bool pending) { gameOverPending = pending; }
    void SetScore(int value) { score = value; }

    int Score() const { return score; }
    int ShotsLeft() const { return shotsLeft; }
    int PenaltyInterval() const { return penaltyInterval; }
    int ColourCount() const { return colourCount; }
    // The colour of the entry of the colour list at index.
    int ColourAt(int index) const { return colourList[static_cast<std::size_t>(index)]; }
    bool Busy() const { return busy; }
    int ShotResult() const { return shotResult; }
    int FloodCount() const { return floodCount; }
    bool GameOverPending() const { return gameOverPending; }
    bool GameWon() const { return gameWon; }
    std::uint32_t PauseStart() const { return pauseStart; }
    int FillCount() const { return fillCount; }
    int FillTotal() const { return fillTotal; }
    bool NextReady() const { return nextReady; }
    std::uint32_t TickTime() const { return tickTime; }
    // The tube's aim step.
    int AimStep() const { return aimStep; }
    // The stain of cell, or nullptr for an empty cell.
    const TStain* Cell(int cell) const;
    // The colour of cell, -1 when it is empty.
    int CellColour(int cell) const;
    // The drop in the launcher or in flight, and the preview; nullptr when there is none.
    const TStain* CurrentBall() const { return currentBall ? &*currentBall : nullptr; }
    const TStain* NextBall() const { return nextReady && nextBall ? &*nextBall : nullptr; }
    // Whether the drop is armed and can be fired.
    bool Armed() const { return currentBall && currentBall->state == TStain::Ready; }
    // Calls visit with every stain of the game.
    template <typename TVisit> void ForEachStain(TVisit visit) const;

    // Puts the drop at (x, y) flying with (vx, vy), as a shot would.
    void SendDrop(double x, double y, double vx, double vy);
    // Sends the stain of cell from (x, y) back to its cell, as a new stain goes there; the
    // board is at work until it arrives.
    void SendStainHome(int cell, double x, double y);

    // The steps of the tick and of a shot, each on its own.
    // The flight step; false when the game was lost.
    bool FlightStep();
    // Marks the group of colour (any colour for -1) that holds the stain at (column, row)
    // and counts it in floodCount.
    void FloodMark(int column, int row, int colour);
    // Starts the next removal of the queue, one every other tick.
    void RemovalStep();
    // What a resolved shot leaves: stains no longer hanging from the top row fall (and
    // score after a match), an empty top row wins, colours no longer in play leave.
    void ResolveShot();
    // A match of floodCount stains scores 2 + 4 + ... + 2 x floodCount.
    void ScoreMatch();
    // A shot that matched nothing at time now: the count-down to a penalty.
    void CountMisfire(std::uint32_t now);
    // A penalty of lines: the board moves down that many rows, and as many new lines come in.
    void StartPenalty(int lines);
    // Colours no longer on the board nor in the launcher leave the colour list, each with its
    // bonus, and the penalty interval tightens.
    void CheckLostColours();
    // The end of the game, once until the end is taken up.
    void EndGame(bool won);

    const std::deque<int>& RemovalQueue() const { return removalQueue; }
    const std::vector<int>& ShiftQueue() const { return shiftQueue; }
    bool PenaltyActive() const { return penaltyActive; }
    int PenaltyLines() const { return penaltyLines; }

private:
    enum class TShiftOutcome
    {
        GoOn,
        PassStarted,
        Lost
    };

    void BuildFillOrder(int lines);
    void BuildBoardFillOrder();
    void ResetColourList();
    int DealDropIndex();
    void MakeCurrentBall(int index);
    void PrepareNextBall(int index);
    TStain NewStain(int index);
    int DrawColourIndex() const;
    void AddBallStep();
    bool ScanCells();
    void Motion(std::uint32_t now);
    bool Stick(int dropX, int dropY);
    void ArmLauncher();
    TShiftOutcome ShiftStep();
    int ColourPosition(int colour) const;
    int NearestEmptyCell(int x, int y) const;
    void Sound(TSoundCue cue, bool interrupt = false);
    void Report(TGameEvent::TKind kind, int cell = -1, int count = 0);

    TGameRules rules;
    std::array<std::optional<TStain>, cellCount> cells;
    std::optional<TStain> currentBall;
    std::optional<TStain> nextBall;
    bool nextReady = false;
    std::array<int, colourTotal> colourList{};
    int colourCount = colourTotal;
    // How many of the rules' fixed drops have been dealt.
    std::size_t dropsDealt = 0;
    // Whether the stains coming in are the hand-made board's (or random ones).
    bool fillingBoard = false;
    int score = 0;
    int shotsLeft = 0;
    int penaltyInterval = 0;
    bool busy = false;
    int shotResult = 0;
    std::array<int, cellCount> fillOrder{};
    int fillCount = 0;
    int fillTotal = 0;
    std::deque<int> removalQueue;
    int removalPace = 0;
    int removalVariant = 0;
    std::vector<int> shiftQueue;
    bool penaltyActive = false;
    int shiftPassesLeft = 0;
    int penaltyLines = 0;
    std::uint32_t pauseStart = 0;
    int floodCount = 0;
    bool gameOverPending = false;
    bool gameWon = false;
    int aimStep = Board::straightUpAim;
    std::uint32_t tickTime = 0;
    std::uint32_t lastMotion = 0;
    std::uint32_t nextId = 1;
    std::vector<TGameEvent> events;
};

template <typename TVisit> void TGameModel::ForEachStain(TVisit visit) const
{
    for (const std::optional<TStain>& stain : cells)
        if (stain)
            visit(*stain);
    if (currentBall)
        visit(*currentBall);
    if (nextReady && nextBall)
        visit(*nextBall);
}
