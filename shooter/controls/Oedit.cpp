/*
 * Edits one line of text held in a button's caption, with a caret clip beside it in the caption
 * group. An edit takes the caption's text, turns a character index into a byte offset, changes the
 * bytes, stores the result with SetCaptionText and then calls SetCaret. SetCaret is the centre: it
 * limits the position, lets ExtendSelection adjust the selection from the keys held, scrolls the
 * text and marks the caret dirty. UpdateState then shows or hides the caret according to the
 * focus.
 */
#include "Ocontrol.h"
#include "Oplatform.h"
#include "Otext.h"
#include "Owindow.h"
#include "Utf8.h"
#include "VirtualKeys.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int caretWidth = 2;
constexpr int caretRate = 2;
// The caret lies in front of the text.
constexpr double caretDepth = -2;
// Colour keys of the caret's two frames: the bar is black, so a white key draws it and a
// black key hides it.
constexpr std::uint32_t caretShownKey = 0xFFFFFF;
constexpr std::uint32_t caretHiddenKey = 0;

// Fills the caret clip with a black bar of that height and its transparent copy.
void BuildCaretFrames(OClip* caret, int height)
{
    auto* const bar = new OBitmap;
    bar->CreateBlank(caretWidth, height, 24, caretShownKey);
    auto* const blank = static_cast<OBitmap*>(bar->Clone());
    blank->colourKey = caretHiddenKey;
    caret->AddFrame(bar);
    caret->AddFrame(blank);
    caret->current = 0;
    caret->SetSize(caretWidth, height, caret->size.depth);
}

bool KeyHeld(int virtualKey)
{
    OPlatform* const platform = OPlatform::Current();
    return platform && platform->IsKeyDown(virtualKey);
}

} // namespace

OEdit::OEdit(const char* text, const char* clipPath, int normalFrame, int hoverFrame, int pressedFrame,
             bool canFocus, const char* defaultClipPath)
    : OButton(text, clipPath, normalFrame, hoverFrame, pressedFrame, canFocus, defaultClipPath)
{
    if (OText* const caption = Caption()) {
        caption->align = alignTop | alignBottom;
        // SetCaret scrolls by changing the caption's x, so the text starts at the left edge.
        caption->SetPosition(0, caption->relPos.y, caption->relPos.z);
    }
    if (IsLiveObject(captionGroup)) {
        auto* const caretClip = new OClip;
        caretClip->rate = caretRate;
        caretClip->align = alignTop | alignBottom;
        caretClip->SetPosition(0, 0, caretDepth);
        // Two less than the group's height but at least 1: 20 gives 18, 2 gives 1.
        BuildCaretFrames(caretClip, std::max(static_cast<int>(captionGroup->size.height) - 2, 1));
        // Shown only while the field has the focus.
        caretClip->SetVisible(false);
        // CaretClip finds the caret as the group's second member, so nothing may be inserted ahead
        // of it.
        captionGroup->AddFrame(caretClip);
        // The field ticks its members often enough for the caret to blink.
        rate = std::max(rate, captionGroup->rate);
    }
}

OEdit::~OEdit() = default;

OClip* OEdit::CaretClip() const
{
    if (!IsLiveObject(captionGroup) || captionGroup->frames.size() < 2)
        return nullptr;
    OGraph* const second = captionGroup->frames[1];
    return IsLiveObject(second) ? dynamic_cast<OClip*>(second) : nullptr;
}

void OEdit::SetWindow(OWindow* newWindow)
{
    OGroup::SetWindow(newWindow);
    if (IsDying())
        return;
    FitCaret();
    SetCaret(caret);
}

OGraph* OEdit::Clone()
{
    auto* const copy = new OEdit("", nullptr, 0, 0, 0, true, "CLP\\def_edit.clp");
    copy->CopyFrom(this);
    // CopyFrom works on an OButton, which has no caret, so the position is carried over here.
    copy->caret = caret;
    return copy;
}

void OEdit::SetText(const char* text)
{
    OButton::SetText(text);
    if (text)
        if (const OText* const caption = Caption())
            SetCaret(caption->Length());
}

void OEdit::SetTextFont(const TextFont* font)
{
    OButton::SetTextFont(font);
    FitCaret();
    SetCaret(caret);
}

void OEdit::SetCaptionText(const std::string& text)
{
    // The edits place the caret themselves; OEdit::SetText would send it to the end of the text.
    OButton::SetText(text.c_str());
}

void OEdit::FitCaret()
{
    OText* const text = Caption();
    OClip* const caretClip = CaretClip();
    const bool complete = IsLiveObject(normalFace) && IsLiveObject(hoverFace) && IsLiveObject(pressedFace);
    if (!complete || !text || !caretClip || caretClip->IsDying())
        return;
    if (text->size.width < 1 || text->size.height < 1)
        return;
    const int height = static_cast<int>(std::min(text->size.height, captionGroup->size.height));
    if (height == static_cast<int>(caretClip->size.height))
        return;
    // BuildCaretFrames adds to the clip, so the old pair of frames has to go first.
    caretClip->Clear();
    BuildCaretFrames(caretClip, height);
}

void OEdit::SetCaret(int pos)
{
    OText* const text = Caption();
    OClip* const caretClip = CaretClip();
    if (!text || !caretClip)
        return;
    if (text->text.empty()) {
        caret = 0;
        // An emptied field starts again at its left edge, wherever it had scrolled to.
        text->SetPosition(0, text->relPos.y, text->relPos.z);
        caretClip->SetPosition(0, caretClip->relPos.y, caretClip->relPos.z);
        return;
    }
    pos = std::clamp(pos, 0, text->Length());
    // Must run before caret is changed: a selection begun with the keys is anchored at the old
    // caret.
    ExtendSelection(pos);
    const TCharExtent at = text->MeasureChar(pos);
    const double textX = text->relPos.x;
    const double room = captionGroup->size.width - caretClip->size.width;
    double caretX = textX + at.left;
    // The caret would lie left of the field, so the text moves right by about three characters.
    // With the text at -50, the caret's character at 40 and the one three before it at 19, the
    // shift is 21: the text goes to -29 and the caret to 11. When there is no smaller left edge to
    // measure, the shift just brings the caret to 0.
    if (textX + at.left < 0) {
        const int before = text->MeasureChar(pos - 3).left;
        const int shift = before < at.left ? at.left - before : static_cast<int>(-(textX + at.left));
        caretX = textX + at.left + shift;
        text->MoveBy(shift, 0, 0);
    } else if (!(textX + at.right < room)) {
        // The mirror case on the right. With the text at 0, room 98, the character spanning 95 to
        // 102 and the one three further ending at 123, the shift is 21: the text goes to -21 and
        // the caret to 74. Without a larger right edge the shift is only the overhang, here 4.
        const int after = text->MeasureChar(pos + 3).right;
        const int shift = after > at.right ? after - at.right : static_cast<int>(textX + at.right - room);
        caretX = textX + at.left - shift;
        text->MoveBy(-shift, 0, 0);
    }
    caretClip->SetPosition(caretX, caretClip->relPos.y, caretClip->relPos.z);
    caret = pos;
    caretDirty = true;
}

void OEdit::ExtendSelection(int pos)
{
    OText* const text = Caption();
    if (!text)
        return;
    const bool shift = KeyHeld(VirtualKey::Shift);
    const bool arrow = KeyHeld(VirtualKey::Left) || KeyHeld(VirtualKey::Right);
    const bool keyboard = arrow && shift;
    const bool mouse = KeyHeld(VirtualKey::LeftButton);
    if (arrow && !shift) {
        ClearSelection();
        return;
    }
    if (!keyboard && !mouse) {
        selecting = 0;
        return;
    }
    int lo = 0;
    int hi = 0;
    text->GetSelection(lo, hi);
    if (selecting == selectingMouse || selecting == selectingKeys) {
        if (pos >= hi)
            text->SetSelection(lo, pos);
        else
            text->SetSelection(pos, hi);
    } else if (keyboard) {
        text->SetSelection(caret, pos);
        selecting = selectingKeys;
    } else {
        text->SetSelection(pos, pos);
        selecting = selectingMouse;
    }
}

bool OEdit::HasSelection() const
{
    const OText* const text = Caption();
    return text && text->selStart != text->selEnd;
}

void OEdit::ClearSelection()
{
    if (OText* const text = Caption())
        text->SetSelection(0, 0);
    selecting = 0;
}

void OEdit::SelectAll()
{
    OText* const text = Caption();
    if (!text)
        return;
    SetCaret(text->Length());
    // Set after SetCaret, whose call to ExtendSelection can change the selection.
    text->SetSelection(0, text->Length());
    selecting = 0;
}

void OEdit::DeleteSelection()
{
    const OText* const text = Caption();
    if (!text)
        return;
    const int lo = text->selStart;
    const int hi = text->selEnd;
    // Must come before the loop: DeleteChar calls back into this method while a selection exists,
    // and the two would recurse without end. The bounds are read earlier because clearing resets
    // them.
    ClearSelection();
    // Runs from the end down so that the indexes still to be deleted stay valid: bounds 2 and 5
    // delete 4, 3 and 2, and a caret at 5 steps back to 2.
    if (lo < hi && lo >= 0)
        for (int i = hi - 1; i >= lo; --i)
            DeleteChar(i);
}

void OEdit::DeleteChar(int pos)
{
    if (HasSelection()) {
        DeleteSelection();
        return;
    }
    const OText* const text = Caption();
    // Backspace at the start passes -1 and Delete at the end passes the length; with no selection
    // both do nothing.
    if (!text || pos < 0 || pos >= text->Length())
        return;
    std::string shorter = EditedText();
    // pos counts characters while erase counts bytes: in "aéb" character 1 starts at byte 1 and
    // takes two bytes, which must go together.
    const std::size_t at = Utf8Offset(shorter, pos);
    shorter.erase(at, Utf8CharAt(shorter, at).length);
    SetCaptionText(shorter);
    // Only a character removed left of the caret moves it: Backspace at 4 leads to 3, Delete at 4
    // stays at 4.
    SetCaret(pos < caret ? caret - 1 : caret);
}

std::string OEdit::EditedText() const
{
    const OText* const text = Caption();
    return text ? Utf8WellFormed(text->text) : std::string();
}

int OEdit::CharAtControlX(int x)
{
    OText* const text = Caption();
    if (!text)
        return 0;
    // Scrolled text has a negative x: with the group at 4 and the text at -30, a control x of 10
    // becomes 36 within the text.
    return text->CharAt(x - static_cast<int>(captionGroup->relPos.x) - static_cast<int>(text->relPos.x));
}

void OEdit::OnKeyDown(int key, int x, int y)
{
    const OText* const text = Caption();
    const int length = text ? text->Length() : 0;
    switch (key) {
    case VirtualKey::LeftButton:
        // Cleared first so that SetCaret, finding the button held, starts a new mouse selection at
        // the clicked character.
        ClearSelection();
        SetCaret(CharAtControlX(x));
        break;
    case VirtualKey::Backspace:
        DeleteChar(caret - 1);
        break;
    case VirtualKey::End:
        SetCaret(length);
        break;
    case VirtualKey::Home:
        SetCaret(0);
        break;
    case VirtualKey::Left:
        SetCaret(caret - 1);
        break;
    case VirtualKey::Right:
        SetCaret(caret + 1);
        break;
    case VirtualKey::Delete:
        DeleteChar(caret);
        break;
    default:
        break;
    }
    // Runs after the edit, so the UpdateState at its end finds caretDirty set and refreshes the
    // caret.
    OButton::OnKeyDown(key, x, y);
}

void OEdit::OnKeyUp(int key, int x, int y)
{
    if (key == VirtualKey::LeftButton)
        selecting = 0;
    OButton::OnKeyUp(key, x, y);
}

void OEdit::OnMouseMove(int x, int y)
{
    if (selecting & selectingMouse)
        SetCaret(CharAtControlX(x));
    OButton::OnMouseMove(x, y);
}

void OEdit::OnChar(int ch)
{
    // Control characters are refused, and so is a value that is no character at all.
    const std::string typed = ch < 32 ? std::string() : Utf8Encode(static_cast<std::uint32_t>(ch));
    if (typed.empty() || !Caption())
        return;
    // Comes before the text and the caret are read, since it changes both.
    DeleteSelection();
    std::string longer = EditedText();
    longer.insert(Utf8Offset(longer, caret), typed);
    SetCaptionText(longer);
    SetCaret(caret + 1);
    caretDirty = true;
    UpdateState();
}

void OEdit::UpdateState()
{
    // A moved caret needs refreshing even when no flag has changed, hence the separate mark.
    if (!caretDirty && (state == lastState || !window))
        return;
    caretDirty = false;
    if (OClip* const caretClip = CaretClip()) {
        if (state & flagFocused) {
            // Goes back to frame 0, the visible bar, so the caret shows at once after a move
            // instead of in mid-blink.
            if (caretClip->ShowFrame(0, true))
                caretClip->SetVisible(true);
        } else {
            caretClip->SetVisible(false);
        }
    }
    OButton::UpdateState();
}

void OEdit::CopyToClipboard()
{
    const OText* const text = Caption();
    if (!text)
        return;
    const int lo = text->selStart;
    const int hi = text->selEnd;
    if (lo == hi || lo < 0)
        return;
    const int n = std::min(hi - lo, text->Length());
    OPlatform* const platform = OPlatform::Current();
    if (!window || n <= 0 || !platform)
        return;
    // The selection counts characters and substr counts bytes: in "aéb" the selection 1 to 2
    // covers bytes 1 to 3.
    const std::size_t from = Utf8Offset(text->text, lo);
    const std::size_t to = Utf8Offset(text->text, lo + n);
    platform->SetClipboardText(Utf8WellFormed(std::string_view(text->text).substr(from, to - from)));
}

void OEdit::CutToClipboard()
{
    // The copy needs the selection, which the deletion clears.
    CopyToClipboard();
    DeleteSelection();
}

void OEdit::PasteFromClipboard()
{
    DeleteSelection();
    OPlatform* const platform = OPlatform::Current();
    const OText* const text = Caption();
    if (!window || !platform || !text)
        return;
    const std::string pasted = Utf8WellFormed(platform->GetClipboardText());
    if (pasted.empty())
        return;
    std::string longer = EditedText();
    longer.insert(Utf8Offset(longer, caret), pasted);
    SetCaptionText(longer);
    // Advances by characters, not bytes: pasting "éé", four bytes long, moves the caret by 2.
    SetCaret(caret + static_cast<int>(Utf8Length(pasted)));
}
