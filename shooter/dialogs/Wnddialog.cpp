/*
 * Gives dialogs their keyboard handling, and holds the helpers that fill them with backgrounds,
 * texts and a focus ring. OnKeyDown turns a key into a press, a focus move or a call to OWindow: a
 * move works on the controls sorted by position, a press drives the control's own key handlers.
 * ShowFocusRing keeps the ring on the top control that holds the focus, and shows none until
 * MoveFocus has set keyboardUsed. A dialog calls SetKeyButtons after adding its controls, so that
 * the keys can reach them.
 */
#include "Wnddialog.h"

#include "Obitmap.h"
#include "Ocontrol.h"
#include "Oplatform.h"
#include "Otext.h"
#include "Resources.h"
#include "VirtualKeys.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool ShiftHeld()
{
    OPlatform* const platform = OPlatform::Current();
    // With no platform the key counts as up, and Tab moves forward.
    return platform && platform->IsKeyDown(VirtualKey::Shift);
}

// The top-level control that holds the focus, itself or through one of its members
// (a check box hands the focus to its look).
OControl* TopControl(OGraph* focus)
{
    OGraph* top = IsLiveObject(focus) ? focus : nullptr;
    while (top && IsLiveObject(top->parent))
        top = top->parent;
    // Null when the topmost live parent is not a control, so callers have to check the result.
    return top ? dynamic_cast<OControl*>(top) : nullptr;
}

} // namespace

namespace {

// A rounded frame in the warm orange of the dialogs' edges, drawn around a control.
OBitmap* MakeFocusRing(double width, double height)
{
    constexpr int thickness = 3;
    constexpr int radius = 8;
    constexpr std::uint8_t blue = 0x24;
    constexpr std::uint8_t green = 0x74;
    constexpr std::uint8_t red = 0xE2;
    auto* const ring = new OBitmap;
    // Black is the colour key: the blank image is all transparent.
    ring->CreateBlank(width, height, 24, 0);
    // Read back from the image because the requested sizes are doubles; the loops below must stay
    // within the pixels that exist.
    const int w = ring->ImageWidth();
    const int h = ring->ImageHeight();
    // Whether (x, y) lies inside a rounded rectangle inset by inset pixels.
    const auto inside = [w, h](int x, int y, int inset) {
        // The radius shrinks with the inset, so both outlines share their corner centres: inset 0
        // gives 0 + 8 and inset 3 gives 3 + 5, both 8. The band therefore keeps its thickness
        // round the corners.
        const int r = std::max(radius - inset, 0);
        const int left = inset + r;
        const int right = w - 1 - inset - r;
        const int top = inset + r;
        const int bottom = h - 1 - inset - r;
        if (x < inset || y < inset || x > w - 1 - inset || y > h - 1 - inset)
            return false;
        // Distance beyond the corner centre, 0 along the straight edges. At inset 0, the point (0,
        // 0) gives 64 + 64 against a limit of 64 and is cut off, while (0, 8) gives 64 and is
        // kept.
        const int dx = x < left ? left - x : x > right ? x - right : 0;
        const int dy = y < top ? top - y : y > bottom ? y - bottom : 0;
        return dx * dx + dy * dy <= r * r;
    };
    for (int y = 0; y < h; ++y) {
        // A bottom-up image stores its lowest row first, so y is counted from the other end. Rows
        // are stepped by stride and not by w * 3, because they can be padded.
        std::uint8_t* const row = ring->pixels + static_cast<std::size_t>(ring->TopDown() ? y : h - 1 - y) *
                                                     static_cast<std::size_t>(ring->stride);
        for (int x = 0; x < w; ++x)
            if (inside(x, y, 0) && !inside(x, y, thickness)) {
                row[x * 3] = blue;
                row[x * 3 + 1] = green;
                row[x * 3 + 2] = red;
            }
    }
    ring->PixelsChanged();
    return ring;
}

} // namespace

void OWndDialog::ShowFocusRing()
{
    const std::scoped_lock guard(EngineLock());
    if (IsClosing())
        return;
    OControl* const top = keyboardUsed ? TopControl(focus) : nullptr;
    const OGraph* const around = top && top->visible ? top : nullptr;
    // Tick comes through here every time, so an unchanged place must cost nothing. A ring that has
    // died while its control still holds the focus is made again.
    if (around == ringAround && (around == nullptr || IsLiveObject(focusRing)))
        return;
    ringAround = around;
    if (IsLiveObject(focusRing))
        focusRing->Release();
    focusRing = nullptr;
    if (!around)
        return;
    focusRing = AddFocusRing(this, around);
    Redraw(false);
}

void OWndDialog::Tick(std::uint32_t now)
{
    const std::scoped_lock guard(EngineLock());
    // Picks up focus changes that did not come through the keys, such as a control being hidden or
    // clicked.
    ShowFocusRing();
    OWindow::Tick(now);
}

void OWndDialog::SetKeyButtons(OControl* confirm, OControl* dismiss)
{
    confirmButton = confirm;
    dismissButton = dismiss;
    // Reaches only the controls present at this moment; one added afterwards keeps its own
    // setting.
    for (OGraph* const object : controls)
        if (auto* const control = IsLiveObject(object) ? dynamic_cast<OControl*>(object) : nullptr)
            control->keyboardFocusable = true;
}

void OWndDialog::PressFromKeyboard(OControl* control)
{
    const std::scoped_lock guard(EngineLock());
    if (!IsLiveObject(control) || !control->visible)
        return;
    SetFocus(control);
    // A check box holds the focus through its look, which takes the key.
    auto* const focused = IsLiveObject(focus) ? dynamic_cast<OControl*>(focus) : nullptr;
    // The focused part gets the key only if it belongs to this control. If the focus did not land
    // there, the control itself is pressed.
    OControl* const target = focused && TopControl(focus) == control ? focused : control;
    target->OnKeyDown(VirtualKey::Enter, 0, 0);
    // Pressing may release the target or move the focus elsewhere; the key-up is then dropped, as
    // it would reach a dead object or one that has lost the focus.
    if (IsLiveObject(target) && target == focus)
        target->OnKeyUp(VirtualKey::Enter, 0, 0);
    // A control hidden by the press (the look a level box gave up for another box)
    // takes the window's focus with it; the player's place stays where it was.
    if (!IsLiveObject(focus) && !IsClosing() && IsLiveObject(control) && control->visible)
        SetFocus(control);
    ShowFocusRing();
}

void OWndDialog::MoveFocus(bool forward)
{
    const std::scoped_lock guard(EngineLock());
    keyboardUsed = true;
    std::vector<OControl*> order;
    for (OGraph* const object : controls) {
        auto* const control = IsLiveObject(object) ? dynamic_cast<OControl*>(object) : nullptr;
        if (control && control->visible && (control->focusable || control->keyboardFocusable))
            order.push_back(control);
    }
    // The present place is looked up by top control, because the focus itself may rest on a check
    // box's member.
    OControl* const next = NextInReadingOrder(std::move(order), TopControl(focus), forward);
    if (!next)
        return;
    SetFocus(next);
    ShowFocusRing();
}

void OWndDialog::OnKeyDown(int key, int x, int y)
{
    const std::scoped_lock guard(EngineLock());
    OControl* const top = TopControl(focus);
    const bool editing = dynamic_cast<OEdit*>(top) != nullptr;
    switch (key) {
    case VirtualKey::Enter: {
        // A focused push button is what Enter presses; from a box or a field it confirms.
        const bool button = top != nullptr && !editing && dynamic_cast<OCheckbox*>(top) == nullptr;
        PressFromKeyboard(button ? top : confirmButton);
        return;
    }
    case VirtualKey::Escape:
        PressFromKeyboard(dismissButton);
        return;
    case VirtualKey::Space:
        // In a field, Space goes on to OWindow::OnKeyDown instead of pressing anything, and so do
        // Left and Right below. Tab, Up and Down still leave the field.
        if (editing)
            break;
        PressFromKeyboard(top);
        return;
    case VirtualKey::Tab:
        MoveFocus(!ShiftHeld());
        return;
    case VirtualKey::Up:
    case VirtualKey::Down:
        MoveFocus(key == VirtualKey::Down);
        return;
    case VirtualKey::Left:
    case VirtualKey::Right:
        if (editing)
            break;
        MoveFocus(key == VirtualKey::Right);
        return;
    default:
        break;
    }
    OWindow::OnKeyDown(key, x, y);
}

OControl* NextInReadingOrder(std::vector<OControl*> controls, const OControl* current, bool forward)
{
    if (controls.empty())
        return nullptr;
    // Heights are rounded so that controls a fraction apart count as one row: 169.8 and 170.2 both
    // give 170 and are ordered by x. Controls at the same place keep their list order.
    std::stable_sort(controls.begin(), controls.end(), [](const OControl* a, const OControl* b) {
        const long aTop = std::lround(a->absPos.y);
        const long bTop = std::lround(b->absPos.y);
        return aTop != bTop ? aTop < bTop : a->absPos.x < b->absPos.x;
    });
    const auto held = std::find(controls.begin(), controls.end(), current);
    const auto count = static_cast<std::ptrdiff_t>(controls.size());
    // Used when the current control is null or not in the list: forward starts at the first
    // control, backward at the last.
    std::ptrdiff_t next = forward ? 0 : count - 1;
    // Wraps at both ends. With three controls, forward from index 2 gives 3 % 3 = 0, and backward
    // from 0 gives (0 + 2) % 3 = 2; adding count - 1 avoids the negative remainder that -1 would
    // give.
    if (held != controls.end())
        next = ((held - controls.begin()) + (forward ? 1 : count - 1)) % count;
    return controls[static_cast<std::size_t>(next)];
}

OBitmap* AddFocusRing(OWindow* window, const OGraph* around)
{
    constexpr int margin = 4;
    // The margin counts on both sides: a control of 110 by 30 at (70, 170) gets a ring of 118 by
    // 38 at (66, 166).
    OBitmap* const ring = MakeFocusRing(around->size.width + 2 * margin, around->size.height + 2 * margin);
    ring->SetPosition(around->absPos.x - margin, around->absPos.y - margin, -5);
    ring->SetVisible(true);
    window->AddObject(ring);
    return ring;
}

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
    // Set before the label joins the window, so that its first measuring there already uses this
    // font. AddCentredLine depends on the resulting width.
    label->SetFont(static_cast<int>(colour), height, weight, "Courier New");
    label->SetPosition(x, y, 0);
    dialog->AddObject(label);
    return label;
}

OText* AddConfirmationText(OWindow* dialog, const char* text)
{
    auto* const question = new OText(text);
    // Stays hidden until font and position are settled, because centring needs the size measured
    // in the final font. In a scene of 400 by 300, a text of 200 by 30 ends up at (100, 90).
    question->SetVisible(false);
    dialog->AddObject(question);
    question->SetFont(0, 30, 800, "Courier New");
    question->SetPosition((dialog->sceneWidth - question->size.width) / 2,
                          (dialog->sceneHeight - question->size.height) / 3, 0);
    question->SetVisible(true);
    return question;
}

void PlayPointingSound(const OGraph* control, int code, std::initializer_list<const OControl*> sounding)
{
    if (code != OControl::eventEntered || !SoundsOn())
        return;
    // Pointers are only compared and not followed, so the list may hold null for buttons a dialog
    // does not have.
    if (std::find(sounding.begin(), sounding.end(), control) != sounding.end())
        PlaySoundOnce("WAV\\over.wav");
}
