/*
 * Breaks a paragraph into words and sets each as its own text object, left to right, within the
 * margins. Write drives the work: PlaceWord creates and measures a word at the pen, and FinishLine
 * aligns the words gathered so far and drops the pen to the next line. The pen stays where it
 * ended, so successive calls stack paragraphs downwards.
 */
#include "Olongtext.h"

#include "Otext.h"
#include "Owindow.h"

#include <cctype>
#include <cstring>
#include <vector>

OLongText::OLongText(OWindow* target)
    : right(target ? static_cast<int>(target->sceneWidth) : 0),
      bottom(target ? static_cast<int>(target->sceneHeight) : 0), window(target)
{
    x = left;
    y = top;
}

void OLongText::SetMargins(int newLeft, int newRight)
{
    left = newLeft;
    right = newRight;
    x = left;
}

void OLongText::ApplyFont(OText* text) const
{
    if (!text)
        return;
    // Starting from the object's own font keeps whatever fields the layout does not set.
    TextFont font = text->font;
    std::strncpy(font.face, face, sizeof font.face - 1);
    font.face[sizeof font.face - 1] = '\0';
    font.colour = colour;
    font.height = height;
    font.width = width;
    font.escapement = escapement;
    font.orientation = orientation;
    font.weight = weight;
    font.italic = italic;
    font.underline = underline;
    text->SetTextFont(&font);
}

OText* OLongText::PlaceWord(const std::string& word)
{
    auto* const text = new OText("");
    ApplyFont(text);
    text->SetText(word.c_str());
    // The word needs a window before its size means anything, and Write reads that size right
    // after this call.
    window->AddObject(text);
    text->SetPosition(x, y, 0);
    return text;
}

void OLongText::FinishLine(std::vector<OText*>& line, int lineHeight)
{
    if (!line.empty()) {
        const OText* const last = line.back();
        // With the right edge at 400 and the last word ending at 340, the slack is 60: centred
        // text moves by 30, right-aligned text by 60.
        const int slack = right - static_cast<int>(last->relPos.x + last->size.width);
        const int shift = alignment == alignLeft ? 0 : alignment == alignCentre ? slack / 2 : slack;
        if (shift != 0)
            for (OText* const member : line)
                member->MoveBy(shift, 0, 0);
    }
    line.clear();
    x = left;
    y += lineHeight;
}

void OLongText::Write(const std::string& text)
{
    if (text.empty() || !window)
        return;
    std::vector<OText*> line;
    std::string word;
    // Runs one step past the last character, so that the final word is placed as well.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool atEnd = i == text.size();
        if (!atEnd && !std::isspace(static_cast<unsigned char>(text[i]))) {
            word += text[i];
            continue;
        }
        // At a second space in a row the word is empty, so a lone space is placed and the gap
        // keeps its width.
        word += ' ';
        OText* const placed = PlaceWord(word);
        const int placedWidth = static_cast<int>(placed->size.width);
        const int placedHeight = static_cast<int>(placed->size.height);
        // A word too wide for the whole column stays on its empty line and overflows it.
        const bool fits = right >= x + placedWidth || line.empty();
        // The word was placed at the old pen only to be measured. It is not in the line yet, so
        // the alignment shift leaves it alone, and it then moves to the new pen.
        if (!fits) {
            FinishLine(line, placedHeight);
            placed->SetPosition(x, y, 0);
        }
        line.push_back(placed);
        if (atEnd) {
            FinishLine(line, placedHeight);
            return;
        }
        x += placedWidth;
        word.clear();
    }
}
