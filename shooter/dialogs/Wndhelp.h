#pragma once

#include "Wnddialog.h"

class OButton;
class OText;

// The help page: how the game is played and with which keys, in word-wrapped paragraphs, with Play to
// go back to the game and More for the publisher's web page.
class OWndHelp : public OWndDialog
{
public:
    OWndHelp(OWindow* owner, const TWindowCreation& creation) : OWndDialog(owner, creation) {}

    bool Create() override;
    void OnControlEvent(OGraph* control, int code) override;

    OWindow* playWindow = nullptr;
    OButton* playButton = nullptr;
    OButton* moreButton = nullptr;
    OText* versionText = nullptr;

    // How far above the window's bottom the version ends, clear of the paper's border.
    static constexpr int versionBottomMargin = 16;

protected:
    ~OWndHelp() override = default;
};
