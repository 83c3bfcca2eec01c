#pragma once

// Windows on a virtual display as the X tools report them, and a window manager for the tests
// that need dragging and maximising.

#include "Process.h"

#include <optional>
#include <string>

namespace harness {

struct TGeometry
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where the window system shows a window's client area, in screen coordinates, and its
// size. (xdotool reports a managed window's position off by its frame.)
TGeometry ClientArea(const std::string& window);

// Starts openbox on the display and waits until it manages windows; false when it did
// not come up.
bool StartWindowManager(std::optional<TChild>& manager);

} // namespace harness
