#pragma once

#include "PlatformTypes.h"
#include "ScreenCopy.h"

#include <span>
#include <vector>

// How a window shows its scene when the two differ in size: the scene scaled by one
// factor on both axes (its shape kept) and placed at (left, top) of the window; what the
// scene does not cover are bars. A window on a screen of twice the usual density shows its
// scene at twice the size, one on a screen too small for it smaller, and a full-screen
// window as large as fits. The game itself never sees the difference: its input is
// mapped back to scene pixels.
struct TViewport
{
    TSize scene;
    TSize window;
    double scale = 1;
    int left = 0;
    int top = 0;

    // The window of the scene's size times scale (rounded), the scene filling it.
    static TViewport Scaled(TSize scene, double scale);
    // The largest scale at which the scene fits the window whole, centred in it.
    static TViewport Fit(TSize scene, TSize window);

    // The scene shown pixel for pixel, nothing else to do.
    bool IsIdentity() const;
    // The scene pixel under a window pixel, kept inside the scene.
    TPoint ToScene(TPoint windowPoint) const;
    // The window pixels that show a scene rectangle, cut to the window.
    TRectI ToWindow(const TRectI& sceneRect) const;
};

// The scale of a desktop for a window of the given size: the desktop's own scale
// (1 or more), lowered so that the window fits the work area. Only whole scales above 1
// are used, so that enlarged pictures stay sharp; a window too large for the work area
// is scaled down as much as it must.
double WindowScale(TSize scene, int desktopScale, TSize workArea);

// Shows rectangles of the scene on a client image through the viewport: each lands on
// the window pixels that show it, enlarged by repeating pixels at whole scales and
// filtered at any other. No rectangles means the whole scene, and the bars around it are
// painted black. Returns the image rectangles written.
std::vector<TRectI> ScaleToScreen(const TPixelBuffer& source, std::span<const TRectI> rects,
                                  const TScreenImage& screen, const TViewport& view);
