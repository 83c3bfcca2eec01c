#include "OBoardOverlay.h"

#include "TFormLayout.h"
#include "TResultText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

constexpr int Cell = TFormLayout::CellSize;

QRect CellRect(QPoint cell)
{
    return {(cell.x() - 1) * Cell, (cell.y() - 1) * Cell, Cell, Cell};
}

} // namespace

OBoardOverlay::OBoardOverlay(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void OBoardOverlay::SetBoardSize(int n, int cellPixels)
{
    boardSize = n;
    scale = cellPixels / static_cast<double>(Cell);
    setGeometry(0, 0, cellPixels * n, cellPixels * n);
    raise();
    update();
}

void OBoardOverlay::SetLastMove(QPoint cell)
{
    if (cell != lastMove) {
        lastMove = cell;
        update();
    }
}

void OBoardOverlay::SetCursor(std::optional<QPoint> cell)
{
    if (cell != cursor) {
        cursor = cell;
        update();
    }
}

void OBoardOverlay::ShowHint(QPoint cell)
{
    hint = cell;
    update();
}

void OBoardOverlay::ClearHint()
{
    if (!hint.isNull() || !notice.isEmpty()) {
        hint = QPoint();
        notice.clear();
        update();
    }
}

void OBoardOverlay::ShowNotice(const QString& text, bool atTop)
{
    notice = text;
    noticeAtTop = atTop;
    update();
}

void OBoardOverlay::SetForbidden(std::vector<QPoint> cells)
{
    if (cells != forbidden) {
        forbidden = std::move(cells);
        update();
    }
}

void OBoardOverlay::SetResult(const QString& text, bool atTop)
{
    if (text != result || atTop != resultAtTop) {
        result = text;
        resultAtTop = atTop;
        update();
    }
}

void OBoardOverlay::SetNumbers(std::vector<TNumber> shown, std::array<QColor, 3> colours)
{
    if (shown != numbers || colours != inks) {
        numbers = std::move(shown);
        inks = colours;
        update();
    }
}

QFont OBoardOverlay::NumberFont(int digits)
{
    QFont font("Liberation Sans");
    font.setPixelSize(10);
    font.setBold(true);
    // Three digits are narrowed to keep within the cell, as tall as ever.
    if (digits >= 3) {
        font.setStretch(QFont::SemiCondensed);
        font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    }
    return font;
}

QRect OBoardOverlay::NumberBox()
{
    return {1, 5, Cell - 2, Cell - 10};
}

void OBoardOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    const int boardWidth = Cell * boardSize;

    // Each number with a thin outline of the other ink, which keeps it apart from the strokes
    // of a cross or ring and from the cell's light ground where they leave it showing.
    for (const TNumber& n : numbers) {
        const QString text = QString::number(n.number);
        painter.setFont(NumberFont(static_cast<int>(text.size())));
        const QColor ink = inks[static_cast<std::size_t>(n.side)];
        const QColor halo = ink.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
        const QRect box = CellRect(n.cell).adjusted(-2, 0, 2, 0);
        painter.setPen(halo);
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                painter.drawText(box.translated(dx, dy), Qt::AlignCenter, text);
            }
        }
        painter.setPen(ink);
        painter.drawText(box, Qt::AlignCenter, text);
    }

    // A forbidden point: a small red circle struck through, the sign of no entry, on an empty
    // cell; no skin draws a stone in red or struck through.
    for (const QPoint& cell : forbidden) {
        const QPointF middle = QRectF(CellRect(cell)).center();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ForbiddenInk(), 1.6));
        painter.drawEllipse(middle, 4.5, 4.5);
        painter.drawLine(middle + QPointF(-3.2, 3.2), middle + QPointF(3.2, -3.2));
    }

    // The computer's latest stone: a small flag in the cell's corner, clear of the stone, which
    // every skin draws in the middle of a light cell. Its dark edge keeps it apart from a
    // stone of its own colour.
    if (!lastMove.isNull()) {
        const QPointF corner = CellRect(lastMove).topLeft();
        QPainterPath flag;
        flag.moveTo(corner + QPointF(1.5, 1.5));
        flag.lineTo(corner + QPointF(11, 1.5));
        flag.lineTo(corner + QPointF(1.5, 11));
        flag.closeSubpath();
        painter.setPen(QPen(QColor(70, 20, 0), 1));
        painter.setBrush(QColor(255, 120, 0));
        painter.drawPath(flag);
    }

    if (!hint.isNull()) {
        const QRectF disc = QRectF(CellRect(hint)).adjusted(2.5, 2.5, -2.5, -2.5);
        painter.setPen(QPen(QColor(0, 90, 0), 2));
        painter.setBrush(QColor(40, 200, 40, 130));
        painter.drawEllipse(disc);
    }

    // The cursor of the keyboard: a yellow frame between two dark ones, seen on light cells and
    // on dark stones alike.
    if (cursor) {
        const QRectF cell = QRectF(CellRect(*cursor));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(20, 20, 20), 1));
        painter.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.drawRect(cell.adjusted(3.5, 3.5, -3.5, -3.5));
        painter.setPen(QPen(QColor(255, 215, 0), 2));
        painter.drawRect(cell.adjusted(2, 2, -2, -2));
    }

    // The result on a light band over the rows it takes, which leaves light cells light and
    // dark stones dark beneath it.
    const QString& said = notice.isEmpty() ? result : notice;
    if (!said.isEmpty()) {
        const TResultText::TFit fit = TResultText::Fit(said, boardWidth);
        const int lines = static_cast<int>(fit.lines.size());
        const int firstLine =
            (notice.isEmpty() ? resultAtTop : noticeAtTop) ? 1 : std::max(1, boardSize - lines);
        const QRect band(0, Cell * firstLine - Cell / 2, boardWidth, Cell * lines);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 120));
        painter.drawRect(band);
        painter.setFont(fit.font);
        const QFontMetrics metrics(fit.font);
        for (int i = 0; i < lines; ++i) {
            const int middle = Cell * (firstLine + i);
            const QRect line(TResultText::Margin, middle - metrics.height() / 2,
                             boardWidth - 2 * TResultText::Margin, metrics.height());
            // A light halo keeps the letters apart from whatever stone lies under them.
            painter.setPen(QColor(255, 255, 255, 220));
            for (const QPoint offset : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
                painter.drawText(line.translated(offset), Qt::AlignCenter, fit.lines[i]);
            }
            painter.setPen(QColor(20, 20, 20));
            painter.drawText(line, Qt::AlignCenter, fit.lines[i]);
        }
    }
}
