#pragma once

#include "Wnddialog.h"

class OButton;
class OEdit;

// The end of a scored game: the score, and the player's name for the high-score table.
// OK enters the score; either button starts the next game (restartGame).
class OWndResult : public OWndDialog
{
public:
    OWndResult(OWindow* owner, const TWindowCreation& creation) : OWndDialog(owner, creation) {}

    bool Create() override;
    void OnControlEvent(OGraph* control, int code) override;

    OButton* okButton = nullptr;
    OButton* cancelButton = nullptr;
    OEdit* nameField = nullptr;
    // Set by the opener before Create.
    int finalScore = 0;
    int levelNumber = 1; // SkillLevel + 1
    // Set when the desktop's close answers the window: the program is ending, and a note
    // that only informs (a score kept pending) must not hold it up in a box.
    bool answeredForClose = false;

protected:
    ~OWndResult() override = default;
};
