#pragma once

#include "TFormLayout.h"

#include <QFont>
#include <QString>
#include <array>

// How the three menu headings are set in their row: at twelve points and ten pixels apart
// where they have room, else closer together, then in a smaller size, and only as a last
// resort cut short with an ellipsis, so that no heading ever runs under the glyphs or off
// the window's outline.
namespace THeadingFit {

constexpr int FullPixelSize = 16; // twelve points on a 96-dpi screen
constexpr int SmallestPixelSize = 12;
constexpr int SmallestGap = 4;

QFont HeadingFont(int pixelSize = FullPixelSize);

struct TFit
{
    int pixelSize = FullPixelSize;
    int gap = TFormLayout::HeadingGap;
    std::array<QString, 3> texts; // as painted; shorter than given only when cut
    std::array<int, 3> lefts{};
    std::array<int, 3> widths{}; // of the white text, without its shadow
    int right = 0;               // one past the last shadow pixel
    bool cut = false;
};

TFit Fit(const std::array<QString, 3>& texts, const TFormLayout::TLayout& layout, int boardSize,
         int windowForm);

} // namespace THeadingFit
