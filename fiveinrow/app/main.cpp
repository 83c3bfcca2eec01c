// The game window: its components, its start and close, its form, size and place on the screen,
// and dragging it by its background.
#include "main.h"

#include "Cnst.h"
#include "OBoardOverlay.h"
#include "OFirstPicture.h"
#include "OSettingsStore.h"
#include "OWindowPlace.h"
#include "TSkinNumber.h"
#include "about.h"
#include "mainShared.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegion>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace {

QImage Art(const char* name)
{
    return QImage(QString(":/art/") + name).convertToFormat(QImage::Format_RGB32);
}

} // namespace

using MainShared::Cell;
using MainShared::Named;
using MainShared::Text;

TForm1::TForm1(TLngU& strings) : lng(strings)
{
    setWindowTitle("Quorrel");
    setFocusPolicy(Qt::StrongFocus);
    // The composed background covers the whole window; nothing is erased beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);

    com = Named(new OImage(this), "com");
    const auto hidden = [this](const char* name, const char* picture) {
        auto* image = Named(new OImage(this), name);
        image->SetPicture(Art(picture));
        image->hide();
        return image;
    };
    Skin = hidden("Skin", "skin.png");
    Ti2 = hidden("Ti2", "ti2.png");
    Ti1 = hidden("Ti1", "ti1.png");
    Ti3 = hidden("Ti3", "ti3.png");
    cif = hidden("cif", "cif.png");
    M1 = Named(new OImage(this), "M1");
    M2 = Named(new OImage(this), "M2");
    M3 = Named(new OImage(this), "M3");
    exc1 = hidden("exc1", "exc1.png");
    minim = hidden("minim", "minim.png");
    exc = Named(new OImage(this), "exc");
    mic = Named(new OImage(this), "mic");
    Button1 = Named(new QPushButton(this), "Button1");
    Button1->hide();
    Button1->setEnabled(false);
    Panel1 = Named(new QFrame(this), "Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    // The board is no handle for moving the window, not even its bevel.
    Panel1->setAttribute(Qt::WA_NoMousePropagation);
    Im = Named(new OImage(Panel1), "Im");
    Im->move(0, 0);
    overlay = Named(new OBoardOverlay(Panel1), "overlay");

    M1->onMouseDown = [this](QMouseEvent*) { M1Click(); };
    M2->onMouseDown = [this](QMouseEvent*) { M2Click(); };
    M3->onMouseDown = [this](QMouseEvent*) { M3Click(); };
    exc->onMouseDown = [this](QMouseEvent*) { excClick(); };
    mic->onMouseDown = [this](QMouseEvent*) { micClick(); };
    Im->onMouseDown = [this](QMouseEvent* event) { ImMouseDown(event); };
    QObject::connect(Button1, &QPushButton::clicked, [this] { Button1Click(); });
    Mp.onNotify = [this] { MpNotify(); };
    Timer1.setInterval(200);
    QObject::connect(&Timer1, &QTimer::timeout, [this] { Timer1Timer(); });
    // After the first picture, once the window system has it; without a picture (a window
    // started minimised) a little later all the same.
    com->onPainted = [this] {
        if (firstPicturePending) {
            firstPicturePending = false;
            OFirstPicture::Clear(*this);
        }
        if (musicPending) {
            QTimer::singleShot(0, this, [this] { OpenMusic(); });
        }
    };
    musicFallback.setSingleShot(true);
    musicFallback.setInterval(1000);
    QObject::connect(&musicFallback, &QTimer::timeout, [this] { OpenMusic(); });
    // The next try starts once the process has finished reporting: it is still cleaning up
    // while it emits these signals.
    QObject::connect(&help, &QProcess::finished, [this](int exitCode, QProcess::ExitStatus status) {
        if (exitCode != 0 || status != QProcess::NormalExit) {
            QTimer::singleShot(0, this, [this] { HelpNotShown(); });
        } else {
            helpPages.clear();
        }
    });
    QObject::connect(&help, &QProcess::errorOccurred, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            QTimer::singleShot(0, this, [this] { HelpNotShown(); });
        }
    });

    BuildMenus();
    FormCreate();
    // A dialog of the game window: it stays above it and goes with it.
    aForm = new TAForm(this);
}

void TForm1::FormCreate()
{
    Cnst::Randomize(static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch()));
    QApplication::setApplicationName("Quorrel");
    tile = Ti2->Picture();
    cell = QImage(Cell, Cell, QImage::Format_RGB32);
    board = QImage(Cell * Cnst::BoardSize, Cell * Cnst::BoardSize, QImage::Format_RGB32);
    layout = TFormLayout::Compute(Cnst::BoardSize, windowForm);
    shown = false;
}

void TForm1::SetStartSettings(const TSettings& settings)
{
    stored = settings;
    ApplyBorder(settings.Checked().form == TFormLayout::FramedForm);
    const TFormLayout::TLayout start = TFormLayout::Compute(settings.Checked().size, settings.Checked().form,
                                                            settings.Checked().coordinates != 0);
    // Sized before it is first mapped, so that no resize follows the map, when the toolkit
    // could take a wrong place for the window from the manager's reparenting.
    wantedCell = settings.Checked().zoom / 5;
    setMinimumSize(start.width, start.height);
    resize(ZoomedSize(wantedCell));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    move(screen.x() + (screen.width() - start.width) / 2, screen.y() + (screen.height() - start.height) / 2);
}

TSettings TForm1::CurrentSettings() const
{
    TSettings s;
    s.skill = Cnst::Skill;
    s.size = Cnst::BoardSize;
    s.skin = skinNumber;
    s.lang = languagePath;
    s.form = windowForm;
    s.music = musicChoice;
    s.sound = soundChoice;
    s.numbers = numbersShown ? 1 : 0;
    s.coordinates = coordinatesShown ? 1 : 0;
    s.tally = tally;
    s.zoom = cellPixels * 5;
    s.rule = static_cast<int>(Cnst::Rules);
    s.first = static_cast<int>(Cnst::FirstMove);
    return s;
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shown) {
        FormShow();
        // The show event comes before the map: the window is drawn from its first moment.
        OFirstPicture::Set(*this);
        firstPicturePending = true;
    }
}

void TForm1::FormShow()
{
    const TSettings s = stored.Checked();
    music = 0;
    sound = 0;
    cell = QImage(Cell, Cell, QImage::Format_RGB32);
    languagePath = s.lang;
    tally = s.tally;
    wantedCell = s.zoom / 5;
    numbersShown = s.numbers != 0;
    nu->setChecked(numbersShown);
    coordinatesShown = s.coordinates != 0;
    cc->setChecked(coordinatesShown);

    ruleItems[static_cast<std::size_t>(s.rule)]->setChecked(true);
    Cnst::Rules = static_cast<Cnst::RuleSet>(s.rule);
    firstItems[static_cast<std::size_t>(s.first)]->setChecked(true);
    Cnst::FirstMove = static_cast<Cnst::FirstMover>(s.first);
    switch (s.skill) {
    case 1:
        baClick();
        break;
    case 3:
        haClick();
        break;
    case 4:
        maClick();
        break;
    default:
        meClick();
        break;
    }
    if (const int tag = TSettings::SizeItemTag(s.size); tag != 0) {
        s1Click(tag);
    } else {
        SetBoardSize(s.size);
    }
    // The level and size each started a new game, which may have moved a cycling skin on;
    // the first game shown uses the stored skin exactly.
    skinNumber = s.skin;
    changeskin(TSkinNumber::ItemTag(s.skin));
    kr1Click(s.form);
    ResumeKeptGame();
    const bool resumed = review || !Cnst::Moves().empty();

    // Each switch is set to its opposite and toggled, so the handler sets its check mark; the
    // music starts from the beginning once the device is open.
    music = s.music == 0 ? 1 : 0;
    muClick();
    sound = s.sound == 0 ? 1 : 0;
    soClick();
    musicPending = true;
    musicFallback.start();

    FindLngFiles();
    Timer1.start();
    shown = true;
    // Without a kept game the first game starts now, the computer's stone first when it begins.
    if (!resumed) {
        StartGame();
    }
    activateWindow();
    setFocus();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The window goes the moment the player asks; the settings are written and the audio
    // device closed after, unseen.
    hide();
    OWindowPlace::SendNow();
    FormClose();
    event->accept();
}

void TForm1::FormClose()
{
    Timer1.stop();
    musicPending = false;
    musicFallback.stop();
    const std::vector<TSaveFailure> failures = SaveOnce();
    music = 0;
    sound = 0;
    // Before the application is asked to end: once it is, no dialog's loop runs any more.
    if (!failures.empty()) {
        TellNotSaved(failures);
    }
    QApplication::quit();
    Mp.Close();
}

std::vector<TSaveFailure> TForm1::SaveOnce()
{
    std::vector<TSaveFailure> failures;
    if (saved) {
        return failures;
    }
    saved = true;
    if (const TSaveOutcome written = OSettingsStore::Write(CurrentSettings()); !written) {
        failures.push_back({OSettingsStore::FilePath(), written.error});
    }
    if (const TSaveOutcome kept = KeepGame(); !kept) {
        failures.push_back({OSettingsStore::GameFilePath(), kept.error});
    }
    return failures;
}

void TForm1::SaveUnlessSaved()
{
    // Before the first show nothing of the stored settings has been applied yet: they are
    // still as they were read, and the kept game has not been taken up.
    if (shown) {
        SaveOnce();
    }
}

bool TForm1::BringToFront(const std::string& activationToken)
{
    if (saved || !shown) {
        return false;
    }
    if (!activationToken.empty()) {
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activationToken));
    }
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    return true;
}

void TForm1::TellNotSaved(const std::vector<TSaveFailure>& failures)
{
    // The player's changes are lost; he is told so once, in his language, with the files and
    // why, so that he can make room or mend the folder before the next game.
    const auto text = [this](const std::string& key) { return lng.Value(key); };
    QMessageBox box(QMessageBox::Warning, "Quorrel", Text(TSaveFailure::Message(failures, text)),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

void TForm1::exClick()
{
    close();
}

void TForm1::excClick()
{
    close();
}

void TForm1::micClick()
{
    showMinimized();
}

void TForm1::ApplyBorder(bool framed)
{
    // The framed window has a caption with the system menu, minimise, maximise and close. A
    // shown window is hidden by the change.
    setWindowFlags(framed ? Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint
                          : Qt::Window | Qt::FramelessWindowHint);
}

QPoint TForm1::OnWorkArea(QPoint origin, QSize size, QMargins frame) const
{
    const QRect area = screen()->availableGeometry();
    const TFormLayout::TPoint outer = TFormLayout::KeepInside(
        {origin.x() - frame.left(), origin.y() - frame.top(), size.width() + frame.left() + frame.right(),
         size.height() + frame.top() + frame.bottom()},
        {area.x(), area.y(), area.width(), area.height()});
    return {outer.x + frame.left(), outer.y + frame.top()};
}

bool TForm1::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    if (framePending && OWindowPlace::IsFrameChange(eventType, message, *this)) {
        const QMargins frame = OWindowPlace::FrameExtents(*this);
        if (!frame.isNull()) {
            const QPoint at = OnWorkArea(*framePending, size(), frame);
            framePending.reset();
            if (at != OWindowPlace::ClientOrigin(*this)) {
                OWindowPlace::MoveClient(*this, at);
            }
        }
    }
    return QWidget::nativeEvent(eventType, message, result);
}

void TForm1::NewForm()
{
    const int n = Cnst::BoardSize;
    layout = TFormLayout::Compute(n, windowForm, coordinatesShown);
    const QSize smallest(layout.width, layout.height);
    // As large as asked, while that fits on the screen.
    const QRect area = screen()->availableGeometry();
    while (wantedCell > Cell && (ZoomedSize(wantedCell).width() > area.width() ||
                                 ZoomedSize(wantedCell).height() > area.height())) {
        --wantedCell;
    }
    const QSize size = ZoomedSize(wantedCell);
    setMinimumSize(smallest);
    if (!shown || !isVisible()) {
        resize(size);
    } else {
        // The client area keeps its place and the whole window stays on the work area. Where
        // it stands is asked of the window system before anything changes it.
        const QPoint origin = OWindowPlace::ClientOrigin(*this);
        const bool reframed = layout.framed == bool(windowFlags() & Qt::FramelessWindowHint);
        if (reframed) {
            ApplyBorder(layout.framed);
        }
        const QPoint at = OnWorkArea(origin, size, reframed ? QMargins() : OWindowPlace::FrameExtents(*this));
        if (reframed) {
            setGeometry(QRect(at, size));
            // Shown again in the state it had: a minimise the player has since undone must not
            // come back with the new frame.
            setWindowState(windowState() & ~Qt::WindowMinimized);
            OWindowPlace::MapNormal(*this);
            show();
            activateWindow();
            setFocus();
            // The frame's size is known once the window manager has drawn it.
            framePending = layout.framed ? std::optional<QPoint>(at) : std::nullopt;
        } else {
            // The toolkit sends a resize with its own idea of the position, so it is told the
            // real one first.
            setGeometry(QRect(at, geometry().size()));
            if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
                resize(size);
            }
        }
        OWindowPlace::MoveClient(*this, at);
    }
    Relayout();
}

int TForm1::Z(int length) const
{
    return static_cast<int>(std::lround(length * Zoom()));
}

QRect TForm1::Zoomed(int left, int top, int width, int height) const
{
    return {contentOrigin.x() + Z(left), contentOrigin.y() + Z(top), Z(left + width) - Z(left),
            Z(top + height) - Z(top)};
}

QSize TForm1::ZoomedSize(int cell) const
{
    const double zoom = cell / static_cast<double>(Cell);
    return {static_cast<int>(std::lround(layout.width * zoom)),
            static_cast<int>(std::lround(layout.height * zoom))};
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (shown) {
        Relayout();
        // A size the player gave the window is the one kept, for the next board too.
        wantedCell = cellPixels;
    }
}

void TForm1::Relayout()
{
    // The largest whole cell for which the content fits, and never below its smallest.
    const double fit =
        std::min(width() / static_cast<double>(layout.width), height() / static_cast<double>(layout.height));
    cellPixels = std::max(Cell, static_cast<int>(std::floor(fit * Cell + 1e-9)));
    contentOrigin =
        QPoint(std::max(0, (width() - Z(layout.width)) / 2), std::max(0, (height() - Z(layout.height)) / 2));
    const int n = Cnst::BoardSize;
    if (windowForm == TFormLayout::FramedForm) {
        clearMask();
    } else {
        QRegion region;
        for (const TFormLayout::TRect& r : TFormLayout::Region(layout, n, windowForm)) {
            region += Zoomed(r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
        setMask(region);
    }
    DrawNewField();
    if (!review && Cnst::GameResult != Cnst::InPlay) {
        Mline();
    }
    Panel1->update();
    makefon();
}

void TForm1::ZoomBy(int step)
{
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        showNormal();
    }
    wantedCell = std::max(Cell, cellPixels + step);
    NewForm();
}

// ---- dragging --------------------------------------------------------------------

void TForm1::mousePressEvent(QMouseEvent* event)
{
    // Any click on the window ends a hint, as one on the board does.
    overlay->ClearHint();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Asked of the layout as it is before it grows with the window.
    const auto unzoomed = [this](int x, int origin) {
        return static_cast<int>(std::floor((x - origin) / Zoom()));
    };
    const TFormLayout::THitAreas areas{unzoomed(M1->x(), contentOrigin.x()),
                                       unzoomed(M3->x() + M3->width(), contentOrigin.x()),
                                       TFormLayout::Glyphs(layout, Cnst::BoardSize, windowForm)};
    const QPoint at = event->position().toPoint();
    const QPoint p(unzoomed(at.x(), contentOrigin.x()), unzoomed(at.y(), contentOrigin.y()));
    if (!TFormLayout::DragsWindow(p.x(), p.y(), areas)) {
        return;
    }
    // The window manager's own move starts from where the toolkit believes the window is,
    // which on X11 can be wrong after the manager placed it; there the window follows the
    // pointer from where the server says it is. Elsewhere only the system can move it.
    if (QGuiApplication::platformName() != "xcb" && windowHandle() != nullptr &&
        windowHandle()->startSystemMove()) {
        return;
    }
    dragging = true;
    dragStart = event->globalPosition().toPoint();
    dragOrigin = OWindowPlace::ClientOrigin(*this);
}

void TForm1::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging) {
        OWindowPlace::MoveClient(*this, dragOrigin + event->globalPosition().toPoint() - dragStart);
    }
}

void TForm1::mouseReleaseEvent(QMouseEvent*)
{
    dragging = false;
}
