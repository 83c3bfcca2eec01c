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

void OWndIntro::OnKeyDown(int, int, int)
{
    // The intro closes when the key or button comes up again: gone while it is down, the
    // intro would leave its release to the play window, which would see half a keystroke
    // (a key still held as it takes the focus arrives there pressed, and a held Space
    // would fire) or take the release of the button for part of its first click.
    pressed = true;
}

void OWndIntro::OnKeyUp(int, int, int)
{
    // Closing hands over to the play window as soon as the close message is handled.
    if (pressed)
        PostClose();
}
