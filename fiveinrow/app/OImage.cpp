/*
 * Paints a picture with an optional band over it, and hands presses and finished paints to
 * callbacks. The setters only store the image and ask for a repaint.
 */
#include "OImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

OImage::OImage(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void OImage::SetPicture(QImage image)
{
    picture = std::move(image);
    update();
}

void OImage::SetOverlay(QImage band, int y)
{
    // The counter is laid again five times a second; an unchanged band needs no repaint.
    if (y == overlayY && band == overlay) {
        return;
    }
    const QRect old(0, overlayY, overlay.width(), overlay.height());
    overlay = std::move(band);
    overlayY = y;
    // Both places are repainted, as the band may have moved or shrunk: one 20 rows high going from
    // 0 to 40 repaints rows 0 to 59.
    update(old.united(QRect(0, overlayY, overlay.width(), overlay.height())));
}

void OImage::paintEvent(QPaintEvent* event)
{
    if (picture.isNull() && overlay.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(0, 0, picture);
    if (!overlay.isNull()) {
        painter.drawImage(0, overlayY, overlay);
    }
    // The painter is finished before the callback runs.
    painter.end();
    if (onPainted) {
        onPainted();
    }
}

void OImage::mousePressEvent(QMouseEvent* event)
{
    if (onMouseDown) {
        event->accept();
        onMouseDown(event);
    } else {
        event->ignore();
    }
}
