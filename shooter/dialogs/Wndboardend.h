#pragma once

#include "Wnddialog.h"

#include <functional>

class OButton;

// The end of a hand-made board: whether it was cleared, in how many shots against its par,
// and the way on. Retry plays the board again; Quit ends the game. The endless game's result
// and top ten never come up for a board.
class OWndBoardEnd : public OWndDialog
{
public:
    OWndBoardEnd(OWindow* owner, const TWindowCreation& creation) : OWndDialog(owner, creation) {}

    bool Create() override;
    void OnControlEvent(OGraph* control, int code) override;

    // Set by the opener before Create.
    bool cleared = false;
    int shots = 0;
    int par = 0;
    std::function<void()> retry;
    std::function<void()> quit;

    OButton* retryButton = nullptr;
    OButton* quitButton = nullptr;

protected:
    ~OWndBoardEnd() override = default;
};
