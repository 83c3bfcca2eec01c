/*
 * Pure geometry on plain values: centring a window, bounding its size and testing a rounded
 * outline.
 */
#include "Placement.h"

TPoint PlacedOrigin(int placement, const TRectI& reference, TSize scene, TPoint current)
{
    if (placement == 0 || scene.width == 0 || scene.height == 0)
        return current;
    TPoint origin = current;
    // An 800 wide scene over a reference from 0 to 1024 starts at 112; a larger scene starts
    // before the reference's left edge.
    if ((placement & 3) != 0)
        origin.x = static_cast<int>(reference.left + (reference.Width() - scene.width) * 0.5);
    if ((placement & 12) != 0)
        origin.y = static_cast<int>(reference.top + (reference.Height() - scene.height) * 0.5);
    return origin;
}

TSize LimitToScreen(TSize client, TSize screen)
{
    const auto limit = [](int wanted, int available) {
        // An unknown screen extent (zero or less) does not limit a positive size.
        return wanted <= 0 || (available > 0 && wanted > available) ? available : wanted;
    };
    return {limit(client.width, screen.width), limit(client.height, screen.height)};
}

bool InsideRoundedRect(int x, int y, TSize size, TSize ellipse)
{
    if (x < 0 || y < 0 || x >= size.width || y >= size.height)
        return false;
    const double radiusX = ellipse.width / 2.0;
    const double radiusY = ellipse.height / 2.0;
    if (radiusX <= 0 || radiusY <= 0)
        return true;
    const double px = x + 0.5;
    const double py = y + 0.5;
    // Picks the nearest corner ellipse's centre, or the pixel itself between corners, making that
    // distance zero. With size 100 and ellipse 20, pixel (0, 0) gives 0.95² + 0.95² > 1: outside.
    const double centreX = px < radiusX ? radiusX : (px > size.width - radiusX ? size.width - radiusX : px);
    const double centreY = py < radiusY ? radiusY : (py > size.height - radiusY ? size.height - radiusY : py);
    const double dx = (px - centreX) / radiusX;
    const double dy = (py - centreY) / radiusY;
    return dx * dx + dy * dy <= 1.0;
}
