#pragma once

#include "PlatformTypes.h"
#include "TextFont.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class TTextEngine;

// The system millisecond clock at a moment of the steady (monotonic) clock: milliseconds
// since the machine started, as an unsigned 32-bit value.
std::uint32_t SteadyMilliseconds(std::chrono::steady_clock::time_point moment);

// The operating-system layer under the shooter's framework: raw windows, their input as
// Windows-style messages, presentation of 24-bit buffers, text, clipboard, cursors, message
// boxes, sounds, the shell's "open" and the millisecond clock. One backend drives real
// windows through SDL2; the headless one keeps everything in memory for tests.
//
// Threads: window, input, clipboard, cursor and message-box operations, WaitEvent and
// Present belong to the main thread (the thread that opened the platform). The posting
// operations, Milliseconds, PlaySound, OpenDocument, GetPointerPos and the text operations
// may be called from any thread.
class OPlatform
{
public:
    // Answers whether a client point is a drag area by which the user moves the window.
    using TDragTest = std::function<bool(int x, int y)>;

    OPlatform();
    virtual ~OPlatform();
    OPlatform(const OPlatform&) = delete;
    OPlatform& operator=(const OPlatform&) = delete;

    // The platform the framework works with: there is one per process, installed by the
    // program (or a test) before the first window opens and removed after the last closes.
    static OPlatform* Current();
    static void SetCurrent(OPlatform* platform);

    // Windows. A new window is hidden, has the client size asked for (limited to the
    // screen), is placed as params.placement says and, with an owner, stays above it.
    // Returns 0 when the window cannot be made.
    virtual TWindowId CreateWindow(const TWindowParams& params) = 0;
    virtual void DestroyWindow(TWindowId window) = 0;
    virtual TSize GetClientSize(TWindowId window) = 0;
    // The window's frame in screen coordinates.
    virtual TRectI GetWindowRect(TWindowId window) = 0;
    virtual TSize GetScreenSize() = 0;
    virtual void SetTitle(TWindowId window, std::string_view title) = 0;
    virtual void ShowWindow(TWindowId window) = 0;
    virtual void MinimiseWindow(TWindowId window) = 0;
    // Full screen: the scene as large as the screen allows, its shape kept, with bars
    // where it does not fill the screen. Off again, the window returns to its size and
    // place. The window's scene and the positions its input reports stay as they were.
    virtual void SetFullScreen(TWindowId window, bool fullScreen) = 0;
    virtual bool IsFullScreen(TWindowId window) = 0;
    // A disabled window receives no input from the user; posted messages still arrive.
    virtual void EnableWindow(TWindowId window, bool enabled) = 0;
    virtual void ActivateWindow(TWindowId window) = 0;
    // Cuts the window to a rectangle with rounded corners of the given ellipse size.
    // Returns false where the window system cannot shape windows: it stays rectangular.
    virtual bool SetRoundedOutline(TWindowId window, int ellipseWidth, int ellipseHeight) = 0;
    virtual void SetDragTest(TWindowId window, TDragTest test) = 0;
    // Sends all mouse input to the window, also from outside it; false releases it. A
    // window that loses the capture to another window or by losing the focus is told by
    // a CaptureLost message; releasing it itself sends none.
    virtual void SetMouseCapture(TWindowId window, bool capture) = 0;

    // Input state at the time of the call.
    virtual bool IsKeyDown(int virtualKey) = 0;
    // The pointer in the window's client coordinates. On the main thread it is read from
    // the window system; another thread gets where the main thread last saw it (its
    // mouse events keep that current).
    virtual TPoint GetPointerPos(TWindowId window) = 0;
    virtual void SetCursor(TCursor cursor) = 0;

    // Clipboard text in UTF-8.
    virtual void SetClipboardText(std::string_view text) = 0;
    virtual std::string GetClipboardText() = 0;

    // A modal box with an OK button; parent may be 0.
    virtual void ShowMessageBox(std::string_view caption, std::string_view text, TWindowId parent) = 0;
    // From any thread: takes down a message box that the main thread shows, which then
    // returns as if answered. A platform whose boxes need no taking down does nothing.
    virtual void EndMessageBox() {}

    // The next message, waiting at most timeoutMs milliseconds (a negative value waits
    // for ever). Returns false when none came in time.
    virtual bool WaitEvent(TPlatformEvent& event, int timeoutMs) = 0;

    // Copies rectangles of a buffer to the window's client area; no rectangles means the
    // whole buffer. A buffer of another size than the client area is stretched over it.
    virtual void Present(TWindowId window, const TPixelBuffer& buffer, std::span<const TRectI> rects) = 0;

    // Posting, from any thread. PostPresent is coalesced: while one Present message for a
    // window waits in the queue, further requests for it add nothing.
    virtual void PostKey(TWindowId window, int key) = 0;
    virtual void PostClose(TWindowId window) = 0;
    virtual void PostQuit(int exitCode) = 0;
    virtual void PostPresent(TWindowId window) = 0;

    // The millisecond clock; it wraps around after 49.7 days.
    virtual std::uint32_t Milliseconds() = 0;
    // What the clock above reads at a moment of the steady clock. The engine thread stamps
    // each round with the moment it was due rather than the moment it woke, so that rounds
    // lie exactly 1000 / rate ms apart whatever the wake-up's delay. A platform that keeps a
    // clock of its own (a test's, wound by hand) answers with its time now.
    virtual std::uint32_t MillisecondsAt(std::chrono::steady_clock::time_point moment);
    // Whether the framework's engine thread ticks the windows on this platform, by the
    // clock above. A real desktop always wants it; the headless platform leaves ticking to
    // the test unless the test asks for the thread.
    virtual bool RunsEngineThread() { return true; }

    // A sound file named the game's way ("WAV\Fly.wav"); see OSoundPlayer. Whether the
    // player wants sound at all is for the caller to check.
    virtual void PlaySound(std::string_view name, TSoundMode mode) = 0;
    // Hands a document or web address to the desktop's default application.
    virtual void OpenDocument(std::string_view address) = 0;

    // Text in the game's UTF-8 strings: the extent of a string in a font, and
    // drawing it at (x, y) (the top left of its cell) into a buffer, clipped to clip, in
    // colour, over an opaque cell of backColour when one is given.
    TSize MeasureText(const TextFont& font, std::string_view text);
    void DrawText(const TPixelBuffer& target, const TextFont& font, std::string_view text, int x, int y,
                  const TRectI& clip, std::uint32_t colour, std::optional<std::uint32_t> backColour);

private:
    TTextEngine& Text();

    std::once_flag textOnce;
    std::unique_ptr<TTextEngine> text;
};
