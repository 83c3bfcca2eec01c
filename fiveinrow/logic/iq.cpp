#include "iq.h"

#include "Cnst.h"

#include <algorithm>
#include <cmath>

namespace iq {

using Cnst::Board;

const SkillRow SkillTable[4] = {{1.0, 0}, {0.51, 4}, {0.75, 10}, {1.0, 0}};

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

Choice Prioritised(int own, int other)
{
    CellList& list = sharedList;
    for (int n = 4; n >= 1; --n) {
        int count = FindCells(own, n, list);
        if (count > 0)
            return {ChooseCell(list, count), true, true};
        count = FindCells(other, n, list);
        if (count > 0)
            return {ChooseCell(list, count), true, false};
    }
    return {};
}

// Any empty cell, drawn at random; (0, 0) on a full board.
CellRef RandomEmptyCell()
{
    // A stone count out of step with the board must not turn the search for a free cell
    // into an endless loop.
    if (Cnst::BoardFull())
        return {0, 0};
    const int n = Cnst::BoardSize;
    int x = 0;
    int y = 0;
    do {
        x = 1 + Cnst::RandomBelow(n);
        y = 1 + Cnst::RandomBelow(n);
    } while (Board[x][y] != Cnst::Empty);
    return {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)};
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
    CellList& list = sharedList;
    if (FindCells(Cnst::PlayerStone, 5, list) >= 1) {
        Cnst::GameResult = Cnst::PlayerWon;
        return;
    }
    Cnst::MoveX = 0;
    Cnst::MoveY = 0;
    const Choice choice = Prioritised(Cnst::ComputerStone, Cnst::PlayerStone);
    if (choice.found) {
        Place(choice.cell);
        if (choice.attack && FindCells(Cnst::ComputerStone, 5, list) >= 1) {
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

    const CellRef cell = RandomEmptyCell();
    Cnst::MoveX = cell.x;
    Cnst::MoveY = cell.y;
}

CellRef Hint()
{
    if (Cnst::GameEnding() != Cnst::Ending::None)
        return {0, 0};
    const int skill = Cnst::Skill;
    const std::uint64_t random = Cnst::RandomState();
    Cnst::Skill = 3;
    const Choice choice = Prioritised(Cnst::PlayerStone, Cnst::ComputerStone);
    const CellRef cell = choice.found ? choice.cell : RandomEmptyCell();
    Cnst::Skill = skill;
    Cnst::SetRandomState(random);
    return cell;
}

} // namespace iq
