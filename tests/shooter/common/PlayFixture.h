#pragma once

#include "GameFixture.h"
#include "HighScores.h"
#include "Ocontrol.h"
#include "VirtualKeys.h"

#include <algorithm>
#include <string>
#include <vector>

// The records of "table.dat" as "name level score" lines, best first.
inline std::vector<std::string> Records()
{
    TScoresTable table;
    table.Load(TableFilePath());
    std::vector<std::string> lines;
    for (auto it = table.records.rbegin(); it != table.records.rend(); ++it)
        lines.push_back(it->second.name + " " + it->second.level + " " + std::to_string(it->first));
    return lines;
}

// The play window with its dialogs on the headless platform: messages are handled as the
// message loop handles them, and clicks and keys arrive as the player gives them.
class PlayTest : public GameTest
{
protected:
    void SetUp() override
    {
        PlayerName.clear();
        GameTest::SetUp();
        // As the start-up makes it: its closing ends the program.
        game->quitOnClose = true;
        game->closeOnDestroy = false;
    }

    void TearDown() override
    {
        // Dialogs still open go first, the newest first.
        std::vector<OWindow*> windows = OWindow::LiveWindows();
        std::reverse(windows.begin(), windows.end());
        for (OWindow* const window : windows)
            if (window != game && OWindow::IsLiveWindow(window))
                window->Close();
        GameTest::TearDown();
    }

    // Handles every message now waiting; false once the quit message has come.
    bool Pump()
    {
        TPlatformEvent event;
        while (platform.WaitEvent(event, 0)) {
            if (event.kind == TEventKind::Quit)
                quit = true;
            else
                OWindow::HandleEvent(event);
        }
        return !quit;
    }

    // The open window of that class, or null.
    template <typename TWindow> TWindow* Find()
    {
        for (OWindow* const window : OWindow::LiveWindows())
            if (auto* const found = dynamic_cast<TWindow*>(window))
                return found;
        return nullptr;
    }

    void Send(OWindow* window, TEventKind kind, int key, int x, int y)
    {
        SendTo(window->PlatformWindow(), kind, key, x, y);
    }

    // The window may be gone by the time the input's second half comes (a dialog that a
    // key or a click closes): the input goes to its window of the platform, as it would.
    void SendTo(TWindowId window, TEventKind kind, int key, int x, int y)
    {
        platform.InjectEvent({.kind = kind, .window = window, .key = key, .x = x, .y = y});
        Pump();
    }

    void ClickAt(OWindow* window, int x, int y)
    {
        const TWindowId id = window->PlatformWindow();
        SendTo(id, TEventKind::MouseMove, 0, x, y);
        SendTo(id, TEventKind::ButtonDown, VirtualKey::LeftButton, x, y);
        SendTo(id, TEventKind::ButtonUp, VirtualKey::LeftButton, x, y);
    }

    // A click in the middle of a control of the window.
    void Click(OWindow* window, const OControl* control)
    {
        ASSERT_TRUE(IsLiveObject(control));
        ClickAt(window, static_cast<int>(control->absPos.x + control->size.width / 2),
                static_cast<int>(control->absPos.y + control->size.height / 2));
    }

    void Key(OWindow* window, int key)
    {
        const TWindowId id = window->PlatformWindow();
        SendTo(id, TEventKind::KeyDown, key, 0, 0);
        SendTo(id, TEventKind::KeyUp, key, 0, 0);
    }

    bool quit = false;
};
