#include "GameDialogs.h"

#include "Game.h"
#include "Oplatform.h"
#include "Settings.h"

TDialogHooks GameDialogHooks(OGameWindow* game)
{
    // The play window, while it is open.
    const auto open = [game] { return OWindow::IsLiveWindow(game) ? game : nullptr; };
    TDialogHooks hooks;
    hooks.restartGame = [open] {
        if (OGameWindow* const window = open())
            window->RestartGame();
    };
    hooks.exitConfirmed = [open] {
        OGameWindow* const window = open();
        if (!window)
            return;
        window->exitRequested = true;
        if (window->busy && IsLiveObject(window->savingSign))
            window->savingSign->SetVisible(true);
    };
    hooks.soundChosen = [open](bool on) {
        if (OGameWindow* const window = open())
            window->SetButtonSounds(on);
    };
    hooks.gameScored = [open] {
        const OGameWindow* const window = open();
        return window && window->score != 0;
    };
    hooks.levelChangeAsked = [open](int formerLevel) {
        OGameWindow* const window = open();
        // A board is played by its own rules: the level waits for the endless game.
        if (!window || window->board)
            return;
        // The question comes up on the main thread, at the wake-up key the window is sent.
        window->pendingLevelChange = formerLevel + 1;
        if (OPlatform* const platform = OPlatform::Current(); platform && window->PlatformWindow() != 0)
            platform->PostKey(window->PlatformWindow(), 0);
    };
    hooks.restartDeclined = [open] {
        OGameWindow* const window = open();
        if (window && window->pendingLevelChange != 0) {
            SkillLevel = window->pendingLevelChange - 1;
            window->pendingLevelChange = 0;
        }
    };
    return hooks;
}
