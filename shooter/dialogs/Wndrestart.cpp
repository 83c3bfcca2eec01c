/*
 * Shows a small yes/no question and turns a click on either button into the opener's matching
 * hook, then posts the window's close.
 */
#include "Wndrestart.h"

#include "Ocontrol.h"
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
    if (control == yesButton) {
        // The hook is optional: without one, Yes still closes the window. It runs before the close
        // is posted.
        if (hooks.restartGame)
            hooks.restartGame();
        PostClose();
    } else if (control == noButton) {
        if (hooks.restartDeclined)
            hooks.restartDeclined();
        PostClose();
    }
}
