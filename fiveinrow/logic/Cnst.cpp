/*
 * Holds the position of one game and moves it from turn to turn, with a history that lets the
 * latest turn be taken back. A game begins by clearing and framing the board. Each accepted player
 * move then runs the opponent from iq, which leaves its answer in the shared MoveX, MoveY and
 * GameResult, and the pair of moves goes on a stack. Undo pops that stack, and Resume rebuilds it
 * from a move list without running the opponent. Rule checks read the same board, and who moved
 * first decides which side the renju limits bind.
 */
#include "Cnst.h"

#include "CnstRules.h"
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
RuleSet Rules = RuleSet::Freestyle;
FirstMover FirstMove = FirstMover::Player;

namespace {

// What one turn changed, to take it back: the player's stone, the computer's (0, 0 when it
// placed none) and the last move before the turn. Every turn adds two to StoneCount and one
// to PlayerMoves and starts from a game in play, so those need no record.
struct TPlayedTurn
{
    // Playing cells start at 1, so a computerX of 0 is enough to mean "no reply"; Undo and Moves
    // test only that.
    std::uint16_t playerX, playerY;
    std::uint16_t computerX, computerY;
    std::uint16_t moveXBefore, moveYBefore;
};

// A turn places at least one stone, so a board of the largest side holds no more turns.
constexpr int MaxTurns = MaxBoardSize * MaxBoardSize;
// Used as a stack: only the entries below turnCount are valid, and resetting the count is all it
// takes to forget a game.
TPlayedTurn turns[MaxTurns];
int turnCount = 0;

// The computer's first stone, when it began this game; undo never takes it back.
bool computerBegan = false;
Point opening;

// A 64-bit linear congruential generator; each draw takes its high 32 bits and scales
// them to the bound, so every draw is exactly one step whatever the bound.
std::uint64_t randomState = 0x9e3779b97f4a7c15ULL;

// Judges by the current BoardSize, so the frame cells at 0 and BoardSize + 1 count as outside.
bool OnBoard(int x, int y)
{
    return x >= 1 && x <= BoardSize && y >= 1 && y <= BoardSize;
}

} // namespace

// The same seed gives the same draws. Seed 0 gives the state the program starts with, as XOR with
// 0 leaves the constant unchanged.
void Randomize(std::uint64_t seed)
{
    randomState = seed ^ 0x9e3779b97f4a7c15ULL;
}

std::uint64_t RandomState()
{
    return randomState;
}

void SetRandomState(std::uint64_t state)
{
    randomState = state;
}

int RandomBelow(int r)
{
    randomState = randomState * 6364136223846793005ULL + 1442695040888963407ULL;
    const std::uint64_t high = randomState >> 32;
    // Scaling keeps the result below r without a division: with r = 10, a high half of 0x80000000
    // gives 5 and the largest, 0xFFFFFFFF, gives 9. The state has already advanced by the time a
    // bound of 0 or less returns 0.
    return r <= 0 ? 0 : static_cast<int>((high * static_cast<std::uint64_t>(r)) >> 32);
}

void NewGame()
{
    // Sizes outside the storage bound would write past the grid.
    BoardSize = std::clamp<std::uint16_t>(BoardSize, MinBoardSize, MaxBoardSize);
    // Clears the whole grid, not just the playing area: the frame of a smaller game before, such
    // as index 11 for side 10, would otherwise stand inside a larger board.
    std::memset(Board, Empty, sizeof Board);
    GameResult = InPlay;
    StoneCount = 0;
    PlayerMoves = 0;
    turnCount = 0;
    computerBegan = false;
    opening = {};
    const int n = BoardSize;
    // The frame lets RunThrough walk a line without bounds tests, since 255 equals neither stone.
    // At side 100 it reaches index 101, the last one in the grid.
    for (int i = 0; i <= n + 1; ++i) {
        Board[0][i] = FrameCell;
        Board[n + 1][i] = FrameCell;
        Board[i][0] = FrameCell;
        Board[i][n + 1] = FrameCell;
    }
}

TurnOutcome StartGame()
{
    // Must be worked out before NewGame, which clears computerBegan and with it the memory of who
    // began the last game. The flag starts false, so a first game under Alternate is opened by the
    // computer.
    const bool computerFirst =
        FirstMove == FirstMover::Computer || (FirstMove == FirstMover::Alternate && !computerBegan);
    NewGame();
    TurnOutcome outcome;
    if (!computerFirst)
        return outcome;
    // Side 15 gives 8, the exact middle; side 10 gives 6. The opening is kept outside the turn
    // stack, so PlayerMoves stays 0 and Undo cannot reach it.
    const int centre = BoardSize / 2 + 1;
    computerBegan = true;
    opening = {centre, centre};
    Board[centre][centre] = ComputerStone;
    MoveX = static_cast<std::uint16_t>(centre);
    MoveY = static_cast<std::uint16_t>(centre);
    StoneCount = 1;
    outcome.accepted = true;
    outcome.computerMoved = true;
    return outcome;
}

bool ComputerBegan()
{
    return computerBegan;
}

// Changes the flag alone, leaving the board and the opening as they are. BlackStone follows it,
// and so do the renju answers.
void SetComputerBegan(bool began)
{
    computerBegan = began;
}

std::uint8_t BlackStone()
{
    return computerBegan ? ComputerStone : PlayerStone;
}

bool NeedsExactFive(int side)
{
    return Rules == RuleSet::Standard || (Rules == RuleSet::Renju && side == BlackStone());
}

bool HasWin(int side)
{
    // Freestyle leaves the search to iq. The other rule sets measure the run through every stone
    // of the side, because a run's full length decides whether it is exactly five.
    if (Rules == RuleSet::Freestyle)
        return iq::HasFive(side);
    const bool exact = NeedsExactFive(side);
    const int n = BoardSize;
    for (int x = 1; x <= n; ++x)
        for (int y = 1; y <= n; ++y)
            if (Board[x][y] == side)
                for (int d = 0; d < 4; ++d)
                    if (RunWins(RunThrough(Board, x, y, d, side), exact))
                        return true;
    return false;
}

bool ForbiddenForBlack(int x, int y)
{
    // The four-argument overload puts trial stones on Board itself and removes them before it
    // returns. OnBoard is tested first so that it never starts from a cell outside the playing
    // area.
    return Rules == RuleSet::Renju && OnBoard(x, y) && ForbiddenForBlack(Board, x, y, BlackStone());
}

bool ForbiddenForPlayer(int x, int y)
{
    return BlackStone() == PlayerStone && ForbiddenForBlack(x, y);
}

bool PlayerMayMove(int x, int y)
{
    return GameResult == InPlay && OnBoard(x, y) && Board[x][y] == Empty && !ForbiddenForPlayer(x, y);
}

TurnOutcome PlayerTurn(int x, int y)
{
    TurnOutcome outcome;
    if (!PlayerMayMove(x, y)) {
        // An occupied cell is not reported as forbidden, because the rule check answers false for
        // any cell that is not empty.
        outcome.forbidden = GameResult == InPlay && OnBoard(x, y) && ForbiddenForPlayer(x, y);
        return outcome;
    }
    outcome.accepted = true;
    TPlayedTurn& turn = turns[turnCount++];
    // Saves the previous last move before MoveX and MoveY are overwritten below; Undo restores
    // them from here. The zeros stand until a reply is known.
    turn = {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), 0, 0, MoveX, MoveY};

    PlayerMoves += 1;
    MoveX = static_cast<std::uint16_t>(x);
    MoveY = static_cast<std::uint16_t>(y);
    Board[x][y] = PlayerStone;
    StoneCount += 1;

    iq::CompMove();
    // Counted even when no reply is placed, which is why Undo can always subtract two.
    StoneCount += 1;
    if (GameResult == PlayerWon)
        return outcome;

    // The opponent names a random cell without taking it; the turn places it here.
    if (OnBoard(MoveX, MoveY) && Board[MoveX][MoveY] == Empty)
        Board[MoveX][MoveY] = ComputerStone;
    // Reads the board rather than assuming a reply: if MoveX and MoveY still name the player's
    // cell, the stone there is not the computer's and the record keeps its zeros.
    outcome.computerMoved = OnBoard(MoveX, MoveY) && Board[MoveX][MoveY] == ComputerStone;
    if (outcome.computerMoved) {
        turn.computerX = MoveX;
        turn.computerY = MoveY;
    }
    return outcome;
}

bool BoardFull()
{
    const int n = BoardSize;
    for (int x = 1; x <= n; ++x)
        for (int y = 1; y <= n; ++y)
            if (Board[x][y] == Empty)
                return false;
    return true;
}

Ending GameEnding()
{
    switch (GameResult) {
    case PlayerWon:
        return Ending::PlayerFive;
    case ComputerWon:
        return Ending::ComputerFive;
    case Draw:
        return Ending::Draw;
    default:
        // A full board is looked for only when no result was set, so a win on the last empty cell
        // is still reported as a win.
        return BoardFull() ? Ending::FullBoard : Ending::None;
    }
}

bool Undo()
{
    if (turnCount == 0)
        return false;
    const TPlayedTurn& turn = turns[--turnCount];
    if (turn.computerX != 0)
        Board[turn.computerX][turn.computerY] = Empty;
    Board[turn.playerX][turn.playerY] = Empty;
    StoneCount -= 2;
    PlayerMoves -= 1;
    MoveX = turn.moveXBefore;
    MoveY = turn.moveYBefore;
    // PlayerTurn accepts a move only while the game is in play, so this is the result every turn
    // started from.
    GameResult = InPlay;
    return true;
}

int TurnsPlayed()
{
    return turnCount;
}

Point LastComputerStone()
{
    // The computer's opening stone belongs to no turn, so before the player's first move the
    // answer is (0, 0).
    if (turnCount == 0)
        return {};
    const TPlayedTurn& turn = turns[turnCount - 1];
    return {turn.computerX, turn.computerY};
}

// For an unfinished game the list has the order Resume expects, given the same board side and the
// ComputerBegan flag.
std::vector<Point> Moves()
{
    std::vector<Point> moves;
    if (computerBegan)
        moves.push_back(opening);
    for (int i = 0; i < turnCount; ++i) {
        moves.push_back({turns[i].playerX, turns[i].playerY});
        if (turns[i].computerX != 0)
            moves.push_back({turns[i].computerX, turns[i].computerY});
    }
    return moves;
}

bool Resume(int size, const std::vector<Point>& played, bool computerFirst)
{
    if (size >= MinBoardSize && size <= MaxBoardSize)
        BoardSize = static_cast<std::uint16_t>(size);
    NewGame();
    // Clears again because stones may already have been placed when a later move proves bad.
    const auto refuse = [] {
        NewGame();
        return false;
    };
    std::vector<Point> moves = played;
    if (computerFirst) {
        if (moves.empty() || !OnBoard(moves.front().x, moves.front().y))
            return refuse();
        computerBegan = true;
        opening = moves.front();
        Board[opening.x][opening.y] = ComputerStone;
        MoveX = static_cast<std::uint16_t>(opening.x);
        MoveY = static_cast<std::uint16_t>(opening.y);
        StoneCount = 1;
        moves.erase(moves.begin());
    }
    // With the opening removed, the rest must form pairs of player's stone and reply. A side
    // outside the limits was never copied to BoardSize, so the comparison catches it.
    if (BoardSize != size || moves.size() % 2 != 0)
        return refuse();
    for (std::size_t i = 0; i < moves.size(); i += 2) {
        const Point player = moves[i];
        const Point computer = moves[i + 1];
        // Testing against the board as it fills catches repeated cells, even a reply on the
        // player's stone of the same pair, which is already down.
        if (!OnBoard(player.x, player.y) || Board[player.x][player.y] != Empty)
            return refuse();
        Board[player.x][player.y] = PlayerStone;
        if (!OnBoard(computer.x, computer.y) || Board[computer.x][computer.y] != Empty)
            return refuse();
        Board[computer.x][computer.y] = ComputerStone;
        turns[turnCount++] = {static_cast<std::uint16_t>(player.x),
                              static_cast<std::uint16_t>(player.y),
                              static_cast<std::uint16_t>(computer.x),
                              static_cast<std::uint16_t>(computer.y),
                              MoveX,
                              MoveY};
        MoveX = static_cast<std::uint16_t>(computer.x);
        MoveY = static_cast<std::uint16_t>(computer.y);
        StoneCount += 2;
        PlayerMoves += 1;
    }
    // Only a game that would still be going on was kept.
    if (HasWin(PlayerStone) || HasWin(ComputerStone) || BoardFull())
        return refuse();
    return true;
}

WinningLines WinningRuns(int x, int y)
{
    WinningLines lines;
    if (!OnBoard(x, y))
        return lines;
    const int n = BoardSize;
    const std::uint8_t s = Board[x][y];
    // Counts the equal neighbours in one direction, leaving out (x, y) itself; y grows downwards,
    // so up is dy = -1.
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

    const auto add = [&](int x1, int y1, int x2, int y2) {
        lines.segments[lines.count++] = {x1, y1, x2, y2};
    };
    // Under the exact-five rules a six beside a five is no winning line.
    const bool exact = NeedsExactFive(s);
    // The 1 is the stone at (x, y). With x = 7, two stones to the left and two to the right make
    // 5, and the segment runs from column 5 to 9; three and two make 6, which fails when exactly
    // five is required.
    const auto wins = [&](int a, int b) { return RunWins(a + b + 1, exact); };
    if (wins(up, down))
        add(x, y - up, x, y + down);
    if (wins(left, right))
        add(x - left, y, x + right, y);
    if (wins(upLeft, downRight))
        add(x - upLeft, y - upLeft, x + downRight, y + downRight);
    if (wins(downLeft, upRight))
        add(x - downLeft, y + downLeft, x + upRight, y - upRight);
    return lines;
}

} // namespace Cnst
