#pragma once

// Window geometry shared by the backends.

#include "PlatformTypes.h"

// Where a new window goes: with any horizontal placement bit (1 or 2) its left edge moves
// to the middle of the reference rectangle less half the scene width, with any vertical
// bit (4 or 8) its top likewise (truncated to whole pixels). Placement 0 or an empty scene
// leaves the window where it is.
TPoint PlacedOrigin(int placement, const TRectI& reference, TSize scene, TPoint current);

// A client size no larger than the screen; a zero or negative extent takes the screen's.
TSize LimitToScreen(TSize client, TSize screen);

// Whether the pixel (x, y) lies inside a rectangle of the given size whose corners are
// rounded by quarters of an ellipse of the given size (a round-rectangle region).
bool InsideRoundedRect(int x, int y, TSize size, TSize ellipse);
