/*
 * Shows the sound, autosave and level settings and changes them while the dialog is open. A click
 * on a box writes straight to the global setting, so Create first keeps the values it found and
 * Cancel puts them back. OK leaves the settings as they stand and compares the level with the kept
 * one, which decides between a restart at once and a question put to the opener when the scene is
 * destroyed.
 */
#include "Wndoptions.h"

#include "Ocontrol.h"
#include "Otext.h"
#include "Resources.h"
#include "Settings.h"
#include "SkillLevels.h"
#include "Wnddialog.h"

namespace {

constexpr std::uint32_t grey = 0x808080;

// A check box of two looks from their clip files, each box with looks of its own.
OCheckbox* MakeBox(const char* clearLook, const char* checkedLook, double x, double y)
{
    auto* const clear = new OButton("", clearLook, 0, 1, 1, true, "CLP\\def_btn.clp");
    auto* const checked = new OButton("", checkedLook, 0, 1, 1, true, "CLP\\def_btn.clp");
    auto* const box = new OCheckbox(clear, checked, true, "CLP\\def_cbox.clp");
    box->SetPosition(x, y, 0);
    // The boxes answer every click, so that turning the sound on is heard at once.
    box->SetSounds("WAV\\over.wav", "WAV\\over.wav");
    return box;
}

// A label beside a box, on the line of its text.
OText* AddBoxLabel(OWindow* window, const OCheckbox* box, const char* text)
{
    // Reads the box's position and size, so the box must be placed first: one at x 72 and 30 wide
    // gets its label at 72 + 30 + 10 = 112.
    return AddDialogText(window, text, box->relPos.x + box->size.width + 10, box->relPos.y + 7, 32, 1000,
                         grey);
}

} // namespace

bool OWndOptions::Create()
{
    const std::scoped_lock guard(EngineLock());
    levelChanged = false;
    savedLevel = SkillLevel;
    savedAutoSave = AutoSave;
    savedSound = SoundOn;

    AddDialogBackground(this, DialogArt::tallBackground);
    AddClip(this, DialogArt::optionsHeading)->SetPosition(120, 10, 0);
    okButton = AddButton(this, DialogArt::okButton, 70, 330);
    cancelButton = AddButton(this, DialogArt::cancelButton, 210, 330);
    soundBox = MakeBox("DAT\\obj\\chk1.dat", "DAT\\obj\\chk2.dat", 72, 50);
    autoSaveBox = MakeBox("DAT\\obj\\chk1.dat", "DAT\\obj\\chk2.dat", soundBox->relPos.x,
                          soundBox->relPos.y + soundBox->size.height + 5);
    AddObject(soundBox);
    AddObject(autoSaveBox);
    Redraw(false);
    soundBox->SetCheckState(SoundOn ? 1 : 0);
    autoSaveBox->SetCheckState(AutoSave ? 1 : 0);

    AddBoxLabel(this, soundBox, "Sound On");
    AddBoxLabel(this, autoSaveBox, "Autosave");
    AddDialogText(this, "Game level:", 72, 160, 32, 1000, 0);
    levelBoxes.clear();
    for (int i = 0; i < skillLevelCount; ++i) {
        // The rows stand 40 apart, at y 190, 230, 270 and so on. A box's index in levelBoxes is
        // the SkillLevel value it stands for.
        OCheckbox* const box = MakeBox("DAT\\obj\\cmb1.dat", "DAT\\obj\\cmb2.dat", 72, 190 + 40 * i);
        AddObject(box);
        AddBoxLabel(this, box, skillLevelNames[static_cast<std::size_t>(i)].name);
        levelBoxes.push_back(box);
    }
    // SkillLevel is used as an index unchecked, so it must lie from 0 to skillLevelCount - 1 here.
    levelBoxes[static_cast<std::size_t>(SkillLevel)]->SetCheckState(1);
    Redraw(false);
    rate = 25;
    SetKeyButtons(okButton, cancelButton);
    return OWindow::Create();
}

// By now SkillLevel holds the new level, so the hook is given the former one. After Cancel
// levelChanged is still false and nothing is asked.
bool OWndOptions::DestroyScene()
{
    const std::scoped_lock guard(EngineLock());
    // The opener, enabled again, asks whether to give up the game in progress.
    if (levelChanged && hooks.levelChangeAsked)
        hooks.levelChangeAsked(savedLevel);
    return OWindow::DestroyScene();
}

void OWndOptions::OnControlEvent(OGraph* control, int code)
{
    const std::scoped_lock guard(EngineLock());
    if (code != OControl::eventClicked)
        return;
    if (control == soundBox) {
        SoundOn = !SoundOn;
        SetSoundsOn(SoundOn);
    } else if (control == autoSaveBox) {
        AutoSave = !AutoSave;
    } else if (control == okButton) {
        if (hooks.soundChosen)
            hooks.soundChosen(SoundOn);
        if (SkillLevel != savedLevel) {
            // A scored game is not restarted here; the flag leaves that to DestroyScene. With no
            // score, or no gameScored hook to tell of one, the restart follows at once, before the
            // close is posted.
            if (hooks.gameScored && hooks.gameScored())
                levelChanged = true;
            else if (hooks.restartGame)
                hooks.restartGame();
        }
        PostClose();
    } else if (control == cancelButton) {
        // The boxes have already changed the live settings, so each is put back, and the sound
        // system is told again as well.
        SoundOn = savedSound;
        SetSoundsOn(SoundOn);
        AutoSave = savedAutoSave;
        SkillLevel = savedLevel;
        PostClose();
    } else {
        for (std::size_t i = 0; i < levelBoxes.size(); ++i)
            if (control == levelBoxes[i]) {
                // The old level's box is cleared while SkillLevel still points at it: going from
                // level 0 to 2 clears box 0, then stores 2. The other order would clear the box
                // just chosen.
                levelBoxes[static_cast<std::size_t>(SkillLevel)]->SetCheckState(0);
                SkillLevel = static_cast<int>(i);
            }
    }
}
