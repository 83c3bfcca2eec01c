#pragma once

#include "Obitmap.h"
#include "TextFont.h"

#include <cstdint>
#include <string>

// Where a character lies in a text object: left is where it starts, right where it ends
// (object-local), height the object's height.
struct TCharExtent
{
    int left = 0;
    int right = 0;
    int height = 0;
};

// One line of text as a scene object, optionally with a highlighted range. It owns no
// pixels: it draws its string through the window's text drawing, and it can only be
// measured once it belongs to a window. The string is UTF-8; indexes and the selection
// count characters (Utf8.h), never bytes.
class OText : public OBitmap
{
public:
    explicit OText(const char* text);

protected:
    ~OText() override;

public:
    void Clear() override;
    void SetWindow(OWindow* newWindow) override;
    OGraph* Clone() override;
    bool SetSize(double width, double height, double depth) override;
    void Draw(const RectD& clip) override;

    // Null stands for an empty string.
    void SetText(const char* newText);
    const char* GetText() const { return text.c_str(); }
    void SetFont(int colour, int height, int weight, const char* face);
    void SetTextFont(const TextFont* newFont);
    // The range between a and b, whichever is larger, each limited to the string.
    void SetSelection(int a, int b);
    void GetSelection(int& start, int& end) const;
    TCharExtent MeasureChar(int index);
    // The index of the character under the object-local x; the length beyond the last.
    int CharAt(int x);
    // The number of characters in the string.
    int Length() const;

    std::string text;
    int selStart = 0;
    int selEnd = 0;
    // Windows colour values.
    std::uint32_t selBackColour = 0x555555;
    std::uint32_t selTextColour = 0xAAAAAA;
    TextFont font;
    bool autoSize = true;
    double measuredWidth = 0;
    double measuredHeight = 0;

private:
    void Remeasure();
    // Width of the first count characters in the font.
    int PrefixWidth(int count);
};
