/*
 * Turns the pointer or the held keys into an aim, fires the current ball along it and follows the
 * ball until it sticks. Fire gives a Ready ball its velocity, and FlightStep, called from the
 * tick, checks it for contact and walls. On contact Stick puts it into a cell, marks its colour
 * group and queues a match for removal. ArmLauncher makes the following ball Ready, either at once
 * or after the board has settled.
 */
#include "Game.h"
#include "GameRules.h"
#include "Rand.h"
#include "Resources.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

using namespace GameRules;

// Needs a live tube, which ShowKeyAim checks before calling. Only a Ready ball moves with the
// tube; one in flight keeps its course.
void OGameWindow::Aim(int x, int y)
{
    const int frame = AimFrame(x, y, pivotX, pivotY);
    if (frame != tube->current)
        tube->ShowFrame(frame, true);
    if (IsLiveObject(currentBall) && currentBall->ballState == OBall::Ready) {
        const TScenePoint spot = LauncherSpotForFrame(tube->current);
        currentBall->SetPosition(spot.x, spot.y, 0);
    }
}

TScenePoint OGameWindow::KeyAimPoint() const
{
    const double a = keyAim.Angle() * std::numbers::pi / 180;
    // An angle of 0 points straight up from the pivot and positive angles lean right. Scene y
    // grows downwards, hence the subtracted cosine.
    return {pivotX + keyAimRadius * std::sin(a), pivotY - keyAimRadius * std::cos(a)};
}

void OGameWindow::TakeAimFromPointer()
{
    int x = 0;
    int y = 0;
    GetCursorScenePos(x, y);
    if (InFireArea(x, y)) {
        // The angle is measured from the vertical: a pointer 100 right of the pivot and 100 above
        // it gives 45. The bound of 1e-10 keeps the divisor above zero for a pointer level with
        // the pivot or below it.
        keyAim.SetAngle(std::atan((x - pivotX) / std::max(pivotY - y, 1e-10)) * 180 / std::numbers::pi);
        return;
    }
    // A pointer off the board aims nowhere; the keys go on from the tube's direction.
    if (IsLiveObject(tube))
        keyAim.SetAngle(tube->current * 10 - 80);
}

void OGameWindow::ShowKeyAim()
{
    const TScenePoint at = KeyAimPoint();
    if (IsLiveObject(tube))
        Aim(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
    UpdatePointer();
}

void OGameWindow::TurnAim(int direction)
{
    // Only the press that takes over from the pointer reads it; later ones turn on from the angle
    // the keys have reached.
    if (!aimByKeys) {
        TakeAimFromPointer();
        aimByKeys = true;
    }
    keyAim.Press(direction, tickTime);
    ShowKeyAim();
}

void OGameWindow::StopTurningAim(int direction)
{
    keyAim.Release(direction);
}

void OGameWindow::FireAlongAim()
{
    if (!aimByKeys) {
        int x = 0;
        int y = 0;
        GetCursorScenePos(x, y);
        if (InFireArea(x, y)) {
            Fire(x, y);
            return;
        }
        TakeAimFromPointer();
        aimByKeys = true;
        ShowKeyAim();
    }
    const TScenePoint at = KeyAimPoint();
    Fire(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
}

TScenePoint OGameWindow::LauncherSpot(double degrees) const
{
    const double a = degrees * std::numbers::pi / 180;
    return {pivotX + launcherRadius * std::sin(a) - 5, pivotY - launcherRadius * std::cos(a) - 5};
}

TScenePoint OGameWindow::LauncherSpotForFrame(int frame) const
{
    // Ten degrees a frame, with frame 8 upright: frame 0 gives -80 and frame 12 gives 40.
    return LauncherSpot(frame * 10 - 80);
}

void OGameWindow::Fire(int x, int y)
{
    if (!InFireArea(x, y))
        return;
    // Limits play to one drop at a time: firing sets Moving, so another shot is refused until
    // ArmLauncher has readied the next ball.
    if (!IsLiveObject(currentBall) || currentBall->ballState != OBall::Ready)
        return;
    const TScenePoint v =
        FireVelocity(Truncated(currentBall->relPos.x), Truncated(currentBall->relPos.y), x, y);
    currentBall->SetVelocity(v.x, v.y, 0);
    ShowBall(currentBall, v.x > 0 ? frameFlyRight : frameFlyLeft, 6, OBall::Moving);
    PlaySoundOnce("WAV\\Fly.wav");
}

int OGameWindow::NearestEmptyCell(int x, int y) const
{
    return NearestEmptyCellWhere(
        [this](int cell) { return cells[static_cast<std::size_t>(cell)] == nullptr; }, x, y);
}

// Returns false only when Stick has ended the game; having no live drop gives true, so the tick
// goes on.
bool OGameWindow::FlightStep()
{
    OBall* const drop = currentBall;
    if (!IsLiveObject(drop))
        return true;
    if (drop->ballState == OBall::Moving) {
        const int fx = Truncated(drop->relPos.x);
        const int fy = Truncated(drop->relPos.y);
        for (const OBall* const ball : cells) {
            if (ball == nullptr)
                continue;
            // The walk has to end with Stick, which changes cells and makes another ball the
            // current one.
            if (Touches(fx, fy, Truncated(ball->relPos.x), Truncated(ball->relPos.y)) ||
                drop->relPos.y < ceilingY)
                return Stick(fx, fy);
        }
        if (MeetsWall(drop->relPos.x, drop->size.width, drop->velocity.x)) {
            const int bounceFrame = drop->velocity.x > 0 ? frameBounceRight : frameBounceLeft;
            // The mirrored velocity is kept aside while the drop stands still for the bounce clip:
            // (4, -3) waits as (-4, -3). It has to be read before SetVelocity clears it.
            drop->bounceVelocity = {-drop->velocity.x, drop->velocity.y};
            drop->SetVelocity(0, 0, 0);
            ShowBall(drop, bounceFrame, 12, OBall::Bouncing);
        }
    } else if (drop->ballState == OBall::Bouncing &&
               (drop->current == frameBounceRightEnd || drop->current == frameBounceLeftEnd)) {
        drop->SetVelocity(drop->bounceVelocity.x, drop->bounceVelocity.y, 0);
        ShowBall(drop, drop->bounceVelocity.x > 0 ? frameFlyRight : frameFlyLeft, 6, OBall::Moving);
        PlaySoundOnce("WAV\\Wall.wav");
    }
    return true;
}

bool OGameWindow::Stick(int dropX, int dropY)
{
    OBall* const drop = currentBall;
    if (SticksTooLow(drop->relPos.y)) {
        EndGame(false);
        return false;
    }
    PlaySoundNow("WAV\\Plux.wav");
    const int cell = NearestEmptyCell(dropX, dropY);
    if (cell < 0) {
        // A full board leaves the drop nowhere to go; that is a lost game too.
        EndGame(false);
        return false;
    }
    const TScenePoint home = CellPosition(cell);
    drop->SetPosition(home.x, home.y, 0);
    drop->SetVelocity(0, 0, 0);
    ShowBall(drop, frameResting, 0, OBall::Resting);
    cells[static_cast<std::size_t>(cell)] = drop;

    // From here until PrepareNextBall makes another, currentBall and nextBall are the same ball;
    // clearing nextReady records that and lets PrepareNextBall act.
    currentBall = nextBall;
    nextReady = false;
    ShowCurrentColour();

    floodCount = 0;
    FloodMark(cell % columns, cell / columns, drop->colour);
    // The landed drop is counted too, so a match takes at least two more connected balls of its
    // colour.
    const bool match = floodCount > 2;
    if (match)
        ScoreMatch();
    else
        CountMisfire(tickTime);
    removalVariant = static_cast<int>(Rand::Draw15() % 2);
    for (int c = 0; c < cellCount; ++c) {
        OBall* const ball = cells[static_cast<std::size_t>(c)];
        if (ball == nullptr)
            continue;
        if (match && ball->marked) {
            removalQueue.push_back(c);
            busy = true;
        }
        // Cleared after a miss as well, since FloodMark stops at marked balls and a leftover mark
        // would cut the next search short.
        ball->marked = false;
    }
    if (match) {
        CheckLostColours();
        const auto length = static_cast<std::uint32_t>(removalQueue.size());
        for (int swap = 0; swap < queueSwaps; ++swap) {
            const std::uint32_t a = Rand::Draw31();
            const std::uint32_t b = Rand::Draw31();
            // Mixes the order in which the group vanishes; the check keeps a length of 0 from
            // becoming a divisor.
            if (length != 0)
                std::swap(removalQueue[a % length], removalQueue[b % length]);
        }
        removalPace = 0;
    }
    if (IsLiveObject(nextBall))
        nextBall->SetVisible(true);
    // A match has set busy by now, so its arming is left to Tick, after the removals and falls.
    if (!busy && shotResult == 0)
        ArmLauncher();
    return true;
}

void OGameWindow::ArmLauncher()
{
    PrepareNextBall(-1);
    if (IsLiveObject(currentBall)) {
        currentBall->ballState = OBall::Ready;
        const TScenePoint spot = LauncherSpotForFrame(IsLiveObject(tube) ? tube->current : 8);
        currentBall->SetPosition(spot.x, spot.y, 0);
        currentBall->SetVisible(true);
        currentBall->ShowFrame(frameLauncher, true);
        currentBall->rate = 0;
    }
    ShowCurrentColour();
    ShowMisfireDrops();
}
