// The five-in-a-row program: loads the default language, creates the game window and the
// about box, reads the settings and runs until the window closes.
#include "LngU.h"
#include "OSettingsStore.h"
#include "about.h"
#include "main.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);

    TLngU lng(TLngU::ResourceFolderFor(QCoreApplication::applicationDirPath().toStdString()));
    if (!lng.Load(TSettings::DefaultLanguage)) {
        QMessageBox box(QMessageBox::NoIcon, "Quorrel", "ERROR: Can't load language file English.lng",
                        QMessageBox::Ok);
        box.exec();
        return 1;
    }
    // Whatever another language lacks is shown in English.
    lng.KeepAsFallback();

    TAForm about;
    TForm1 form(lng, about);
    form.SetStartSettings(OSettingsStore::Read());
    form.show();
    return QApplication::exec();
}
