#include "main.h"

#include "Cnst.h"
#include "OBoardOverlay.h"
#include "OFirstPicture.h"
#include "OSettingsStore.h"
#include "OWindowPlace.h"
#include "THeadingFit.h"
#include "THelpFiles.h"
#include "THelpViewers.h"
#include "TSkinNumber.h"
#include "about.h"
#include "iq.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QUrl>
#include <QWindow>
#include <algorithm>

namespace {

constexpr int Cell = TFormLayout::CellSize;

QImage Art(const char* name)
{
    return QImage(QString(":/art/") + name).convertToFormat(QImage::Format_RGB32);
}

QString Text(const std::string& s)
{
    return QString::fromStdString(s);
}

constexpr int MaxCaptionWidth = 320;

// Gives a component or menu item the name it goes by, so that tests and the toolkit's inspectors
// find it by that name.
template <typename T> T* Named(T* component, const char* name)
{
    component->setObjectName(name);
    return component;
}

// A menu caption with its shortcut shown in the menu's shortcut column.
QString Caption(const QString& text, const char* shortcut)
{
    return shortcut[0] == '\0' ? text : text + '\t' + shortcut;
}

// A message box that opens over the game window, where the player looks, rather than wherever
// the window system would put it.
class TCentredMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event); // gives the box its final size, before it is mapped
        // Over where the game window really is: the toolkit's own idea of it can be stale.
        if (const QWidget* over = parentWidget()) {
            const QRect game(OWindowPlace::ClientOrigin(*over), over->size());
            move(game.center() - rect().center());
        }
    }
};

} // namespace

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

void TForm1::BuildMenus()
{
    // Owned by the window, so that the window system places them as its popups.
    for (const auto& [menu, name] :
         {std::pair{&PopupMenu1, "PopupMenu1"}, {&PopupMenu2, "PopupMenu2"}, {&PopupMenu3, "PopupMenu3"}}) {
        menu->setParent(this, menu->windowFlags());
        menu->installEventFilter(this);
        menu->setObjectName(name);
    }
    ne = Named(PopupMenu1.addAction(QString()), "ne");
    QObject::connect(ne, &QAction::triggered, [this] { Button1Click(); });
    un = Named(PopupMenu1.addAction(QString()), "un");
    QObject::connect(un, &QAction::triggered, [this] { unClick(); });
    hi = Named(PopupMenu1.addAction(QString()), "hi");
    QObject::connect(hi, &QAction::triggered, [this] { hiClick(); });
    PopupMenu1.addSeparator();
    ex = Named(PopupMenu1.addAction(QString()), "ex");
    QObject::connect(ex, &QAction::triggered, [this] { exClick(); });

    la = Named(PopupMenu2.addMenu(QString()), "la");
    languageGroup = new QActionGroup(la);
    PopupMenu2.addSeparator();
    vv = Named(PopupMenu2.addMenu(QString()), "vv");
    auto* forms = new QActionGroup(vv);
    const auto formItem = [&](const char* name, int tag) {
        QAction* item = Named(vv->addAction(QString()), name);
        item->setCheckable(true);
        item->setActionGroup(forms);
        QObject::connect(item, &QAction::triggered, [this, tag] { kr1Click(tag); });
        return item;
    };
    kl1 = formItem("kl1", TFormLayout::FramedForm);
    kv1 = formItem("kv1", TFormLayout::RoundedForm);
    kr1 = formItem("kr1", TFormLayout::TabbedForm);
    PopupMenu2.addSeparator();
    si = Named(PopupMenu2.addMenu(QString()), "si");
    sizeGroup = new QActionGroup(si);
    for (int tag = 1; tag <= 5; ++tag) {
        const QString side = QString::number(tag * 5);
        QAction* item = si->addAction(Caption(side + "x" + side, ("Shift+F" + std::to_string(tag)).c_str()));
        item->setObjectName(QString("s%1").arg(tag));
        item->setCheckable(true);
        item->setActionGroup(sizeGroup);
        QObject::connect(item, &QAction::triggered, [this, tag] { s1Click(tag); });
        sizeItems[tag - 1] = item;
    }
    sk = Named(PopupMenu2.addMenu(QString()), "sk");
    auto* skins = new QActionGroup(sk);
    for (int tag = 1; tag <= TSkinNumber::CycleTag; ++tag) {
        QAction* item = sk->addAction(QString());
        // N12..N82, and Cy for the cycling skins.
        item->setObjectName(tag < TSkinNumber::CycleTag ? QString("N%1").arg(tag) + "2" : QString("Cy"));
        item->setCheckable(true);
        item->setActionGroup(skins);
        QObject::connect(item, &QAction::triggered, [this, tag] { changeskin(tag); });
        skinItems[tag - 1] = item;
        if (tag < TSkinNumber::CycleTag) {
            item->setText(Caption(QString::number(tag), ("Ctrl+" + std::to_string(tag)).c_str()));
        }
    }
    PopupMenu2.addSeparator();
    in2 = Named(PopupMenu2.addMenu(QString()), "in2");
    auto* levels = new QActionGroup(in2);
    const auto levelItem = [&](const char* name, void (TForm1::*handler)()) {
        QAction* item = Named(in2->addAction(QString()), name);
        item->setCheckable(true);
        item->setActionGroup(levels);
        QObject::connect(item, &QAction::triggered, [this, handler] { (this->*handler)(); });
        return item;
    };
    ba = levelItem("ba", &TForm1::baClick);
    me = levelItem("me", &TForm1::meClick);
    ha = levelItem("ha", &TForm1::haClick);
    PopupMenu2.addSeparator();
    mu = Named(PopupMenu2.addAction(QString()), "mu");
    mu->setCheckable(true);
    QObject::connect(mu, &QAction::triggered, [this] { muClick(); });
    so = Named(PopupMenu2.addAction(QString()), "so");
    so->setCheckable(true);
    QObject::connect(so, &QAction::triggered, [this] { soClick(); });

    he = Named(PopupMenu3.addAction(QString()), "he");
    QObject::connect(he, &QAction::triggered, [this] { heClick(); });
    PopupMenu3.addSeparator();
    we = Named(PopupMenu3.addAction(QString()), "we");
    QObject::connect(we, &QAction::triggered, [this] { weClick(); });
    PopupMenu3.addSeparator();
    ab = Named(PopupMenu3.addAction(QString()), "ab");
    QObject::connect(ab, &QAction::triggered, [this] { abClick(); });
    for (QMenu* submenu : {la, vv, si, sk, in2}) {
        submenu->installEventFilter(this);
    }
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
    const TFormLayout::TLayout start = TFormLayout::Compute(settings.Checked().size, settings.Checked().form);
    // Fixed in size before it is first mapped: the window manager offers no resizing or
    // maximising from the start, and no resize follows the map, when the toolkit could take a
    // wrong place for the window from the manager's reparenting.
    setFixedSize(start.width, start.height);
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

    switch (s.skill) {
    case 1:
        baClick();
        break;
    case 3:
        haClick();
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
    std::vector<TSaveFailure> failures;
    if (const TSaveOutcome saved = OSettingsStore::Write(CurrentSettings()); !saved) {
        failures.push_back({OSettingsStore::FilePath(), saved.error});
    }
    if (const TSaveOutcome kept = KeepGame(); !kept) {
        failures.push_back({OSettingsStore::GameFilePath(), kept.error});
    }
    music = 0;
    sound = 0;
    // Before the application is asked to end: once it is, no dialog's loop runs any more.
    if (!failures.empty()) {
        TellNotSaved(failures);
    }
    QApplication::quit();
    Mp.Close();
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

// ---- keys ------------------------------------------------------------------------

void TForm1::keyPressEvent(QKeyEvent* event)
{
    FormKeyDown(event);
}

void TForm1::FormKeyDown(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int key = event->key();
    // The first modifier group that applies decides; the keys of the others do nothing.
    if (mods & Qt::ControlModifier) {
        if (key == Qt::Key_F1) {
            baClick();
        } else if (key == Qt::Key_F2) {
            meClick();
        } else if (key == Qt::Key_F3) {
            haClick();
        } else if (key >= Qt::Key_1 && key <= Qt::Key_9) {
            changeskin(key - Qt::Key_0);
        } else if (key == Qt::Key_Z) {
            unClick();
        }
    } else if (mods & Qt::ShiftModifier) {
        if (key >= Qt::Key_F1 && key <= Qt::Key_F5) {
            s1Click(key - Qt::Key_F1 + 1);
        }
    } else if (mods & Qt::AltModifier) {
        if (key == Qt::Key_X) {
            exClick();
        } else if (key == Qt::Key_S) {
            soClick();
        } else if (key == Qt::Key_M) {
            muClick();
        }
    } else if (key == Qt::Key_F2) {
        Button1Click();
    } else if (key == Qt::Key_F1) {
        heClick();
    } else if (key == Qt::Key_Escape) {
        showMinimized();
    } else if (key == Qt::Key_H) {
        hiClick();
    } else if (key == Qt::Key_F10) {
        PopupByKeyboard(0);
    } else if (key == Qt::Key_Left) {
        MoveCursor(-1, 0);
    } else if (key == Qt::Key_Right) {
        MoveCursor(1, 0);
    } else if (key == Qt::Key_Up) {
        MoveCursor(0, -1);
    } else if (key == Qt::Key_Down) {
        MoveCursor(0, 1);
    } else if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (cursorShown) {
            PlayAt(cursor.x(), cursor.y());
        } else {
            MoveCursor(0, 0);
        }
    }
    event->accept();
}

// ---- dragging --------------------------------------------------------------------

void TForm1::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const TFormLayout::THitAreas areas{M1->x(), M3->x() + M3->width(),
                                       TFormLayout::Glyphs(layout, Cnst::BoardSize, windowForm)};
    const QPoint p = event->position().toPoint();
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

// ---- play ------------------------------------------------------------------------

void TForm1::ImMouseDown(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        Button1Click();
        return;
    }
    // The mouse plays: the keyboard's cursor steps aside until an arrow key brings it back.
    if (cursorShown) {
        cursorShown = false;
        overlay->SetCursor(std::nullopt);
    }
    if (Cnst::GameResult != Cnst::InPlay) {
        return;
    }
    const QPoint p = event->position().toPoint();
    PlayAt(p.x() / Cell + 1, p.y() / Cell + 1);
}

void TForm1::PlayAt(int x, int y)
{
    const Cnst::TurnOutcome turn = Cnst::PlayerTurn(x, y);
    if (!turn.accepted) {
        return;
    }
    overlay->ClearHint();
    mytile();
    DrawCell(Im->Canvas(), Cnst::PlayerStone, x, y);
    if (sound == 1) {
        Mp.PlaySound(lng.ResourceFolder() / "open.wav");
    }
    if (turn.computerMoved) {
        DrawCell(Im->Canvas(), Cnst::ComputerStone, Cnst::MoveX, Cnst::MoveY);
    }
    Im->update();
    if (Cnst::GameResult == Cnst::PlayerWon || Cnst::GameResult == Cnst::ComputerWon) {
        update();
        Mline();
    }
    ShowPlay();
}

void TForm1::Button1Click()
{
    skinNumber = TSkinNumber::Advance(skinNumber);
    overlay->ClearHint();
    Cnst::NewGame();
    DrawNewField();
    mytile();
    update();
}

void TForm1::unClick()
{
    if (!Cnst::Undo()) {
        return;
    }
    // A hint given for the position now gone would mislead.
    overlay->ClearHint();
    // Redrawn whole: the winning lines of a game that now goes on are gone with it.
    DrawNewField();
    mytile();
}

void TForm1::hiClick()
{
    const iq::CellRef cell = iq::Hint();
    if (cell.x != 0) {
        overlay->ShowHint(QPoint(cell.x, cell.y));
    }
}

void TForm1::MoveCursor(int dx, int dy)
{
    const int n = Cnst::BoardSize;
    if (!cursorShown) {
        // It comes back where it was, or first in the middle of the board.
        cursorShown = true;
        if (cursor.isNull()) {
            cursor = QPoint((n + 1) / 2, (n + 1) / 2);
            dx = 0;
            dy = 0;
        }
    }
    cursor = QPoint(std::clamp(cursor.x() + dx, 1, n), std::clamp(cursor.y() + dy, 1, n));
    overlay->SetCursor(cursor);
}

void TForm1::ShowPlay()
{
    const Cnst::Point last = Cnst::LastComputerStone();
    overlay->SetLastMove(QPoint(last.x, last.y));
    const Cnst::Ending ending = Cnst::GameEnding();
    const char* key = ending == Cnst::Ending::PlayerFive     ? "s26"
                      : ending == Cnst::Ending::ComputerFive ? "s27"
                      : ending == Cnst::Ending::Draw         ? "s28"
                      : ending == Cnst::Ending::FullBoard    ? "s29"
                                                             : nullptr;
    // Over the half of the board away from the last move, which may be part of a winning line.
    overlay->SetResult(key == nullptr ? QString() : Text(lng.Value(key)), Cnst::MoveY > Cnst::BoardSize / 2);
    un->setEnabled(Cnst::TurnsPlayed() > 0);
    hi->setEnabled(ending == Cnst::Ending::None);
}

void TForm1::ResumeKeptGame()
{
    const std::optional<TSavedGame> kept = OSettingsStore::ReadGame();
    // A game of another side or level than the settings was not left by this program.
    if (!kept || kept->size != Cnst::BoardSize || kept->skill != Cnst::Skill) {
        return;
    }
    std::vector<Cnst::Point> moves;
    for (const TSavedGame::TStone& stone : kept->stones) {
        moves.push_back({stone.x, stone.y});
    }
    Cnst::Resume(kept->size, moves);
    DrawNewField();
    mytile();
}

TSaveOutcome TForm1::KeepGame() const
{
    std::optional<TSavedGame> game;
    if (Cnst::GameEnding() == Cnst::Ending::None && Cnst::TurnsPlayed() > 0) {
        game.emplace();
        game->size = Cnst::BoardSize;
        game->skill = Cnst::Skill;
        game->moves = Cnst::PlayerMoves;
        for (const Cnst::Point& stone : Cnst::Moves()) {
            game->stones.push_back({stone.x, stone.y});
        }
    }
    return OSettingsStore::WriteGame(game);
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

void TForm1::PopupAt(QMenu& menu, const OImage& heading)
{
    const QPoint window = OWindowPlace::ClientOrigin(*this);
    menu.popup(QPoint(window.x() + heading.x(), window.y() + 25));
}

void TForm1::PopupByKeyboard(int index)
{
    const std::array<std::pair<QMenu*, OImage*>, 3> menus{
        {{&PopupMenu1, M1}, {&PopupMenu2, M2}, {&PopupMenu3, M3}}};
    const int at = (index + 3) % 3;
    PopupAt(*menus[at].first, *menus[at].second);
    // As the Down key chooses it: choosing it directly would open a submenu it leads to.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(menus[at].first, &down);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    auto* menu = qobject_cast<QMenu*>(watched);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const std::array<QMenu*, 3> tops{&PopupMenu1, &PopupMenu2, &PopupMenu3};
    int top = -1;
    for (int i = 0; i < 3; ++i) {
        if (menu == tops[i] || (menu != nullptr && menu->parent() == tops[i])) {
            top = i;
        }
    }
    if (menu == nullptr || top < 0) {
        return QWidget::eventFilter(watched, event);
    }
    const bool isTop = menu == tops[top];
    const QAction* active = menu->activeAction();
    const bool opensSubmenu = active != nullptr && active->menu() != nullptr;
    int step = 0;
    if (key == Qt::Key_Right && !opensSubmenu) {
        step = 1;
    } else if (key == Qt::Key_Left && isTop) {
        step = -1;
    } else if (key == Qt::Key_F10) {
        tops[top]->close();
        return true;
    }
    if (step == 0) {
        return QWidget::eventFilter(watched, event);
    }
    // As in a menu bar: the open menu closes, with its submenu, and its neighbour opens.
    if (!isTop) {
        menu->close();
    }
    tops[top]->close();
    PopupByKeyboard(top + step);
    return true;
}

void TForm1::M1Click()
{
    PopupAt(PopupMenu1, *M1);
}

void TForm1::M2Click()
{
    PopupAt(PopupMenu2, *M2);
}

void TForm1::M3Click()
{
    PopupAt(PopupMenu3, *M3);
}

void TForm1::SetBoardSize(int size)
{
    Cnst::BoardSize = static_cast<std::uint16_t>(size);
    DrawNewField();
    NewForm();
    makefon();
    Button1Click();
}

void TForm1::s1Click(int tag)
{
    sizeItems[tag - 1]->setChecked(true);
    SetBoardSize(tag * 5);
}

void TForm1::SetLevel(int skill, QAction* item)
{
    Cnst::Skill = skill;
    tile = (skill == 1 ? Ti1 : skill == 2 ? Ti2 : Ti3)->Picture();
    mytile();
    item->setChecked(true);
    DrawNewField();
    Button1Click();
    makefon();
}

void TForm1::baClick()
{
    SetLevel(1, ba);
}

void TForm1::meClick()
{
    SetLevel(2, me);
}

void TForm1::haClick()
{
    SetLevel(3, ha);
}

void TForm1::kr1Click(int tag)
{
    (tag == TFormLayout::FramedForm ? kl1 : tag == TFormLayout::RoundedForm ? kv1 : kr1)->setChecked(true);
    windowForm = tag;
    DrawNewField();
    NewForm();
    if (Cnst::GameResult != Cnst::InPlay) {
        Mline();
    }
}

void TForm1::changeskin(int tag)
{
    skinItems[tag - 1]->setChecked(true);
    skinNumber = TSkinNumber::Choose(skinNumber, tag);
    DrawNewField();
    if (Cnst::GameResult != Cnst::InPlay) {
        Mline();
    }
}

void TForm1::Timer1Timer()
{
    mytile();
}

// ---- music, sound, help, web page, about -----------------------------------------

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

// ---- languages -------------------------------------------------------------------

void TForm1::FindLngFiles()
{
    languageNames = lng.LanguageNames();
    for (std::size_t i = 0; i < languageNames.size(); ++i) {
        QAction* item = la->addAction(Text(languageNames[i]));
        item->setCheckable(true);
        item->setActionGroup(languageGroup);
        const int index = static_cast<int>(i);
        QObject::connect(item, &QAction::triggered, [this, index] { Qwe(index); });
        languageItems.push_back(item);
    }
    const int current = TLngU::IndexOfPath(languageNames, languagePath);
    if (current >= 0) {
        Qwe(current);
    } else {
        setLng();
    }
}

void TForm1::Qwe(int index)
{
    languageItems[index]->setChecked(true);
    languagePath = TLngU::PathOfName(languageNames[index]);
    setLng();
    makefon();
}

void TForm1::setLng()
{
    // A file that cannot be read leaves the strings of the language shown so far, English at
    // start, and the captions are set from them: at the first show nothing has set them yet.
    lng.Load(languagePath);
    setWindowTitle("Quorrel");
    // A caption longer than any menu should be is cut, so that the menus stay on the screen.
    const QFontMetrics menuMetrics(PopupMenu2.font());
    const auto text = [&](const char* key) {
        return menuMetrics.elidedText(Text(lng.Value(key)), Qt::ElideRight, MaxCaptionWidth);
    };
    ne->setText(Caption(text("s2"), "F2"));
    ex->setText(Caption(text("s3"), "Alt+X"));
    la->setTitle(text("s5"));
    sk->setTitle(text("s6"));
    in2->setTitle(text("s7"));
    he->setText(Caption(text("s9"), "F1"));
    ab->setText(text("s10"));
    ba->setText(Caption(text("s11"), "Ctrl+F1"));
    me->setText(Caption(text("s12"), "Ctrl+F2"));
    ha->setText(Caption(text("s13"), "Ctrl+F3"));
    skinItems[TSkinNumber::CycleTag - 1]->setText(Caption(text("s14"), "Ctrl+9"));
    si->setTitle(text("s15"));
    we->setText(text("s16"));
    vv->setTitle(text("s17"));
    mu->setText(Caption(text("s18"), "Alt+M"));
    kl1->setText(text("s19"));
    kv1->setText(text("s20"));
    kr1->setText(text("s21"));
    so->setText(Caption(text("s22"), "Alt+S"));
    un->setText(Caption(text("s24"), "Ctrl+Z"));
    hi->setText(Caption(text("s25"), "H"));
    aForm->setWindowTitle(text("s10").remove('&'));
    mytile();
    ShowPlay();
}

// ---- drawing ---------------------------------------------------------------------

void TForm1::DrawCell(QImage& target, int value, int x, int y)
{
    const int row = TSkinNumber::Row(skinNumber);
    QPainter cellPainter(&cell);
    cellPainter.drawImage(QRect(0, 0, Cell, Cell), Skin->Picture(),
                          QRect(Cell * value, Cell * row, Cell, Cell));
    cellPainter.end();
    QPainter painter(&target);
    painter.drawImage((x - 1) * Cell, (y - 1) * Cell, cell);
}

void TForm1::DrawNewField()
{
    const int n = Cnst::BoardSize;
    layout.topMargin = TFormLayout::TopMarginFor(n);
    board = QImage(Cell * n, Cell * n, QImage::Format_RGB32);
    Im->resize(Cell * n, Cell * n);
    Panel1->setGeometry(layout.boardLeft, layout.boardTop, Cell * n + 1, Cell * n + 1);
    for (int x = 1; x <= n; ++x) {
        for (int y = 1; y <= n; ++y) {
            DrawCell(board, Cnst::Board[x][y], x, y);
        }
    }
    Im->SetPicture(board);
    overlay->SetBoardSize(n);
    if (cursorShown) {
        MoveCursor(0, 0); // kept on a smaller board
    }
    ShowPlay();
}

void TForm1::ApplyBorder(bool framed)
{
    // The framed window has a caption with the system menu, minimise and close only. A
    // shown window is hidden by the change.
    setWindowFlags(framed ? Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                Qt::WindowCloseButtonHint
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
    layout = TFormLayout::Compute(n, windowForm);
    const QSize size(layout.width, layout.height);
    if (!shown || !isVisible()) {
        setFixedSize(size);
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
            setFixedSize(size);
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
            // real one first. The size stays fixed throughout, so the window manager never
            // offers resizing or maximising, not even for a moment.
            setGeometry(QRect(at, geometry().size()));
            setFixedSize(size);
        }
        OWindowPlace::MoveClient(*this, at);
    }
    if (windowForm == TFormLayout::FramedForm) {
        clearMask();
    } else {
        QRegion region;
        for (const TFormLayout::TRect& r : TFormLayout::Region(layout, n, windowForm)) {
            region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
        setMask(region);
    }
    Panel1->move(layout.boardLeft, layout.boardTop);
    Panel1->update();
    makefon();
}

void TForm1::makefon()
{
    const int w = layout.width;
    const int h = layout.height;
    com->setGeometry(0, 0, w, h);
    QImage picture(w, h, QImage::Format_RGB32);
    QPainter painter(&picture);
    for (int i = 0; i <= w / tile.width(); ++i) {
        for (int j = 0; j <= h / tile.height(); ++j) {
            painter.drawImage(i * tile.width(), j * tile.height(), tile);
        }
    }

    const THeadingFit::TFit fit =
        THeadingFit::Fit({Text(lng.Value("s1")), Text(lng.Value("s4")), Text(lng.Value("s8"))}, layout,
                         Cnst::BoardSize, windowForm);
    painter.setFont(THeadingFit::HeadingFont(fit.pixelSize));
    const QFontMetrics metrics(painter.font());
    const std::array<OImage*, 3> areas{M1, M2, M3};
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const int left = fit.lefts[i];
        const int baseline = 2 + metrics.ascent();
        painter.setPen(Qt::black);
        painter.drawText(left + 1, baseline + 1, fit.texts[i]);
        painter.drawText(left + 2, baseline + 2, fit.texts[i]);
        painter.setPen(Qt::white);
        painter.drawText(left, baseline, fit.texts[i]);
        areas[i]->setGeometry(left, 2, fit.widths[i], metrics.height());
    }

    const TFormLayout::TGlyphs glyphs = TFormLayout::Glyphs(layout, Cnst::BoardSize, windowForm);
    if (glyphs.shown) {
        const int size = TFormLayout::GlyphSize;
        painter.drawImage(QRect(glyphs.closeLeft, 5, size, size), exc1->Picture(), QRect(0, 0, 14, 14));
        painter.drawImage(QRect(glyphs.minimiseLeft, 4, 16, 16), minim->Picture(), QRect(0, 0, 14, 14));
        exc->setGeometry(glyphs.closeLeft, 5, size, size);
        mic->setGeometry(glyphs.minimiseLeft, 4, size, size);
    }
    // Without painted glyphs their click areas must not close or minimise the window.
    exc->setVisible(glyphs.shown);
    mic->setVisible(glyphs.shown);
    painter.end();
    com->SetPicture(picture);
    mytile();
}

void TForm1::mytile()
{
    const TFormLayout::TCounter counter =
        TFormLayout::Counter(layout, Cnst::BoardSize, windowForm, Cnst::PlayerMoves);
    const QImage& background = com->Picture();
    if (background.isNull()) {
        return;
    }
    QImage strip = background.copy(0, counter.y, layout.width, 24);
    if (Cnst::PlayerMoves > 0) {
        const QString digits = QString::number(Cnst::PlayerMoves);
        QImage number(counter.digitsWidth, 26, QImage::Format_ARGB32);
        number.fill(Qt::transparent);
        QPainter digitPainter(&number);
        for (int i = 0; i < digits.size(); ++i) {
            const int d = digits[i].digitValue();
            digitPainter.drawImage(QRect(22 * i, 0, 22, 34), cif->Picture(), QRect(22 * d, 0, 22, 34));
        }
        digitPainter.end();
        // The digits' plain background, the colour of their top-left pixel, is see-through.
        const QRgb key = number.pixel(0, 0);
        for (int y = 0; y < number.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(number.scanLine(y));
            for (int x = 0; x < number.width(); ++x) {
                if (line[x] == key) {
                    line[x] = 0;
                }
            }
        }
        QPainter stripPainter(&strip);
        stripPainter.drawImage(counter.digitsLeft, 0, number);
    }
    com->SetOverlay(strip, counter.y);
}

void TForm1::Mline()
{
    const Cnst::WinningLines lines = Cnst::WinningRuns(Cnst::MoveX, Cnst::MoveY);
    for (int i = 0; i < lines.count; ++i) {
        const Cnst::Segment& s = lines.segments[i];
        dl(s.x1, s.y1, s.x2, s.y2);
    }
}

void TForm1::dl(int x1, int y1, int x2, int y2)
{
    QPainter painter(&Im->Canvas());
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    for (const QPoint end : {QPoint(x1, y1), QPoint(x2, y2)}) {
        painter.drawRect((end.x() - 1) * Cell, (end.y() - 1) * Cell, Cell - 1, Cell - 1);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(Cell * x1 - 10, Cell * y1 - 10, Cell * x2 - 10, Cell * y2 - 10);
    painter.end();
    Im->update();
}
