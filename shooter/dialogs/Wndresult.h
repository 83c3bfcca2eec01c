#pragma once

#include "Wnddialog.h"

#include <string_view>

class OButton;
class OEdit;

// Enters a final score in the high-score table under name, as the result window's OK does,
// and tells the player (over window) when the table could not take it. When the program is
// ending, a score kept pending (nothing lost) is said on the standard error only.
void KeepFinalScore(std::string_view name, int score, int levelNumber, const OWindow* window,
                    bool ending = false);

// The end of a scored game: the score, and the player's name for the high-score table.
// OK enters the score; either button starts the next game (restartGame).
class OWndResult : public OWndDialog
{
public:
    OWndResult(OWindow* owner, const TWindowCreation& creation) : OWndDialog(owner, creation) {}

    bool Create() override;
    void OnControlEvent(OGraph* control, int code) override;
    // The desktop's close of the result takes it as OK does: the score is kept under the
    // name it shows, lost game or won.
    void QueryClose(bool* allow) override;
    // A button has taken the result.
    bool Answered() const { return answered; }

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

private:
    // A button took the result; the close that follows is the dialog's own.
    bool answered = false;
};
