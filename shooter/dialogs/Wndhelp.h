#pragma once

#include "Owindow.h"

class OButton;

// The help page: how the game is played, in three word-wrapped paragraphs, with Play to
// go back to the game and More for the publisher's web page.
class OWndHelp : public OWindow
{
public:
    explicit OWndHelp(OWindow* owner) : OWindow(owner) {}

    bool Create() override;
    void OnControlEvent(OControl* control, int code) override;

    OWindow* playWindow = nullptr;
    OButton* playButton = nullptr;
    OButton* moreButton = nullptr;

protected:
    ~OWndHelp() override = default;
};
