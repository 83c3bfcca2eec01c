#pragma once

#include <cstdint>
#include <string>

// Plain values exchanged between the framework and the operating-system layer.

// A window of the layer; 0 names no window.
using TWindowId = std::uint32_t;

struct TPoint
{
    int x = 0;
    int y = 0;
};

struct TSize
{
    int width = 0;
    int height = 0;
};

// Integer rectangle, right and bottom exclusive.
struct TRectI
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return left >= right || top >= bottom; }
    TRectI Intersect(const TRectI& other) const;
};

// A view of a 24-bit device-independent bitmap owned by someone else: rows stored
// bottom-up, three bytes per pixel in the order blue, green, red, each row padded to a
// multiple of four bytes.
struct TPixelBuffer
{
    std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    static int StrideFor(int width) { return ((width * 24 + 31) / 32) * 4; }
    // The stored row of the picture row y (0 is the top row).
    std::uint8_t* Row(int y) const { return bits + static_cast<std::ptrdiff_t>(height - 1 - y) * stride; }
    bool IsEmpty() const { return bits == nullptr || width <= 0 || height <= 0; }
};

// Frame bits of a window.
namespace FrameStyle {
constexpr int NoCaption = 1;    // no caption and no system menu
constexpr int NotResizable = 2; // no sizing frame
constexpr int ThinBorder = 4;   // a thin border (a dialog frame together with NoCaption)
} // namespace FrameStyle

struct TWindowParams
{
    int clientWidth = 800;
    int clientHeight = 600;
    int frameStyle = 4;
    // Alignment bits 1 left, 2 right, 4 top, 8 bottom: any bit of an axis centres the window
    // on that axis over the owner, or over the screen without owner; 0 leaves it at (0, 0).
    int placement = 15;
    std::uint32_t backColour = 0; // Windows colour value: red + green * 256 + blue * 65536
    TWindowId owner = 0;
    std::string title;
};

enum class TEventKind
{
    Size,        // width, height: the new client size; minimised when iconified
    Paint,       // the window's content must be shown again
    FocusGained, // keyboard focus
    FocusLost,
    Close,   // a close request, from the user or posted
    KeyDown, // key: virtual-key code; x, y: pointer position
    KeyUp,
    Char,       // character: one Unicode code point of typed text
    MouseMove,  // x, y
    ButtonDown, // key: 1 left, 2 right, 4 middle; x, y
    ButtonUp,
    CaptureLost, // the window held the mouse capture and lost it to someone else
    Present,     // a presentation posted by PostPresent is due
    Quit,        // exitCode
};

// One message of the event pump. Positions are client coordinates of the window.
struct TPlatformEvent
{
    TEventKind kind = TEventKind::Paint;
    TWindowId window = 0;
    int key = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool minimised = false;
    std::uint32_t character = 0;
    int exitCode = 0;
    // When the event happened, on the platform's millisecond clock (the engine's); 0 when
    // the platform cannot tell. Input may wait a while before it is handled.
    std::uint32_t time = 0;
};

enum class TCursor
{
    Arrow,
    Hourglass,
    Hidden
};

// Once: skipped while a sound plays. Now: stops the playing sound and starts this one.
enum class TSoundMode
{
    Once,
    Now
};
