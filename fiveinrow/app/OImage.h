#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

class QMouseEvent;

// An image component: shows its picture at its top-left corner and nothing elsewhere, so
// an image without a picture is a transparent click area. Presses go to onMouseDown when
// it is set and on to the parent widget otherwise.
class OImage : public QWidget
{
public:
    explicit OImage(QWidget* parent);

    const QImage& Picture() const { return picture; }
    QImage& Canvas() { return picture; }
    void SetPicture(QImage image);

    // A band painted over the picture (the move counter), at (0, y).
    void SetOverlay(QImage band, int y);

    std::function<void(QMouseEvent*)> onMouseDown;
    // Called after each paint that drew something.
    std::function<void()> onPainted;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage picture;
    QImage overlay;
    int overlayY = 0;
};
