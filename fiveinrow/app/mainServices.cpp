// The services around the game: music and the move sound, the help, the web page and the
// about box.
#include "Cnst.h"
#include "OWindowPlace.h"
#include "THelpFiles.h"
#include "THelpViewers.h"
#include "about.h"
#include "main.h"
#include "mainShared.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

using MainShared::TCentredMessageBox;

using MainShared::Text;

void TForm1::muClick()
{
    music = (music + 1) % 2;
    musicChoice = music;
    mu->setChecked(music == 1);
    Mp.Stop();
    if (music == 1) {
        Mp.Play();
    }
}

void TForm1::OpenMusic()
{
    if (!musicPending) {
        return;
    }
    musicPending = false;
    musicFallback.stop();
    // The choices stay what the player chose; without music or audio device both switches are
    // off for this run only.
    const int chosenMusic = musicChoice;
    const int chosenSound = soundChoice;
    if (!Mp.Open(lng.ResourceFolder() / "music.mid")) {
        music = 1;
        muClick();
        sound = 1;
        soClick();
    } else if (music == 1) {
        Mp.Play();
    }
    musicChoice = chosenMusic;
    soundChoice = chosenSound;
}

void TForm1::MpNotify()
{
    if (music == 1) {
        Mp.Play();
    }
}

void TForm1::soClick()
{
    sound = (sound + 1) % 2;
    soundChoice = sound;
    so->setChecked(sound == 1);
}

void TForm1::heClick()
{
    if (helpWhere) {
        helpWhere->raise();
        helpWhere->activateWindow();
        return;
    }
    if (!helpPages.isEmpty() || help.state() != QProcess::NotRunning) {
        return; // being opened, or its viewer is still open
    }
    // The help lies beside the program, wherever the program was started from, in the
    // chosen language when it has help of its own.
    const THelpFiles files = THelpFiles::For(languagePath);
    helpPages = QString::fromStdString((lng.ResourceFolder() / files.pages).string());
    // The opener is handed only what something here can show: given a file nothing is
    // registered for, it tries every browser it knows, which can take many seconds, and the
    // player would have gone on playing before the answer came.
    switch (THelpViewers::FromEnvironment().FirstStep()) {
    case THelpViewers::TStep::CompiledHelp:
        helpPagesTried = false;
        StartOpener(QString::fromStdString((lng.ResourceFolder() / files.compiled).string()));
        break;
    case THelpViewers::TStep::Pages:
        helpPagesTried = true;
        StartOpener(helpPages);
        break;
    case THelpViewers::TStep::Message:
        helpPagesTried = true;
        HelpNotShown();
        break;
    }
}

void TForm1::StartOpener(const QString& target)
{
    // Through a shell that waits for the opener, whose exit code it passes on: when the game
    // closes, only that shell ends, and a viewer the opener started stays open. The target is
    // an argument of the shell's script, never part of it.
    help.start("/bin/sh", {"-c", "xdg-open \"$1\" & wait $!", "quorrel-help", target});
}

void TForm1::HelpNotShown()
{
    if (!helpPagesTried) {
        // No application takes the compiled help: show its pages in the browser.
        helpPagesTried = true;
        StartOpener(helpPages);
        return;
    }
    // Nothing here can show either: tell the player where the pages are, to open them some
    // other way. The message does not hold up the game.
    const QString where = Text(lng.Value("s23"));
    auto* box = new TCentredMessageBox(QMessageBox::Information, "Quorrel",
                                       where.isEmpty() ? helpPages : where + "\n\n" + helpPages,
                                       QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    helpPages.clear();
    helpWhere = box;
    box->show();
}

void TForm1::TellDamagedGame()
{
    // Once: the file has left its place, so the next start finds nothing to tell.
    const QString what = Text(lng.Value("s35"));
    const QString where = QString::fromLocal8Bit(damagedGameAside.c_str());
    auto* box = new TCentredMessageBox(QMessageBox::Information, "Quorrel",
                                       what.isEmpty() ? where : what + "\n\n" + where, QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void TForm1::weClick()
{
    QDesktopServices::openUrl(
        QUrl(Text(TSettings::WebPage(languagePath, QUORREL_WEB_PAGE, QUORREL_WEB_PAGE_RU))));
}

void TForm1::abClick()
{
    // Centred over where the window really stands, frame and all.
    const QPoint origin = OWindowPlace::ClientOrigin(*this);
    const QMargins frame = OWindowPlace::FrameExtents(*this);
    const QRect main(origin.x() - frame.left(), origin.y() - frame.top(),
                     width() + frame.left() + frame.right(), height() + frame.top() + frame.bottom());
    // The box's own frame is asked for before it is first shown, so that the first opening
    // stands where every later one does; its client area is then placed inside that frame.
    const QMargins boxFrame = aForm->ExpectedFrame();
    const QSize box = aForm->size().grownBy(boxFrame);
    const TFormLayout::TPoint at =
        TFormLayout::AboutPosition({main.x(), main.y(), main.width(), main.height()}, box.width(),
                                   box.height(), Cnst::BoardSize, windowForm);
    aForm->setGeometry(QRect(QPoint(at.x + boxFrame.left(), at.y + boxFrame.top()), aForm->size()));
    aForm->Show(Text(TSettings::WebPage(languagePath, QUORREL_WEB_PAGE, QUORREL_WEB_PAGE_RU)));
}
