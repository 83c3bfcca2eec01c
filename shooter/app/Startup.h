#pragma once

// The shooter's life from start to end, on the platform installed with
// OPlatform::SetCurrent: the intro, the message loop that opens the one play window once
// the intro has gone, and the settings written back after the play window has closed.

#include "BoardFile.h"
#include "PlatformTypes.h"

#include <atomic>
#include <filesystem>
#include <optional>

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

    // From any thread: asks the program to end as the desktop's close of its window
    // does (the play window keeps the game in play); before the play window is there
    // the program simply ends. False when no platform is open to ask.
    bool RequestClose();

    // The display has gone: keeps the game in play, a result not yet taken and the
    // settings in their files without a word to the window system. From whichever thread
    // noticed; the process ends after it.
    void KeepForLostDisplay();

    // The exit code of a program whose display went away.
    static constexpr int exitDisplayLost = 1;

    // A hand-made board to play instead of the endless game (--board): the program opens
    // straight on it, without the intro.
    std::optional<TBoardDesign> board;
    std::filesystem::path boardFile;

    OGameWindow* playWindow = nullptr;
    int playWindowFailure = exitNormal;
    // The play window's window of the platform, for RequestClose from other threads.
    std::atomic<TWindowId> playWindowId{0};

private:
    int Start();
};
