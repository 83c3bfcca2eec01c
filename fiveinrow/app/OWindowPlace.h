#pragma once

#include <QMargins>
#include <QPoint>

class QByteArray;
class QWidget;

// Where the window system really shows a top-level window, asked of the display server at
// the moment it is needed. The toolkit keeps its own idea of a window's position from the
// window manager's notices, and that idea can stay wrong after the manager reparents and
// places a new window; whatever places a menu or moves the window must not trust it. Where
// the server cannot be asked (no X11), the toolkit's idea is all there is.
namespace OWindowPlace {

// The screen position of the window's client area.
QPoint ClientOrigin(const QWidget& window);

// The frame the window manager draws around the client area; none when it draws nothing or
// has not said yet.
QMargins FrameExtents(const QWidget& window);

// The frame the window manager will draw around the window, also before the window is first
// shown: then the manager is asked for it and given a moment to answer. None when it draws
// nothing or does not answer, or when the window has no X window yet: the caller makes it with
// QWidget::create(), never with winId(), which marks a widget native and makes the toolkit
// turn every other child of its parent into a native window too.
QMargins ExpectedFrameExtents(QWidget& window);

// Asks the window manager to put the client area's top-left at the point.
void MoveClient(QWidget& window, QPoint origin);

// Makes the window come up normal, not minimised, when it is next mapped. The toolkit
// leaves the start-minimised hint of an earlier minimise on the window after the window
// manager has restored it, so a window hidden and shown again would come back minimised.
void MapNormal(QWidget& window);

// Hands the display server every request made so far, at once, instead of when the event
// loop next runs: a window hidden before slow work is then gone before the work starts.
void SendNow();

// Whether a native event tells that the window manager has (re)drawn the window's frame.
bool IsFrameChange(const QByteArray& eventType, void* message, const QWidget& window);

} // namespace OWindowPlace
