#pragma once

#include "OImage.h"

#include <QDialog>
#include <QString>

// The about box: the about picture with two click areas, one over the support e-mail
// address and one over the web address.
class TAForm : public QDialog
{
public:
    TAForm();

    // Shows the box modally; the web line opens webPage.
    void Show(const QString& webPage);

private:
    OImage* Image1;
    OImage* Label1;
    OImage* Label2;
    QString webPage;
};
