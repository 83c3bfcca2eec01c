#pragma once

#include "Wnddialog.h"

#include <vector>

class OButton;
class OCheckbox;

// The options: sound, automatic saving and the skill level. A box changes its setting the
// moment it is clicked; OK keeps the settings and tells the play window, Cancel restores
// what the window found. A new level during a scored game waits for the opener's restart
// question (levelChangeAsked, when the window has closed).
class OWndOptions : public OWndDialog
{
public:
    OWndOptions(OWindow* owner, const TWindowCreation& creation) : OWndDialog(owner, creation) {}

    bool Create() override;
    bool DestroyScene() override;
    void OnControlEvent(OGraph* control, int code) override;

    OButton* okButton = nullptr;
    OButton* cancelButton = nullptr;
    OCheckbox* soundBox = nullptr;
    OCheckbox* autoSaveBox = nullptr;
    // One box per level, by SkillLevel.
    std::vector<OCheckbox*> levelBoxes;
    // OK was given with a new level while the game has a score.
    bool levelChanged = false;
    bool savedSound = true;
    bool savedAutoSave = true;
    int savedLevel = 0;

protected:
    ~OWndOptions() override = default;
};
