#include "Wndintro.h"

#include "Obitmap.h"
#include "Oclip.h"
#include "Rand.h"
#include "Resources.h"
#include "VirtualKeys.h"

bool PlayWindowRequested = false;

bool OWndIntro::Create()
{
    const std::scoped_lock guard(EngineLock());
    startTime = 0;
    // The picture is a plain bitmap; without it the intro shows its animation alone.
    AddBitmap(this, "DAT\\obj\\Int.dat");
    animation = new OClip;
    if (!animation->LoadFile("DAT\\obj\\intro.dat")) {
        animation->Release();
        animation = nullptr;
        createState = createResourceMissing;
        return false;
    }
    animation->SetPosition(122, 240, 0);
    animation->rate = 6;
    AddObject(animation);
    dragRect = {};
    rate = 25;
    return OWindow::Create();
}

bool OWndIntro::DestroyScene()
{
    PlayWindowRequested = true;
    return OWindow::DestroyScene();
}

void OWndIntro::Tick(std::uint32_t now)
{
    const std::scoped_lock guard(EngineLock());
    // The waiting time stirs the generator, so that no two runs deal the same board.
    Rand::Draw15();
    if (IsLiveObject(animation)) {
        if (animation->current == 1)
            PlaySoundOnce("WAV\\born.wav");
        else if (animation->current == 4)
            PlaySoundOnce("WAV\\Plux.wav");
    }
    if (startTime == 0)
        startTime = now;
    else if (now - startTime >= showMs)
        PostClose();
    OWindow::Tick(now);
}

void OWndIntro::OnKeyDown(int key, int x, int y)
{
    // A mouse button closes the intro when it comes up again: gone while the button is
    // down, the intro would leave its release to the play window, whose first click the
    // window system would then take for part of this one.
    if (key == VirtualKey::LeftButton || key == VirtualKey::RightButton || key == VirtualKey::MiddleButton)
        buttonPressed = true;
    else
        PostClose();
    OWindow::OnKeyDown(key, x, y);
}

void OWndIntro::OnKeyUp(int key, int x, int y)
{
    // Closing hands over to the play window as soon as the close message is handled.
    if (buttonPressed)
        PostClose();
    OWindow::OnKeyUp(key, x, y);
}
