/*
 * Shows a final score with a field for the player's name and enters it in the table when OK is
 * clicked. Create lays out the scene and proposes a name; OnControlEvent saves on OK, calls
 * restartGame for either button and posts the close. QueryClose answers a close from outside by
 * pressing OK, and reads the flag answered to tell whether a button has already taken the result.
 */
#include "Wndresult.h"

#include "HighScores.h"
#include "Ocontrol.h"
#include "Otext.h"
#include "Resources.h"
#include "SealedFile.h"
#include "Wnddialog.h"

#include <string>

namespace {

constexpr std::uint32_t grey = 0x808080;

OText* AddResultText(OWindow* window, const char* text, double x, double y)
{
    return AddDialogText(window, text, x, y, 30, 500, grey);
}

} // namespace

void KeepFinalScore(std::string_view name, int score, int levelNumber, const OWindow* window, bool ending)
{
    const TTableChange change = RecordScore(name, score, std::to_string(levelNumber));
    if (!change.keptAside.empty())
        TellDamagedTable(TableFilePath(), change.keptAside, window);
    // At most one message of this chain is shown, and the order decides which: the general save
    // problem is left for a score that was not written for a reason none of the earlier branches
    // covers. The damaged-table message above is separate and can come in addition.
    if (change.unreadable)
        TellUnreadableTable(TableFilePath(), change.reason, window);
    else if (!change.pending.empty())
        TellScorePending(TableFilePath(), change.pending, window, ending);
    else if (change.reason == TFileRefusal::notKept)
        TellNotKept("Your score", TableFilePath());
    else if (!change.written)
        TellSaveProblem("Your score", TableFilePath(), change.reason, window);
}

bool OWndResult::Create()
{
    const std::scoped_lock guard(EngineLock());
    AddDialogBackground(this, DialogArt::smallBackground);
    AddClip(this, DialogArt::resultHeading)->SetPosition(90, 15, 0);
    AddResultText(this, "Score:", 40, 60);
    AddResultText(this, std::to_string(finalScore).c_str(), 140, 60);
    AddResultText(this, "Enter your name:", 40, 100);

    // The level is passed as the same text that KeepFinalScore hands to RecordScore, so a
    // SkillLevel of 0 is "1" in both.
    const std::string proposal = ProposePlayerName(std::to_string(levelNumber));
    nameField = new OEdit(proposal.c_str(), "DAT\\obj\\edit.dat", 0, 1, 1, true, "CLP\\def_edit.clp");
    nameField->SetPosition((sceneWidth - nameField->size.width) / 2, 128, 0);
    if (OGroup* const caption = nameField->captionGroup; IsLiveObject(caption))
        caption->SetSize(nameField->size.width - 16, nameField->size.height - 10, caption->size.depth);
    if (OText* const text = nameField->Caption(); IsLiveObject(text))
        text->selBackColour = 82;
    AddObject(nameField);

    okButton = AddButton(this, DialogArt::okButton, 70, 170);
    cancelButton = AddButton(this, DialogArt::cancelButton, 210, 170);
    SetKeyButtons(okButton, cancelButton);
    // The player types the name at once: the proposal is selected, so that the first
    // character typed replaces it, and Enter confirms it as it stands.
    SetFocus(nameField);
    nameField->SelectAll();
    Redraw(false);
    rate = dialogTickRate;
    return OWindow::Create();
}

void OWndResult::OnControlEvent(OGraph* control, int code)
{
    const std::scoped_lock guard(EngineLock());
    PlayPointingSound(control, code, {okButton, cancelButton});
    if (code != OControl::eventClicked || (control != okButton && control != cancelButton))
        return;
    // RecordScore keeps tabs and line breaks of a pasted name out of the table's lines.
    if (control == okButton)
        KeepFinalScore(nameField->GetText(), finalScore, levelNumber, this, answeredForClose);
    if (hooks.restartGame)
        hooks.restartGame();
    // Must be set by the time the close reaches QueryClose, which would otherwise press OK again
    // and enter the score a second time.
    answered = true;
    PostClose();
}

void OWndResult::QueryClose(bool* allow)
{
    const std::scoped_lock guard(EngineLock());
    // Leaves allow as the caller set it.
    if (answered)
        return;
    PressFromKeyboard(okButton);
    // The press closes the window itself; a result that could not be taken closes as asked.
    *allow = !answered;
}
