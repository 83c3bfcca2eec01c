#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// How the word at the end of a game is set across a board of the width: in lines one cell
// apart, each centred on the line between two rows of cells and lower than a cell, so that no
// letter ever reaches the middle of a cell, where the stones are. The largest type in which
// the text takes at most MaxLines lines is taken, down to the smallest, where whatever does
// not fit is cut short.
namespace TResultText {

constexpr int Margin = 4;
constexpr int MaxLines = 3;
constexpr int LargestPixels = 14;
constexpr int SmallestPixels = 9;

struct TFit
{
    QFont font;
    QStringList lines;
    bool whole = true;
};

TFit Fit(const QString& text, int width);

} // namespace TResultText
