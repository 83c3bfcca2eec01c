#pragma once

#include <array>

// A point of the play window's scene.
struct TScenePoint
{
    double x = 0;
    double y = 0;
};

// The board's geometry and the pure rules of aiming and flight, shared by the game, its
// window and the tools that look ahead. Positions are the top left corners of the
// stains' pictures, in scene pixels.
namespace Board {

constexpr int columns = 17;
constexpr int rows = 15;
constexpr int cellCount = columns * rows;
// The distance between neighbouring cells of a row, and between rows.
constexpr int cellSize = 30;
constexpr int colourTotal = 6;
// The play area: a click inside fires.
constexpr int areaLeft = 134;
constexpr int areaRight = 660;
constexpr int areaTop = 43;
constexpr int areaBottom = 500;
constexpr double launcherRadius = 47;
// The centre of the launcher's turn.
constexpr double pivotX = 397;
constexpr double pivotY = 543;
// The tube turns in steps of ten degrees: step 0 points 80 degrees left of straight up,
// step 8 straight up and step 16 80 degrees right.
constexpr int aimSteps = 17;
constexpr int straightUpAim = 8;
// Pixels a drop flies per tick.
constexpr int dropSpeed = 10;
// The width a flying drop takes against the side walls.
constexpr double dropWidth = 45;
// A drop whose top is above this line sticks; one that sticks with its bottom below
// bottomY loses the game.
constexpr double ceilingY = 43;
constexpr double bottomY = 495;
// A drop sticks when its top left corner comes closer than this to a stain's.
constexpr int touchDistance = 21;

TScenePoint CellPosition(int cell);
TScenePoint VelocityTowards(int fromX, int fromY, int toX, int toY, int speed);
// The velocity of a drop fired from (fromX, fromY) by a click at (x, y).
TScenePoint FireVelocity(int fromX, int fromY, int x, int y);
// Whether a drop at (dropX, dropY) touches a stain at (ballX, ballY) (whole pixels).
bool Touches(int dropX, int dropY, int ballX, int ballY);
// Whether a click at (x, y) is on the board, where it fires.
bool InFireArea(int x, int y);
// Whether a drop of the given width flying at vx from x meets a side wall now.
bool MeetsWall(double x, double width, double vx);
// Whether a drop that sticks at y leaves the board at the bottom.
bool SticksTooLow(double y);
// The cells touching cell, in the order the flood fill visits them; returns how many.
int Neighbours(int cell, std::array<int, 6>& found);
// The aim step that points at (x, y) from the pivot; -1 or aimSteps lie outside the tube's
// turn.
int AimFrame(int x, int y, double pivotX, double pivotY);
// Where the armed drop sits for a launcher turned by degrees from straight up.
TScenePoint LauncherSpot(double degrees);
// Where the armed drop sits while the tube shows aim step frame.
TScenePoint LauncherSpotForFrame(int frame);

// Of the cells for which isEmpty is true, the one nearest to (x, y); the lowest number
// wins a tie. -1 when no cell is empty.
template <typename TIsEmpty> int NearestEmptyCellWhere(TIsEmpty isEmpty, int x, int y)
{
    int best = 2000000;
    int found = -1;
    for (int cell = 0; cell < cellCount; ++cell) {
        if (!isEmpty(cell))
            continue;
        const TScenePoint at = CellPosition(cell);
        const double dx = at.x - x;
        const double dy = at.y - y;
        const double distance = dx * dx + dy * dy;
        if (distance < best) {
            best = static_cast<int>(distance);
            found = cell;
        }
    }
    return found;
}

inline int Truncated(double value)
{
    return static_cast<int>(value);
}

inline int Sign(double value)
{
    return (value > 0) - (value < 0);
}

} // namespace Board
