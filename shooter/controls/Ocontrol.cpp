#include "Ocontrol.h"

#include "Owindow.h"
#include "Resources.h"

OControl::OControl()
{
    // In front of the scene objects at depth 0 of the same parent.
    relPos.z = -1;
    absPos.z = -1;
}

OControl::~OControl() = default;

void OControl::Clear()
{
    OClip::Clear();
    hoverSound.clear();
    clickSound.clear();
}

void OControl::SetVisible(bool value)
{
    const bool hiding = visible && !value;
    OClip::SetVisible(value);
    // A hidden control can hold neither the mouse nor the keys, and neither can the
    // control that held them while this one covered it.
    if (hiding && window) {
        window->SetCapture(nullptr);
        window->SetFocus(nullptr);
    }
}

bool OControl::HitTest(int x, int y)
{
    return visible && x >= 0 && x < size.width && y >= 0 && y < size.height;
}

void OControl::SetText(const char*) {}

void OControl::SetTextFont(const TextFont*) {}

const char* OControl::GetText()
{
    return nullptr;
}

void OControl::UpdateState()
{
    if (!window || state == lastState)
        return;
    window->Redraw(false);
    const int changed = state ^ lastState;
    lastState = state;
    if (changed & flagHover)
        Notify(this, (state & flagHover) ? eventEntered : eventLeft);
    if (changed & flagDown) {
        Notify(this, (state & flagDown) ? eventPressed : eventReleased);
        if (!(state & flagDown) && (state & flagHover))
            Notify(this, eventClicked);
    }
    if (changed & flagEnter) {
        Notify(this, (state & flagEnter) ? eventEnterPressed : eventEnterReleased);
        if (!(state & flagEnter) && (state & flagFocused))
            Notify(this, eventClicked);
    }
    if (changed & flagFocused)
        Notify(this, (state & flagFocused) ? eventFocusGained : eventFocusLost);
    if (changed & flagCaptured)
        Notify(this, (state & flagCaptured) ? eventCaptureGained : eventCaptureLost);
}

void OControl::CopyToClipboard() {}

void OControl::CutToClipboard() {}

void OControl::PasteFromClipboard() {}

void OControl::CaptureChanged(OControl* newCapture)
{
    if (newCapture == this)
        state |= flagCaptured;
    else
        state &= ~(flagHover | flagDown | flagEnter | flagCaptured);
    UpdateState();
}

void OControl::OnMouseMove(int x, int y)
{
    if (HitTest(x, y)) {
        if (!(state & (flagHover | flagDown)) && window)
            window->SetCapture(this);
        if (window && focusable && !(state & flagFocused))
            window->SetFocus(this);
        state |= flagHover;
    } else {
        state &= ~flagHover;
        if (!(state & flagDown) && window)
            window->SetCapture(nullptr);
    }
    UpdateState();
}

void OControl::FocusChanged(OControl* newFocus)
{
    if (newFocus == this)
        state |= flagFocused;
    else
        state &= ~(flagFocused | flagEnter);
    UpdateState();
}

void OControl::OnKeyDown(int key, int, int)
{
    if (key == 1) {
        state |= flagDown;
        if (window) {
            if (focusable)
                window->SetFocus(this);
            window->SetCapture(this);
        }
    } else if (key == 9) {
        if (window)
            window->FocusNext();
    } else if (key == 13) {
        state |= flagEnter;
    }
    UpdateState();
}

void OControl::OnKeyUp(int key, int, int)
{
    if (key == 1)
        state &= ~flagDown;
    else if (key == 13)
        state &= ~flagEnter;
    UpdateState();
}

void OControl::OnChar(int) {}

void OControl::Notify(OControl* source, int code)
{
    const int event = code & 0xFFFF;
    if (event == eventEntered && !hoverSound.empty())
        PlaySoundOnce(hoverSound);
    else if (event == eventClicked && !clickSound.empty())
        PlaySoundOnce(clickSound);
    OGraph* const holder = IsLiveObject(parent) ? parent : nullptr;
    if (auto* const outer = dynamic_cast<OControl*>(holder))
        outer->Notify(source, code);
    else if (window)
        window->OnControlEvent(source, code);
}

void OControl::SetSounds(const char* newHoverSound, const char* newClickSound)
{
    hoverSound = newHoverSound ? newHoverSound : "";
    clickSound = newClickSound ? newClickSound : "";
}
