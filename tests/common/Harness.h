#pragma once

// What the tests that drive real programs share: child processes, virtual displays, a window
// manager, waits and screenshots. (The Xlib connection is in XScreen.h, the Wayland desktop in
// WaylandSession.h.)

#include "Process.h"
#include "Screenshot.h"
#include "VirtualDisplay.h"
#include "Wait.h"
#include "Windows.h"
