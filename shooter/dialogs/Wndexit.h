#pragma once

#include "Wnddialog.h"

class OButton;

// "Leave the game?": Quit tells the opener (exitConfirmed), which saves the game and ends
// the program once the board is idle; Play goes back to the game, More opens the
// publisher's web page. Opened by the play window's close button.
class OWndExit : public OWndDialog
{
public:
    OWndExit(OWindow* owner, const TWindowCreation& creation) : OWndDialog(owner, creation) {}

    bool Create() override;
    void OnControlEvent(OGraph* control, int code) override;

    OButton* quitButton = nullptr;
    OButton* playButton = nullptr;
    OButton* moreButton = nullptr;

protected:
    ~OWndExit() override = default;
};
