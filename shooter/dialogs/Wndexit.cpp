#include "Wndexit.h"

#include "BuildSettings.h"
#include "Game.h"
#include "Ocontrol.h"
#include "Resources.h"
#include "Wnddialog.h"

bool OWndExit::Create()
{
    const std::scoped_lock guard(EngineLock());
    AddDialogBackground(this, "DAT\\Obj\\p_setup.dat");
    OClip* const picture = AddClip(this, "DAT\\Obj\\Exit.dat");
    const double left = (sceneWidth - picture->size.width) * 0.25;
    const double top = (sceneHeight - picture->size.height) * 0.5;
    picture->SetPosition(left, top, -1);
    // The hand waves over the picture, placed by the picture's size.
    OClip* const hand = AddClip(this, "DAT\\Obj\\ExitHand.dat");
    hand->SetPosition(left + 45, top - 25, -2);
    hand->rate = 6;
    hand->ShowFrame(0, true);
    hand->SetVisible(true);
    quitButton = AddButton(this, "DAT\\Buttons\\Quit.dat", 200, 200);
    playButton = AddButton(this, "DAT\\Buttons\\Play.dat", 200, 320);
    moreButton = AddButton(this, "DAT\\Buttons\\More.dat", 200, 60);
    rate = dialogTickRate;
    SetKeyButtons(quitButton, playButton);
    return OWindow::Create();
}

void OWndExit::OnControlEvent(OControl* control, int code)
{
    PlayPointingSound(control, code, {quitButton, playButton});
    if (code != OControl::eventClicked)
        return;
    if (control == quitButton) {
        if (auto* const game = dynamic_cast<OGameWindow*>(owner); IsLiveWindow(game)) {
            game->exitRequested = true;
            if (game->busy && IsLiveObject(game->savingSign))
                game->savingSign->SetVisible(true);
        }
        PostClose();
    } else if (control == playButton) {
        PostClose();
    } else if (control == moreButton) {
        OpenDocument(DrizzlewickWebAddress);
    }
}
