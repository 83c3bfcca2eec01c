/*
 * Stacks ready-made looks as clip members and shows the one indexed by current. Mouse and key
 * input is shifted into that look's coordinates and forwarded, and capture and focus are handed on
 * to it. The look's events come back through Notify, which reports them as the check box's own,
 * copies the look's flags and, on a click, calls SetCheckState to move on. The flags are thus
 * worked out in the look and mirrored here.
 */
#include "Ocontrol.h"
#include "Owindow.h"

#include <cmath>

namespace {

// A look built from the check box's default clip: three frames from first on as the
// normal, hover and pressed faces.
OControl* DefaultLook(int first, bool focusable, const char* defaultClipPath)
{
    auto* const look =
        new OButton("", defaultClipPath, first, first + 1, first + 2, focusable, defaultClipPath);
    // The pressed face runs to the clip's end; the checked frames after it are not its.
    if (OClip* const pressed = look->pressedFace; IsLiveObject(pressed))
        while (pressed->count > 1) {
            // Detached before the release, so the clip is not left holding a pointer to a released
            // frame. With first = 3 the pressed face keeps only frame 5.
            OGraph* const extra = pressed->frames.back();
            pressed->RemoveFrame(extra);
            if (IsLiveObject(extra))
                extra->Release();
        }
    return look;
}

// The coordinates of the check box, made local to one of its looks.
int LookLocal(int value, double offset)
{
    // The offset is cut towards zero: a look at 4.9 turns 10 into 6, one at -4.9 turns it into 14.
    return value - static_cast<int>(std::trunc(offset));
}

} // namespace

OCheckbox::OCheckbox(OControl* uncheckedLook, OControl* checkedLook, bool canFocus,
                     const char* defaultClipPath)
{
    focusable = canFocus;
    // canFocus reaches only the looks built here; a look passed in keeps its own focusable flag.
    OControl* const unchecked =
        IsLiveObject(uncheckedLook) ? uncheckedLook : DefaultLook(0, canFocus, defaultClipPath);
    OControl* const checked =
        IsLiveObject(checkedLook) ? checkedLook : DefaultLook(3, canFocus, defaultClipPath);
    size = {};
    current = 0;
    unchecked->SetVisible(true);
    checked->SetVisible(false);
    AddFrame(unchecked);
    AddFrame(checked);
}

OCheckbox::~OCheckbox() = default;

OControl* OCheckbox::CurrentLook() const
{
    if (!InRange(current))
        return nullptr;
    OGraph* const member = frames[static_cast<std::size_t>(current)];
    return IsLiveObject(member) ? dynamic_cast<OControl*>(member) : nullptr;
}

int OCheckbox::GetCheckState() const
{
    return InRange(current) ? current : 0;
}

void OCheckbox::SetCheckState(int index)
{
    if (frames.empty())
        return;
    const OControl* const former = CurrentLook();
    // Read before the former look is hidden, because OControl::SetVisible gives up capture and
    // focus, which can clear these flags.
    const int oldState = former ? former->state : state;
    if (InRange(current))
        if (OGraph* const shown = frames[static_cast<std::size_t>(current)]; IsLiveObject(shown))
            shown->SetVisible(false);
    // An index past the last look wraps to the first: with two looks, a click at 1 asks for 2 and
    // gets 0.
    current = InRange(index) ? index : 0;
    if (OGraph* const shown = frames[static_cast<std::size_t>(current)]; IsLiveObject(shown))
        shown->SetVisible(true);
    if (!window)
        return;
    if (oldState & flagFocused) {
        OControl* const look = CurrentLook();
        window->SetFocus(look ? look : this);
    }
    if (oldState & flagCaptured) {
        OControl* const look = CurrentLook();
        window->SetCapture(look ? look : this);
    }
}

bool OCheckbox::HitTest(int x, int y)
{
    if (!visible || !InRange(current))
        return false;
    if (OControl* const look = CurrentLook())
        return look->HitTest(LookLocal(x, look->relPos.x), LookLocal(y, look->relPos.y));
    return OControl::HitTest(x, y);
}

void OCheckbox::SetText(const char* text)
{
    for (OGraph* const member : frames)
        if (IsLiveObject(member))
            if (auto* const look = dynamic_cast<OControl*>(member))
                look->SetText(text);
}

const char* OCheckbox::GetText()
{
    OControl* const look = CurrentLook();
    const char* const text = look ? look->GetText() : nullptr;
    return text ? text : "";
}

void OCheckbox::CaptureChanged(OGraph* newCapture)
{
    if (OControl* const look = CurrentLook(); look && newCapture == this && window)
        window->SetCapture(look);
    OControl::CaptureChanged(newCapture);
}

void OCheckbox::FocusChanged(OGraph* newFocus)
{
    // The base is skipped here, so flagFocused comes from the look's own report through Notify. A
    // look that is not focusable leaves the focus with the check box, which forwards the keys.
    if (OControl* const look = CurrentLook(); look && newFocus == this) {
        if (look->focusable && window)
            window->SetFocus(look);
        return;
    }
    OControl::FocusChanged(newFocus);
}

void OCheckbox::OnMouseMove(int x, int y)
{
    if (OControl* const look = CurrentLook())
        look->OnMouseMove(LookLocal(x, look->relPos.x), LookLocal(y, look->relPos.y));
    else
        OControl::OnMouseMove(x, y);
}

void OCheckbox::OnKeyDown(int key, int x, int y)
{
    if (OControl* const look = CurrentLook())
        look->OnKeyDown(key, LookLocal(x, look->relPos.x), LookLocal(y, look->relPos.y));
    else
        OControl::OnKeyDown(key, x, y);
}

void OCheckbox::OnKeyUp(int key, int x, int y)
{
    if (OControl* const look = CurrentLook())
        look->OnKeyUp(key, LookLocal(x, look->relPos.x), LookLocal(y, look->relPos.y));
    else
        OControl::OnKeyUp(key, x, y);
}

void OCheckbox::OnChar(int ch)
{
    if (OControl* const look = CurrentLook())
        look->OnChar(ch);
}

void OCheckbox::Notify(OControl* source, int code)
{
    OControl::Notify(this, code);
    // The event has already gone out and a handler may have released the source, hence the check.
    // Setting state and lastState alike keeps a later UpdateState from reporting the same change
    // twice.
    if (IsLiveObject(source)) {
        state = source->state;
        lastState = source->state;
    }
    if ((code & 0xFFFF) == eventClicked && !frames.empty())
        SetCheckState(GetCheckState() + 1);
}
