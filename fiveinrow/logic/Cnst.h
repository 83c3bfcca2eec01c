#pragma once

#include <cstdint>
#include <vector>

// The state of one five-in-a-row game, shared by the rules, the opponent and the window.
// Like the rest of the game it is module-level: one game per program.
namespace Cnst {

constexpr int GridSide = 102;
constexpr int MaxBoardSize = 100;
constexpr int MinBoardSize = 5;

enum Cell : std::uint8_t
{
    Empty = 0,
    PlayerStone = 1,
    ComputerStone = 2,
    FrameCell = 255
};

enum Result : std::uint16_t
{
    InPlay = 0,
    PlayerWon = 1,
    ComputerWon = 2,
    Draw = 100
};

// Board[x][y]: x the column from the left, y the row from the top; the playing cells are
// 1..BoardSize on both axes and the ring around them holds FrameCell. Column-major, so
// cell (x, y) is byte x * GridSide + y.
extern std::uint8_t Board[GridSide][GridSide];

extern std::uint16_t BoardSize;  // N, the side of the playing area (default 10)
extern std::uint16_t GameResult; // a Result
extern std::uint16_t MoveX;      // the cell of the last move
extern std::uint16_t MoveY;
extern std::int32_t StoneCount; // stones of both sides, for the draw test
extern std::uint16_t PlayerMoves;
extern int Skill; // 1 weakest .. 3 strongest (default 2), 4 the Master

// What wins, and what black (the side that moved first) may not play.
enum class RuleSet : std::uint8_t
{
    Freestyle, // five or more in a row wins
    Standard,  // exactly five wins, for both sides; six or more wins nothing
    Renju      // black wins with exactly five only and may not play an overline, a double four
               // or a double three; white wins with five or more
};

enum class FirstMover : std::uint8_t
{
    Player,
    Computer,
    Alternate // the other side from the game before
};

extern RuleSet Rules;        // default Freestyle
extern FirstMover FirstMove; // default Player

// The program's one pseudo-random generator. RandomBelow(r) is uniform in 0..r-1 and 0
// for r = 0; every call, whatever r, advances the generator by exactly one step.
void Randomize(std::uint64_t seed);
int RandomBelow(int r);

// The generator's whole state, so that a look ahead (the hint) leaves the game's sequence
// of draws as it was.
std::uint64_t RandomState();
void SetRandomState(std::uint64_t state);

// A playing cell; (0, 0) stands for none.
struct Point
{
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// Empties the board of the current BoardSize and writes its frame, and forgets the turns
// played; MoveX and MoveY keep their values.
void NewGame();

// What one player's turn did.
struct TurnOutcome
{
    bool accepted = false;      // false: the move was refused and nothing changed
    bool computerMoved = false; // the computer put a stone on (MoveX, MoveY)
    bool forbidden = false;     // refused because the rules forbid the point to the player
};

// Starts an empty game as NewGame does, then lets the computer begin when FirstMove says so
// (Alternate: when the player began the game before). The computer's first stone goes on the
// centre, (N/2 + 1, N/2 + 1); on an even board the lower right of the four central cells.
TurnOutcome StartGame();

// The computer made the first move of this game.
bool ComputerBegan();

// Says who moved first in a position set up stone by stone, as a tournament manager hands it
// over; a new game forgets it.
void SetComputerBegan(bool began);

// The stone of the side that moved first in this game: black, to the renju rules.
std::uint8_t BlackStone();

// Whether a run of side must be exactly five to win under the current rules.
bool NeedsExactFive(int side);

// True when side has a winning run on the board under the current rules.
bool HasWin(int side);

// True under renju when a black stone on the empty playing cell (x, y) would be forbidden.
bool ForbiddenForBlack(int x, int y);

// True when the rules forbid the empty playing cell (x, y) to the player: under renju, when
// the player is black and the point is forbidden to black. The window marks these points.
bool ForbiddenForPlayer(int x, int y);

// True when the game is in play, the playing cell (x, y) is empty and the rules allow it to
// the player.
bool PlayerMayMove(int x, int y);

// The whole turn that starts with a click on (x, y): the player's stone, the computer's
// reply (including its random fallback move), and the counters. Refuses, changing
// nothing, a cell outside 1..BoardSize, an occupied cell or a finished game.
TurnOutcome PlayerTurn(int x, int y);

// How a game has ended, for the window to say so.
enum class Ending
{
    None,
    PlayerFive,
    ComputerFive,
    Draw,
    FullBoard
};

// No playing cell is empty.
bool BoardFull();

// Ended by a five, a draw, or a board the computer's reply filled (which leaves GameResult
// at InPlay, but no cell for the player).
Ending GameEnding();

// Takes back the last turn: the player's stone and the computer's reply, if it made one.
// Everything the turn changed returns to what it was before it, so a finished game goes
// on. False, changing nothing, when no turn has been played since the game started (a game
// the computer began keeps its first stone).
bool Undo();

// The turns played since the game started.
int TurnsPlayed();

// The computer's stone of the last turn; none when no turn was played or the last one got
// no reply (a player's five, a draw).
Point LastComputerStone();

// The stones in the order they were played: the computer's first stone when it began, then
// the player's and the computer's reply, turn by turn.
std::vector<Point> Moves();

// Sets up, on an empty board of the side, the unfinished game whose stones were played in
// this order (the player's first, or the computer's when computerBegan, then alternately),
// with its counters and turns as if it had been played, so that it can be taken back as
// well. Refuses, leaving an empty board of the side (or of the current side, for a side
// outside 5..MaxBoardSize), a list that names a cell outside the board or twice, does not
// end with the computer's stone, or holds a win under the current rules or fills the board.
bool Resume(int size, const std::vector<Point>& moves, bool computerBegan = false);

// One run of five or more equal stones through the last move, from one end to the other.
struct Segment
{
    int x1, y1, x2, y2;
};

struct WinningLines
{
    int count = 0;
    Segment segments[4];
};

// The winning runs through (x, y): vertical, horizontal, falling diagonal, rising diagonal,
// in that order, each only when it holds at least five stones (exactly five where the rules
// ask it of the side).
WinningLines WinningRuns(int x, int y);

} // namespace Cnst
