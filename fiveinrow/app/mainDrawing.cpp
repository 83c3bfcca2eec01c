// The window's pictures: the board cut from the skin strip, the winning lines, the background
// with the headings and glyphs, and the move counter.
#include "Cnst.h"
#include "OBoardOverlay.h"
#include "TContrast.h"
#include "THeadingFit.h"
#include "TMenuKeys.h"
#include "TSkinNumber.h"
#include "main.h"
#include "mainShared.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <array>

using MainShared::Cell;
using MainShared::Text;

// value picks the column of the skin strip and the skin its row; x and y count from 1. The cell is
// first cut out at its own size into the shared bitmap, so that smoothing while it is enlarged
// sees no pixel of its neighbours in the strip. With cells of 30 pixels, x = 3 lands at 60.
void TForm1::DrawCell(QImage& target, int value, int x, int y)
{
    const int row = TSkinNumber::Row(skinNumber);
    QPainter cellPainter(&cell);
    cellPainter.drawImage(QRect(0, 0, Cell, Cell), Skin->Picture(),
                          QRect(Cell * value, Cell * row, Cell, Cell));
    cellPainter.end();
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect((x - 1) * cellPixels, (y - 1) * cellPixels, cellPixels, cellPixels), cell);
}

// Builds the board picture from nothing, which wipes lines drawn by dl. Looking back, they are
// redrawn here; for a finished game in play the caller has to call Mline afterwards, as Relayout
// does.
void TForm1::DrawNewField()
{
    const int n = Cnst::BoardSize;
    layout.topMargin = TFormLayout::TopMarginFor(n);
    board = QImage(cellPixels * n, cellPixels * n, QImage::Format_RGB32);
    Im->resize(cellPixels * n, cellPixels * n);
    Panel1->setGeometry(contentOrigin.x() + Z(layout.boardLeft), contentOrigin.y() + Z(layout.boardTop),
                        cellPixels * n + 1, cellPixels * n + 1);
    for (int x = 1; x <= n; ++x) {
        for (int y = 1; y <= n; ++y) {
            DrawCell(board, ShownCell(x, y), x, y);
        }
    }
    Im->SetPicture(board);
    // The numbers' ink for each side, against the stones of the skin shown.
    const QRect box = OBoardOverlay::NumberBox();
    // The side is also the stone's column in the strip, so side 2 is sampled from 40 + box.x().
    // The unscaled skin is read, which keeps the ink the same at every zoom.
    for (const int side : {Cnst::PlayerStone, Cnst::ComputerStone}) {
        const QImage stone = Skin->Picture().copy(QRect(
            Cell * side + box.x(), Cell * TSkinNumber::Row(skinNumber) + box.y(), box.width(), box.height()));
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < stone.height(); ++y) {
            for (int x = 0; x < stone.width(); ++x) {
                pixels.push_back(stone.pixel(x, y) & 0xFFFFFF);
            }
        }
        numberInks[static_cast<std::size_t>(side)] = QColor::fromRgb(TContrast::InkFor(pixels));
    }
    // Has to follow SetPicture, because dl paints straight onto the canvas of Im.
    if (review) {
        Mline();
    }
    overlay->SetBoardSize(n, cellPixels);
    if (cursorShown) {
        MoveCursor(0, 0); // kept on a smaller board
    }
    ShowPlay();
}

// Paints in layout units under a scaled painter, while the click areas are placed in window pixels
// through Zoomed. cellPixels and contentOrigin must be up to date before the call. The counter
// comes last, as it is cut from the finished picture.
void TForm1::makefon()
{
    // Cells never shrink below Cell, so the content can be larger than the window; the picture
    // then covers the content.
    const int w = std::max(width(), Z(layout.width));
    const int h = std::max(height(), Z(layout.height));
    com->setGeometry(0, 0, w, h);
    QImage picture(w, h, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Painted as for the smallest window, grown to the present one.
    painter.scale(Zoom(), Zoom());
    const int tilesAcross = static_cast<int>(w / Zoom()) / tile.width();
    const int tilesDown = static_cast<int>(h / Zoom()) / tile.height();
    // The bound is inclusive so that a last, partly visible tile fills the remainder: 500 units
    // with tiles 120 wide give 4 whole tiles, and five are drawn.
    for (int i = 0; i <= tilesAcross; ++i) {
        for (int j = 0; j <= tilesDown; ++j) {
            painter.drawImage(i * tile.width(), j * tile.height(), tile);
        }
    }
    // Moved only after tiling, so the tiles start at the window's corner. The painter is already
    // scaled, hence the division: an origin of 30 pixels at zoom 1.5 is 20 units.
    painter.translate(contentOrigin.x() / Zoom(), contentOrigin.y() / Zoom());

    const auto heading = [this](const char* key) { return Text(TMenuKeys::WithoutMark(lng.Value(key))); };
    const THeadingFit::TFit fit =
        THeadingFit::Fit({heading("s1"), heading("s4"), heading("s8")}, layout, Cnst::BoardSize, windowForm);
    painter.setFont(THeadingFit::HeadingFont(fit.pixelSize));
    const QFontMetrics metrics(painter.font());
    const std::array<OImage*, 3> areas{M1, M2, M3};
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const int left = fit.lefts[i];
        // drawText takes the baseline; adding the ascent puts the top of the text at 2, where its
        // click area starts too.
        const int baseline = 2 + metrics.ascent();
        painter.setPen(Qt::black);
        painter.drawText(left + 1, baseline + 1, fit.texts[i]);
        painter.drawText(left + 2, baseline + 2, fit.texts[i]);
        painter.setPen(Qt::white);
        painter.drawText(left, baseline, fit.texts[i]);
        // The area follows the text drawn, whose width changes with the language.
        areas[i]->setGeometry(Zoomed(left, 2, fit.widths[i], metrics.height()));
    }

    if (coordinatesShown) {
        // White on a dark edge, as the headings are, on every level's background.
        QFont font("Liberation Sans");
        font.setPixelSize(10);
        font.setBold(true);
        painter.setFont(font);
        for (const TFormLayout::TLabel& label : TFormLayout::Coordinates(layout, Cnst::BoardSize)) {
            const QRect box(label.box.left, label.box.top, label.box.right - label.box.left,
                            label.box.bottom - label.box.top);
            // A label whose box ends just left of the board is set against the board; the others
            // are centred in their boxes.
            const int align = (label.box.right == layout.boardLeft - 1 ? Qt::AlignRight : Qt::AlignHCenter) |
                              Qt::AlignVCenter;
            painter.setPen(Qt::black);
            for (const QPoint offset :
                 {QPoint(1, 1), QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
                painter.drawText(box.translated(offset), align, Text(label.text));
            }
            painter.setPen(Qt::white);
            painter.drawText(box, align, Text(label.text));
        }
    }

    const TFormLayout::TGlyphs glyphs = TFormLayout::Glyphs(layout, Cnst::BoardSize, windowForm);
    if (glyphs.shown) {
        const int size = TFormLayout::GlyphSize;
        painter.drawImage(QRect(glyphs.closeLeft, 5, size, size), exc1->Picture(), QRect(0, 0, 14, 14));
        painter.drawImage(QRect(glyphs.minimiseLeft, 4, 16, 16), minim->Picture(), QRect(0, 0, 14, 14));
        exc->setGeometry(Zoomed(glyphs.closeLeft, 5, size, size));
        mic->setGeometry(Zoomed(glyphs.minimiseLeft, 4, size, size));
    }
    // Without painted glyphs their click areas must not close or minimise the window.
    exc->setVisible(glyphs.shown);
    mic->setVisible(glyphs.shown);
    painter.end();
    com->SetPicture(picture);
    mytile();
}

// Redraws the counter alone, on a strip cut afresh from the background. With no moves played the
// bare strip is still set, which replaces the last number.
void TForm1::mytile()
{
    const TFormLayout::TCounter counter =
        TFormLayout::Counter(layout, Cnst::BoardSize, windowForm, Cnst::PlayerMoves);
    const QImage& background = com->Picture();
    // There is nothing to cut from until makefon has given com its picture.
    if (background.isNull()) {
        return;
    }
    const int stripTop = contentOrigin.y() + Z(counter.y);
    // The height is the difference of two rounded edges, as in Zoomed. At zoom 1.05 and y = 8 that
    // is 34 - 8 = 26, where Z(24) would give 25.
    QImage strip = background.copy(0, stripTop, background.width(), Z(counter.y + 24) - Z(counter.y));
    QPainter stripPainter(&strip);
    stripPainter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Only moved sideways: the strip's own top is already the counter's top.
    stripPainter.translate(contentOrigin.x(), 0);
    stripPainter.scale(Zoom(), Zoom());
    if (review) {
        // Where the counter stands in play: which move of the game the board shows.
        const QString text =
            Text(lng.Value("s45")).arg(reviewShown).arg(static_cast<int>(review->moves.size()));
        stripPainter.setFont(THeadingFit::HeadingFont(THeadingFit::SmallestPixelSize + 2));
        const QRect band(0, 0, layout.width, 24);
        stripPainter.setPen(Qt::black);
        stripPainter.drawText(band.translated(1, 1), Qt::AlignCenter, text);
        stripPainter.setPen(Qt::white);
        stripPainter.drawText(band, Qt::AlignCenter, text);
    } else if (Cnst::PlayerMoves > 0) {
        const QString digits = QString::number(Cnst::PlayerMoves);
        QImage number(counter.digitsWidth, 26, QImage::Format_ARGB32);
        number.fill(Qt::transparent);
        QPainter digitPainter(&number);
        for (int i = 0; i < digits.size(); ++i) {
            const int d = digits[i].digitValue();
            // For 47, the 4 is taken from 88 and drawn at 0, the 7 from 154 and drawn at 22. The
            // digits are 34 high, and the image keeps their upper 26 rows.
            digitPainter.drawImage(QRect(22 * i, 0, 22, 34), cif->Picture(), QRect(22 * d, 0, 22, 34));
        }
        digitPainter.end();
        // The digits' plain background, the colour of their top-left pixel, is see-through.
        const QRgb key = number.pixel(0, 0);
        for (int y = 0; y < number.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(number.scanLine(y));
            for (int x = 0; x < number.width(); ++x) {
                // Only an exact match is cleared, so this comes before the scaling below, which
                // would blend the background into the digits' edges.
                if (line[x] == key) {
                    line[x] = 0;
                }
            }
        }
        stripPainter.drawImage(counter.digitsLeft, 0, number);
    }
    stripPainter.end();
    com->SetOverlay(strip, stripTop);
}

// A change in the move count shows at the next tick, even when nothing else redraws the counter.
void TForm1::Timer1Timer()
{
    mytile();
}

void TForm1::Mline()
{
    if (review) {
        // The runs of five through the last stone shown, found on the board as shown.
        const std::size_t shown = static_cast<std::size_t>(reviewShown);
        // Also guards the index below: with no moves shown, shown - 1 would wrap round.
        if (!review->EndsInFive(shown)) {
            return;
        }
        const TGameRecord::TMove last = review->moves[shown - 1];
        const int side = ShownCell(last.x, last.y);
        // Four directions are enough, since each is followed both ways.
        for (const auto& [dx, dy] : {std::pair{0, 1}, {1, 0}, {1, 1}, {1, -1}}) {
            const auto reach = [&](int sign) {
                int k = 0;
                // The count may ask for cells just off the board, 0 or n + 1, and relies on
                // ShownCell giving no stone there.
                while (ShownCell(last.x + sign * (k + 1) * dx, last.y + sign * (k + 1) * dy) == side) {
                    ++k;
                }
                return k;
            };
            const int back = reach(-1);
            const int on = reach(1);
            // Four others and the last stone make five. With the last stone at (7, 5), one behind
            // and three ahead along x, the line runs from (6, 5) to (10, 5). Each direction that
            // qualifies gets its own line.
            if (back + on >= 4) {
                dl(last.x - back * dx, last.y - back * dy, last.x + on * dx, last.y + on * dy);
            }
        }
        return;
    }
    const Cnst::WinningLines lines = Cnst::WinningRuns(Cnst::MoveX, Cnst::MoveY);
    for (int i = 0; i < lines.count; ++i) {
        const Cnst::Segment& s = lines.segments[i];
        dl(s.x1, s.y1, s.x2, s.y2);
    }
}

// Frames the two end cells and joins their centres. Coordinates are for cells of 20 pixels, scaled
// by the painter: for x = 3 the cell starts at 40 and its centre is 60 - 10 = 50.
void TForm1::dl(int x1, int y1, int x2, int y2)
{
    QPainter painter(&Im->Canvas());
    painter.scale(Zoom(), Zoom());
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    for (const QPoint end : {QPoint(x1, y1), QPoint(x2, y2)}) {
        // An outline reaches one unit past the width given, so Cell - 1 keeps it inside the cell.
        painter.drawRect((end.x() - 1) * Cell, (end.y() - 1) * Cell, Cell - 1, Cell - 1);
    }
    // Switched on only now, so that the frames stay sharp and the slanting line is smooth.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(Cell * x1 - 10, Cell * y1 - 10, Cell * x2 - 10, Cell * y2 - 10);
    painter.end();
    // The canvas was painted directly, so the repaint has to be asked for.
    Im->update();
}
