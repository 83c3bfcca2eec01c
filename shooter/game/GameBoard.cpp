/*
 * Sets up a board, moves its balls through their states and runs the game's tick. RestartGame
 * clears the old board and NewBoard prepares the next; Tick then lets in one ball at a time, and
 * ScanCells takes each from Born through Moving to Resting. While busy is set, Tick works the
 * board until nothing moves, then settles the last shot and arms the launcher. The flight and
 * match code share cells, currentBall, nextBall and busy with it.
 */
#include "Game.h"
#include "GameRules.h"
#include "Oplatform.h"
#include "Rand.h"
#include "Resources.h"
#include "VirtualKeys.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace GameRules;

// Only forgets the pointers in cells and releases no ball. With a board in play ReleaseBalls has
// to run first, as in RestartGame, or no cell would lead to the old balls any more.
void OGameWindow::ResetGameState()
{
    pendingLevelChange = 0;
    gameOverPending = false;
    nextReady = false;
    pauseStart = 0;
    score = 0;
    shotResult = 0;
    penaltyActive = false;
    shiftPassesLeft = 0;
    penaltyLines = 0;
    fillCount = 0;
    shiftQueue.clear();
    removalQueue.clear();
    cells.fill(nullptr);
}

// Counts on fillCount being 0, which ResetGameState sees to; a leftover count would skip the first
// cells of the new fill order.
void OGameWindow::NewBoard()
{
    busy = true;
    colourCount = colourTotal;
    // Level 0 gives 6, level 1 gives 4 and level 2 gives 2; the countdown starts at the full
    // interval.
    penaltyInterval = shotsLeft = 6 - 2 * SkillLevel;
    colourList = ballTemplates;
    fillTotal = firstFillLines * columns;
    BuildFillOrder(firstFillLines);
    cells.fill(nullptr);
    MakeCurrentBall(-1);
}

// Lists the cells from last to first, so lower rows fill before upper ones, then shuffles inside
// each row's block. With 2 lines the first block holds row 1 and the second row 0; no swap crosses
// blocks, so that row order holds.
void OGameWindow::BuildFillOrder(int lines)
{
    const int n = std::clamp(lines, 0, rows) * columns;
    for (int i = 0; i < n; ++i)
        fillOrder[static_cast<std::size_t>(i)] = n - 1 - i;
    for (int block = 0; block < n / columns; ++block)
        for (int swap = 0; swap < rowSwaps; ++swap) {
            const auto a = static_cast<int>(Rand::Draw31() % columns);
            const auto c = static_cast<int>(Rand::Draw31() % columns);
            std::swap(fillOrder[static_cast<std::size_t>(block * columns + a)],
                      fillOrder[static_cast<std::size_t>(block * columns + c)]);
        }
}

int OGameWindow::DrawColourIndex() const
{
    // colourCount is the divisor and has to be above 0; a count of 4 gives indexes 0 to 3.
    return static_cast<int>(Rand::Draw15() % static_cast<std::uint32_t>(colourCount));
}

OBall* OGameWindow::CloneColour(int index)
{
    return static_cast<OBall*>(colourList[static_cast<std::size_t>(index)]->Clone());
}

void OGameWindow::AddBall(OBall* ball)
{
    AddObject(ball);
    // Frame timing starts on the clock the window is ticked with.
    ball->now = tickTime;
    ball->frameTime = tickTime;
}

// An index of -1 asks for a random colour. The ball waits hidden and Resting, a state Fire
// refuses, until ArmLauncher shows it and makes it Ready.
void OGameWindow::MakeCurrentBall(int index)
{
    if (index == -1)
        index = DrawColourIndex();
    OBall* const ball = CloneColour(index);
    ball->SetPosition(413, 488, 0);
    ball->SetVisible(false);
    AddBall(ball);
    ShowBall(ball, frameLauncher, 0, OBall::Resting);
    currentBall = ball;
}

void OGameWindow::PrepareNextBall(int index)
{
    // A preview already waiting is kept. Stick clears the flag once that preview has become the
    // current ball.
    if (nextReady)
        return;
    if (index == -1)
        index = DrawColourIndex();
    OBall* const ball = CloneColour(index);
    ball->SetPosition(180, 540, 0);
    AddBall(ball);
    ShowBall(ball, framePreview, 0, OBall::Resting);
    nextBall = ball;
    nextReady = true;
}

void OGameWindow::ReleaseBalls()
{
    for (OBall*& ball : cells) {
        if (IsLiveObject(ball))
            ball->Release();
        ball = nullptr;
    }
    // Until the next drop is prepared, the drop and the preview are one ball.
    if (nextReady && IsLiveObject(nextBall) && nextBall != currentBall)
        nextBall->Release();
    if (IsLiveObject(currentBall))
        currentBall->Release();
    currentBall = nullptr;
    nextBall = nullptr;
    nextReady = false;
}

void OGameWindow::RestartGame()
{
    const std::scoped_lock guard(EngineLock());
    ReleaseBalls();
    ResetGameState();
    NewBoard();
    RefreshDisplay();
}

// Adds one ball per call, which spreads the fill over the ticks. The ball takes its slot in cells
// at once, although it starts at height 40, because ScanCells works out its target from the slot.
void OGameWindow::AddBallStep()
{
    if (fillCount >= fillTotal)
        return;
    const int cell = fillOrder[static_cast<std::size_t>(fillCount)];
    OBall* const ball = CloneColour(DrawColourIndex());
    cells[static_cast<std::size_t>(cell)] = ball;
    ball->SetPosition(CellPosition(cell).x, 40, 0);
    AddBall(ball);
    ShowBall(ball, 0, 6, OBall::Born);
    ++fillCount;
}

void OGameWindow::ReleaseCell(int cell)
{
    OBall*& ball = cells[static_cast<std::size_t>(cell)];
    if (IsLiveObject(ball))
        ball->Release();
    ball = nullptr;
}

// Moves each live ball on by what its state calls for and returns true only if none of them was at
// work. A ball that comes to rest in this call still counts as work, so the board passes for idle
// one call later.
bool OGameWindow::ScanCells()
{
    bool idle = true;
    for (int cell = 0; cell < cellCount; ++cell) {
        OBall* const ball = cells[static_cast<std::size_t>(cell)];
        if (!IsLiveObject(ball))
            continue;
        const TScenePoint home = CellPosition(cell);
        switch (ball->ballState) {
        case OBall::Born:
            idle = false;
            if (ball->current == frameBirthEnd) {
                const TScenePoint v =
                    VelocityTowards(Truncated(ball->relPos.x), Truncated(ball->relPos.y),
                                    static_cast<int>(home.x), static_cast<int>(home.y), dropSpeed);
                ball->SetVelocity(v.x, v.y, 0);
                ShowBall(ball, frameBirthEnd, 0, OBall::Moving);
                PlaySoundOnce("WAV\\born.wav");
            }
            break;
        case OBall::Moving: {
            idle = false;
            const int dx = Truncated(ball->relPos.x - home.x);
            const int dy = Truncated(ball->relPos.y - home.y);
            // A moving ball need not land exactly on its cell, so one closer than snapDistance on
            // both axes is put there.
            if (std::abs(dx) < snapDistance && std::abs(dy) < snapDistance) {
                ball->SetVelocity(0, 0, 0);
                ball->SetPosition(home.x, home.y, 0);
                ball->ShowFrame(frameResting, true);
                ball->ballState = OBall::Resting;
            }
            break;
        }
        case OBall::KillA:
        case OBall::KillB: {
            idle = false;
            const bool variantA = ball->ballState == OBall::KillA;
            PlaySoundOnce(variantA ? "WAV\\Kill.wav" : "WAV\\Kill_2.wav");
            if (ball->current == (variantA ? frameKillAEnd : frameKillBEnd))
                ReleaseCell(cell);
            break;
        }
        case OBall::FallStart:
            idle = false;
            if (ball->current == frameBirthEnd) {
                ShowBall(ball, frameBirthEnd, 0, OBall::Falling);
                ball->SetVelocity(0, 5, 0);
                ball->fallStartY = Truncated(ball->relPos.y);
            }
            break;
        case OBall::Falling: {
            idle = false;
            // The fade grows by 1.5 for each unit fallen: 100 units give 150, and 170 give 255,
            // where the ball is released. A ball that reaches bottomY first goes earlier.
            const int f = Truncated((ball->relPos.y - ball->fallStartY) * 3 * 0.5);
            if (f >= 255 || ball->relPos.y >= bottomY)
                ReleaseCell(cell);
            else
                ball->SetFade(f);
            break;
        }
        case OBall::Shifting: {
            idle = false;
            // The end frame and the resting place both follow from the slot the ball holds now, so
            // the slot has to be the new one by the time the clip ends.
            const bool oddRow = (cell / columns) % 2 == 1;
            if (ball->current == (oddRow ? frameShiftEvenEnd : frameShiftOddEnd)) {
                ball->SetPosition(home.x, home.y, 0);
                ShowBall(ball, frameResting, 0, OBall::Resting);
            }
            break;
        }
        default:
            break;
        }
    }
    return idle;
}

bool OGameWindow::WantsTicks() const
{
    if (OWindow::WantsTicks())
        return true;
    if (createState != createOk)
        return false;
    // What the game's tick carries on by itself: a board at work, the pause after a
    // penalty, a drop in flight or bouncing, a held key turning the aim, an exit under way.
    const bool dropOnItsWay = IsLiveObject(currentBall) && (currentBall->ballState == OBall::Moving ||
                                                            currentBall->ballState == OBall::Bouncing);
    return busy || pauseStart != 0 || dropOnItsWay || keyAim.Held() != 0 || exitRequested;
}

void OGameWindow::Tick(std::uint32_t now)
{
    const std::scoped_lock guard(EngineLock());
    tickTime = now;
    if (createState != createOk) {
        OWindow::Tick(now);
        return;
    }
    // A held key turns the aim; one let go while the window had no focus is let go here.
    if (const int held = keyAim.Held(); held != 0) {
        OPlatform* const platform = OPlatform::Current();
        if (platform && !platform->IsKeyDown(held < 0 ? VirtualKey::Left : VirtualKey::Right))
            keyAim.Release(held);
        else if (keyAim.Advance(now))
            ShowKeyAim();
    }
    UpdatePointer();
    // A pauseStart of 0 means no pause. During a pause the aim and the base tick go on, while
    // flight and board work wait.
    if (pauseStart != 0) {
        if (now - pauseStart < pauseMs) {
            OWindow::Tick(now);
            return;
        }
        pauseStart = 0;
    }
    // False means the landing drop has ended the game, and the rest of the tick is left out.
    if (!FlightStep())
        return;
    if (busy) {
        // New and vanishing balls get their states before ScanCells looks, so a ball added on this
        // tick already keeps the board from passing for idle.
        AddBallStep();
        RemovalStep();
        switch (ShiftStep()) {
        case TShiftOutcome::Lost:
            return;
        case TShiftOutcome::PassStarted:
            OWindow::Tick(now);
            return;
        case TShiftOutcome::GoOn:
            break;
        }
        const bool idle = ScanCells();
        Redraw(false);
        if (!idle) {
            OWindow::Tick(now);
            return;
        }
        // Cleared before ResolveShot, which sets it again when balls lose their hold; clearing it
        // afterwards would arm the launcher while they fall. shotResult is cleared after the call
        // instead, because ResolveShot reads it for the points.
        busy = false;
        if (shotResult != 0) {
            ResolveShot();
            shotResult = 0;
        }
        if (busy) {
            OWindow::Tick(now);
            return;
        }
        ArmLauncher();
    }
    // Board work and pauses return earlier, so an exit asked for meanwhile waits until they are
    // over.
    if (exitRequested) {
        closePending = true;
        PostWakeUp();
    }
    OWindow::Tick(now);
}
