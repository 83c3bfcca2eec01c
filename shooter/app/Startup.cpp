#include "Startup.h"

#include "Game.h"
#include "HighScores.h"
#include "Oplatform.h"
#include "Rand.h"
#include "ResourcePath.h"
#include "Resources.h"
#include "SealedFile.h"
#include "Settings.h"
#include "Wndintro.h"
#include "Wndmessage.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* title = "Drizzlewick";

// A seed that differs from run to run.
std::uint32_t StartSeed()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void ShowMessage(std::string_view caption, std::string_view text)
{
    // Also on the standard error, where a terminal or the desktop's journal keeps it.
    std::fprintf(stderr, "drizzlewick: %.*s\n", static_cast<int>(text.size()), text.data());
    if (OPlatform* const platform = OPlatform::Current())
        platform->ShowMessageBox(caption, text, 0);
}

// A settings file linked to the null device is the player's way of keeping no settings.
void TellSettingsNotSaved(const std::error_code& reason)
{
    if (reason == TFileRefusal::notKept)
        TellNotKept("The settings", SettingsFilePath());
    else
        TellSaveProblem("The settings", SettingsFilePath(), reason, nullptr);
}

} // namespace

int TDrizzlewick::Run()
{
    try {
        const int started = Start();
        if (started != exitNormal)
            return started;
        int failure = exitNormal;
        const int code = OWindow::RunMessageLoop([this, &failure] {
            if (failure == exitNormal && !AfterMessage()) {
                failure = playWindowFailure;
                if (OPlatform* const platform = OPlatform::Current())
                    platform->PostQuit(failure);
            }
        });
        // What is told from here on waits until everything is saved.
        HoldMessages();
        // A signal during the intro ends the loop with the intro still open; the newest
        // window goes first, a dialog before its owner.
        const std::vector<OWindow*> left = OWindow::LiveWindows();
        for (auto window = left.rbegin(); window != left.rend(); ++window)
            if (OWindow::IsLiveWindow(*window))
                (*window)->Close();
        if (failure == exitNormal)
            if (std::error_code reason; !SaveSettings(SettingsFilePath(), &reason))
                TellSettingsNotSaved(reason);
        // Every window has gone: what could not be kept is said in the platform's boxes.
        ShowHeldMessages();
        return failure != exitNormal ? failure : code;
    } catch (const LoadFileError& error) {
        if (OWindow::IsLiveWindow(playWindow))
            playWindow->Close();
        playWindow = nullptr;
        // The full path tells the player which file of which installation is missing.
        ShowMessage("ERROR", "Could not read clip: " + DataFilePath(error.Path()).string());
        return exitResourceMissing;
    }
}

int TDrizzlewick::Start()
{
    OPlatform* const platform = OPlatform::Current();
    if (platform)
        platform->SetCursor(TCursor::Arrow);
    Rand::Seed(StartSeed());
    // What an earlier run killed in the middle of a save left behind goes before anything
    // is read or written; scores that another copy kept from the table go into it.
    {
        const TFolderLock lock(TableFilePath().parent_path());
        for (const char* name : {"state0.dat", "state.dat", "table.dat"})
            RemoveLeftoverTemporaries(PlayerFilePath(name));
        if (const TTableChange merged = MergePendingScores(); !merged.keptAside.empty())
            TellDamagedTable(TableFilePath(), merged.keptAside, nullptr);
    }
    LoadSettings();
    SetSoundsOn(SoundOn);
    SetMessagePresenter(ShowGameMessage);

    if (board) {
        PlayWindowRequested = true;
        return AfterMessage() ? exitNormal : playWindowFailure;
    }

    auto* const intro = new OWndIntro(
        nullptr, {.clientWidth = 256, .clientHeight = 333, .frameStyle = 3, .backColour = 0xFFFFFF});
    intro->SetTitle(title);
    intro->quitOnClose = true;
    intro->closeOnDestroy = true;
    if (intro->createState != OWindow::createOk) {
        intro->Close();
        return exitWindowFailed;
    }
    // Where the window system cannot shape windows, the intro stays a rectangle.
    if (platform)
        platform->SetRoundedOutline(intro->PlatformWindow(), 55, 55);
    intro->Redraw(true);
    // The intro's closing must not end the program: the play window follows it.
    intro->quitOnClose = false;
    bool created = false;
    try {
        created = intro->Create();
    } catch (const LoadFileError&) {
        intro->Close();
        throw;
    }
    if (!created) {
        intro->Close();
        ShowMessage("", "Could not read clip");
        return exitResourceMissing;
    }
    PlayWindowRequested = false;
    return exitNormal;
}

bool TDrizzlewick::AfterMessage()
{
    if (!PlayWindowRequested || playWindow != nullptr)
        return true;
    playWindow = new OGameWindow(
        nullptr, {.clientWidth = 800, .clientHeight = 600, .frameStyle = 7, .backColour = 0xFFFFFF});
    playWindow->SetTitle(board ? std::string(title) + " - " + board->name : std::string(title));
    if (board)
        playWindow->board = OGameWindow::TBoardPlay{*board, boardFile, 0, ""};
    playWindow->ShowPointer(TCursor::Arrow);
    if (playWindow->createState != OWindow::createOk) {
        playWindow->Close();
        playWindow = nullptr;
        playWindowFailure = exitWindowFailed;
        return false;
    }
    playWindow->quitOnClose = true;
    playWindow->closeOnDestroy = false;
    if (!playWindow->Create()) {
        playWindow->Close();
        playWindow = nullptr;
        ShowMessage("", "Could not read clip");
        playWindowFailure = exitResourceMissing;
        return false;
    }
    playWindow->Redraw(false);
    playWindowId = playWindow->PlatformWindow();
    return true;
}

bool TDrizzlewick::RequestClose()
{
    OPlatform* const platform = OPlatform::Current();
    if (!platform)
        return false;
    // The session is ending: nothing may wait for the player to read it, and a box up
    // already goes.
    SilenceMessages();
    platform->EndMessageBox();
    if (const TWindowId window = playWindowId.load(); window != 0)
        platform->PostClose(window);
    else
        platform->PostQuit(exitNormal);
    return true;
}

void TDrizzlewick::KeepForLostDisplay()
{
    // The thread that gets the lock first keeps everything and ends the process while it
    // still holds it: any other thread that noticed waits here until then.
    const std::scoped_lock guard(EngineLock());
    SilenceMessages();
    std::fputs("drizzlewick: the display has gone; the game in play and the settings are kept.\n", stderr);
    if (OWindow::IsLiveWindow(playWindow))
        playWindow->KeepForLostDisplay();
    if (std::error_code reason; !SaveSettings(SettingsFilePath(), &reason))
        TellSettingsNotSaved(reason);
}
