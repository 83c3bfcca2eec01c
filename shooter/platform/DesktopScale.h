#pragma once

#include <string_view>

// How much larger than usual the desktop draws its windows: 2 on a screen set up for
// twice the usual density. Desktops say it in two ways: GDK_SCALE in the environment
// (a whole factor), or the font resolution "Xft.dpi" among the X server's resources (96
// is the usual density).
int DesktopScaleFrom(const char* gdkScale, std::string_view xResources);

// The same for this session: the environment, and the resources of the X server named by
// DISPLAY when there is one.
int DesktopScale();
