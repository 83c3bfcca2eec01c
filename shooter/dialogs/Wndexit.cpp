/*
 * Builds the exit question and turns its answer into closes of windows. A click on Quit or Play
 * marks the question answered and posts the dialog's own close, Quit first telling the opener
 * through its hook. A close that arrives with no answer given is refused in QueryClose and handed
 * on to the owner's window instead.
 */
#include "Wndexit.h"

#include "BuildSettings.h"
#include "Ocontrol.h"
#include "Oplatform.h"
#include "Resources.h"
#include "Wnddialog.h"

bool OWndExit::Create()
{
    const std::scoped_lock guard(EngineLock());
    AddDialogBackground(this, DialogArt::tallBackground);
    OClip* const picture = AddClip(this, DialogArt::exitPicture);
    const double left = (sceneWidth - picture->size.width) * 0.25;
    const double top = (sceneHeight - picture->size.height) * 0.5;
    picture->SetPosition(left, top, -1);
    // The hand waves over the picture, placed by the picture's size.
    OClip* const hand = AddClip(this, DialogArt::exitHand);
    hand->SetPosition(left + 45, top - 25, -2);
    hand->rate = 6;
    hand->ShowFrame(0, true);
    hand->SetVisible(true);
    quitButton = AddButton(this, DialogArt::quitButton, 200, 200);
    playButton = AddButton(this, DialogArt::playButton, 200, 320);
    moreButton = AddButton(this, DialogArt::moreButton, 200, 60);
    rate = dialogTickRate;
    // Enter presses Quit unless another button holds the focus; Esc presses Play.
    SetKeyButtons(quitButton, playButton);
    return OWindow::Create();
}

void OWndExit::OnControlEvent(OGraph* control, int code)
{
    PlayPointingSound(control, code, {quitButton, playButton});
    if (code != OControl::eventClicked)
        return;
    if (control == quitButton) {
        if (hooks.exitConfirmed)
            hooks.exitConfirmed();
        // Set before the close is posted: QueryClose would otherwise refuse that close and pass it
        // to the owner.
        answered = true;
        PostClose();
    } else if (control == playButton) {
        answered = true;
        PostClose();
    } else if (control == moreButton) {
        OpenDocument(DrizzlewickWebAddress);
    }
}

void OWndExit::QueryClose(bool* allow)
{
    const std::scoped_lock guard(EngineLock());
    // Without a live owner window to pass the close to, allow keeps the value the caller gave it.
    if (answered || !IsLiveWindow(owner) || owner->PlatformWindow() == 0)
        return;
    *allow = false;
    if (OPlatform* const platform = OPlatform::Current())
        platform->PostClose(owner->PlatformWindow());
}
