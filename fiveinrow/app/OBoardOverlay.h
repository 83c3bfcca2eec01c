#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

// What is shown over the board without being part of its picture: the mark on the computer's
// latest stone, the keyboard's cursor, a hint until the player's next key or click, and the word
// at the end of a game.
// It lies over the board image and lets every press through to it.
class OBoardOverlay : public QWidget
{
public:
    explicit OBoardOverlay(QWidget* parent);

    // Board cells count from (1, 1) at the top left, as in the rules; (0, 0) is none.
    // The side of the board in cells, and of a cell in pixels: everything over the board is
    // laid out for cells of 20 pixels and grows with them.
    void SetBoardSize(int n, int cellPixels);
    void SetLastMove(QPoint cell);
    void SetCursor(std::optional<QPoint> cell);
    // The hint stays until it is cleared: a hint that goes by itself is missed by a player who
    // looked away, and gone before one who reads the board slowly has found it.
    void ShowHint(QPoint cell);
    void ClearHint();
    // The cell of the hint shown, (0, 0) when none is.
    QPoint Hint() const { return hint; }
    // An empty text shows none; atTop puts it over the upper rows, else over the lower ones.
    void SetResult(const QString& text, bool atTop);
    // A short word on a move refused, in the result's place, until the hint is cleared: the
    // player's next key or click.
    void ShowNotice(const QString& text, bool atTop);
    QString Notice() const { return notice; }
    // The points the rules forbid to the player, each marked with a small red sign.
    void SetForbidden(std::vector<QPoint> cells);
    const std::vector<QPoint>& Forbidden() const { return forbidden; }
    // The colour of that sign, which no skin gives a stone.
    static QColor ForbiddenInk() { return {220, 0, 0}; }

    // The move numbers on the stones, in the ink of each side's stone (index 1 the player's, 2
    // the computer's); none hides them.
    struct TNumber
    {
        QPoint cell;
        int number = 0;
        int side = 0;
        bool operator==(const TNumber&) const = default;
    };
    void SetNumbers(std::vector<TNumber> numbers, std::array<QColor, 3> inks);

    // The font of a move number of so many digits: at least 7 pixels from the digits' foot to
    // their top, and three digits no wider than a cell.
    static QFont NumberFont(int digits);
    // The part of a cell a move number covers, where the ink is chosen against the stone.
    static QRect NumberBox();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int boardSize = 10;
    double scale = 1;
    QPoint lastMove;
    std::optional<QPoint> cursor;
    QPoint hint;
    QString result;
    bool resultAtTop = false;
    QString notice;
    bool noticeAtTop = false;
    std::vector<QPoint> forbidden;
    std::vector<TNumber> numbers;
    std::array<QColor, 3> inks;
};
