/*
 * Runs a bubble-shooter board tick by tick: it fills the board, flies the fired drop, sticks it to
 * a cell, removes matched groups, drops loose stains, pushes the board down after misfires and
 * notices a win or a loss. Tick calls the steps in a fixed order, and busy keeps it working on the
 * cells until ScanCells finds them all at rest; a match or a penalty is resolved only then. Stains
 * are dealt and saved by their position in colourList, whose first colourCount entries are the
 * colours in play. Whatever happens is queued as events for TakeEvents.
 */
#include "GameModel.h"

#include "Rand.h"
#include "TextNumber.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

using namespace Board;

// The colour list is set up here so that it is valid before a game starts; the cells are filled
// only by NewBoard with later ticks, or by RestoreGameText.
TGameModel::TGameModel(std::uint32_t tickTime) : rules(EndlessRules(0)), tickTime(tickTime)
{
    ResetColourList();
}

// ---- Board and drops ----

void TGameModel::ResetGameState()
{
    gameOverPending = false;
    nextReady = false;
    nextBall.reset();
    pauseStart = 0;
    score = 0;
    shotResult = 0;
    penaltyActive = false;
    shiftPassesLeft = 0;
    penaltyLines = 0;
    // NewBoard leaves this counter alone, so it has to be zeroed here: with an old count at or
    // above fillTotal, AddBallStep would take the new board as already filled.
    fillCount = 0;
    shiftQueue.clear();
    removalQueue.clear();
    for (std::optional<TStain>& cell : cells)
        cell.reset();
}

// With the rules' colours {4, 2} and a palette of six, the list becomes 4, 2, 0, 1, 3, 5 and
// colourCount 2. Colours out of range or listed twice are skipped. If none is left, the list is
// the palette in order and only colour 0 is in play.
void TGameModel::ResetColourList()
{
    // The colours in play first, in the rules' order, then the others: the list stays a
    // permutation of the palette, as colours leave by swapping with its end.
    std::array<bool, colourTotal> listed{};
    colourCount = 0;
    for (const int colour : rules.colours)
        if (colour >= 0 && colour < colourTotal && !listed[static_cast<std::size_t>(colour)]) {
            listed[static_cast<std::size_t>(colour)] = true;
            colourList[static_cast<std::size_t>(colourCount++)] = colour;
        }
    int rest = colourCount;
    for (int colour = 0; colour < colourTotal; ++colour)
        if (!listed[static_cast<std::size_t>(colour)])
            colourList[static_cast<std::size_t>(rest++)] = colour;
    // A game always has a colour to deal.
    if (colourCount == 0)
        colourCount = 1;
}

void TGameModel::NewBoard(const TGameRules& value)
{
    rules = value;
    NewBoard();
}

// Sets up the fill but places no stain: busy makes each following tick add one through
// AddBallStep. The colour list has to be reset first, because dealing the first drop looks up
// positions in it. Score, queues and fillCount are not touched, which is why RestartGame clears
// them beforehand.
void TGameModel::NewBoard()
{
    busy = true;
    ResetColourList();
    dropsDealt = 0;
    penaltyInterval = shotsLeft = rules.firstInterval;
    fillingBoard = rules.board.has_value();
    if (fillingBoard) {
        BuildBoardFillOrder();
    } else {
        fillTotal = rules.fillLines * columns;
        BuildFillOrder(rules.fillLines);
    }
    for (std::optional<TStain>& cell : cells)
        cell.reset();
    MakeCurrentBall(-1);
}

void TGameModel::RestartGame(const TGameRules& value)
{
    rules = value;
    RestartGame();
}

void TGameModel::RestartGame()
{
    ReleaseBalls();
    ResetGameState();
    NewBoard();
}

void TGameModel::ReleaseBalls()
{
    for (std::optional<TStain>& cell : cells)
        cell.reset();
    currentBall.reset();
    nextBall.reset();
    nextReady = false;
}

// Lists the cells of the top lines from last to first, then shuffles within each row, so the
// lowest row comes in first. With 17 columns and 2 lines the list starts as 33, 32 down to 0; its
// first block of 17 is row 1, and the swaps never carry a cell into another row.
void TGameModel::BuildFillOrder(int lines)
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

void TGameModel::BuildBoardFillOrder()
{
    // The board comes in as a random one does, from the bottom up and in a shuffled order
    // within each row, but only in its own cells.
    BuildFillOrder(rows);
    // The list is compacted in place: fillTotal never exceeds i, so a write cannot overwrite an
    // entry that is still to be read.
    fillTotal = 0;
    for (int i = 0; i < cellCount; ++i) {
        const int cell = fillOrder[static_cast<std::size_t>(i)];
        if ((*rules.board)[static_cast<std::size_t>(cell)] >= 0)
            fillOrder[static_cast<std::size_t>(fillTotal++)] = cell;
    }
}

// Returns a position in colourList, not a colour. The rules' own drops come first and each is used
// up when looked at, so one whose colour has left play is passed over for good; once they run out,
// drops are random.
int TGameModel::DealDropIndex()
{
    while (dropsDealt < rules.drops.size()) {
        const int position = ColourPosition(rules.drops[dropsDealt++]);
        if (position >= 0 && position < colourCount)
            return position;
    }
    return DrawColourIndex();
}

// The remainder keeps the result within 0 to colourCount - 1, so colourCount must be at least 1.
int TGameModel::DrawColourIndex() const
{
    return static_cast<int>(Rand::Draw15() % static_cast<std::uint32_t>(colourCount));
}

TStain TGameModel::NewStain(int index)
{
    TStain stain;
    stain.id = nextId++;
    stain.colour = colourList[static_cast<std::size_t>(index)];
    // Its looks start on the clock the game is ticked with.
    stain.now = tickTime;
    stain.stepTime = tickTime;
    return stain;
}

// An index of -1 deals the next drop; any other value is taken as a position in colourList. The
// drop starts hidden and Resting, so it cannot be aimed until ArmLauncher makes it Ready.
void TGameModel::MakeCurrentBall(int index)
{
    if (index == -1)
        index = DealDropIndex();
    TStain drop = NewStain(index);
    drop.x = newDropSpot.x;
    drop.y = newDropSpot.y;
    drop.visible = false;
    drop.Show(TLook::Launcher, 0);
    drop.state = TStain::Resting;
    currentBall = drop;
}

void TGameModel::PrepareNextBall(int index)
{
    // Makes repeated calls harmless: ArmLauncher always asks for a preview, and one that is
    // already there must not be replaced or use up another dealt drop.
    if (nextReady)
        return;
    if (index == -1)
        index = DealDropIndex();
    TStain preview = NewStain(index);
    preview.x = previewSpot.x;
    preview.y = previewSpot.y;
    preview.Show(TLook::Preview, 0);
    preview.state = TStain::Resting;
    nextBall = preview;
    nextReady = true;
}

// Adds at most one stain per tick. It goes into its final cell at once, but is drawn at birthY
// above its column; ScanCells then sends it home.
void TGameModel::AddBallStep()
{
    if (fillCount >= fillTotal)
        return;
    const int cell = fillOrder[static_cast<std::size_t>(fillCount)];
    // A hand-made board's colours are all in play when it starts.
    const int position = fillingBoard
                             ? std::max(ColourPosition((*rules.board)[static_cast<std::size_t>(cell)]), 0)
                             : DrawColourIndex();
    TStain stain = NewStain(position);
    stain.x = CellPosition(cell).x;
    stain.y = birthY;
    stain.Show(TLook::Birth, birthPace);
    stain.state = TStain::Born;
    cells[static_cast<std::size_t>(cell)] = stain;
    ++fillCount;
}

const TStain* TGameModel::Cell(int cell) const
{
    const std::optional<TStain>& stain = cells[static_cast<std::size_t>(cell)];
    return stain ? &*stain : nullptr;
}

int TGameModel::CellColour(int cell) const
{
    const TStain* const stain = Cell(cell);
    return stain == nullptr ? -1 : stain->colour;
}

// Hands over the queued events and leaves the queue empty, so each event is delivered once.
std::vector<TGameEvent> TGameModel::TakeEvents()
{
    return std::exchange(events, {});
}

void TGameModel::Sound(TSoundCue cue, bool interrupt)
{
    TGameEvent event;
    event.cue = cue;
    event.interrupt = interrupt;
    events.push_back(event);
}

void TGameModel::Report(TGameEvent::TKind kind, int cell, int count)
{
    TGameEvent event;
    event.kind = kind;
    event.cell = cell;
    event.count = count;
    events.push_back(event);
}

// ---- The tick ----

bool TGameModel::ScanCells()
{
    // A stain in any state but the resting ones clears this, which holds back the end of the shot
    // until every animation has finished.
    bool idle = true;
    for (int cell = 0; cell < cellCount; ++cell) {
        std::optional<TStain>& slot = cells[static_cast<std::size_t>(cell)];
        if (!slot)
            continue;
        TStain& stain = *slot;
        const TScenePoint home = CellPosition(cell);
        switch (stain.state) {
        case TStain::Born:
            idle = false;
            if (stain.LookDone()) {
                // Only now does the stain get its speed, aimed from its birth spot at its own
                // cell; while it was being born it stood still.
                const TScenePoint v =
                    VelocityTowards(Truncated(stain.x), Truncated(stain.y), static_cast<int>(home.x),
                                    static_cast<int>(home.y), dropSpeed);
                stain.vx = v.x;
                stain.vy = v.y;
                stain.ShowEnd(TLook::Birth, 0);
                stain.state = TStain::Moving;
                Sound(TSoundCue::StainBorn);
            }
            break;
        case TStain::Moving: {
            idle = false;
            const int dx = Truncated(stain.x - home.x);
            const int dy = Truncated(stain.y - home.y);
            // Motion goes in steps and rarely lands exactly on the cell, so a stain close enough
            // on both axes is put precisely on its place. Later touch tests compare these
            // positions.
            if (std::abs(dx) < snapDistance && std::abs(dy) < snapDistance) {
                stain.vx = 0;
                stain.vy = 0;
                stain.x = home.x;
                stain.y = home.y;
                stain.Show(TLook::Rest);
                stain.state = TStain::Resting;
            }
            break;
        }
        case TStain::KillA:
        case TStain::KillB:
            idle = false;
            Sound(stain.state == TStain::KillA ? TSoundCue::StainWiped : TSoundCue::StainWiped2);
            if (stain.LookDone())
                slot.reset();
            break;
        case TStain::FallStart:
            idle = false;
            if (stain.LookDone()) {
                stain.ShowEnd(TLook::Birth, 0);
                stain.state = TStain::Falling;
                stain.vx = 0;
                stain.vy = fallSpeed;
                stain.fallStartY = Truncated(stain.y);
            }
            break;
        case TStain::Falling: {
            idle = false;
            // The fade grows by 1.5 for each unit fallen: after 100 units it is 150, and at 170 it
            // reaches 255 and the stain is removed, unless it passed bottomY before that.
            const int f = Truncated((stain.y - stain.fallStartY) * 3 * 0.5);
            if (f >= 255 || stain.y >= bottomY)
                slot.reset();
            else
                stain.fade = f;
            break;
        }
        case TStain::Shifting:
            idle = false;
            if (stain.LookDone()) {
                // The push animation ends on the exact place of the new cell. ShiftStep has
                // already moved the stain to that slot, so home is the row below the one it came
                // from.
                stain.x = home.x;
                stain.y = home.y;
                stain.Show(TLook::Rest, 0);
                stain.state = TStain::Resting;
            }
            break;
        default:
            break;
        }
    }
    return idle;
}

void TGameModel::Motion(std::uint32_t now)
{
    // Limits movement to motionRate steps a second however often Tick is called. At a rate of 50,
    // 19 ms gives 950 / 1000 = 0 and nothing moves, while 20 ms gives 1. The unsigned difference
    // stays right when the clock wraps round.
    if ((now - lastMotion) * static_cast<std::uint32_t>(motionRate) / 1000 < 1)
        return;
    lastMotion = now;
    for (std::optional<TStain>& stain : cells)
        if (stain)
            stain->Move(now);
    if (currentBall)
        currentBall->Move(now);
    if (nextReady && nextBall)
        nextBall->Move(now);
}

bool TGameModel::WantsTicks() const
{
    // What the tick carries on by itself: a board at work, the pause after a penalty, a
    // drop in flight or bouncing.
    const bool dropOnItsWay =
        currentBall && (currentBall->state == TStain::Moving || currentBall->state == TStain::Bouncing);
    return busy || pauseStart != 0 || dropOnItsWay;
}

// Waiting means the board is still at work, Done that this tick left nothing to carry on in the
// cells, and Lost that a drop or a push ended the game. A win is not told by the return value but
// by the GameEnded event.
TGameModel::TTickEnd TGameModel::Tick(std::uint32_t now, const std::function<void()>& scanned)
{
    tickTime = now;
    // Zero stands for no pause. While the pause after a penalty lasts, only movement goes on; no
    // drop sticks and no row is pushed.
    if (pauseStart != 0) {
        if (now - pauseStart < pauseMs) {
            Motion(now);
            return TTickEnd::Waiting;
        }
        pauseStart = 0;
    }
    // The flight comes before the board's work because a drop that sticks can set busy, and its
    // match or penalty then starts within this same tick.
    if (!FlightStep())
        return TTickEnd::Lost;
    if (busy) {
        AddBallStep();
        RemovalStep();
        switch (ShiftStep()) {
        case TShiftOutcome::Lost:
            return TTickEnd::Lost;
        case TShiftOutcome::PassStarted:
            Motion(now);
            return TTickEnd::Waiting;
        case TShiftOutcome::GoOn:
            break;
        }
        const bool idle = ScanCells();
        if (scanned)
            scanned();
        if (!idle) {
            Motion(now);
            return TTickEnd::Waiting;
        }
        // Cleared before the shot is resolved, because ResolveShot sets it again when stains come
        // loose. The launcher then waits for them to fall; shotResult is 0 by the next time the
        // board is at rest, so the shot is not resolved twice.
        busy = false;
        if (shotResult != 0) {
            ResolveShot();
            shotResult = 0;
        }
        if (busy) {
            Motion(now);
            return TTickEnd::Waiting;
        }
        ArmLauncher();
    }
    Motion(now);
    return TTickEnd::Done;
}

// Plays the board forward on a made-up clock, one motion step per tick, until it is done or lost.
// If the limit is reached, the result is still Waiting. The events are thrown away, so a caller
// learns of the end only from the return value and the model's state.
TGameModel::TTickEnd TGameModel::Settle()
{
    // A new board fills in about a hundred and fifty ticks, and nothing the board does takes
    // longer than a few penalties in a row; the limit only keeps a board that never comes
    // to rest from holding up the close that asked for it.
    constexpr int tickLimit = 100000;
    constexpr std::uint32_t tickMs = 1000 / motionRate;
    TTickEnd end = TTickEnd::Waiting;
    for (int tick = 0; tick < tickLimit && end == TTickEnd::Waiting; ++tick)
        end = Tick(tickTime + tickMs);
    // Nobody watches a board that settles at once: what it did is not heard nor shown.
    events.clear();
    return end;
}

// ---- Launcher, aiming and flight ----

void TGameModel::Aim(int x, int y)
{
    const int step = AimFrame(x, y, pivotX, pivotY);
    // The tube turns no further than its end steps.
    if (step >= 0 && step < aimSteps)
        aimStep = step;
    // A drop waiting in the launcher moves with the tube; one in flight or not yet armed keeps its
    // place.
    if (currentBall && currentBall->state == TStain::Ready) {
        const TScenePoint spot = LauncherSpotForFrame(aimStep);
        currentBall->x = spot.x;
        currentBall->y = spot.y;
    }
}

void TGameModel::Fire(int x, int y)
{
    if (!InFireArea(x, y))
        return;
    // The lines below use currentBall without a check, so Armed must hold only when there is a
    // drop.
    if (!Armed())
        return;
    const TScenePoint v = FireVelocity(Truncated(currentBall->x), Truncated(currentBall->y), x, y);
    currentBall->vx = v.x;
    currentBall->vy = v.y;
    currentBall->Show(v.x > 0 ? TLook::FlightRight : TLook::FlightLeft, flightPace);
    currentBall->state = TStain::Moving;
    Report(TGameEvent::TKind::DropFired);
    Sound(TSoundCue::DropFired);
}

// Puts the current drop in flight with a given place and speed, without the fire area and Armed
// checks of Fire and without events; from there FlightStep treats it like a fired one.
void TGameModel::SendDrop(double x, double y, double vx, double vy)
{
    if (!currentBall)
        return;
    currentBall->x = x;
    currentBall->y = y;
    currentBall->vx = vx;
    currentBall->vy = vy;
    currentBall->state = TStain::Moving;
}

void TGameModel::SendStainHome(int cell, double x, double y)
{
    std::optional<TStain>& stain = cells[static_cast<std::size_t>(cell)];
    if (!stain)
        return;
    stain->x = x;
    stain->y = y;
    stain->vx = 0;
    stain->vy = 0;
    // No speed is given here: ScanCells brings the stain to rest once it is within snapDistance of
    // its cell. Setting busy matters, as Tick looks at the cells only while it is set.
    stain->state = TStain::Moving;
    busy = true;
}

int TGameModel::NearestEmptyCell(int x, int y) const
{
    return NearestEmptyCellWhere([this](int cell) { return !cells[static_cast<std::size_t>(cell)]; }, x, y);
}

// Returns false only when the drop's landing loses the game. Contact with a stain is tested before
// the walls, so a drop touching both sticks instead of bouncing.
bool TGameModel::FlightStep()
{
    if (!currentBall)
        return true;
    TStain& drop = *currentBall;
    if (drop.state == TStain::Moving) {
        const int fx = Truncated(drop.x);
        const int fy = Truncated(drop.y);
        for (const std::optional<TStain>& stain : cells) {
            if (!stain)
                continue;
            if (Touches(fx, fy, Truncated(stain->x), Truncated(stain->y)) || drop.y < ceilingY)
                return Stick(fx, fy);
        }
        if (MeetsWall(drop.x, dropWidth, drop.vx)) {
            const TLook bounce = drop.vx > 0 ? TLook::BounceRight : TLook::BounceLeft;
            // The drop stands still while the bounce is shown, so its mirrored speed is kept aside
            // and given back when the look is done.
            drop.bounceVx = -drop.vx;
            drop.bounceVy = drop.vy;
            drop.vx = 0;
            drop.vy = 0;
            drop.Show(bounce, bouncePace);
            drop.state = TStain::Bouncing;
        }
    } else if (drop.state == TStain::Bouncing && drop.LookDone()) {
        drop.vx = drop.bounceVx;
        drop.vy = drop.bounceVy;
        drop.Show(drop.bounceVx > 0 ? TLook::FlightRight : TLook::FlightLeft, flightPace);
        drop.state = TStain::Moving;
        Sound(TSoundCue::WallBounce);
    }
    return true;
}

// Puts the drop into the nearest empty cell, makes the preview the current drop and judges the
// shot: three or more connected stains of one colour are a match, anything less is a misfire.
// Returns false when the game is lost.
bool TGameModel::Stick(int dropX, int dropY)
{
    if (SticksTooLow(currentBall->y)) {
        EndGame(false);
        return false;
    }
    Sound(TSoundCue::DropStuck, true);
    const int cell = NearestEmptyCell(dropX, dropY);
    if (cell < 0) {
        // A full board leaves the drop nowhere to go; that is a lost game too.
        EndGame(false);
        return false;
    }
    TStain drop = *currentBall;
    const TScenePoint home = CellPosition(cell);
    drop.x = home.x;
    drop.y = home.y;
    drop.vx = 0;
    drop.vy = 0;
    drop.Show(TLook::Rest, 0);
    drop.state = TStain::Resting;
    const int colour = drop.colour;
    cells[static_cast<std::size_t>(cell)] = drop;

    // Until the next drop is prepared, the drop and the preview are one stain.
    currentBall = nextBall;
    nextBall.reset();
    nextReady = false;
    Report(TGameEvent::TKind::DropStuck, cell);

    floodCount = 0;
    // The drop must already be in its cell, since the flood starts there and counts it too. Two
    // neighbours of its colour therefore make 3, which is a match.
    FloodMark(cell % columns, cell / columns, colour);
    const bool match = floodCount > 2;
    if (match)
        ScoreMatch();
    else
        CountMisfire(tickTime);
    removalVariant = static_cast<int>(Rand::Draw15() % 2);
    for (int c = 0; c < cellCount; ++c) {
        std::optional<TStain>& stain = cells[static_cast<std::size_t>(c)];
        if (!stain)
            continue;
        // Matched cells are only queued here and RemovalStep takes them away over the next ticks.
        // All marks are cleared in the same pass, because FloodMark treats a marked stain as
        // already visited.
        if (match && stain->marked) {
            removalQueue.push_back(c);
            busy = true;
        }
        stain->marked = false;
    }
    if (match) {
        CheckLostColours();
        const auto length = static_cast<std::uint32_t>(removalQueue.size());
        // Shuffles the queue so that the group vanishes in random order rather than row by row.
        for (int swap = 0; swap < queueSwaps; ++swap) {
            const std::uint32_t a = Rand::Draw31();
            const std::uint32_t b = Rand::Draw31();
            if (length != 0)
                std::swap(removalQueue[a % length], removalQueue[b % length]);
        }
        removalPace = 0;
    }
    if (currentBall)
        currentBall->visible = true;
    // A plain misfire leaves nothing for the board to do, so the next drop is armed at once. After
    // a match or a penalty, Tick arms it when the cells have come to rest.
    if (!busy && shotResult == 0)
        ArmLauncher();
    return true;
}

void TGameModel::ArmLauncher()
{
    PrepareNextBall(-1);
    if (currentBall) {
        currentBall->state = TStain::Ready;
        const TScenePoint spot = LauncherSpotForFrame(aimStep);
        currentBall->x = spot.x;
        currentBall->y = spot.y;
        currentBall->visible = true;
        currentBall->Show(TLook::Launcher, 0);
    }
    Report(TGameEvent::TKind::LauncherArmed);
}

// ---- Matching and falling ----

void TGameModel::FloodMark(int column, int row, int colour)
{
    if (column < 0 || column >= columns || row < 0 || row >= rows)
        return;
    const int cell = row * columns + column;
    std::optional<TStain>& stain = cells[static_cast<std::size_t>(cell)];
    if (!stain || stain->marked || (colour != -1 && stain->colour != colour))
        return;
    stain->marked = true;
    ++floodCount;
    std::array<int, 6> around{};
    const int count = Neighbours(cell, around);
    for (int i = 0; i < count; ++i)
        FloodMark(around[static_cast<std::size_t>(i)] % columns,
                  around[static_cast<std::size_t>(i)] / columns, colour);
}

// Takes one stain every second tick: a pace of 0 starts a removal and sets it to 1, the next tick
// only brings it back to 0, and the one after starts the next removal.
void TGameModel::RemovalStep()
{
    if (removalQueue.empty())
        return;
    const int before = removalPace--;
    if (before != 0)
        return;
    const int cell = removalQueue.front();
    removalQueue.pop_front();
    if (std::optional<TStain>& stain = cells[static_cast<std::size_t>(cell)]; stain) {
        stain->Show(removalVariant == 1 ? TLook::RemovalB : TLook::RemovalA, removalLookPace);
        stain->state = removalVariant == 1 ? TStain::KillB : TStain::KillA;
        Report(TGameEvent::TKind::StainRemoved, cell);
    }
    removalPace = 1;
}

// Runs once the removals or the penalty are finished. Everything joined to the top row is marked,
// and whatever stays unmarked falls.
void TGameModel::ResolveShot()
{
    for (int column = 0; column < columns; ++column)
        FloodMark(column, 0, -1);
    int fallScore = 5;
    int falling = 0;
    for (std::optional<TStain>& stain : cells) {
        if (!stain)
            continue;
        if (!stain->marked) {
            stain->Show(TLook::Birth, birthPace);
            stain->y += 30;
            stain->state = TStain::FallStart;
            Sound(TSoundCue::StainBorn);
            busy = true;
            ++falling;
            // Only a match earns points for falling stains, each worth 5 more than the one before:
            // three bring 5 + 10 + 15 = 30. Stains that come loose after a penalty bring none.
            if (shotResult == 1) {
                score += fallScore;
                fallScore += 5;
            }
        }
        stain->marked = false;
    }
    if (falling != 0)
        Report(TGameEvent::TKind::StainsFalling, -1, falling);
    // Stains not joined to the top row have just been set falling, so an empty top row means
    // nothing is left hanging and the game is won.
    if (std::all_of(cells.begin(), cells.begin() + columns,
                    [](const std::optional<TStain>& stain) { return !stain; })) {
        EndGame(true);
        return;
    }
    CheckLostColours();
    Report(TGameEvent::TKind::ScoreChanged);
}

// ---- Scoring, misfires, penalties and the end of a game ----

void TGameModel::ScoreMatch()
{
    shotResult = 1;
    // Larger groups pay more per stain: three give 2 + 4 + 6 = 12, four give 20.
    for (int k = 1; k <= floodCount; ++k)
        score += 2 * k;
    Report(TGameEvent::TKind::ScoreChanged);
}

// With shotsLeft at 3, a misfire reports 2 left; at 1 it starts the penalty instead and a new
// interval begins. Under tightening rules each penalty shortens the interval by one, and when it
// would fall below 1 it is taken afresh from the number of colours in play.
void TGameModel::CountMisfire(std::uint32_t now)
{
    // Under rules that never push, a misfire costs nothing.
    if (!rules.Pushes())
        return;
    const int old = shotsLeft;
    shotsLeft = old - 1;
    if (old != 1) {
        Report(TGameEvent::TKind::MisfireCounted, -1, shotsLeft);
        return;
    }
    // The fewer colours are left, the more lines come: with pushLinesFrom at 8, six colours bring
    // 2 lines and five bring 3.
    StartPenalty(rules.pushLinesFrom - colourCount);
    pauseStart = now;
    if (rules.tightens) {
        penaltyInterval -= 1;
        if (penaltyInterval < 1)
            penaltyInterval = rules.IntervalFor(colourCount);
    }
    shotsLeft = penaltyInterval;
    // Marks the shot as a penalty, so that Tick calls ResolveShot after the push but no fall
    // points are given.
    shotResult = 2;
}

void TGameModel::StartPenalty(int lines)
{
    shiftPassesLeft = lines;
    penaltyLines = lines;
    penaltyActive = true;
    busy = true;
    Report(TGameEvent::TKind::LinesAdded, -1, lines);
}

// Moves the board down one row per pass and one stain per tick. When the passes are used up, it
// sets up the fill for the emptied top rows, which AddBallStep carries out from the next tick.
TGameModel::TShiftOutcome TGameModel::ShiftStep()
{
    if (!shiftQueue.empty()) {
        // The queue runs from the top row to the bottom and is taken from its back, so the lowest
        // row moves first and each stain finds the cell below it already vacated.
        const int cell = shiftQueue.back();
        shiftQueue.pop_back();
        std::optional<TStain>& slot = cells[static_cast<std::size_t>(cell)];
        if (!slot)
            return TShiftOutcome::GoOn;
        TStain& stain = *slot;
        stain.pace = shiftPace;
        stain.state = TStain::Shifting;
        if ((cell / columns) % 2 == 1) {
            stain.Show(TLook::ShiftOdd);
            stain.x -= 15;
        } else {
            stain.Show(TLook::ShiftEven);
        }
        Sound(TSoundCue::BoardPushed);
        // A stain in the last row has no row below it, so pushing it loses the game.
        if (cell + columns >= cellCount) {
            slot.reset();
            EndGame(false);
            return TShiftOutcome::Lost;
        }
        cells[static_cast<std::size_t>(cell + columns)] = std::move(slot);
        slot.reset();
        return TShiftOutcome::GoOn;
    }
    if (!penaltyActive)
        return TShiftOutcome::GoOn;
    const int old = shiftPassesLeft--;
    if (old > 0) {
        shiftQueue.clear();
        for (int cell = 0; cell < cellCount; ++cell) {
            const std::optional<TStain>& stain = cells[static_cast<std::size_t>(cell)];
            if (!stain) {
                shiftQueue.push_back(-1);
                continue;
            }
            // A stain still sliding from the previous pass must come to rest first. The pass is
            // given back, so the same one is tried again on the next tick.
            if (stain->state == TStain::Shifting) {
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
        // Empty cells were entered as -1 so that every row filled exactly one block for the
        // shuffle; only now can they be dropped.
        std::erase(shiftQueue, -1);
        return TShiftOutcome::PassStarted;
    }
    penaltyActive = false;
    // The lines a penalty brings are random, whatever the board was.
    fillingBoard = false;
    fillCount = 0;
    fillTotal = penaltyLines * columns;
    BuildFillOrder(penaltyLines);
    return TShiftOutcome::GoOn;
}

void TGameModel::CheckLostColours()
{
    for (int i = 0; i < colourCount; ++i) {
        const int colour = colourList[static_cast<std::size_t>(i)];
        // The current drop keeps its colour in play even when no stain of it is on the board.
        // Stains being removed or falling do not count, as they are already on their way out.
        bool inPlay = currentBall && currentBall->colour == colour;
        for (const std::optional<TStain>& stain : cells) {
            if (inPlay)
                break;
            if (!stain)
                continue;
            const std::uint8_t state = stain->state;
            inPlay = stain->colour == colour && state != TStain::KillA && state != TStain::KillB &&
                     state != TStain::FallStart && state != TStain::Falling;
        }
        if (inPlay)
            continue;
        --colourCount;
        if (rules.tightens) {
            penaltyInterval = rules.IntervalFor(colourCount);
            // The shots left may not exceed the new interval: with 5 left and an interval of 3, 3
            // remain.
            if (penaltyInterval < shotsLeft)
                shotsLeft = penaltyInterval;
        }
        Sound(TSoundCue::ColourLost, true);
        // Each lost colour adds a twentieth of the score, rounded down: 410 becomes 430, and a
        // score under 20 gains nothing.
        score += score / 20;
        Report(TGameEvent::TKind::ScoreChanged);
        colourList[static_cast<std::size_t>(i)] = colourList[static_cast<std::size_t>(colourCount)];
    }
}

void TGameModel::EndGame(bool won)
{
    // Further ticks may come before the end is taken up; the game ends only once.
    if (gameOverPending)
        return;
    gameOverPending = true;
    gameWon = won;
    Sound(won ? TSoundCue::GameWon : TSoundCue::GameLost, true);
    TGameEvent event;
    event.kind = TGameEvent::TKind::GameEnded;
    event.won = won;
    events.push_back(event);
}

// ---- The saved game ----

int TGameModel::ColourPosition(int colour) const
{
    for (int k = 0; k < colourTotal; ++k)
        if (colourList[static_cast<std::size_t>(k)] == colour)
            return k;
    return -1;
}

// Writes tab-ended numbers: score, colour count, interval, shots left, the colours in play, every
// cell, then the current and next drops. Stains are given as positions in the colour list, with -1
// for an empty cell, and without their movement. RestoreGameText reads the same order, so the two
// must change together.
std::string TGameModel::SaveGameText() const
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
        field(colourList[static_cast<std::size_t>(i)]);
    for (const std::optional<TStain>& stain : cells)
        field(stain ? ColourPosition(stain->colour) : -1);
    const auto positionOf = [this](const std::optional<TStain>& stain) {
        const int k = stain ? ColourPosition(stain->colour) : 0;
        return k < 0 ? 0 : k;
    };
    field(positionOf(currentBall));
    field(positionOf(nextReady ? nextBall : currentBall));
    return text;
}

// Reads with the rules already set, as they decide the interval. Cells given as -1 are not
// touched, so the board has to be empty beforehand. On failure the balls and the game state are
// cleared and no new game is started; that is left to the caller.
bool TGameModel::RestoreGameText(std::string_view text)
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
    // The saved interval is fitted to the current rules. Under tightening rules with 4 colours and
    // an intervalCut of 1, a saved 9 becomes 3 and a saved 0 becomes 1; otherwise the saved value
    // is ignored.
    penaltyInterval = !rules.Pushes()  ? 0
                      : rules.tightens ? std::max(std::min(value, colourCount - rules.intervalCut), 1)
                                       : rules.firstInterval;
    if (!next(value))
        return fail();
    // A value below 1 gives the whole interval, and one above the interval is cut down to it.
    shotsLeft = value < 1 ? penaltyInterval : std::min(value, penaltyInterval);
    std::iota(colourList.begin(), colourList.end(), 0);
    for (int i = 0; i < colourCount; ++i) {
        if (!next(value) || value < 0 || value >= colourTotal)
            return fail();
        colourList[static_cast<std::size_t>(i)] = value;
    }
    bool anyBall = false;
    for (int cell = 0; cell < cellCount; ++cell) {
        if (!next(value) || value < -1 || value >= colourCount)
            return fail();
        if (value == -1)
            continue;
        TStain stain = NewStain(value);
        const TScenePoint home = CellPosition(cell);
        stain.x = home.x;
        stain.y = home.y;
        stain.Show(TLook::Rest, 0);
        stain.state = TStain::Resting;
        cells[static_cast<std::size_t>(cell)] = stain;
        anyBall = true;
    }
    const auto inList = [this](int k) { return k >= 0 && k < colourCount ? k : 0; };
    if (!next(value))
        return fail();
    MakeCurrentBall(inList(value));
    if (!next(value))
        return fail();
    PrepareNextBall(inList(value));
    // A saved board without any stain has nothing to play on, so a new game is started, and this
    // still counts as success.
    if (!anyBall) {
        RestartGame();
        return true;
    }
    // Nothing is left to fill and the cells are at rest, so the launcher can be armed at once. The
    // preview just restored is kept, because PrepareNextBall does nothing while one is ready.
    fillTotal = 0;
    busy = false;
    ArmLauncher();
    return true;
}
