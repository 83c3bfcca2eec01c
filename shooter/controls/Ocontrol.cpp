/*
 * Turns mouse, key, capture and focus calls into state flags, and changes of those flags into
 * events. The handlers edit state and then call UpdateState, which compares it with lastState and
 * sends the differences through Notify. Notify plays a sound, then climbs the chain of holding
 * controls until the event reaches the window. Asking the window for capture or focus can lead
 * back into CaptureChanged and FocusChanged, so a change may already have been reported when the
 * handler that began it finishes.
 */
#include "Ocontrol.h"

#include "Owindow.h"
#include "Resources.h"
#include "VirtualKeys.h"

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

OGraph* OControl::Clone()
{
    auto* const copy = new OControl;
    copy->CopyFrom(this);
    return copy;
}

void OControl::CopyFrom(OControl* other)
{
    OGroup::CopyFrom(other);
    if (!IsLiveObject(other) || other == this)
        return;
    // state and lastState are not copied, so a new clone starts with no flag set and sends no
    // events for the original's.
    hoverSound = other->hoverSound;
    clickSound = other->clickSound;
    focusable = other->focusable;
}

void OControl::SetVisible(bool value)
{
    const bool hiding = visible && !value;
    OGroup::SetVisible(value);
    // A hidden control can hold neither the mouse nor the keys, and neither can the
    // control that held them while this one covered it.
    if (hiding && window) {
        window->SetCapture(nullptr);
        window->SetFocus(nullptr);
    }
}

bool OControl::HitTest(int x, int y)
{
    // The right and bottom edges are outside: a width of 20 accepts x from 0 to 19.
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
    const int now = state;
    // The bits that differ: going from 3 (hover, down) to 1 gives 2, so a release and then a click
    // go out. Losing the capture can take 19 to 0 in one step; hover is then gone too, and no
    // click follows the release.
    const int changed = now ^ lastState;
    // Stored before the events go out: a handler may change the state again, and the
    // nested update then reports only what it changed.
    lastState = now;
    if (!window || changed == 0)
        return;
    window->Redraw(false);
    if (changed & flagHover)
        Notify(this, (now & flagHover) ? eventEntered : eventLeft);
    if (changed & flagDown) {
        Notify(this, (now & flagDown) ? eventPressed : eventReleased);
        if (!(now & flagDown) && (now & flagHover))
            Notify(this, eventClicked);
    }
    if (changed & flagEnter) {
        Notify(this, (now & flagEnter) ? eventEnterPressed : eventEnterReleased);
        if (!(now & flagEnter) && (now & flagFocused))
            Notify(this, eventClicked);
    }
    if (changed & flagFocused)
        Notify(this, (now & flagFocused) ? eventFocusGained : eventFocusLost);
    if (changed & flagCaptured)
        Notify(this, (now & flagCaptured) ? eventCaptureGained : eventCaptureLost);
}

void OControl::CopyToClipboard() {}

void OControl::CutToClipboard() {}

void OControl::PasteFromClipboard() {}

void OControl::CaptureChanged(OGraph* newCapture)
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
        // Capture is taken on entry so that moves keep arriving once the pointer has left, which
        // is how the other branch sees it go. While the button is down the capture is kept even
        // outside.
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

void OControl::FocusChanged(OGraph* newFocus)
{
    // flagEnter goes with the focus, so an Enter key released after the focus has moved on does
    // not count as a click.
    if (newFocus == this)
        state |= flagFocused;
    else
        state &= ~(flagFocused | flagEnter);
    UpdateState();
}

void OControl::OnKeyDown(int key, int, int)
{
    if (key == VirtualKey::LeftButton) {
        state |= flagDown;
        if (window) {
            if (focusable)
                window->SetFocus(this);
            window->SetCapture(this);
        }
    } else if (key == VirtualKey::Tab) {
        if (window)
            window->FocusNext();
    } else if (key == VirtualKey::Enter) {
        state |= flagEnter;
    }
    UpdateState();
}

void OControl::OnKeyUp(int key, int, int)
{
    if (key == VirtualKey::LeftButton)
        state &= ~flagDown;
    else if (key == VirtualKey::Enter)
        state &= ~flagEnter;
    UpdateState();
}

void OControl::OnChar(int) {}

void OControl::Notify(OControl* source, int code)
{
    // The low 16 bits select the event; the whole code is passed on unchanged.
    const int event = code & 0xFFFF;
    if (event == eventEntered && !hoverSound.empty())
        PlaySoundOnce(hoverSound);
    else if (event == eventClicked && !clickSound.empty())
        PlaySoundOnce(clickSound);
    OGraph* const holder = IsLiveObject(parent) ? parent : nullptr;
    // A holder that is not a control ends the climb, and the event goes straight to the window.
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
