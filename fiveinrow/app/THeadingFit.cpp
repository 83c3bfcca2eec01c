#include "THeadingFit.h"

#include <QFontMetrics>
#include <algorithm>

namespace THeadingFit {

namespace {

// The two black copies lie one and two pixels right of the white text.
constexpr int ShadowWidth = 2;

TFit Place(const std::array<QString, 3>& texts, const TFormLayout::TLayout& layout, int pixelSize, int gap)
{
    const QFontMetrics metrics(HeadingFont(pixelSize));
    TFit fit;
    fit.pixelSize = pixelSize;
    fit.gap = gap;
    fit.texts = texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        fit.widths[i] = metrics.horizontalAdvance(texts[i]);
    }
    const TFormLayout::THeadings x = TFormLayout::Headings(layout, fit.widths[0], fit.widths[1], gap);
    fit.lefts = {x.x1, x.x2, x.x3};
    fit.right = x.x3 + fit.widths[2] + ShadowWidth;
    return fit;
}

} // namespace

QFont HeadingFont(int pixelSize)
{
    QFont font("Times New Roman");
    font.setPixelSize(pixelSize);
    font.setStyleHint(QFont::Serif);
    return font;
}

TFit Fit(const std::array<QString, 3>& texts, const TFormLayout::TLayout& layout, int boardSize,
         int windowForm)
{
    const int right = TFormLayout::HeadingRoom(layout, boardSize, windowForm).right;
    // Closer together first, which the eye hardly notices; then smaller letters.
    for (int pixelSize = FullPixelSize; pixelSize >= SmallestPixelSize; --pixelSize) {
        for (int gap = TFormLayout::HeadingGap; gap >= SmallestGap; gap -= 2) {
            const TFit fit = Place(texts, layout, pixelSize, gap);
            if (fit.right <= right) {
                return fit;
            }
        }
    }
    // Too long for any size: the longest text gives up letters, one at a time, until all fit.
    const QFontMetrics metrics(HeadingFont(SmallestPixelSize));
    std::array<QString, 3> shortened = texts;
    std::array<int, 3> room{};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        room[i] = metrics.horizontalAdvance(texts[i]);
    }
    TFit fit = Place(shortened, layout, SmallestPixelSize, SmallestGap);
    while (fit.right > right) {
        const auto longest =
            static_cast<std::size_t>(std::max_element(room.begin(), room.end()) - room.begin());
        if (room[longest] <= 0) {
            break;
        }
        room[longest] = std::max(0, room[longest] - std::max(1, fit.right - right));
        shortened[longest] = metrics.elidedText(texts[longest], Qt::ElideRight, room[longest]);
        fit = Place(shortened, layout, SmallestPixelSize, SmallestGap);
    }
    fit.cut = true;
    return fit;
}

} // namespace THeadingFit
