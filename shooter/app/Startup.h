#pragma once

// The shooter's life from start to end, on the platform installed with
// OPlatform::SetCurrent: the intro, the message loop that opens the one play window once
// the intro has gone, and the settings written back after the play window has closed.

class OGameWindow;

class TDrizzlewick
{
public:
    // Values of the process's exit code.
    static constexpr int exitNormal = 0;
    static constexpr int exitResourceMissing = 1;
    static constexpr int exitWindowFailed = 2;

    // Runs the whole program; returns its exit code. A resource file that cannot be read
    // or a window that cannot be made is reported in a message box, and then nothing is
    // written.
    int Run();

    // The loop's check after every message: opens the play window when the intro asked for
    // it, once per run. Throws LoadFileError when its scene cannot be loaded; false when
    // the window could not be made (playWindowFailure holds the exit code).
    bool AfterMessage();

    OGameWindow* playWindow = nullptr;
    int playWindowFailure = exitNormal;

private:
    int Start();
};
