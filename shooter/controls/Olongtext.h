#pragma once

#include <string>
#include <vector>

class OText;
class OWindow;

// Pours paragraphs into a window as columns of word-wrapped text lines. A plain layout
// record: the caller moves the pen and changes the font values and the alignment
// directly between calls to Write. Every line object made belongs to the window.
class OLongText
{
public:
    static constexpr int alignLeft = 1;
    static constexpr int alignCentre = 3;

    explicit OLongText(OWindow* window);

    // Sets the left margin and the right edge and moves the pen to the left margin.
    void SetMargins(int newLeft, int newRight);
    // Gives the text object the layout's font values.
    void ApplyFont(OText* text) const;
    // Lays out one paragraph from the pen onwards, word by word: each word keeps one
    // trailing space, a word that does not end at or before the right edge starts a new
    // line, and every finished line is shifted by its slack as the alignment says. The
    // pen ends at the left margin below the last line.
    void Write(const std::string& text);

    int x = 0;
    int y = 0;
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    char face[20] = "Arial";
    int colour = 0;
    int height = 18;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0;
    unsigned char italic = 0;
    unsigned char underline = 0;
    // alignLeft, alignCentre; any other value aligns right.
    int alignment = alignLeft;
    OWindow* window = nullptr;

private:
    OText* PlaceWord(const std::string& word);
    // Shifts the line's words by its slack, empties it and moves the pen to the start of
    // the next line.
    void FinishLine(std::vector<OText*>& line, int lineHeight);
};
