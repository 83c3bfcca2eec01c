#pragma once

#include "Wnddialog.h"

class OButton;

// "Are you sure?" before the game in progress is given up: Yes starts a new game
// (restartGame), No goes on with this one (restartDeclined: after a level change in the
// options the opener takes the old level back).
class OWndRest : public OWndDialog
{
public:
    OWndRest(OWindow* owner, const TWindowCreation& creation) : OWndDialog(owner, creation) {}

    bool Create() override;
    void OnControlEvent(OGraph* control, int code) override;

    OButton* yesButton = nullptr;
    OButton* noButton = nullptr;

protected:
    ~OWndRest() override = default;
};
