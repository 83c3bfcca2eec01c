/*
 * Does the board's arithmetic: from cell numbers to pixels and neighbours, and from clicks to
 * velocities and aim steps. The functions keep no state and depend only on their arguments and the
 * constants of the header. Cells are numbered row by row, and the half-cell shift of odd rows in
 * CellPosition must agree with the diagonals in Neighbours.
 */
#include "Board.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace Board {

TScenePoint CellPosition(int cell)
{
    const int row = cell / columns;
    const int column = cell % columns;
    // Odd rows sit half a cell to the right: the rows interlock as a honeycomb.
    const int x = areaLeft + cellSize * column + (row % 2 == 1 ? cellSize / 2 : 0);
    const int y = areaTop + cellSize * row;
    return {static_cast<double>(x), static_cast<double>(y)};
}

TScenePoint VelocityTowards(int fromX, int fromY, int toX, int toY, int speed)
{
    const double dy = toY - fromY;
    if (toX == fromX)
        return {0, Sign(dy) * static_cast<double>(speed)};
    // Splits the speed by the slope: with speed 10 and a target 30 right and 40 up, m is 4/3, vx
    // is 6 and vy is -8.
    const double m = std::fabs(dy / (toX - fromX));
    const double vx = Sign(toX - fromX) * std::sqrt(static_cast<double>(speed) * speed / (m * m + 1));
    return {vx, Sign(dy) * m * std::fabs(vx)};
}

TScenePoint FireVelocity(int fromX, int fromY, int x, int y)
{
    // The click names where the drop's middle should go; the drop is placed by its corner.
    return VelocityTowards(fromX, fromY, x - 15, y - 15, dropSpeed);
}

bool Touches(int dropX, int dropY, int ballX, int ballY)
{
    const int dx = ballX - dropX;
    const int dy = ballY - dropY;
    return dx * dx + dy * dy < touchDistance * touchDistance;
}

bool InFireArea(int x, int y)
{
    return x >= areaLeft && x <= areaRight && y >= areaTop && y <= areaBottom;
}

bool MeetsWall(double x, double width, double vx)
{
    return (x + width - 10 > areaRight && vx > 0) || (x < areaLeft && vx < 0);
}

bool SticksTooLow(double y)
{
    return y + 30 > bottomY;
}

int Neighbours(int cell, std::array<int, 6>& found)
{
    const int column = cell % columns;
    const int row = cell / columns;
    // An odd row is shifted right, so its diagonal neighbours are in the same column and the next;
    // an even row has them in the same column and the one before.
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

int AimFrame(int x, int y, double pivotX, double pivotY)
{
    double d = pivotY - y;
    if (d <= 0)
        d = 1e-10;
    const double theta = std::atan((x - pivotX) / d);
    const double degrees = (theta + std::numbers::pi / 2) * 180 / std::numbers::pi;
    // Straight up is 90 here. A point 45 degrees to the right gives about 135, and 135 / 10 - 1 is
    // step 12.
    return Truncated(degrees) / 10 - 1;
}

TScenePoint LauncherSpot(double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    return {pivotX + launcherRadius * std::sin(a) - 5, pivotY - launcherRadius * std::cos(a) - 5};
}

TScenePoint LauncherSpotForFrame(int frame)
{
    return LauncherSpot(frame * 10 - 80);
}

} // namespace Board
