#include "about.h"

#include "OWindowPlace.h"

#include <QDesktopServices>
#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

TAForm::TAForm(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
{
    setFixedSize(200, 199);
    Image1 = new OImage(this);
    Image1->setGeometry(0, 0, 200, 200);
    Image1->SetPicture(QImage(":/art/about.png"));
    Label1 = new OImage(this);
    Label1->setGeometry(34, 128, 129, 13);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->onMouseDown = [](QMouseEvent* event) {
        if (event->button() == Qt::LeftButton) {
            QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:" QUORREL_SUPPORT_EMAIL)));
        }
    };
    Label2 = new OImage(this);
    Label2->setGeometry(4, 155, 192, 17);
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->onMouseDown = [this](QMouseEvent* event) {
        if (event->button() == Qt::LeftButton) {
            QDesktopServices::openUrl(QUrl(webPage));
        }
    };
}

QMargins TAForm::ExpectedFrame()
{
    // Made now, so that the manager can be asked about it; made with create() rather than by
    // asking its id, which would make the game window's board, menus and buttons X windows of
    // their own, and the game window would then no longer redraw what an Expose uncovers
    // around them.
    create();
    return OWindowPlace::ExpectedFrameExtents(*this);
}

void TAForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // A window manager may still minimise it on request, and the game it holds with it, or
    // without it. Either way the box comes straight back: while it is open, the game waits
    // for it, and nothing else on the screen would say why.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            show();
            raise();
            activateWindow();
        });
    }
}

void TAForm::Show(const QString& page)
{
    webPage = page;
    exec();
}
