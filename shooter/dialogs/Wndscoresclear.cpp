#include "Wndscoresclear.h"

#include "HighScores.h"
#include "Ocontrol.h"
#include "Resources.h"
#include "SealedFile.h"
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
        // is told, since its lost records are in that copy. Another copy of the game that
        // keeps the table busy is told too: the records are still there, so the rows stay.
        const TTableChange change = ClearLevel(levelText);
        if (!change.keptAside.empty())
            TellDamagedTable(TableFilePath(), change.keptAside, this);
        const bool busy = change.reason == TFileRefusal::folderBusy;
        if (busy)
            TellSaveProblem("The clearing of the scores", TableFilePath(), change.reason, this);
        if (auto* const scores = IsLiveWindow(owner) ? dynamic_cast<OWndScores*>(owner) : nullptr;
            scores && !busy)
            scores->ClearRows();
        PostClose();
    } else if (control == noButton) {
        PostClose();
    }
}
