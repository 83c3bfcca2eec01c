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
    // The desktop's close of the question answers it as Quit, and at once: the opener is
    // asked to close as the desktop asks it (the game settled and saved without waiting).
    void QueryClose(bool* allow) override;

    OButton* quitButton = nullptr;
    OButton* playButton = nullptr;
    OButton* moreButton = nullptr;

protected:
    ~OWndExit() override = default;

private:
    // A button answered the question; the close that follows is the dialog's own.
    bool answered = false;
};
