/*
 * Holds a string with its font and selected range, keeps its measured size in step and draws it
 * through the window. Changes of text, font or window lead to Remeasure, which asks the window for
 * the extent and, under autoSize, resizes the object to it. Selection and hit testing count
 * characters; these become byte offsets or prefixes just before the window is called.
 */
#include "Otext.h"

#include "Owindow.h"
#include "Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>

OText::OText(const char* initial) : text(initial ? initial : "")
{
    Remeasure();
}

OText::~OText() = default;

void OText::Clear()
{
    text.clear();
    selStart = 0;
    selEnd = 0;
    measuredWidth = 0;
    measuredHeight = 0;
    OBitmap::Clear();
}

void OText::SetWindow(OWindow* newWindow)
{
    OBitmap::SetWindow(newWindow);
    // A dying object is not measured again, as that could resize it while it is being taken down.
    if (!IsDying())
        Remeasure();
}

OGraph* OText::Clone()
{
    auto* const copy = new OText("");
    // Sized as this one first; the string then re-measures it as autoSize says.
    copy->autoSize = false;
    copy->CopyFrom(this);
    copy->autoSize = autoSize;
    copy->selBackColour = selBackColour;
    copy->selTextColour = selTextColour;
    copy->font = font;
    copy->SetText(text.c_str());
    return copy;
}

bool OText::SetSize(double width, double height, double depth)
{
    // Under autoSize the width, height and depth passed in are ignored in favour of the measured
    // size and the present depth. Clone switches autoSize off while copying for this reason.
    if (autoSize)
        return OBitmap::SetSize(measuredWidth, measuredHeight, size.depth);
    return OBitmap::SetSize(width, height, depth);
}

void OText::Draw(const RectD& clip)
{
    if (!visible || !window)
        return;
    RectD r = clip;
    ClipToSelf(r);
    if (text.empty() || r.IsEmpty())
        return;
    const TSelectionColours colours{selTextColour, selBackColour};
    const int length = Length();
    // The window cuts the string into runs by byte offsets.
    const auto offset = [this, length](int index) {
        // Selection fields are public, so they are limited again here. In a string of n, é and an
        // exclamation mark, characters 1 to 2 become bytes 1 to 3, since é takes two.
        return static_cast<int>(Utf8Offset(text, std::clamp(index, 0, length)));
    };
    window->DrawText(colours, text, font, static_cast<int>(std::trunc(absPos.x)),
                     static_cast<int>(std::trunc(absPos.y)), &r, offset(selStart), offset(selEnd));
}

void OText::SetText(const char* newText)
{
    const bool wasVisible = visible;
    // Hidden with the old extent and shown again with the new one, so a change of size is covered
    // on both sides.
    SetVisible(false);
    text = newText ? newText : "";
    // A selection from 2 to 8 becomes 2 to 5 when the new string has five characters.
    selStart = std::min(selStart, Length());
    selEnd = std::min(selEnd, Length());
    Remeasure();
    SetVisible(wasVisible);
}

void OText::SetFont(int colour, int height, int weight, const char* face)
{
    font.colour = colour;
    font.height = height;
    font.weight = weight;
    // A null face keeps the present one; a longer name is cut to leave room for the terminating
    // zero, which strncpy does not write when the name fills the array.
    if (face) {
        std::strncpy(font.face, face, sizeof font.face - 1);
        font.face[sizeof font.face - 1] = '\0';
    }
    Remeasure();
}

void OText::SetTextFont(const TextFont* newFont)
{
    if (!newFont)
        return;
    font = *newFont;
    font.face[sizeof font.face - 1] = '\0';
    Remeasure();
}

void OText::SetSelection(int a, int b)
{
    const bool wasVisible = visible;
    SetVisible(false);
    selStart = std::clamp(std::min(a, b), 0, Length());
    selEnd = std::clamp(std::max(a, b), 0, Length());
    SetVisible(wasVisible);
}

void OText::GetSelection(int& start, int& end) const
{
    start = selStart;
    end = selEnd;
}

TCharExtent OText::MeasureChar(int index)
{
    TCharExtent extent;
    extent.height = static_cast<int>(size.height);
    if (index < 0 || !window || text.empty())
        return extent;
    // An index at or past the end gives a zero-width extent just after the last character, the
    // place where a caret would stand.
    if (index >= Length()) {
        extent.left = PrefixWidth(Length());
        extent.right = extent.left;
    } else {
        extent.left = PrefixWidth(index);
        extent.right = PrefixWidth(index + 1);
    }
    return extent;
}

int OText::CharAt(int x)
{
    if (!window || x < 0 || text.empty())
        return 0;
    int left = 0;
    for (int i = 0; i < Length(); ++i) {
        const int right = PrefixWidth(i + 1);
        // Each character owns its left edge but not its right: with prefix widths 10 and 25, x 10
        // belongs to character 1, and x 25 lies beyond a two-character string, giving 2.
        if (left <= x && x < right)
            return i;
        left = right;
    }
    return Length();
}

void OText::Remeasure()
{
    if (window) {
        // An empty string is measured as one letter, so the object keeps a line's height instead
        // of collapsing to nothing.
        const std::string_view measured = text.empty() ? std::string_view("W") : std::string_view(text);
        measuredWidth = window->MeasureText(measured, font);
        measuredHeight = window->MeasureTextHeight(measured, font);
        // The measured fields must be set before this call, because SetSize reads them and not its
        // arguments while autoSize is on.
        if (autoSize)
            SetSize(measuredWidth, measuredHeight, size.depth);
    } else {
        // Without a window the present size stands in, so that SetSize under autoSize has values
        // to work with.
        measuredWidth = size.width;
        measuredHeight = size.height;
    }
}

int OText::Length() const
{
    return static_cast<int>(Utf8Length(text));
}

int OText::PrefixWidth(int count)
{
    if (count <= 0 || !window)
        return 0;
    return window->MeasureText(Utf8Prefix(text, count), font);
}
