#include "Wndrestart.h"

#include "Game.h"
#include "Ocontrol.h"
#include "Settings.h"
#include "Wnddialog.h"

bool OWndRest::Create()
{
    const std::scoped_lock guard(EngineLock());
    AddDialogBackground(this, DialogArt::smallBackground);
    AddConfirmationText(this, "Are you sure?");
    yesButton = AddButton(this, DialogArt::yesButton, 70, 170);
    noButton = AddButton(this, DialogArt::noButton, 210, 170);
    rate = dialogTickRate;
    SetKeyButtons(yesButton, noButton);
    return OWindow::Create();
}

void OWndRest::OnControlEvent(OGraph* control, int code)
{
    PlayPointingSound(control, code, {yesButton, noButton});
    if (code != OControl::eventClicked)
        return;
    OGameWindow* const game = IsLiveWindow(owner) ? dynamic_cast<OGameWindow*>(owner) : nullptr;
    if (control == yesButton) {
        if (game)
            game->RestartGame();
        PostClose();
    } else if (control == noButton) {
        if (game && game->pendingLevelChange != 0) {
            SkillLevel = game->pendingLevelChange - 1;
            game->pendingLevelChange = 0;
        }
        PostClose();
    }
}
