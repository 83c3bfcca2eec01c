#include "iq.h"

#include "Cnst.h"
#include "CnstRules.h"
#include "Master.h"

#include <algorithm>
#include <cmath>

namespace iq {

using Cnst::Board;

const SkillRow SkillTable[4] = {{1.0, 0}, {0.51, 4}, {0.75, 10}, {1.0, 0}};

int MasterMilliseconds = 350;

namespace {

CellList sharedList;

// One pass over windows: the side and stone count looked for, and what it found.
struct WindowScan
{
    int side;
    int n;
    CellList& list;
    int count = 0;
    bool five = false;
};

// A window is the five cells from (x, y) in steps of (dx, dy). A stone of the other side
// rejects it at once; otherwise it qualifies when it holds exactly n stones of side, and
// each of its empty cells is listed once more.
inline void VisitWindow(WindowScan& scan, int x, int y, int dx, int dy)
{
    int k = 0;
    for (int i = 0; i < 5; ++i) {
        const int cell = Board[x + i * dx][y + i * dy];
        if (cell == scan.side)
            ++k;
        else if (cell != Cnst::Empty)
            return;
    }
    if (k == scan.n) {
        for (int i = 0; i < 5; ++i) {
            const int cx = x + i * dx;
            const int cy = y + i * dy;
            if (Board[cx][cy] == Cnst::Empty)
                scan.list[++scan.count] = {static_cast<std::uint16_t>(cx), static_cast<std::uint16_t>(cy)};
        }
    }
    if (k == 5 && scan.n == 5)
        scan.five = true;
}

void ScanRows(WindowScan& scan, int n)
{
    for (int y = 1; y <= n; ++y)
        for (int x0 = 1; x0 <= n - 4; ++x0)
            VisitWindow(scan, x0, y, 1, 0);
}

void ScanColumns(WindowScan& scan, int n)
{
    for (int x = 1; x <= n; ++x)
        for (int y0 = 1; y0 <= n - 4; ++y0)
            VisitWindow(scan, x, y0, 0, 1);
}

void ScanDiagonals(WindowScan& scan, int n)
{
    for (int x0 = 1; x0 <= n - 4; ++x0)
        for (int y0 = 1; y0 <= n - 4; ++y0)
            VisitWindow(scan, x0, y0, 1, 1);
}

void ScanAntiDiagonals(WindowScan& scan, int n)
{
    for (int x0 = 1; x0 <= n - 4; ++x0)
        for (int y0 = 5; y0 <= n; ++y0)
            VisitWindow(scan, x0, y0, 1, -1);
}

// Rounds to the nearest integer, an exact half going to the even neighbour.
int RoundHalfEven(double value)
{
    const double below = std::floor(value);
    const double fraction = value - below;
    int result = static_cast<int>(below);
    if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0))
        ++result;
    return result;
}

const SkillRow& CurrentSkill()
{
    return SkillTable[std::clamp(Cnst::Skill, 1, 3)];
}

void Place(CellRef cell)
{
    Board[cell.x][cell.y] = Cnst::ComputerStone;
    Cnst::MoveX = cell.x;
    Cnst::MoveY = cell.y;
}

// The cell the priority search picks for side own: for n = 4 down to 1, a cell of its own
// windows of n stones (attack) before one of the other side's (defence).
struct Choice
{
    CellRef cell{0, 0};
    bool found = false;
    bool attack = false;
};

bool MayPlay(int side, int x, int y)
{
    return !(Cnst::Rules == Cnst::RuleSet::Renju && side == Cnst::BlackStone() &&
             Cnst::ForbiddenForBlack(Board, x, y, side));
}

// Under Standard and Renju, drops from the list the cells own may not play, and at n = 4 the
// cells that complete no winning five (for own when attacking, for other when defending): an
// overline there wins nothing. Keeps the order; returns the new count.
int KeepPlayable(CellList& list, int count, int own, int other, int n, bool attack)
{
    if (Cnst::Rules == Cnst::RuleSet::Freestyle)
        return count;
    // Each cell is judged once, however many windows list it.
    static std::int8_t verdict[Cnst::GridSide][Cnst::GridSide];
    for (int i = 1; i <= count; ++i)
        verdict[list[i].x][list[i].y] = -1;
    int kept = 0;
    for (int i = 1; i <= count; ++i) {
        const CellRef cell = list[i];
        std::int8_t& v = verdict[cell.x][cell.y];
        if (v < 0) {
            const int winner = attack ? own : other;
            const bool wins =
                n != 4 || Cnst::MakesFive(Board, cell.x, cell.y, winner, Cnst::NeedsExactFive(winner));
            v = wins && MayPlay(own, cell.x, cell.y) ? 1 : 0;
        }
        if (v == 1)
            list[++kept] = cell;
    }
    return kept;
}

Choice Prioritised(int own, int other)
{
    CellList& list = sharedList;
    for (int n = 4; n >= 1; --n) {
        int count = KeepPlayable(list, FindCells(own, n, list), own, other, n, true);
        if (count > 0)
            return {ChooseCell(list, count), true, true};
        count = KeepPlayable(list, FindCells(other, n, list), own, other, n, false);
        if (count > 0)
            return {ChooseCell(list, count), true, false};
    }
    return {};
}

// Any empty cell side may play, drawn at random; (0, 0) when there is none.
CellRef RandomEmptyCell(int side)
{
    const int n = Cnst::BoardSize;
    // A stone count out of step with the board must not turn the search for a free cell
    // into an endless loop, nor may a board whose free cells are all forbidden.
    bool any = false;
    for (int x = 1; x <= n && !any; ++x)
        for (int y = 1; y <= n && !any; ++y)
            any = Board[x][y] == Cnst::Empty && MayPlay(side, x, y);
    if (!any)
        return {0, 0};
    int x = 0;
    int y = 0;
    do {
        x = 1 + Cnst::RandomBelow(n);
        y = 1 + Cnst::RandomBelow(n);
    } while (Board[x][y] != Cnst::Empty || !MayPlay(side, x, y));
    return {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)};
}

CellRef ToCell(Cnst::Point point)
{
    return {static_cast<std::uint16_t>(point.x), static_cast<std::uint16_t>(point.y)};
}

CellRef CentreCell()
{
    const auto centre = static_cast<std::uint16_t>(Cnst::BoardSize / 2 + 1);
    return {centre, centre};
}

bool BoardEmpty()
{
    const int n = Cnst::BoardSize;
    for (int x = 1; x <= n; ++x)
        for (int y = 1; y <= n; ++y)
            if (Board[x][y] != Cnst::Empty)
                return false;
    return true;
}

// The Master's turn: the search names the cell, and the turn ends as the priority search's.
void MasterTurn()
{
    const int n = Cnst::BoardSize;
    if (n * n == Cnst::StoneCount || Cnst::BoardFull()) {
        Cnst::GameResult = Cnst::Draw;
        return;
    }
    const Cnst::Point point = Cnst::MasterMove(Cnst::ComputerStone, MasterMilliseconds);
    if (point.x == 0) {
        // Every free cell is forbidden to the computer: the game can go no further.
        Cnst::GameResult = Cnst::Draw;
        return;
    }
    Place(ToCell(point));
    if (Cnst::HasWin(Cnst::ComputerStone))
        Cnst::GameResult = Cnst::ComputerWon;
}

} // namespace

CellList& SharedCellList()
{
    return sharedList;
}

int FindCells(int side, int n, CellList& list)
{
    WindowScan scan{side, n, list};
    const int size = Cnst::BoardSize;
    ScanRows(scan, size);
    ScanColumns(scan, size);
    ScanDiagonals(scan, size);
    ScanAntiDiagonals(scan, size);
    return scan.five ? 1 : scan.count;
}

bool HasFive(int side)
{
    return FindCells(side, 5, sharedList) >= 1;
}

CellRef PickCrowded(const CellRef* candidates, int count)
{
    CellRef chosen = candidates[1];
    int fewest = 9;
    for (int i = 1; i <= count; ++i) {
        const int x = candidates[i].x;
        const int y = candidates[i].y;
        int empty = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx != 0 || dy != 0) && Board[x + dx][y + dy] == Cnst::Empty)
                    ++empty;
        if (empty < fewest) {
            fewest = empty;
            chosen = candidates[i];
        }
    }
    return chosen;
}

CellRef ChooseCell(const CellList& list, int count)
{
    const int n = Cnst::BoardSize;
    int scoreGrid[Cnst::MaxBoardSize + 1][Cnst::MaxBoardSize + 1];
    for (int x = 1; x <= n; ++x)
        std::fill_n(&scoreGrid[x][1], n, 0);
    for (int i = 1; i <= count; ++i)
        scoreGrid[list[i].x][list[i].y] += 1;

    // Scores are never negative, so starting from 0 finds the same highest score.
    int best = 0;
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x)
            best = std::max(best, scoreGrid[x][y]);

    const SkillRow& skill = CurrentSkill();
    if (Cnst::RandomBelow(skill.lapseRange) == 1) {
        const int target = RoundHalfEven(skill.lapseFactor * best);
        bool found = false;
        for (int y = 1; y <= n && !found; ++y)
            for (int x = 1; x <= n && !found; ++x)
                found = scoreGrid[x][y] == target;
        if (found)
            best = target;
    }

    CellRef candidates[Cnst::MaxBoardSize * Cnst::MaxBoardSize + 1];
    int candidateCount = 0;
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x)
            if (scoreGrid[x][y] == best)
                candidates[++candidateCount] = {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)};
    return PickCrowded(candidates, candidateCount);
}

void CompMove()
{
    if (Cnst::HasWin(Cnst::PlayerStone)) {
        Cnst::GameResult = Cnst::PlayerWon;
        return;
    }
    Cnst::MoveX = 0;
    Cnst::MoveY = 0;
    if (Cnst::StoneCount == 0 && BoardEmpty()) {
        // Every level opens on the centre; on an even board the lower right of the middle four.
        Place(CentreCell());
        return;
    }
    if (Cnst::Skill >= 4) {
        MasterTurn();
        return;
    }
    const Choice choice = Prioritised(Cnst::ComputerStone, Cnst::PlayerStone);
    if (choice.found) {
        Place(choice.cell);
        if (choice.attack && Cnst::HasWin(Cnst::ComputerStone)) {
            Cnst::GameResult = Cnst::ComputerWon;
            return;
        }
    }

    const int n = Cnst::BoardSize;
    if (n * n == Cnst::StoneCount) {
        Cnst::GameResult = Cnst::Draw;
        return;
    }
    if (choice.found)
        return;

    const CellRef cell = RandomEmptyCell(Cnst::ComputerStone);
    Cnst::MoveX = cell.x;
    Cnst::MoveY = cell.y;
}

CellRef MasterHint(int milliseconds)
{
    if (Cnst::GameEnding() != Cnst::Ending::None)
        return {0, 0};
    const std::uint64_t random = Cnst::RandomState();
    const Cnst::Point point = Cnst::MasterMove(Cnst::PlayerStone, milliseconds);
    Cnst::SetRandomState(random);
    return ToCell(point);
}

CellRef Hint()
{
    if (Cnst::GameEnding() != Cnst::Ending::None)
        return {0, 0};
    if (Cnst::Skill >= 4)
        return MasterHint(MasterMilliseconds);
    if (BoardEmpty())
        return CentreCell();
    const int skill = Cnst::Skill;
    const std::uint64_t random = Cnst::RandomState();
    Cnst::Skill = 3;
    const Choice choice = Prioritised(Cnst::PlayerStone, Cnst::ComputerStone);
    const CellRef cell = choice.found ? choice.cell : RandomEmptyCell(Cnst::PlayerStone);
    Cnst::Skill = skill;
    Cnst::SetRandomState(random);
    return cell;
}

} // namespace iq
