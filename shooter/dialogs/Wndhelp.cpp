/*
 * Lays out the help page and answers its two buttons. Create puts the version mark, the background
 * and the buttons in the scene, then writes the paragraphs from top to bottom through one
 * OLongText, whose y carries the writing position. A click on Play posts the close, while More
 * opens the web page and leaves the help standing.
 */
#include "Wndhelp.h"

#include "BuildSettings.h"
#include "Ocontrol.h"
#include "Olongtext.h"
#include "Otext.h"
#include "Resources.h"
#include "Wnddialog.h"

#include <cstdio>
#include <iterator>

namespace {

// Adjacent literals join into one string, so a comma ends a paragraph and these are four. A comma
// lost between two of them would run both together in a single Write.
constexpr const char* paragraphs[] = {
    "Drizzlewick is a cool arcade game. Just begin playing, and you'll grow addicted for sure!",
    "Imagine you are a painter and you need to clear a mess of color stains off your palette. The only way "
    "to do this is to shoot more drops from the paint-tube placed at the bottom, because they disappear "
    "only when three or more spots of the same color come together. That would be all too easy, but every "
    "time you fail to erase some spots brings close the moment when another gang of drops splash upon the "
    "board. You can see the next color and the number of misfires left - look into the bottom left "
    "corner. The secret of success is to shoot out some color, then another and so on - this will give you "
    "bonus points, by the way. The penalty for misfires (the number of lines added) will become more and "
    "more severe, however, as you go on getting rid of colors.",
    "Keys: Left and Right aim; Space, Up or Enter fire. Tab rings the buttons, Enter or Space presses the "
    "ringed one. F1 help, F2 scores, F3 options, J journeys, R a board again, Esc leave, F11 or Alt+Enter "
    "full screen. Gamepad: stick or pad aims, A or Up fires, B is Esc, Start options, X journeys, Y again.",
    "Have a lot of pleasure, and a great score!",
};

} // namespace

bool OWndHelp::Create()
{
    const std::scoped_lock guard(EngineLock());
    playWindow = owner;
    versionText = new OText("V1.12");
    AddObject(versionText);
    // The font is set before the position, which is worked out from the measured text: 40 wide on
    // a scene 500 wide, it would start at 500 - 30 - 40 = 430.
    versionText->SetFont(0, 12, 400, "Arial");
    // In the paper's bottom right corner, inside its painted border: measured once the
    // window can measure it, its right edge on the page's margin.
    versionText->SetPosition(sceneWidth - 30 - versionText->size.width,
                             sceneHeight - versionBottomMargin - versionText->size.height, -1);
    AddDialogBackground(this, DialogArt::helpBackground);
    playButton = AddButton(this, DialogArt::playButton, 430, 390);
    moreButton = AddButton(this, DialogArt::moreButton, 245, 390);
    // Enter plays on: the standard buttons take no focus unless one is given it.
    playButton->focusable = true;
    SetFocus(playButton);

    OLongText page(this);
    // The right margin is an x position, not a width: 30 in from the scene's edge, where the
    // version text ends too.
    page.SetMargins(20, static_cast<int>(sceneWidth) - 30);
    page.y += 90;
    std::snprintf(page.face, sizeof page.face, "%s", "Arial");
    page.height = 16;
    page.weight = 500;
    page.colour = 0x808080;
    page.alignment = OLongText::alignLeft;
    for (std::size_t i = 0; i < std::size(paragraphs); ++i) {
        if (i > 0)
            page.y += 5;
        page.Write(paragraphs[i]);
    }
    rate = dialogTickRate;
    // Play both confirms and dismisses, so Esc closes the page just as Enter does while Play holds
    // the focus.
    SetKeyButtons(playButton, playButton);
    return OWindow::Create();
}

void OWndHelp::OnControlEvent(OGraph* control, int code)
{
    PlayPointingSound(control, code, {playButton});
    if (code != OControl::eventClicked)
        return;
    if (control == playButton)
        PostClose();
    else if (control == moreButton)
        OpenDocument(DrizzlewickWebAddress);
}
