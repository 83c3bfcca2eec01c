#pragma once

// A virtual X server (Xvfb) of a test's or a probe's own.

#include "Process.h"

#include <optional>
#include <string>

namespace harness {

// The size of a virtual screen.
struct TScreenSize
{
    int width = 1024;
    int height = 768;
};

// Display numbers, both ends included.
struct TDisplayRange
{
    int first = 0;
    int last = 0;
};

// The end-to-end tests take displays up to this number; the start-up probes and the soak keep
// above it, so that they never meet the tests' servers.
constexpr int LastTestDisplay = 139;

struct TDisplayOptions
{
    TScreenSize size;
    // The numbers tried, from the first free one up; none lets the server pick among the free
    // ones itself (from the lowest up), so that runs in parallel never meet whatever numbers
    // they would choose. People who share a machine may keep every server to a range of
    // numbers of their own instead, E2E_DISPLAYS=170-179.
    std::optional<TDisplayRange> range = std::nullopt;
    // Whether DISPLAY of this process names the server, with SDL's video on X11 and its sound
    // on the dummy driver, for the programs it starts.
    bool exportEnvironment = true;
};

// Xvfb with a black root (-br), no reset when its last client leaves (a program started while
// it resets cannot connect) and no TCP. A display another server grabs while this one starts
// makes this one exit, and the next number is tried.
class TVirtualDisplay
{
public:
    explicit TVirtualDisplay(const TDisplayOptions& options);
    // On the first free display from firstDisplay up to LastTestDisplay.
    explicit TVirtualDisplay(int firstDisplay, TScreenSize size = {});
    // On a display the server picks itself.
    explicit TVirtualDisplay(TScreenSize size);
    TVirtualDisplay(const TVirtualDisplay&) = delete;
    TVirtualDisplay& operator=(const TVirtualDisplay&) = delete;

    // Ends the server at once, as a crash or a lost connection takes a session's display
    // away from its programs.
    void Kill();

    // Such as ":95", once the server is up.
    std::optional<std::string> name;
    // Set when Xvfb is not installed.
    bool missing = false;
    // Why there is no display.
    std::string failure;

private:
    void Scan(TDisplayRange range, TScreenSize size);
    void LetServerPick(TScreenSize size);

    std::optional<TChild> server;
};

} // namespace harness
