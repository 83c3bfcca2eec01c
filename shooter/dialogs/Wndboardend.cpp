/*
 * Builds the result panel of one board and turns clicks on its buttons into the callbacks supplied
 * by the opener. Create reads the outcome fields to choose the wording, the background and the
 * buttons, so they must be set before it runs. OnControlEvent then tells the buttons apart by the
 * pointers Create stored.
 */
#include "Wndboardend.h"

#include "Ocontrol.h"
#include "Otext.h"

#include <string>

namespace {

// A line of the panel, centred across it.
void AddCentredLine(OWindow* dialog, const std::string& text, double y, int height, int weight)
{
    OText* const line = AddDialogText(dialog, text.c_str(), 0, y, height, weight, 0);
    line->SetPosition((dialog->sceneWidth - line->size.width) / 2, y, 0);
}

std::string Shots(int count)
{
    return std::to_string(count) + (count == 1 ? " shot" : " shots");
}

} // namespace

bool OWndBoardEnd::Create()
{
    const std::scoped_lock guard(EngineLock());
    AddDialogBackground(this, journey ? DialogArt::tallBackground : DialogArt::smallBackground);
    AddCentredLine(this, cleared ? "Board cleared!" : "Not this time", 55, 30, 800);
    // One shot against par 3 reads "In 1 shot, par 3" after a clear; five shots without one read
    // "5 shots fired, par 3".
    const std::string tally = cleared ? "In " + Shots(shots) + ", par " + std::to_string(par)
                                      : Shots(shots) + " fired, par " + std::to_string(par);
    AddCentredLine(this, tally, 105, 22, 400);
    if (cleared)
        AddCentredLine(this,
                       shots < par    ? "Better than par!"
                       : shots == par ? "Right on par."
                                      : "Can you do it in " + Shots(par) + "?",
                       135, 20, 400);
    if (cleared && best)
        AddCentredLine(this, "Your best on this board.", 165, 18, 400);
    rate = dialogTickRate;
    if (!journey) {
        retryButton = AddButton(this, DialogArt::retryButton, 70, 170);
        quitButton = AddButton(this, DialogArt::quitButton, 210, 170);
        // Has to follow the buttons, since it makes focusable only the controls already in the
        // dialog.
        SetKeyButtons(retryButton, quitButton);
        return OWindow::Create();
    }
    // One under the other, the way on first: the next board after a clear, the same one
    // again after a loss.
    const double left = (sceneWidth - 110) / 2;
    // Swapping the heights also swaps the keyboard order, which follows position. The upper button
    // is the one given to SetKeyButtons for Enter.
    nextButton = AddButton(this, DialogArt::nextButton, left, cleared ? 215 : 265);
    retryButton = AddButton(this, DialogArt::retryButton, left, cleared ? 265 : 215);
    boardsButton = AddButton(this, DialogArt::boardsButton, left, 315);
    SetKeyButtons(cleared ? nextButton : retryButton, boardsButton);
    return OWindow::Create();
}

void OWndBoardEnd::OnControlEvent(OGraph* control, int code)
{
    PlayPointingSound(control, code, {retryButton, quitButton, nextButton, boardsButton});
    if (code != OControl::eventClicked)
        return;
    // What comes next opens before the panel goes, so that its owner never takes input in
    // between.
    if (control == nextButton) {
        // An unset callback is allowed; the button then just closes the panel.
        if (next)
            next();
        PostClose();
    } else if (control == boardsButton) {
        if (journeys)
            journeys();
        PostClose();
    } else if (control == retryButton) {
        if (retry)
            retry();
        PostClose();
    } else if (control == quitButton) {
        // Posted ahead of the callback, unlike the branches above, where something has to open
        // first.
        PostClose();
        if (quit)
            quit();
    }
}
