#include "Wndscoresclear.h"

#include "HighScores.h"
#include "Ocontrol.h"
#include "Resources.h"
#include "Wnddialog.h"
#include "Wndscores.h"

bool OWndScoresClear::Create()
{
    const std::scoped_lock guard(EngineLock());
    AddDialogBackground(this, DialogArt::smallBackground);
    AddConfirmationText(this, "Delete all records?");
    yesButton = AddButton(this, DialogArt::yesButton, 210, 170);
    noButton = AddButton(this, DialogArt::noButton, 70, 170);
    Redraw(false);
    rate = dialogTickRate;
    SetKeyButtons(yesButton, noButton);
    return OWindow::Create();
}

void OWndScoresClear::OnControlEvent(OGraph* control, int code)
{
    const std::scoped_lock guard(EngineLock());
    PlayPointingSound(control, code, {yesButton, noButton});
    if (code != OControl::eventClicked)
        return;
    if (control == yesButton) {
        // A failed clearing goes untold, as it always has; a damaged table kept aside
        // is told, since its lost records are in that copy.
        if (const TTableChange change = ClearLevel(levelText); !change.keptAside.empty())
            TellDamagedTable(TableFilePath(), change.keptAside, this);
        if (auto* const scores = IsLiveWindow(owner) ? dynamic_cast<OWndScores*>(owner) : nullptr)
            scores->ClearRows();
        PostClose();
    } else if (control == noButton) {
        PostClose();
    }
}
