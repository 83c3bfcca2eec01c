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
    AddDialogBackground(this, DialogArt::smallBackground);
    AddCentredLine(this, cleared ? "Board cleared!" : "Not this time", 55, 30, 800);
    const std::string tally = cleared ? "In " + Shots(shots) + ", par " + std::to_string(par)
                                      : Shots(shots) + " fired, par " + std::to_string(par);
    AddCentredLine(this, tally, 105, 22, 400);
    if (cleared)
        AddCentredLine(this,
                       shots < par    ? "Better than par!"
                       : shots == par ? "Right on par."
                                      : "Can you do it in " + Shots(par) + "?",
                       135, 20, 400);
    retryButton = AddButton(this, DialogArt::retryButton, 70, 170);
    quitButton = AddButton(this, DialogArt::quitButton, 210, 170);
    rate = dialogTickRate;
    SetKeyButtons(retryButton, quitButton);
    return OWindow::Create();
}

void OWndBoardEnd::OnControlEvent(OGraph* control, int code)
{
    PlayPointingSound(control, code, {retryButton, quitButton});
    if (code != OControl::eventClicked)
        return;
    if (control == retryButton) {
        if (retry)
            retry();
        PostClose();
    } else if (control == quitButton) {
        PostClose();
        if (quit)
            quit();
    }
}
