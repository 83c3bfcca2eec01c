#pragma once

#include "LngU.h"
#include "OImage.h"
#include "OLateMediaPlayer.h"
#include "TFormLayout.h"
#include "TGameRecord.h"
#include "TSaveFailure.h"
#include "TSettings.h"
#include "mainShared.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QMargins>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QMessageBox;
class OBoardOverlay;
class TAForm;

// The game window: the board, the three headings that open the menus, the move counter,
// the close and minimise glyphs, and every command of the game.
class TForm1 : public QWidget
{
public:
    explicit TForm1(TLngU& strings);

    // The settings read at start-up; applied by the first show. The border follows the
    // stored window form from the start.
    void SetStartSettings(const TSettings& stored);

    // The current settings, as written when the window closes.
    TSettings CurrentSettings() const;

    // Writes the settings and the unfinished game as the close does, unless the close has
    // already written them; tells nothing, so that it needs neither the display nor the event
    // loop. For a program made to end without its window closing, as the toolkit ends it when
    // the display goes away.
    void SaveUnlessSaved();

    // Another start of the game asks for this window: it comes to the front, out of its
    // minimised state, and takes the focus (the activation token, when the start had one,
    // lets a Wayland desktop grant that). False once the window is closing.
    bool BringToFront(const std::string& activationToken);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    // Keys in the open menus: Left and Right move on to the neighbouring menu.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Events of the form and its components.
    void FormCreate();
    void FormShow();
    void FormClose();
    // Writes the settings and the unfinished game, once in a run; the files that could not
    // be written.
    std::vector<TSaveFailure> SaveOnce();
    void TellNotSaved(const std::vector<TSaveFailure>& failures);
    void FormKeyDown(QKeyEvent* event);
    void ImMouseDown(QMouseEvent* event);
    void Button1Click();
    void unClick();
    void hiClick();
    void exClick();
    void excClick();
    void micClick();
    void M1Click();
    void M2Click();
    void M3Click();
    void s1Click(int tag);
    void baClick();
    void meClick();
    void haClick();
    void maClick();
    // The rules (0 freestyle, 1 standard, 2 renju) and who moves first (0 the player, 1 the
    // computer, 2 each in turn): each starts a new game.
    void SetRules(int rule);
    void SetFirstMove(int first);
    // A new game on the board as it is set: the computer's first stone, when it begins, drawn
    // and sounded as any move of its.
    void StartGame();
    void kr1Click(int tag);
    void changeskin(int tag);
    void muClick();
    void soClick();
    void MpNotify();
    void OpenMusic();
    void heClick();
    void StartOpener(const QString& target);
    void weClick();
    void abClick();
    void Qwe(int index);
    void Timer1Timer();

    // Drawing.
    void DrawNewField();
    void NewForm();
    void makefon();
    void mytile();
    void DrawCell(QImage& target, int value, int x, int y);
    void Mline();
    void dl(int x1, int y1, int x2, int y2);

    // A player's move on the cell, from the mouse or the keyboard.
    void PlayAt(int x, int y);
    // The marks over the board follow the game: the computer's last stone and the result.
    void ShowPlay();
    void MoveCursor(int dx, int dy);
    // The unfinished game kept at the last close, shown as it was left.
    void ResumeKeptGame();
    TSaveOutcome KeepGame() const;
    // The kept game was damaged: says where the file is kept now, beside the window, without
    // holding up the game.
    void TellDamagedGame();

    // Game records and looking back on a game.
    void saClick();
    void opClick();
    void coClick();
    void paClick();
    void rvClick();
    void pfClick();
    void nuClick();
    void stClick();
    // The game in play has ended: into the tally with it, when it counts.
    void CountGame();
    void ccClick();
    // The game in play, as a record.
    TGameRecord GameInPlay() const;
    // The game shown: the one looked back on, or the game in play.
    TGameRecord ShownGame() const;
    // Whether the game in play may be left for another: asks the player while one is going on.
    bool MayLeaveGame();
    // Opens the game of a record's text, or tells the player why it cannot.
    void OpenRecordText(const std::string& text);
    // Looks back on the game, with its first `shown` moves on the board.
    void ShowRecord(const TGameRecord& record, bool opened, int shown);
    void StepReview(int shown);
    void LeaveReview();
    // The stone (1 the player's, 2 the computer's) of a move of the game (from 0).
    static int MoveSide(const TGameRecord& game, std::size_t move);
    // What stands on a playing cell as the board shows it.
    int ShownCell(int x, int y) const;
    // Whether play can go on from the position looked back on: no five, a free cell, a game the
    // computer can take up.
    bool MayPlayFromHere() const;
    void TellNotOpened(const QString& why);

    // The window grows with its size: everything is laid out for cells of 20 pixels and drawn
    // for cells of cellPixels, centred in the window.
    double Zoom() const { return cellPixels / static_cast<double>(MainShared::Cell); }
    int Z(int length) const;
    QRect Zoomed(int left, int top, int width, int height) const;
    QSize ZoomedSize(int cell) const;
    // Lays the window's parts out again for its present size, and draws them.
    void Relayout();
    // Ctrl and plus or minus: the window a step larger or smaller.
    void ZoomBy(int step);

    void SetLevel(int skill, QAction* item);
    void SetBoardSize(int size);
    void ApplyBorder(bool framed);
    // Where the client area goes, from origin, so that the window of that size with that
    // frame lies on the screen's work area.
    QPoint OnWorkArea(QPoint origin, QSize size, QMargins frame) const;
    void FindLngFiles();
    void setLng();
    void BuildMenus();
    void PopupAt(QMenu& menu, const OImage& heading);
    // Opens the menu of the heading (0 game, 1 options, 2 help) with its first item chosen.
    void PopupByKeyboard(int index);
    // The heading (0 game, 1 options, 2 help) whose access letter the key is, in the current
    // language; -1 for none.
    int HeadingOfKey(const QKeyEvent* event) const;
    // The help was not shown: its pages are tried next, and when nothing shows them either,
    // a message says where they are.
    void HelpNotShown();

    TLngU& lng;
    TAForm* aForm;

    // The components, in their stacking order from the back. They, the menus and the menu items
    // carry the names they have here as their object names (the size items s1..s5, the skin
    // items N12..N82 and Cy), by which tests find them.
    OImage* com;
    OImage* Skin;
    OImage* Ti2;
    OImage* Ti1;
    OImage* Ti3;
    OImage* cif;
    OImage* M1;
    OImage* M2;
    OImage* M3;
    OImage* exc1;
    OImage* minim;
    OImage* exc;
    OImage* mic;
    QPushButton* Button1;
    QFrame* Panel1;
    OImage* Im;
    OBoardOverlay* overlay;
    OLateMediaPlayer Mp;
    QMenu PopupMenu1;
    QMenu PopupMenu2;
    QMenu PopupMenu3;
    QTimer Timer1;

    // Menu items.
    QAction* ne;
    QAction* un;
    QAction* hi;
    QAction* sa;
    QAction* op;
    QAction* co;
    QAction* pa;
    QAction* rv;
    QAction* pf;
    QAction* st;
    QAction* ex;
    QMenu* la;
    QMenu* vv;
    QAction* kl1;
    QAction* kv1;
    QAction* kr1;
    QMenu* si;
    std::array<QAction*, 5> sizeItems;
    QMenu* sk;
    std::array<QAction*, 9> skinItems; // N12..N82 and Cy
    QMenu* in2;
    QAction* ba;
    QAction* me;
    QAction* ha;
    QAction* ma;
    QMenu* ru;
    std::array<QAction*, 3> ruleItems; // fr, sd, rj
    QMenu* fm;
    std::array<QAction*, 3> firstItems; // fp, fc, fa
    QAction* mu;
    QAction* so;
    QAction* nu;
    QAction* cc;
    QAction* he;
    QAction* we;
    QAction* ab;
    QActionGroup* sizeGroup;
    QActionGroup* languageGroup;
    std::vector<QAction*> languageItems;
    std::vector<std::string> languageNames;

    // The game looked back on, and how many of its moves the board shows; none while playing.
    std::optional<TGameRecord> review;
    int reviewShown = 0;
    // The game looked back on was opened from a record rather than played here.
    bool reviewOpened = false;
    // The milliseconds each stone of the game in play took, in the order played.
    std::vector<int> moveTimes;
    QElapsedTimer sinceLastTurn;
    // The folder of the last record saved or opened, where the next dialog starts.
    QString recordFolder;

    // Work bitmaps.
    QImage tile;
    QImage cell;
    QImage board;

    // Settings and layout state.
    TSettings stored;
    int skinNumber = 4;
    int windowForm = 1;
    int music = 0;
    int sound = 0;
    // What the player chose, written at close. It differs from music and sound only in a
    // run whose music or audio device could not be opened: both are off for that run alone.
    int musicChoice = 0;
    int soundChoice = 0;
    std::string languagePath = TSettings::DefaultLanguage;
    TTally tally;
    // The game in play went into the tally already; it came from a record and never goes in.
    bool gameCounted = false;
    bool gameFromRecord = false;
    // The side of a cell as drawn, and the one asked for; the window's content at its top left.
    int cellPixels = MainShared::Cell;
    int wantedCell = MainShared::Cell;
    QPoint contentOrigin;
    bool numbersShown = false;
    bool coordinatesShown = false;
    // The ink of the move numbers on each side's stone (1 the player's, 2 the computer's) in
    // the skin shown.
    std::array<QColor, 3> numberInks;
    TFormLayout::TLayout layout{};
    bool shown = false;
    // Set when the settings and the game have been written, or their writing begun.
    bool saved = false;
    // Where a damaged kept game was moved at the start; empty when none was.
    std::string damagedGameAside;
    // Why a damaged kept game could not be moved (an errno value): it then stays where it is,
    // and no game is kept over it.
    int damagedGameStays = 0;
    // The keyboard's cursor on the board: shown from the first arrow key until the mouse plays.
    QPoint cursor{0, 0};
    bool cursorShown = false;
    // The music device and the tune open once the window has shown its first picture, so
    // that nothing but the window stands between the start and the player seeing it.
    bool musicPending = false;
    // The window's first picture is its background until the toolkit has painted it.
    bool firstPicturePending = false;
    QTimer musicFallback;

    // A drag of the window by its background: where the pointer was pressed and where the
    // client area stood then, both in screen coordinates.
    bool dragging = false;
    QPoint dragStart;
    QPoint dragOrigin;
    // The client area's place after a change of frame, kept until the window manager tells
    // how large the new frame is, to keep that frame on the work area.
    std::optional<QPoint> framePending;

    // Opens the help: the compiled file first, then its pages.
    QProcess help;
    // The pages of the help being opened; empty when no help is being opened.
    QString helpPages;
    bool helpPagesTried = false;
    // The message telling where the help is, while it is open.
    QPointer<QMessageBox> helpWhere;
};
