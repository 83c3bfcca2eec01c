#pragma once

#include "Owindow.h"

class OButton;
class OGameWindow;

// "Leave the game?": Quit saves the game and ends the program once the board is idle,
// Play goes back to the game, More opens the publisher's web page. Opened by the play
// window's close button.
class OWndExit : public OWindow
{
public:
    explicit OWndExit(OWindow* owner) : OWindow(owner) {}

    bool Create() override;
    void OnControlEvent(OControl* control, int code) override;

    OButton* quitButton = nullptr;
    OButton* playButton = nullptr;
    OButton* moreButton = nullptr;

protected:
    ~OWndExit() override = default;
};
