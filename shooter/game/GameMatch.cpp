/*
 * Finds connected balls, takes a matched group away one by one and drops whatever no longer hangs
 * from the top row. FloodMark serves both searches through the balls' marks. RemovalStep empties
 * the queue Stick has filled, and ResolveShot runs once Tick finds the board idle.
 */
#include "Game.h"
#include "GameRules.h"
#include "Resources.h"

#include <algorithm>
#include <utility>

using namespace GameRules;

void OGameWindow::FloodMark(int column, int row, int colour)
{
    if (column < 0 || column >= columns || row < 0 || row >= rows)
        return;
    const int cell = row * columns + column;
    OBall* const ball = cells[static_cast<std::size_t>(cell)];
    // Stopping at marked balls ends the recursion, so marks have to be clear before a search. A
    // colour of -1 accepts every ball.
    if (ball == nullptr || ball->marked || (colour != -1 && ball->colour != colour))
        return;
    ball->marked = true;
    ++floodCount;
    std::array<int, 6> around{};
    const int count = Neighbours(cell, around);
    for (int i = 0; i < count; ++i)
        FloodMark(around[static_cast<std::size_t>(i)] % columns,
                  around[static_cast<std::size_t>(i)] / columns, colour);
}

void OGameWindow::RemovalStep()
{
    if (removalQueue.empty())
        return;
    // A pace of 0 acts and becomes 1, so a ball goes on every second call; Stick sets 0 to start
    // without delay.
    const int before = removalPace--;
    if (before != 0)
        return;
    const int cell = removalQueue.front();
    removalQueue.pop_front();
    if (OBall* const ball = cells[static_cast<std::size_t>(cell)]; IsLiveObject(ball)) {
        if (removalVariant == 1)
            ShowBall(ball, frameKillBStart, 6, OBall::KillB);
        else
            ShowBall(ball, frameKillAStart, 6, OBall::KillA);
    }
    removalPace = 1;
}

void OGameWindow::ResolveShot()
{
    for (int column = 0; column < columns; ++column)
        FloodMark(column, 0, -1);
    int fallScore = 5;
    for (OBall* const ball : cells) {
        if (ball == nullptr)
            continue;
        if (!ball->marked) {
            ball->rate = 6;
            ball->ShowFrame(0, true);
            ball->SetPosition(ball->relPos.x, ball->relPos.y + 30, 0);
            ball->ballState = OBall::FallStart;
            PlaySoundOnce("WAV\\born.wav");
            busy = true;
            if (shotResult == 1) {
                // Three falling balls bring 5 + 10 + 15 = 30 points.
                score += fallScore;
                fallScore += 5;
            }
        }
        ball->marked = false;
    }
    // Falling balls are still in cells but not in this row, whose balls the flood has marked; an
    // empty top row therefore means nothing is left hanging.
    if (std::all_of(cells.begin(), cells.begin() + columns,
                    [](const OBall* ball) { return ball == nullptr; })) {
        EndGame(true);
        return;
    }
    CheckLostColours();
    ShowScore();
}
