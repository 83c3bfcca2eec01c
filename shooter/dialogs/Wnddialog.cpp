#include "Wnddialog.h"

#include "Ocontrol.h"
#include "Otext.h"
#include "Resources.h"
#include "Settings.h"

#include <algorithm>

OClip* AddDialogBackground(OWindow* dialog, const char* path)
{
    OClip* const background = AddClip(dialog, path);
    background->SetPosition(0, 0, 10);
    background->rate = 0;
    return background;
}

OText* AddDialogText(OWindow* dialog, const char* text, double x, double y, int height, int weight,
                     std::uint32_t colour)
{
    auto* const label = new OText(text);
    label->SetFont(static_cast<int>(colour), height, weight, "Courier New");
    label->SetPosition(x, y, 0);
    dialog->AddObject(label);
    return label;
}

OText* AddConfirmationText(OWindow* dialog, const char* text)
{
    auto* const question = new OText(text);
    question->SetVisible(false);
    dialog->AddObject(question);
    question->SetFont(0, 30, 800, "Courier New");
    question->SetPosition((dialog->sceneWidth - question->size.width) / 2,
                          (dialog->sceneHeight - question->size.height) / 3, 0);
    question->SetVisible(true);
    return question;
}

void PlayPointingSound(const OControl* control, int code, std::initializer_list<const OControl*> sounding)
{
    if (code != OControl::eventEntered || !SoundOn)
        return;
    if (std::find(sounding.begin(), sounding.end(), control) != sounding.end())
        PlaySoundOnce("WAV\\over.wav");
}
