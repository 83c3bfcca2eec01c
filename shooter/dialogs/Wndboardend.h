#pragma once

#include "Wnddialog.h"

#include <functional>

class OButton;

// The end of a hand-made board: whether it was cleared, in how many shots against its par,
// and the way on. Retry plays the board again. A board of the journeys offers the next board
// and the journeys; a board played on its own offers Quit, which ends the game. The endless
// game's result and top ten never come up for a board.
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
    // Whether the board is one of the journeys' (the taller panel, with Next and Boards).
    bool journey = false;
    // A new best for the board.
    bool best = false;
    std::function<void()> retry;
    std::function<void()> quit;
    std::function<void()> next;
    std::function<void()> journeys;

    OButton* retryButton = nullptr;
    OButton* quitButton = nullptr;
    OButton* nextButton = nullptr;
    OButton* boardsButton = nullptr;

protected:
    ~OWndBoardEnd() override = default;
};
