#pragma once

#include "OImage.h"

#include <QDialog>
#include <QMargins>
#include <QString>

// The about box: the about picture with two click areas, one over the support e-mail
// address and one over the web address. A dialog of the game window, with a close button
// only: it stays above the game and cannot be minimised out of sight while it holds the game.
class TAForm : public QDialog
{
public:
    explicit TAForm(QWidget* owner);

    // The frame the window manager draws around the box, known before the box is first shown.
    QMargins ExpectedFrame();

    // Shows the box modally; the web line opens webPage.
    void Show(const QString& webPage);

protected:
    void changeEvent(QEvent* event) override;

private:
    OImage* Image1;
    OImage* Label1;
    OImage* Label2;
    QString webPage;
};
