/*
 * Runs the board game: drops are shot from a launcher at a grid of coloured balls, and groups of
 * three or more of one colour vanish. Tick drives it under the EngineLock, moving the drop first
 * and then, while busy is set, dealing, removing and shifting balls and scanning the cells until
 * nothing moves. The settled board then has its shot resolved and its launcher armed. Mouse input
 * aims and fires the drop. These steps share the cells table, currentBall and nextBall, and the
 * saved game is a text of the same state.
 */
#include "Game.h"

#include "Oplatform.h"
#include "Rand.h"
#include "ResourcePath.h"
#include "Resources.h"
#include "ScoresTable.h"
#include "Settings.h"
#include "TextNumber.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <utility>

namespace {

constexpr int dropSpeed = 10;
constexpr int touchDistanceSquared = 441;
constexpr double ceilingY = 43;
constexpr double bottomY = 495;
constexpr int snapDistance = 8;
constexpr int pauseMs = 500;
constexpr int firstFillLines = 9;
constexpr int rowSwaps = 34;
constexpr int queueSwaps = 1000;

// Frames of the ball clips.
constexpr int frameBirthEnd = 2;
constexpr int frameResting = 3;
constexpr int frameKillAStart = 6;
constexpr int frameKillAEnd = 12;
constexpr int frameFlyRight = 13;
constexpr int frameFlyLeft = 16;
constexpr int frameBounceLeft = 19;
constexpr int frameBounceLeftEnd = 22;
constexpr int frameLauncher = 23;
constexpr int framePreview = 27;
constexpr int frameBounceRight = 28;
constexpr int frameBounceRightEnd = 31;
constexpr int frameShiftEven = 32;
constexpr int frameShiftEvenEnd = 35;
constexpr int frameShiftOdd = 36;
constexpr int frameShiftOddEnd = 39;
constexpr int frameKillBStart = 40;
constexpr int frameKillBEnd = 46;

int Truncated(double value)
{
    return static_cast<int>(value);
}

int Sign(double value)
{
    return (value > 0) - (value < 0);
}

// The penalty interval a level allows with this many colours in play.
int IntervalFor(int colours)
{
    // With 6 colours at SkillLevel 1 this gives 6 - 2 = 4, with 3 colours 1. It is held at 1 or
    // more because CountMisfire starts a penalty when shotsLeft is exactly 1, and a count begun at
    // 0 would run past that.
    const int interval = colours - 2 * SkillLevel;
    return interval <= 1 ? 1 : interval;
}

// State and frame belong together: ScanCells and FlightStep read ballState to know which animation
// runs and the current frame to know when it is over.
void ShowBall(OBall* ball, int frame, int rate, std::uint8_t state)
{
    ball->rate = rate;
    ball->ShowFrame(frame, true);
    ball->ballState = state;
}

} // namespace

OGameWindow::OGameWindow(OWindow* owner) : OWindow(owner), tickTime(MillisecondClock()) {}

OGameWindow::~OGameWindow() = default;

// On failure the clip is released before the throw, so the caller must not use it again, and
// createState keeps Tick, aiming and firing away from the unfinished game.
void OGameWindow::LoadResource(OClip* clip, std::string_view name)
{
    const std::filesystem::path file =
        resourceFolder.empty() ? DataFilePath(name) : ResolveCaseInsensitive(resourceFolder, name);
    std::ifstream stream(file, std::ios::binary);
    if (file.empty() || !stream || !clip->LoadStream(stream, -1)) {
        createState = createResourceMissing;
        clip->Release();
        throw LoadFileError(std::string(name));
    }
}

bool OGameWindow::Create()
{
    const std::scoped_lock guard(EngineLock());
    exitRequested = false;
    closePending = false;
    pointerSprite = new OClip;
    LoadResource(pointerSprite, "DAT\\obj\\cursors.dat");
    AddObject(pointerSprite);
    pointerSprite->rate = 0;
    pointerSprite->SetVisible(true);
    for (int colour = 0; colour < colourTotal; ++colour) {
        auto* const ball = new OBall;
        LoadResource(ball, "DAT\\Balls\\ball" + std::to_string(colour) + ".dat");
        // The templates are not added to the scene, only retained as sources for clones;
        // DestroyScene lifts this and releases them itself.
        ball->SetRetained(true);
        ball->colour = colour;
        ball->rate = 0;
        ball->SetVelocity(0, 0, 0);
        ballTemplates[static_cast<std::size_t>(colour)] = ball;
    }
    tube = new OClip;
    LoadResource(tube, "DAT\\Obj\\Tub.dat");
    tube->rate = 0;
    tube->SetPosition(366, 500, -1);
    AddObject(tube);
    tube->ShowFrame(8, true);
    // This needs the tube's loaded size, and it has to come before RestoreGame, which places the
    // drop through LauncherSpot and so through pivotY.
    pivotY = 500 + tube->size.height / 2 - 7;
    rate = 50;

    ResetGameState();
    if (!AutoSave || !RestoreGame())
        NewBoard();
    RefreshDisplay();
    return OWindow::Create();
}

bool OGameWindow::DestroyScene()
{
    const std::scoped_lock guard(EngineLock());
    for (OBall*& ball : ballTemplates) {
        if (IsLiveObject(ball)) {
            ball->SetRetained(false);
            ball->Release();
        }
        ball = nullptr;
    }
    return OWindow::DestroyScene();
}

// ---- Board model and drops ----

TScenePoint OGameWindow::CellPosition(int cell)
{
    // Odd rows are set half a cell, 15, to the right. Cell columns + 2 is row 1, column 2: x = 134
    // + 60 + 15 = 209, y = 43 + 30 = 73.
    const int row = cell / columns;
    const int column = cell % columns;
    return {134.0 + 30 * column + (row % 2 == 1 ? 15 : 0), 43.0 + 30 * row};
}

// This empties the table without releasing a ball, and it clears nextReady, by which ReleaseBalls
// decides about the preview. With balls on the board ReleaseBalls therefore has to run first, as
// in RestartGame.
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

// busy makes Tick deal the board, one ball for each AddBallStep, before ArmLauncher shows the drop
// made here. At SkillLevel 1 the first penalty interval is 6 - 2 = 4.
void OGameWindow::NewBoard()
{
    busy = true;
    colourCount = colourTotal;
    penaltyInterval = shotsLeft = 6 - 2 * SkillLevel;
    colourList = ballTemplates;
    fillTotal = firstFillLines * columns;
    BuildFillOrder(firstFillLines);
    cells.fill(nullptr);
    MakeCurrentBall(-1);
}

// The cells run from the last to the first, so the lowest row is dealt first. The swaps stay
// inside one block of columns entries and so mix the order within a row but not the rows. With 9
// lines the list starts in row 8.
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
    return static_cast<int>(Rand::Draw15() % static_cast<std::uint32_t>(colourCount));
}

// index is a place in colourList, not a colour: CheckLostColours rearranges the list, and its
// first colourCount places are the ones in play. The clone is not in the scene until AddBall puts
// it there.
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

// An index of -1 draws a colour at random. The drop stays hidden and Resting, so Fire ignores it
// until ArmLauncher makes it Ready.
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

// Once fillCount reaches fillTotal this does nothing, so Tick can call it on every busy tick. The
// ball starts at height 40 in its cell's column, and ScanCells sends it down after the birth
// frames.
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

// Takes each ball to its next state when its animation or movement is over. The result is true
// only if no ball was being born, moving, vanishing, falling or shifting, which Tick takes as
// leave to resolve the shot.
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
            // The movement need not hit the cell exactly: less than 8 off in both directions
            // counts as arrived, and the ball is then put on its exact place.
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
            // The fade grows by 1.5 for each pixel fallen and reaches 255 after 170 pixels, where
            // the ball is released; one that meets bottomY sooner is released there.
            const int f = Truncated((ball->relPos.y - ball->fallStartY) * 3 * 0.5);
            if (f >= 255 || ball->relPos.y >= bottomY)
                ReleaseCell(cell);
            else
                ball->SetFade(f);
            break;
        }
        case OBall::Shifting: {
            idle = false;
            // ShiftStep has already entered the ball in the row below, so a ball now in an odd row
            // left an even one and plays the frames for even rows.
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

// The early returns keep later steps from working on an unsettled board. The pause that
// CountMisfire sets holds back everything but the pointer and the base window's tick, and the
// launcher is armed here only after ScanCells has found all balls at rest.
void OGameWindow::Tick(std::uint32_t now)
{
    const std::scoped_lock guard(EngineLock());
    tickTime = now;
    if (createState != createOk) {
        OWindow::Tick(now);
        return;
    }
    UpdatePointer();
    if (pauseStart != 0) {
        if (now - pauseStart < pauseMs) {
            OWindow::Tick(now);
            return;
        }
        pauseStart = 0;
    }
    if (!FlightStep())
        return;
    if (busy) {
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
        // Cleared before ResolveShot, which sets busy again when balls are left hanging; the
        // launcher then waits until those have fallen too.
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
    // The early returns above are behind us here, so an exit asked for during a removal, a fall or
    // a penalty waits until that is over.
    if (exitRequested) {
        closePending = true;
        PostWakeUp();
    }
    OWindow::Tick(now);
}

// ---- Launcher, aiming and flight ----

int OGameWindow::AimFrame(int x, int y, double pivotX, double pivotY)
{
    // A pointer level with the pivot or below it is treated as barely above it, which avoids a
    // division by zero and keeps the angle in the upper half.
    double d = pivotY - y;
    if (d <= 0)
        d = 1e-10;
    const double theta = std::atan((x - pivotX) / d);
    // Straight up, theta is 0 and degrees 90, which gives 90 / 10 - 1 = frame 8. Each frame covers
    // ten degrees: 35 degrees to the right makes 125, and so frame 11.
    const double degrees = (theta + std::numbers::pi / 2) * 180 / std::numbers::pi;
    return Truncated(degrees) / 10 - 1;
}

void OGameWindow::OnMouseMove(int x, int y)
{
    const std::scoped_lock guard(EngineLock());
    if (createState == createOk) {
        UpdatePointer();
        if (IsLiveObject(tube))
            Aim(x, y);
    }
    OWindow::OnMouseMove(x, y);
}

void OGameWindow::Aim(int x, int y)
{
    const int frame = AimFrame(x, y, pivotX, pivotY);
    if (frame != tube->current)
        tube->ShowFrame(frame, true);
    if (IsLiveObject(currentBall) && currentBall->ballState == OBall::Ready) {
        // The drop follows the tube's frame, not the exact angle of the pointer: frame 11 puts it
        // at 11 * 10 - 80 = 30 degrees.
        const TScenePoint spot = LauncherSpot(tube->current * 10 - 80);
        currentBall->SetPosition(spot.x, spot.y, 0);
    }
}

void OGameWindow::OnKeyDown(int key, int x, int y)
{
    const std::scoped_lock guard(EngineLock());
    if (createState == createOk && key == 1)
        Fire(x, y);
    OWindow::OnKeyDown(key, x, y);
}

// Zero degrees is straight up and positive angles lean to the right.
TScenePoint OGameWindow::LauncherSpot(double degrees) const
{
    const double a = degrees * std::numbers::pi / 180;
    return {pivotX + launcherRadius * std::sin(a) - 5, pivotY - launcherRadius * std::cos(a) - 5};
}

// A click outside the play area does nothing, nor does one while the drop is not Ready, so a drop
// in flight keeps its course. The target is moved by 15, half the distance between cells, because
// a ball's position is its upper left corner and not its middle.
void OGameWindow::Fire(int x, int y)
{
    if (x < areaLeft || x > areaRight || y < areaTop || y > areaBottom)
        return;
    if (!IsLiveObject(currentBall) || currentBall->ballState != OBall::Ready)
        return;
    const TScenePoint v = VelocityTowards(Truncated(currentBall->relPos.x), Truncated(currentBall->relPos.y),
                                          x - 15, y - 15, dropSpeed);
    currentBall->SetVelocity(v.x, v.y, 0);
    ShowBall(currentBall, v.x > 0 ? frameFlyRight : frameFlyLeft, 6, OBall::Moving);
    PlaySoundOnce("WAV\\Fly.wav");
}

// Gives a velocity of length speed along the line to the target. From (0, 0) to (3, 4) at speed
// 10, m is 4 / 3, vx = sqrt(100 / (16 / 9 + 1)) = 6 and vy = 4 / 3 * 6 = 8. Equal x is handled
// apart, since m would divide by zero; equal points give no movement.
TScenePoint OGameWindow::VelocityTowards(int fromX, int fromY, int toX, int toY, int speed)
{
    const double dy = toY - fromY;
    if (toX == fromX)
        return {0, Sign(dy) * static_cast<double>(speed)};
    const double m = std::fabs(dy / (toX - fromX));
    const double vx = Sign(toX - fromX) * std::sqrt(static_cast<double>(speed) * speed / (m * m + 1));
    return {vx, Sign(dy) * m * std::fabs(vx)};
}

int OGameWindow::NearestEmptyCell(int x, int y) const
{
    return NearestEmptyCellWhere(
        [this](int cell) { return cells[static_cast<std::size_t>(cell)] == nullptr; }, x, y);
}

// The drop is tested against the balls before the walls, so contact wins over a bounce in the same
// tick. The result is false only when Stick has ended the game.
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
            const int dx = Truncated(ball->relPos.x) - fx;
            const int dy = Truncated(ball->relPos.y) - fy;
            if (dx * dx + dy * dy < touchDistanceSquared || drop->relPos.y < ceilingY)
                return Stick(fx, fy);
        }
        int bounceFrame = -1;
        // The direction is tested too: a drop coming off the wall may still be past the limit, and
        // by position alone it would bounce again at once.
        if (drop->relPos.x + drop->size.width - 10 > areaRight && drop->velocity.x > 0)
            bounceFrame = frameBounceRight;
        else if (drop->relPos.x < areaLeft && drop->velocity.x < 0)
            bounceFrame = frameBounceLeft;
        if (bounceFrame >= 0) {
            // The drop stands still during the bounce frames, so the reversed velocity is kept
            // here until the last of them is reached.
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

// Settles a drop that has touched: it takes the nearest free cell, the preview becomes the new
// drop, and the group around it is counted. A match only queues cells and sets busy; Tick removes
// the balls and resolves the shot later. A misfire without a penalty leaves the board at rest, so
// the launcher is armed here at once.
bool OGameWindow::Stick(int dropX, int dropY)
{
    OBall* const drop = currentBall;
    if (drop->relPos.y + 30 > bottomY) {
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

    currentBall = nextBall;
    nextReady = false;
    ShowCurrentColour();

    // The drop is already in cells and counts itself, so a match needs at least two more balls
    // joined to it. The marks left by the count pick the balls to remove in the loop below, which
    // then clears them for the next count.
    floodCount = 0;
    FloodMark(cell % columns, cell / columns, drop->colour);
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
        ball->marked = false;
    }
    if (match) {
        CheckLostColours();
        const auto length = static_cast<std::uint32_t>(removalQueue.size());
        for (int swap = 0; swap < queueSwaps; ++swap) {
            const std::uint32_t a = Rand::Draw31();
            const std::uint32_t b = Rand::Draw31();
            if (length != 0)
                std::swap(removalQueue[a % length], removalQueue[b % length]);
        }
        removalPace = 0;
    }
    if (IsLiveObject(nextBall))
        nextBall->SetVisible(true);
    if (!busy && shotResult == 0)
        ArmLauncher();
    return true;
}

void OGameWindow::ArmLauncher()
{
    PrepareNextBall(-1);
    if (IsLiveObject(currentBall)) {
        currentBall->ballState = OBall::Ready;
        const int aim = IsLiveObject(tube) ? tube->current : 8;
        const TScenePoint spot = LauncherSpot(aim * 10 - 80);
        currentBall->SetPosition(spot.x, spot.y, 0);
        currentBall->SetVisible(true);
        currentBall->ShowFrame(frameLauncher, true);
        currentBall->rate = 0;
    }
    ShowCurrentColour();
    ShowMisfireDrops();
}

// ---- Matching and falling ----

int OGameWindow::Neighbours(int cell, std::array<int, 6>& found)
{
    const int column = cell % columns;
    const int row = cell / columns;
    // Odd rows lie half a cell to the right, so their neighbours above and below are in the same
    // column and the next one; for even rows it is the same column and the one before. For column
    // 4 of an even row those are columns 3 and 4.
    const int side = row % 2 == 1 ? 1 : -1;
    const std::array<std::pair<int, int>, 6> offsets{
        {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {side, -1}, {side, 1}}};
    int count = 0;
    for (const auto& [dc, dr] : offsets) {
        const int c = column + dc;
        const int r = row + dr;
        if (c >= 0 && c < columns && r >= 0 && r < rows)
            found[static_cast<std::size_t>(count++)] = r * columns + c;
    }
    return count;
}

// Marks and counts the connected balls of one colour, or of every colour for -1. The mark is set
// before the recursion, so no ball is entered twice and the depth is bounded by the number of
// cells. Callers clear the marks afterwards.
void OGameWindow::FloodMark(int column, int row, int colour)
{
    if (column < 0 || column >= columns || row < 0 || row >= rows)
        return;
    const int cell = row * columns + column;
    OBall* const ball = cells[static_cast<std::size_t>(cell)];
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

// One call lowers removalPace from 1 to 0, and the next takes a cell from the queue and sets it to
// 1 again, so a ball starts to vanish on every second call. Stick sets 0 to have the first one go
// without delay.
void OGameWindow::RemovalStep()
{
    if (removalQueue.empty())
        return;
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

// Marks the balls that hang from the top row, whatever their colour; the unmarked ones have lost
// their hold and fall. After a match they score 5, 10, 15 and so on, so three of them give 30.
// After a penalty, with shotResult 2, they score nothing.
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
                score += fallScore;
                fallScore += 5;
            }
        }
        ball->marked = false;
    }
    // With the top row empty nothing was marked, so all balls that are left are already falling
    // and the game is won.
    if (std::all_of(cells.begin(), cells.begin() + columns,
                    [](const OBall* ball) { return ball == nullptr; })) {
        EndGame(true);
        return;
    }
    CheckLostColours();
    ShowScore();
}

// ---- Scoring, misfires, penalties and the end of a game ----

void OGameWindow::ScoreMatch()
{
    shotResult = 1;
    // This adds n * (n + 1) points for n balls: 2 + 4 + 6 = 12 for three, 20 for four.
    for (int k = 1; k <= floodCount; ++k)
        score += 2 * k;
    ShowScore();
}

// A misfire before the last hides one drop, in step with ShowMisfireDrops: with shotsLeft at 4,
// drop 2 goes and drops 0 and 1 stay. The last one starts a penalty and the pause that Tick waits
// out.
void OGameWindow::CountMisfire(std::uint32_t now)
{
    const int old = shotsLeft;
    shotsLeft = old - 1;
    if (old != 1) {
        const int drop = old - 2;
        if (drop >= 0 && drop < misfireDropCount &&
            IsLiveObject(misfireDrops[static_cast<std::size_t>(drop)]))
            misfireDrops[static_cast<std::size_t>(drop)]->SetVisible(false);
        return;
    }
    // Fewer colours bring more lines: one with six colours, four with three. The interval then
    // shrinks by one with each penalty and starts over from IntervalFor when it would reach 0.
    StartPenalty(7 - colourCount);
    pauseStart = now;
    penaltyInterval -= 1;
    if (penaltyInterval < 1)
        penaltyInterval = IntervalFor(colourCount);
    shotsLeft = penaltyInterval;
    shotResult = 2;
}

// lines serves twice: as the number of passes that move the board down one row each, and then as
// the number of top rows to deal anew.
void OGameWindow::StartPenalty(int lines)
{
    shiftPassesLeft = lines;
    penaltyLines = lines;
    penaltyActive = true;
    busy = true;
}

// A call shifts one queued ball, builds the queue for the next pass or, once all passes have been
// started, sets up the dealing of the emptied top rows.
OGameWindow::TShiftOutcome OGameWindow::ShiftStep()
{
    if (!shiftQueue.empty()) {
        // Taken from the back, the lowest row goes first, so the cell below is already free when a
        // ball moves down into it.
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
        // A ball in the last row has no row to move into, which loses the game.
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
    const int old = shiftPassesLeft--;
    if (old > 0) {
        shiftQueue.clear();
        for (int cell = 0; cell < cellCount; ++cell) {
            const OBall* const ball = cells[static_cast<std::size_t>(cell)];
            if (ball == nullptr) {
                // Empty cells hold a place, so that each row fills exactly columns entries and the
                // swaps below stay within a row; they are erased afterwards.
                shiftQueue.push_back(-1);
                continue;
            }
            if (ball->ballState == OBall::Shifting) {
                // A ball of the previous pass is still on its way: the partly built queue is
                // dropped and the pass is counted back, to be tried again on a later tick.
                shiftQueue.clear();
                ++shiftPassesLeft;
                return TShiftOutcome::GoOn;
            }
            shiftQueue.push_back(cell);
        }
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
        // The bonus is a twentieth in whole numbers: a score of 250 gains 12, and one below 20
        // gains nothing.
        score += score / 20;
        ShowScore();
        // The last colour in play fills the gap, so that DrawColourIndex can go on drawing from
        // the first colourCount places.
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
    PostWakeUp();
}

void OGameWindow::PostWakeUp()
{
    if (OPlatform* const platform = OPlatform::Current(); platform != nullptr && PlatformWindow() != 0)
        platform->PostKey(PlatformWindow(), 0);
}

// ---- Displays ----

void OGameWindow::RefreshDisplay()
{
    if (nextReady && IsLiveObject(nextBall))
        nextBall->SetVisible(true);
    if (IsLiveObject(levelSign)) {
        levelSign->ShowFrame(SkillLevel, true);
        levelSign->SetVisible(true);
    }
    ShowCurrentColour();
    ShowPointer(TCursor::Hidden);
    ShowMisfireDrops();
    ShowScore();
}

void OGameWindow::UpdatePointer()
{
    int x = 0;
    int y = 0;
    GetCursorScenePos(x, y);
    const bool overBoard = x >= areaLeft && y >= areaTop && x <= areaRight && y <= pointerBottom;
    if (IsLiveObject(pointerSprite)) {
        if (overBoard)
            pointerSprite->SetPosition(x, y, -200);
        pointerSprite->SetVisible(overBoard);
    }
    ShowPointer(overBoard ? TCursor::Hidden : TCursor::Arrow);
}

void OGameWindow::ShowCurrentColour()
{
    if (!IsLiveObject(currentBall))
        return;
    if (IsLiveObject(tubeColour))
        tubeColour->ShowFrame(currentBall->colour, true);
    if (IsLiveObject(pointerSprite))
        pointerSprite->ShowFrame(currentBall->colour, true);
}

void OGameWindow::ShowMisfireDrops()
{
    for (int i = 0; i < misfireDropCount; ++i)
        if (OClip* const drop = misfireDrops[static_cast<std::size_t>(i)]; IsLiveObject(drop))
            drop->SetVisible(i < shotsLeft - 1);
}

// The digits run from the last to the first, 11 apart and centred in a width of 88. For 1234, n is
// 4 and c is 22, so the 4 stands at x 44 + 22 + 14 = 80 and the 1 at 47. A score of 0 still shows
// one digit, because the loop writes before it tests rest.
void OGameWindow::ShowScore()
{
    int n = 1;
    for (int rest = score / 10; rest > 0; rest /= 10)
        ++n;
    const int c = (88 - 11 * n) / 2;
    int shown = 0;
    int rest = score;
    for (int i = 0; i < digitCount; ++i) {
        OClip* const digit = digits[static_cast<std::size_t>(i)];
        if (IsLiveObject(digit)) {
            digit->ShowFrame(rest % 10, true);
            digit->SetPosition(11 * (n - i) + c + 14, 105, -1);
            digit->SetVisible(true);
        }
        ++shown;
        rest /= 10;
        if (rest == 0)
            break;
    }
    for (int i = shown; i < digitCount; ++i)
        if (OClip* const digit = digits[static_cast<std::size_t>(i)]; IsLiveObject(digit))
            digit->SetVisible(false);
}

// ---- The saved game ----

int OGameWindow::ColourPosition(const OBall* ball) const
{
    for (int k = 0; k < colourTotal; ++k)
        if (IsLiveObject(colourList[static_cast<std::size_t>(k)]) &&
            colourList[static_cast<std::size_t>(k)]->colour == ball->colour)
            return k;
    return -1;
}

// The fields have to stay in the order in which RestoreGameText reads them. Balls are stored as
// places in colourList, not as colours, so the list itself comes before the cells. While no
// preview is ready, the drop's colour is written for both.
std::string OGameWindow::SaveGameText() const
{
    std::string text;
    const auto field = [&text](int value) {
        text += std::to_string(value);
        text += '\t';
    };
    field(score);
    field(colourCount);
    field(penaltyInterval);
    field(shotsLeft);
    for (int i = 0; i < colourCount; ++i)
        field(colourList[static_cast<std::size_t>(i)]->colour);
    for (const OBall* const ball : cells)
        field(ball == nullptr ? -1 : ColourPosition(ball));
    const auto positionOf = [this](const OBall* ball) {
        const int k = IsLiveObject(ball) ? ColourPosition(ball) : 0;
        return k < 0 ? 0 : k;
    };
    field(positionOf(currentBall));
    field(positionOf(nextReady ? nextBall : currentBall));
    return text;
}

// Rebuilds the game from the fields of SaveGameText. Counts out of range are corrected, but a
// missing field, or a bad entry in the colour list or the cells, makes it give up; the balls
// placed so far are then released, and Create can deal a new board.
bool OGameWindow::RestoreGameText(std::string_view text)
{
    std::size_t at = 0;
    // The next field, or false when the text has no more or the field is empty.
    const auto next = [&text, &at](int& value) {
        if (at >= text.size())
            return false;
        std::size_t end = text.find('\t', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view field = text.substr(at, end - at);
        at = end + 1;
        if (field.empty())
            return false;
        value = TextToInt(field);
        return true;
    };
    const auto fail = [this] {
        ReleaseBalls();
        ResetGameState();
        return false;
    };

    int value = 0;
    score = next(value) ? std::max(value, 0) : 0;
    if (!next(value))
        return fail();
    colourCount = value >= 1 && value <= colourTotal ? value : colourTotal;
    if (!next(value))
        return fail();
    // Held between 1 and what the level allows for these colours: with 5 colours at SkillLevel 1,
    // a stored 4 becomes 3.
    penaltyInterval = std::max(std::min(value, colourCount - 2 * SkillLevel), 1);
    if (!next(value))
        return fail();
    shotsLeft = value < 1 ? penaltyInterval : std::min(value, penaltyInterval);
    colourList = ballTemplates;
    for (int i = 0; i < colourCount; ++i) {
        if (!next(value) || value < 0 || value >= colourTotal)
            return fail();
        colourList[static_cast<std::size_t>(i)] = ballTemplates[static_cast<std::size_t>(value)];
    }
    bool anyBall = false;
    for (int cell = 0; cell < cellCount; ++cell) {
        if (!next(value) || value < -1 || value >= colourCount)
            return fail();
        if (value == -1)
            continue;
        OBall* const ball = CloneColour(value);
        cells[static_cast<std::size_t>(cell)] = ball;
        const TScenePoint home = CellPosition(cell);
        ball->SetPosition(home.x, home.y, 0);
        AddBall(ball);
        ShowBall(ball, frameResting, 0, OBall::Resting);
        anyBall = true;
    }
    const auto inList = [this](int k) { return k >= 0 && k < colourCount ? k : 0; };
    if (!next(value))
        return fail();
    MakeCurrentBall(inList(value));
    if (!next(value))
        return fail();
    PrepareNextBall(inList(value));
    if (!anyBall) {
        // RestartGame releases the drop and the preview made above and deals a new board. That
        // counts as success, since Create would otherwise call NewBoard a second time.
        RestartGame();
        return true;
    }
    // Nothing is left to deal; a larger total would have AddBallStep put new balls into the cells
    // at the next busy tick.
    fillTotal = 0;
    busy = false;
    ArmLauncher();
    return true;
}

void OGameWindow::SaveGame() const
{
    if (!AutoSave)
        return;
    TScoresTable().WriteText(DataFilePath("state.dat"), SaveGameText());
}

bool OGameWindow::RestoreGame()
{
    std::string text;
    TScoresTable().ReadText(DataFilePath("state.dat"), text);
    if (text.empty() || !AutoSave)
        return false;
    return RestoreGameText(text);
}
