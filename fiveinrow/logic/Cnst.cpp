#include "Cnst.h"

#include "iq.h"

#include <algorithm>
#include <cstring>

namespace Cnst {

std::uint8_t Board[GridSide][GridSide];
std::uint16_t BoardSize = 10;
std::uint16_t GameResult = InPlay;
std::uint16_t MoveX = 0;
std::uint16_t MoveY = 0;
std::int32_t StoneCount = 0;
std::uint16_t PlayerMoves = 0;
int Skill = 2;

namespace {

// A 64-bit linear congruential generator; each draw takes its high 32 bits and scales
// them to the bound, so every draw is exactly one step whatever the bound.
std::uint64_t randomState = 0x9e3779b97f4a7c15ULL;

bool OnBoard(int x, int y)
{
    return x >= 1 && x <= BoardSize && y >= 1 && y <= BoardSize;
}

} // namespace

void Randomize(std::uint64_t seed)
{
    randomState = seed ^ 0x9e3779b97f4a7c15ULL;
}

int RandomBelow(int r)
{
    randomState = randomState * 6364136223846793005ULL + 1442695040888963407ULL;
    const std::uint64_t high = randomState >> 32;
    return r <= 0 ? 0 : static_cast<int>((high * static_cast<std::uint64_t>(r)) >> 32);
}

void NewGame()
{
    // Sizes outside the storage bound would write past the grid.
    BoardSize = std::clamp<std::uint16_t>(BoardSize, MinBoardSize, MaxBoardSize);
    std::memset(Board, Empty, sizeof Board);
    GameResult = InPlay;
    StoneCount = 0;
    PlayerMoves = 0;
    const int n = BoardSize;
    for (int i = 0; i <= n + 1; ++i) {
        Board[0][i] = FrameCell;
        Board[n + 1][i] = FrameCell;
        Board[i][0] = FrameCell;
        Board[i][n + 1] = FrameCell;
    }
}

bool PlayerMayMove(int x, int y)
{
    return GameResult == InPlay && OnBoard(x, y) && Board[x][y] == Empty;
}

TurnOutcome PlayerTurn(int x, int y)
{
    TurnOutcome outcome;
    if (!PlayerMayMove(x, y))
        return outcome;
    outcome.accepted = true;

    PlayerMoves += 1;
    MoveX = static_cast<std::uint16_t>(x);
    MoveY = static_cast<std::uint16_t>(y);
    Board[x][y] = PlayerStone;
    StoneCount += 1;

    iq::CompMove();
    StoneCount += 1;
    if (GameResult == PlayerWon)
        return outcome;

    // The opponent names a random cell without taking it; the turn places it here.
    if (OnBoard(MoveX, MoveY) && Board[MoveX][MoveY] == Empty)
        Board[MoveX][MoveY] = ComputerStone;
    outcome.computerMoved = OnBoard(MoveX, MoveY) && Board[MoveX][MoveY] == ComputerStone;
    return outcome;
}

WinningLines WinningRuns(int x, int y)
{
    WinningLines lines;
    if (!OnBoard(x, y))
        return lines;
    const int n = BoardSize;
    const std::uint8_t s = Board[x][y];
    const auto count = [&](int dx, int dy) {
        int k = 0;
        for (int cx = x + dx, cy = y + dy; cx >= 1 && cx <= n && cy >= 1 && cy <= n && Board[cx][cy] == s;
             cx += dx, cy += dy)
            ++k;
        return k;
    };
    const int up = count(0, -1);
    const int down = count(0, 1);
    const int left = count(-1, 0);
    const int right = count(1, 0);
    const int downRight = count(1, 1);
    const int upRight = count(1, -1);
    const int downLeft = count(-1, 1);
    const int upLeft = count(-1, -1);

    const auto add = [&](int x1, int y1, int x2, int y2) { lines.segments[lines.count++] = {x1, y1, x2, y2}; };
    if (up + down > 3)
        add(x, y - up, x, y + down);
    if (left + right > 3)
        add(x - left, y, x + right, y);
    if (upLeft + downRight > 3)
        add(x - upLeft, y - upLeft, x + downRight, y + downRight);
    if (downLeft + upRight > 3)
        add(x - downLeft, y + downLeft, x + upRight, y - upRight);
    return lines;
}

} // namespace Cnst
