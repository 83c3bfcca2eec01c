#pragma once

#include "Wnddialog.h"

#include <string>

class OButton;

// "Delete all records?" of one level, asked by the high-score window's Clear button.
class OWndScoresClear : public OWndDialog
{
public:
    OWndScoresClear(OWindow* owner, const TWindowCreation& creation) : OWndDialog(owner, creation) {}

    bool Create() override;
    void OnControlEvent(OGraph* control, int code) override;

    OButton* yesButton = nullptr;
    OButton* noButton = nullptr;
    // The level whose records go, "1".."3"; set by the opener before Create.
    std::string levelText;

protected:
    ~OWndScoresClear() override = default;
};
