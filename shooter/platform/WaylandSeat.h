#pragma once

#include <optional>

// Whether the Wayland compositor the environment names (WAYLAND_DISPLAY) offers a seat: a
// keyboard and pointer to play with. SDL 2.26 cannot start its Wayland video on a
// compositor without one (it sets up the mouse through the seat it did not find, and ends
// with a segmentation fault), so the platform asks first. None when it cannot tell: the
// Wayland library or the compositor cannot be reached. The library is loaded only for the
// question, so that a game on X11 never loads it.
std::optional<bool> WaylandOffersSeat();
