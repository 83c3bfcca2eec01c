/*
 * Applies what follows from a shot: points for a match, a countdown for misses, and a penalty that
 * pushes the board down when the countdown runs out. CountMisfire only starts the penalty;
 * repeated calls of ShiftStep carry it out, at most one ball per call, and then set up the fill
 * for the new lines. Losing a colour can shorten the countdown, and EndGame leaves the result for
 * the window to show.
 */
#include "Game.h"
#include "GameRules.h"
#include "Rand.h"
#include "Resources.h"

#include <algorithm>

using namespace GameRules;

void OGameWindow::ScoreMatch()
{
    shotResult = 1;
    // The sum is floodCount * (floodCount + 1): 3 balls give 2 + 4 + 6 = 12 points.
    for (int k = 1; k <= floodCount; ++k)
        score += 2 * k;
    ShowScore();
}

void OGameWindow::CountMisfire(std::uint32_t now)
{
    const int old = shotsLeft;
    shotsLeft = old - 1;
    if (old != 1) {
        // One drop fewer than the shots left is shown. Going from 4 shots to 3 hides drop 2 and
        // leaves drops 0 and 1.
        const int drop = old - 2;
        if (drop >= 0 && drop < misfireDropCount &&
            IsLiveObject(misfireDrops[static_cast<std::size_t>(drop)]))
            misfireDrops[static_cast<std::size_t>(drop)]->SetVisible(false);
        return;
    }
    StartPenalty(7 - colourCount);
    pauseStart = now;
    // Each penalty makes the next come sooner: an interval of 3 goes to 2, then 1, then back to
    // what IntervalFor allows.
    penaltyInterval -= 1;
    if (penaltyInterval < 1)
        penaltyInterval = IntervalFor(colourCount);
    shotsLeft = penaltyInterval;
    shotResult = 2;
}

void OGameWindow::StartPenalty(int lines)
{
    shiftPassesLeft = lines;
    // shiftPassesLeft is counted down by the passes; penaltyLines keeps the number for the fill
    // afterwards.
    penaltyLines = lines;
    penaltyActive = true;
    busy = true;
}

OGameWindow::TShiftOutcome OGameWindow::ShiftStep()
{
    if (!shiftQueue.empty()) {
        // The queue holds rows from top to bottom, so taking from the back moves lower rows first
        // and frees each cell before the ball above needs it.
        const int cell = shiftQueue.back();
        shiftQueue.pop_back();
        OBall* const ball = cells[static_cast<std::size_t>(cell)];
        if (!IsLiveObject(ball))
            return TShiftOutcome::GoOn;
        ball->rate = 18;
        ball->ballState = OBall::Shifting;
        if ((cell / columns) % 2 == 1) {
            ball->ShowFrame(frameShiftOdd, true);
            ball->SetPosition(ball->relPos.x - 15, ball->relPos.y, 0);
        } else {
            ball->ShowFrame(frameShiftEven, true);
        }
        PlaySoundOnce("WAV\\btPaint.wav");
        // A ball pushed out of the bottom row loses the game.
        if (cell + columns >= cellCount) {
            ReleaseCell(cell);
            EndGame(false);
            return TShiftOutcome::Lost;
        }
        cells[static_cast<std::size_t>(cell + columns)] = ball;
        cells[static_cast<std::size_t>(cell)] = nullptr;
        return TShiftOutcome::GoOn;
    }
    if (!penaltyActive)
        return TShiftOutcome::GoOn;
    // Two lines take two passes; the next call with an empty queue finds 0 here and ends the
    // penalty.
    const int old = shiftPassesLeft--;
    if (old > 0) {
        shiftQueue.clear();
        for (int cell = 0; cell < cellCount; ++cell) {
            const OBall* const ball = cells[static_cast<std::size_t>(cell)];
            if (ball == nullptr) {
                // The placeholder keeps queue index and cell number equal, which the shuffle by
                // rows below relies on.
                shiftQueue.push_back(-1);
                continue;
            }
            if (ball->ballState == OBall::Shifting) {
                shiftQueue.clear();
                // A ball is still moving from the last pass, so this pass is given back and tried
                // again on a later call.
                ++shiftPassesLeft;
                return TShiftOutcome::GoOn;
            }
            shiftQueue.push_back(cell);
        }
        // Swaps stay within one row: balls of a row drop in random order, but the order of the
        // rows holds.
        for (int block = 0; block < rows; ++block)
            for (int swap = 0; swap < rowSwaps; ++swap) {
                const auto a = static_cast<int>(Rand::Draw31() % columns);
                const auto c = static_cast<int>(Rand::Draw31() % columns);
                std::swap(shiftQueue[static_cast<std::size_t>(block * columns + a)],
                          shiftQueue[static_cast<std::size_t>(block * columns + c)]);
            }
        std::erase(shiftQueue, -1);
        return TShiftOutcome::PassStarted;
    }
    penaltyActive = false;
    fillCount = 0;
    fillTotal = penaltyLines * columns;
    BuildFillOrder(penaltyLines);
    return TShiftOutcome::GoOn;
}

void OGameWindow::CheckLostColours()
{
    for (int i = 0; i < colourCount; ++i) {
        const int colour = colourList[static_cast<std::size_t>(i)]->colour;
        bool inPlay = IsLiveObject(currentBall) && currentBall->colour == colour;
        for (const OBall* const ball : cells) {
            if (inPlay)
                break;
            if (ball == nullptr)
                continue;
            const std::uint8_t state = ball->ballState;
            // Balls being killed or falling no longer keep their colour in play.
            inPlay = ball->colour == colour && state != OBall::KillA && state != OBall::KillB &&
                     state != OBall::FallStart && state != OBall::Falling;
        }
        if (inPlay)
            continue;
        --colourCount;
        penaltyInterval = IntervalFor(colourCount);
        if (penaltyInterval < shotsLeft)
            shotsLeft = penaltyInterval;
        PlaySoundNow("WAV\\LostCol.wav");
        // The bonus is a twentieth, rounded down: 250 becomes 262, and a score below 20 gains
        // nothing.
        score += score / 20;
        ShowScore();
        // The last colour fills the gap, so the colours in use stay in the first colourCount
        // slots.
        colourList[static_cast<std::size_t>(i)] = colourList[static_cast<std::size_t>(colourCount)];
    }
}

void OGameWindow::EndGame(bool won)
{
    // Further ticks may come before the result is shown; the game ends only once.
    if (gameOverPending)
        return;
    gameOverPending = true;
    gameWon = won;
    PlaySoundNow(won ? "WAV\\Fanfar.wav" : "WAV\\Bad.wav");
    // The posted key makes the window's OnKeyDown run, which sees gameOverPending and shows the
    // result.
    PostWakeUp();
}
