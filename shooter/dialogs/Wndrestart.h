#pragma once

#include "Wnddialog.h"

class OButton;

// "Are you sure?" before the game in progress is given up: Yes starts a new game, No goes
// on with this one (and, after a level change in the options, takes the old level back).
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
