/*
 * Fits a text into a given width by trying type sizes from the largest down, wrapping the words
 * greedily at each, and returns the first setting that fits whole. If none does, the last and
 * smallest attempt is cut down and returned with whole still false.
 */
#include "TResultText.h"

#include <QFontMetrics>

namespace TResultText {

TFit Fit(const QString& text, int width)
{
    TFit fit;
    fit.font.setFamily("Arial");
    fit.font.setBold(true);
    const int room = width - 2 * Margin;
    const QStringList words = text.split(' ', Qt::SkipEmptyParts);
    for (int pixels = LargestPixels; pixels >= SmallestPixels; --pixels) {
        fit.font.setPixelSize(pixels);
        const QFontMetrics metrics(fit.font);
        fit.lines.clear();
        fit.whole = true;
        for (const QString& word : words) {
            const QString longer = fit.lines.isEmpty() ? word : fit.lines.back() + ' ' + word;
            if (!fit.lines.isEmpty() && metrics.horizontalAdvance(longer) <= room) {
                fit.lines.back() = longer;
            } else {
                fit.lines.append(word);
                // Only a word that opens a line needs this test, since a joined line was measured
                // before it was kept.
                fit.whole = fit.whole && metrics.horizontalAdvance(word) <= room;
            }
        }
        fit.whole = fit.whole && fit.lines.size() <= MaxLines;
        if (fit.whole) {
            return fit;
        }
    }
    const QFontMetrics metrics(fit.font);
    while (fit.lines.size() > MaxLines) {
        fit.lines.removeLast();
    }
    for (QString& line : fit.lines) {
        line = metrics.elidedText(line, Qt::ElideRight, room);
    }
    return fit;
}

} // namespace TResultText
