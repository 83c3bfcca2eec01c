#pragma once

class QWidget;

// A top-level window's first picture handed to the window system before the window is mapped,
// as the window's background, which the X server draws the moment it maps the window: the
// window appears drawn, never blank while its first paint is on its way. Once the toolkit has
// painted the window itself the background is given back, so that nothing stale is ever shown
// again. Under Wayland, which shows no window before its first picture, both do nothing.
namespace OFirstPicture {

// Renders the window as it will first be painted and sets it as its background; called
// between its creation and its map (from its first show event).
void Set(QWidget& window);

// Back to the toolkit's own: no background.
void Clear(QWidget& window);

} // namespace OFirstPicture
