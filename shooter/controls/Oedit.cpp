#include "Ocontrol.h"
#include "Oplatform.h"
#include "Otext.h"
#include "Owindow.h"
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

// The game's strings hold one 8-bit (Latin-1) character per byte; the clipboard holds
// UTF-8.
std::string Latin1ToUtf8(std::string_view text)
{
    std::string utf8;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

// Characters beyond Latin-1 have no place in the game's strings and are left out; a
// byte that does not start a valid UTF-8 sequence is taken as the Latin-1 character it is.
std::string Utf8ToLatin1(std::string_view text)
{
    std::string latin1;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        std::uint32_t point = 0;
        if (lead < 0x80) {
            length = 1;
            point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07;
        }
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        if (!valid) {
            latin1 += static_cast<char>(lead);
            ++i;
            continue;
        }
        if (point <= 0xFF)
            latin1 += static_cast<char>(point);
        i += static_cast<std::size_t>(length);
    }
    return latin1;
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
        caption->SetPosition(0, caption->relPos.y, caption->relPos.z);
    }
    if (IsLiveObject(captionGroup)) {
        auto* const caretClip = new OClip;
        caretClip->rate = caretRate;
        caretClip->align = alignTop | alignBottom;
        caretClip->SetPosition(0, 0, caretDepth);
        BuildCaretFrames(caretClip, std::max(static_cast<int>(captionGroup->size.height) - 2, 1));
        // Shown only while the field has the focus.
        caretClip->SetVisible(false);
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
    copy->caret = caret;
    return copy;
}

void OEdit::SetText(const char* text)
{
    OButton::SetText(text);
    if (text)
        if (const OText* const caption = Caption())
            SetCaret(static_cast<int>(caption->text.size()));
}

void OEdit::SetTextFont(const TextFont* font)
{
    OButton::SetTextFont(font);
    FitCaret();
    SetCaret(caret);
}

void OEdit::SetCaptionText(const std::string& text)
{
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
    pos = std::clamp(pos, 0, static_cast<int>(text->text.size()));
    ExtendSelection(pos);
    const TCharExtent at = text->MeasureChar(pos);
    const double textX = text->relPos.x;
    const double room = captionGroup->size.width - caretClip->size.width;
    double caretX = textX + at.left;
    if (textX + at.left < 0) {
        const int before = text->MeasureChar(pos - 3).left;
        const int shift = before < at.left ? at.left - before : static_cast<int>(-(textX + at.left));
        caretX = textX + at.left + shift;
        text->MoveBy(shift, 0, 0);
    } else if (!(textX + at.right < room)) {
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

void OEdit::DeleteSelection()
{
    const OText* const text = Caption();
    if (!text)
        return;
    const int lo = text->selStart;
    const int hi = text->selEnd;
    ClearSelection();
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
    if (!text || pos < 0 || pos >= static_cast<int>(text->text.size()))
        return;
    std::string shorter = text->text;
    shorter.erase(static_cast<std::size_t>(pos), 1);
    SetCaptionText(shorter);
    SetCaret(pos < caret ? caret - 1 : caret);
}

int OEdit::CharAtControlX(int x)
{
    OText* const text = Caption();
    if (!text)
        return 0;
    return text->CharAt(x - static_cast<int>(captionGroup->relPos.x) - static_cast<int>(text->relPos.x));
}

void OEdit::OnKeyDown(int key, int x, int y)
{
    const OText* const text = Caption();
    const int length = text ? static_cast<int>(text->text.size()) : 0;
    switch (key) {
    case VirtualKey::LeftButton:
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
    // Control characters are refused, and so is anything beyond the game's 8-bit
    // characters.
    if (ch < 32 || ch > 0xFF)
        return;
    const OText* const text = Caption();
    if (!text)
        return;
    DeleteSelection();
    std::string longer = text->text;
    longer.insert(static_cast<std::size_t>(std::clamp(caret, 0, static_cast<int>(longer.size()))), 1,
                  static_cast<char>(ch));
    SetCaptionText(longer);
    SetCaret(caret + 1);
    caretDirty = true;
    UpdateState();
}

void OEdit::UpdateState()
{
    if (!caretDirty && (state == lastState || !window))
        return;
    caretDirty = false;
    if (OClip* const caretClip = CaretClip()) {
        if (state & flagFocused) {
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
    const int n = std::min(hi - lo, static_cast<int>(text->text.size()));
    OPlatform* const platform = OPlatform::Current();
    if (!window || n <= 0 || !platform)
        return;
    platform->SetClipboardText(Latin1ToUtf8(
        std::string_view(text->text).substr(static_cast<std::size_t>(lo), static_cast<std::size_t>(n))));
}

void OEdit::CutToClipboard()
{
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
    const std::string pasted = Utf8ToLatin1(platform->GetClipboardText());
    if (pasted.empty())
        return;
    std::string longer = text->text;
    longer.insert(static_cast<std::size_t>(std::clamp(caret, 0, static_cast<int>(longer.size()))), pasted);
    SetCaptionText(longer);
    SetCaret(caret + static_cast<int>(pasted.size()));
}
