#include "about.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

TAForm::TAForm()
    : QDialog(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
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

void TAForm::Show(const QString& page)
{
    webPage = page;
    exec();
}
