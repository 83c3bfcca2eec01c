// The five-in-a-row program: loads the default language, creates the game window and the
// about box, reads the settings and runs until the window closes.
#include "LngU.h"
#include "OSettingsStore.h"
#include "OSignalClose.h"
#include "OSingleInstance.h"
#include "main.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// What the toolkit says while it looks for a display: held back, and either passed on once a
// display was found, or replaced by one line of our own when none was.
std::vector<std::pair<QtMsgType, std::string>> startNotes;
QtMessageHandler toolkitHandler = nullptr;

void WhileConnecting(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fputs("quorrel: no display to show the game on could be opened (is DISPLAY set?)\n", stderr);
        std::_Exit(2);
    }
    (void)context;
    startNotes.emplace_back(type, text.toStdString());
}

// The window whose settings and game are written should the process exit while it is open.
TForm1* savedAtExit = nullptr;

void SaveAtExit()
{
    if (savedAtExit == nullptr) {
        return;
    }
    savedAtExit->SaveUnlessSaved();
    // The process is ending from inside the event loop, with the window, the audio thread
    // and the toolkit's fonts all still in use: tearing them down from here frees some and
    // strands others, and can stall on a thread that waits for the display. With all that is
    // the player's written, it ends at once, with the code the toolkit ends it with there.
    std::_Exit(1);
}

} // namespace

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    // Large buffers are mapped from the system and given back to it when freed. Left to
    // itself the allocator raises that limit each time such a buffer is freed, and then keeps
    // the megabytes of the tune's rendering in the process for good.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // One copy per user and display: a second start brings the running window to the front
    // and ends, before it has so much as opened the display. The tokens a launcher gives a
    // start go along, for the window system to let the running copy take the focus.
    OSingleInstance::TFields request{{"raise", ""}};
    for (const char* token : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        if (const char* value = std::getenv(token); value != nullptr && value[0] != '\0') {
            request.emplace_back(token, value);
        }
    }
    OSingleInstance instance(OSingleInstance::NameFromEnvironment(), request);
    switch (instance.Outcome()) {
    case OSingleInstance::TOutcome::HandedOver:
        return 0;
    case OSingleInstance::TOutcome::NoAnswer:
        std::fputs("quorrel: the Quorrel already running on this display does not answer\n", stderr);
        return 1;
    case OSingleInstance::TOutcome::First:
    case OSingleInstance::TOutcome::Unguarded:
        break;
    }

    toolkitHandler = qInstallMessageHandler(WhileConnecting);
    QApplication application(argc, argv);
    qInstallMessageHandler(toolkitHandler);
    for (const auto& [type, text] : startNotes) {
        qt_message_output(type, QMessageLogContext(), QString::fromStdString(text));
    }
    startNotes.clear();

    // Tied to its menu entry, whose icon the desktop then shows for the window, and its own
    // icon on every window of the game.
    QGuiApplication::setDesktopFileName("example.orbelin.Quorrel");
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128}) {
        icon.addFile(QString(":/icon/%1x%1/apps/example.orbelin.Quorrel.png").arg(size));
    }
    QApplication::setWindowIcon(icon);

    TLngU lng(TLngU::ResourceFolderFor(QCoreApplication::applicationDirPath().toStdString()));
    if (!lng.Load(TSettings::DefaultLanguage)) {
        QMessageBox box(QMessageBox::NoIcon, "Quorrel", "ERROR: Can't load language file English.lng",
                        QMessageBox::Ok);
        box.exec();
        return 1;
    }
    // Whatever another language lacks is shown in English.
    lng.KeepAsFallback();

    TForm1 form(lng);
    form.SetStartSettings(OSettingsStore::Read());
    // The desktop's requests to end close the window as the player would.
    const OSignalClose signalClose([&form](int) { form.close(); });
    form.show();
    instance.onRequest = [&form](const OSingleInstance::TFields& fields) {
        std::string token;
        for (const auto& [name, value] : fields) {
            if (name == "XDG_ACTIVATION_TOKEN") {
                token = value;
            }
        }
        return form.BringToFront(token);
    };
    instance.TakeRequests();
    // The toolkit ends the process where it stands when the display goes away (the X server
    // ends, the connection breaks): the window never closes, but the process still exits, and
    // the settings and the game are written then, which needs no display.
    savedAtExit = &form;
    std::atexit(SaveAtExit);
    const int code = QApplication::exec();
    savedAtExit = nullptr;
    return code;
}
