// The game window on the toolkit's offscreen platform: what its menu items and keys set, how
// the menus answer the keyboard, what a click or a key on the board draws, and its captions in
// another language. The resource folder holds the language files alone, so the tune does not
// open and the window runs with music and sound off, as it does on a machine without sound.
#include "Cnst.h"
#include "LngU.h"
#include "OBoardOverlay.h"
#include "TContrast.h"
#include "TFormLayout.h"
#include "TMenuKeys.h"
#include "TSettings.h"
#include "TSkinNumber.h"
#include "main.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int Cell = 20;
constexpr int Empty = 0;
constexpr int Player = 1;
constexpr int Computer = 2;

class TForm1Test : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Nothing of the developer's own settings, kept game or sound device is touched.
        folder = fs::temp_directory_path() / ("quorrel-ui-" + std::to_string(getpid()));
        fs::create_directories(folder / "Languages");
        for (const char* language : {"English.lng", "German.lng", "Russian.lng"}) {
            fs::copy_file(fs::path(QUORREL_LANGUAGES_DIR) / language, folder / "Languages" / language,
                          fs::copy_options::overwrite_existing);
        }
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        static int argc = 1;
        static char name[] = "quorrel_ui_tests";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
    }
    static void TearDownTestSuite()
    {
        application.reset();
        fs::remove_all(folder);
    }

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Open()); }

    // A fresh window at the first start's settings, as the program opens it.
    void Open()
    {
        ASSERT_TRUE(lng.Load(TSettings::DefaultLanguage));
        lng.KeepAsFallback();
        form = std::make_unique<TForm1>(lng);
        form->SetStartSettings(TSettings{});
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Without a tune both switches go off for the run once the window has been painted;
        // waited for, so that nothing later races with it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Item("mu")->isChecked() && !Item("so")->isChecked(); }));
    }

    QAction* Item(const char* name) const { return form->findChild<QAction*>(name); }
    QMenu* Menu(const char* name) const { return form->findChild<QMenu*>(name); }
    QWidget* Board() const { return form->findChild<QWidget*>("Im"); }

    // The cells' middles as the window shows them, read back as stones of the current skin:
    // the middle is clear of the marks drawn over a cell's edges and corner.
    std::vector<std::vector<int>> DrawnBoard() const
    {
        const QImage window = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint origin = Board()->mapTo(form.get(), QPoint(0, 0));
        const QImage skin = QImage(":/art/skin.png").convertToFormat(QImage::Format_RGB32);
        const int row = TSkinNumber::Row(CurrentSettings().skin);
        const QRect middle(7, 7, 6, 6);
        std::array<QImage, 3> stones;
        for (int value : {Empty, Player, Computer}) {
            stones[value] = skin.copy(QRect(Cell * value, Cell * row, Cell, Cell)).copy(middle);
        }
        EXPECT_TRUE(stones[Empty] != stones[Player] && stones[Player] != stones[Computer] &&
                    stones[Empty] != stones[Computer]);
        const int n = CurrentSettings().size;
        std::vector<std::vector<int>> board(n + 1, std::vector<int>(n + 1, -1));
        for (int x = 1; x <= n; ++x) {
            for (int y = 1; y <= n; ++y) {
                const QImage drawn =
                    window.copy(middle.translated(origin + QPoint((x - 1) * Cell, (y - 1) * Cell)));
                for (int value : {Empty, Player, Computer}) {
                    if (drawn == stones[value]) {
                        board[x][y] = value;
                    }
                }
            }
        }
        return board;
    }

    // The game as the rules hold it, in the shape DrawnBoard gives.
    static std::vector<std::vector<int>> RulesBoard(int n)
    {
        std::vector<std::vector<int>> board(n + 1, std::vector<int>(n + 1, -1));
        for (int x = 1; x <= n; ++x) {
            for (int y = 1; y <= n; ++y) {
                board[x][y] = Cnst::Board[x][y];
            }
        }
        return board;
    }

    static int Count(const std::vector<std::vector<int>>& board, int value)
    {
        int count = 0;
        for (const auto& column : board) {
            count += static_cast<int>(std::count(column.begin(), column.end(), value));
        }
        return count;
    }

    TSettings CurrentSettings() const { return form->CurrentSettings(); }

    static inline fs::path folder;
    static inline std::unique_ptr<QApplication> application;
    TLngU lng{folder};
    std::unique_ptr<TForm1> form;
};

using Field = int TSettings::*;

TEST_F(TForm1Test, EachMenuItemSetsWhatItNamesChecksItselfAndShapesTheWindow)
{
    struct Row
    {
        const char* item;
        Field field;
        int value;
        QSize window; // the first start is a 10x10 board in the tabbed window form
    };
    const Row rows[] = {
        {"s1", &TSettings::size, 5, {250, 193}},  {"s4", &TSettings::size, 20, {440, 490}},
        {"s5", &TSettings::size, 25, {550, 587}}, {"kl1", &TSettings::form, 100, {260, 280}},
        {"kv1", &TSettings::form, 0, {260, 280}}, {"ba", &TSettings::skill, 1, {250, 290}},
        {"ha", &TSettings::skill, 3, {250, 290}}, {"N12", &TSettings::skin, 1, {250, 290}},
        {"N82", &TSettings::skin, 8, {250, 290}}, {"Cy", &TSettings::skin, 13, {250, 290}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        ASSERT_NO_FATAL_FAILURE(Open());
        const TSettings before = CurrentSettings();
        Item(row.item)->trigger();
        TSettings expected = before;
        expected.*row.field = row.value;
        const TSettings after = CurrentSettings();
        EXPECT_EQ(after.skill, expected.skill);
        EXPECT_EQ(after.size, expected.size);
        EXPECT_EQ(after.skin, expected.skin);
        EXPECT_EQ(after.form, expected.form);
        EXPECT_TRUE(Item(row.item)->isChecked());
        EXPECT_EQ(form->size(), row.window);
    }

    // The switches toggle from what the menu shows: off, since no tune could open.
    for (const auto& [item, field] :
         {std::pair{"mu", &TSettings::music}, std::pair{"so", &TSettings::sound}}) {
        SCOPED_TRACE(item);
        Item(item)->trigger();
        EXPECT_EQ(CurrentSettings().*field, 1);
        EXPECT_TRUE(Item(item)->isChecked());
        Item(item)->trigger();
        EXPECT_EQ(CurrentSettings().*field, 0);
        EXPECT_FALSE(Item(item)->isChecked());
    }
}

TEST_F(TForm1Test, KeysDoWhatTheirMenuItemsDoAndCtrlDecidesFirst)
{
    struct Row
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* item; // the item the key checks, or none
        Field field;
        int value;
    };
    const Row rows[] = {
        {Qt::Key_F1, Qt::ControlModifier, "ba", &TSettings::skill, 1},
        {Qt::Key_F3, Qt::ControlModifier | Qt::ShiftModifier, "ha", &TSettings::skill, 3},
        {Qt::Key_F5, Qt::ShiftModifier, "s5", &TSettings::size, 25},
        {Qt::Key_F1, Qt::ShiftModifier | Qt::AltModifier, "s1", &TSettings::size, 5},
        {Qt::Key_7, Qt::ControlModifier, "N72", &TSettings::skin, 7},
        {Qt::Key_9, Qt::ControlModifier, "Cy", &TSettings::skin, 13},
        {Qt::Key_M, Qt::AltModifier, "mu", &TSettings::music, 1},
        {Qt::Key_S, Qt::AltModifier, "so", &TSettings::sound, 1},
        {Qt::Key_X, Qt::ShiftModifier | Qt::AltModifier, nullptr, nullptr, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QKeySequence(row.key | row.modifiers).toString().toStdString());
        ASSERT_NO_FATAL_FAILURE(Open());
        TSettings expected = CurrentSettings();
        if (row.field != nullptr) {
            expected.*row.field = row.value;
        }
        QTest::keyClick(form.get(), row.key, row.modifiers);
        const TSettings after = CurrentSettings();
        EXPECT_EQ(after.skill, expected.skill);
        EXPECT_EQ(after.size, expected.size);
        EXPECT_EQ(after.skin, expected.skin);
        EXPECT_EQ(after.music, expected.music);
        EXPECT_EQ(after.sound, expected.sound);
        if (row.item != nullptr) {
            EXPECT_TRUE(Item(row.item)->isChecked());
        }
        EXPECT_TRUE(form->isVisible());
    }

    QTest::keyClick(form.get(), Qt::Key_X, Qt::AltModifier);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(TForm1Test, F10OpensTheGameMenuAndLeftAndRightGoToItsNeighbours)
{
    const std::array<QMenu*, 3> menus{Menu("PopupMenu1"), Menu("PopupMenu2"), Menu("PopupMenu3")};
    const auto open = [&] {
        std::string shown;
        for (std::size_t i = 0; i < menus.size(); ++i) {
            shown += menus[i]->isVisible() ? std::to_string(i + 1) : "";
        }
        return shown;
    };

    QTest::keyClick(form.get(), Qt::Key_F10);
    EXPECT_EQ(open(), "1");
    // Opened as by the Down key: its first item is the one Enter chooses.
    EXPECT_EQ(menus[0]->activeAction(), Item("ne"));
    QTest::keyClick(menus[0], Qt::Key_Right);
    EXPECT_EQ(open(), "2");
    // On an item with a submenu Right opens the submenu; in the submenu it goes on to the
    // next menu, closing both, as in a menu bar.
    QTest::keyClick(menus[1], Qt::Key_Right);
    ASSERT_TRUE(Menu("la")->isVisible());
    QTest::keyClick(Menu("la"), Qt::Key_Right);
    EXPECT_EQ(open(), "3");
    EXPECT_FALSE(Menu("la")->isVisible());
    QTest::keyClick(menus[2], Qt::Key_Right);
    EXPECT_EQ(open(), "1");
    QTest::keyClick(menus[0], Qt::Key_Left);
    EXPECT_EQ(open(), "3");
    QTest::keyClick(menus[2], Qt::Key_F10);
    EXPECT_EQ(open(), "");
}

TEST_F(TForm1Test, AClickOnTheBoardDrawsThePlayersStoneThereAndTheComputersAnswer)
{
    QTest::mouseClick(Board(), Qt::LeftButton, {}, QPoint(2 * Cell + 7, 3 * Cell + 12));
    const auto drawn = DrawnBoard();
    EXPECT_EQ(drawn[3][4], Player);
    EXPECT_EQ(Count(drawn, Player), 1);
    EXPECT_EQ(Count(drawn, Computer), 1);
    EXPECT_EQ(drawn, RulesBoard(10));

    // A right click starts a new game at once: the board is drawn empty again.
    QTest::mouseClick(Board(), Qt::RightButton, {}, QPoint(5 * Cell + 5, 5 * Cell + 5));
    EXPECT_EQ(Count(DrawnBoard(), Empty), 10 * 10);
}

TEST_F(TForm1Test, TheFirstArrowShowsTheCursorInTheMiddleTheNextMoveItAndEnterPlaysThere)
{
    for (const Qt::Key key :
         {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}) {
        QTest::keyClick(form.get(), key);
    }
    EXPECT_EQ(Count(DrawnBoard(), Empty), 10 * 10);
    QTest::keyClick(form.get(), Qt::Key_Return);
    const auto drawn = DrawnBoard();
    EXPECT_EQ(drawn[6][3], Player);
    EXPECT_EQ(Count(drawn, Player), 1);
    EXPECT_EQ(drawn, RulesBoard(10));
}

TEST_F(TForm1Test, AltAndAHeadingsLetterOpensItsMenuAndLeavesTheWindowsAltKeysToThemInEveryLanguage)
{
    const std::array<QMenu*, 3> menus{Menu("PopupMenu1"), Menu("PopupMenu2"), Menu("PopupMenu3")};
    const auto open = [&] {
        std::string shown;
        for (std::size_t i = 0; i < menus.size(); ++i) {
            shown += menus[i]->isVisible() ? std::to_string(i + 1) : "";
        }
        return shown;
    };
    const QList<QAction*> languages = Menu("la")->actions();
    ASSERT_EQ(languages.size(), 3);
    for (QAction* language : languages) {
        language->trigger();
        TLngU chosen(folder);
        ASSERT_TRUE(chosen.Load(CurrentSettings().lang));
        const std::string name = language->text().toStdString();
        for (std::size_t i = 0; i < TMenuKeys::HeadingKeys().size(); ++i) {
            const QString letter =
                QString::fromStdString(
                    TMenuKeys::AccessLetter(chosen.Value(std::string(TMenuKeys::HeadingKeys()[i]))))
                    .toUpper();
            ASSERT_EQ(letter.size(), 1) << name << ", heading " << i;
            // As the toolkit gives the key of a letter: its upper case, also for a Cyrillic one,
            // with the letter as typed.
            QKeyEvent press(QEvent::KeyPress, letter.at(0).unicode(), Qt::AltModifier, letter.toLower());
            QApplication::sendEvent(form.get(), &press);
            EXPECT_EQ(open(), std::to_string(i + 1)) << name << ", Alt+" << letter.toStdString();
            // Opened as F10 opens a menu: with its first item chosen.
            EXPECT_EQ(menus[i]->activeAction(), menus[i]->actions().value(0)) << name;
            menus[i]->close();
        }
        // The window's own Alt keys still do what they did, and open no menu.
        for (const auto& [key, item] : {std::pair{Qt::Key_S, "so"}, {Qt::Key_M, "mu"}}) {
            const bool on = Item(item)->isChecked();
            QTest::keyClick(form.get(), key, Qt::AltModifier);
            EXPECT_NE(Item(item)->isChecked(), on) << name << ", " << item;
        }
        EXPECT_EQ(open(), "") << name;
    }
}

TEST_F(TForm1Test, AHintStaysUntilTheNextKeyOrClickWithTheKeyboardsCursorOnIt)
{
    auto* overlay = static_cast<OBoardOverlay*>(form->findChild<QWidget*>("overlay"));
    ASSERT_NE(overlay, nullptr);
    QTest::mouseClick(Board(), Qt::LeftButton, {}, QPoint(2 * Cell + 7, 3 * Cell + 12));
    QTest::keyClick(form.get(), Qt::Key_H);
    const QPoint hint = overlay->Hint();
    ASSERT_FALSE(hint.isNull());
    EXPECT_EQ(Cnst::Board[hint.x()][hint.y()], Empty);
    // Longer than any hint was ever shown for by itself.
    QTest::qWait(2500);
    EXPECT_EQ(overlay->Hint(), hint);
    // A lone modifier only begins a key.
    QTest::keyClick(form.get(), Qt::Key_Shift);
    EXPECT_EQ(overlay->Hint(), hint);

    // Enter plays where the hint is: the cursor is on it.
    QTest::keyClick(form.get(), Qt::Key_Return);
    EXPECT_TRUE(overlay->Hint().isNull());
    EXPECT_EQ(Cnst::Board[hint.x()][hint.y()], Player);
    EXPECT_EQ(DrawnBoard(), RulesBoard(10));

    // The next hint goes with an arrow key, which moves the cursor on from it.
    QTest::keyClick(form.get(), Qt::Key_H);
    const QPoint second = overlay->Hint();
    ASSERT_FALSE(second.isNull());
    QTest::keyClick(form.get(), Qt::Key_Down);
    EXPECT_TRUE(overlay->Hint().isNull());
    const QPoint below(second.x(), std::min(second.y() + 1, 10));
    if (Cnst::Board[below.x()][below.y()] == Empty) {
        QTest::keyClick(form.get(), Qt::Key_Return);
        EXPECT_EQ(Cnst::Board[below.x()][below.y()], Player);
    }

    // And one with a click on the board, whatever it does there.
    QTest::keyClick(form.get(), Qt::Key_H);
    ASSERT_FALSE(overlay->Hint().isNull());
    QTest::mouseClick(Board(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(overlay->Hint().isNull());
}

TEST_F(TForm1Test, ALanguageChosenFromItsMenuCaptionsTheMenusAndTheAboutBoxInIt)
{
    QMenu* languages = Menu("la");
    QStringList names;
    for (const QAction* item : languages->actions()) {
        names << item->text();
    }
    ASSERT_EQ(names, QStringList({"English", "German", "Russian"}));
    EXPECT_TRUE(languages->actions()[0]->isChecked());

    TLngU german(folder);
    ASSERT_TRUE(german.Load("Languages\\German.lng"));
    ASSERT_NE(german.Value("s2"), lng.Value("s2"));
    languages->actions()[1]->trigger();
    EXPECT_TRUE(languages->actions()[1]->isChecked());
    EXPECT_EQ(CurrentSettings().lang, "languages\\German.lng");

    const auto caption = [&](const char* key) { return QString::fromStdString(german.Value(key)); };
    const std::pair<const char*, QString> items[] = {
        {"ne", caption("s2") + "\tF2"},
        {"ex", caption("s3") + "\tAlt+X"},
        {"he", caption("s9") + "\tF1"},
        {"ba", caption("s11") + "\tCtrl+F1"},
        {"mu", caption("s18") + "\tAlt+M"},
        {"kr1", caption("s21")},
        {"Cy", caption("s14") + "\tCtrl+9"},
        {"we", caption("s16")},
        {"ab", caption("s10")},
    };
    for (const auto& [item, text] : items) {
        EXPECT_EQ(Item(item)->text(), text) << item;
    }
    for (const auto& [menu, key] :
         {std::pair{"la", "s5"}, {"vv", "s17"}, {"si", "s15"}, {"sk", "s6"}, {"in2", "s7"}}) {
        EXPECT_EQ(Menu(menu)->title(), caption(key)) << menu;
    }
    EXPECT_EQ(form->windowTitle(), "Quorrel");
    EXPECT_EQ(form->findChild<QDialog*>()->windowTitle(), caption("s10").remove('&'));
}

// The board of the first `count` moves of a game, the first mover's stones the player's.
std::vector<std::vector<int>> Position(const std::vector<Cnst::Point>& moves, std::size_t count, int n)
{
    std::vector<std::vector<int>> board(n + 1, std::vector<int>(n + 1, -1));
    for (int x = 1; x <= n; ++x) {
        for (int y = 1; y <= n; ++y) {
            board[x][y] = Empty;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        board[moves[i].x][moves[i].y] = i % 2 == 0 ? Player : Computer;
    }
    return board;
}

TEST_F(TForm1Test, LookingBackStepsThroughThePositionsAndPlaysOnFromOneAsUndoWould)
{
    // Three turns: no side can have five, so every position shows its stones alone.
    for (const auto& [x, y] : {std::pair{5, 5}, {3, 8}, {8, 2}, {9, 9}}) {
        if (Cnst::Moves().size() == 6) {
            break;
        }
        if (Cnst::Board[x][y] == Cnst::Empty) {
            QTest::mouseClick(Board(), Qt::LeftButton, {}, QPoint((x - 1) * Cell + 10, (y - 1) * Cell + 10));
        }
    }
    const std::vector<Cnst::Point> moves = Cnst::Moves();
    ASSERT_EQ(moves.size(), 6u);
    const std::size_t n = moves.size();

    // Page Up steps back from the game in play; the rules' game stays as it was.
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    EXPECT_EQ(DrawnBoard(), Position(moves, n - 1, 10));
    EXPECT_EQ(Cnst::Moves(), moves);
    const struct
    {
        Qt::Key key;
        std::size_t shown;
    } steps[] = {{Qt::Key_Home, 0},       {Qt::Key_PageUp, 0},   {Qt::Key_PageDown, 1},
                 {Qt::Key_PageDown, 2},   {Qt::Key_End, n},      {Qt::Key_PageDown, n},
                 {Qt::Key_PageUp, n - 1}, {Qt::Key_Home, 0},     {Qt::Key_PageDown, 1},
                 {Qt::Key_PageDown, 2},   {Qt::Key_PageDown, 3}, {Qt::Key_PageDown, 4}};
    for (const auto& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        QTest::keyClick(form.get(), step.key);
        EXPECT_EQ(DrawnBoard(), Position(moves, step.shown, 10));
    }
    // Arrows still move the cursor over the position, and place nothing.
    QTest::keyClick(form.get(), Qt::Key_Left);
    QTest::keyClick(form.get(), Qt::Key_Space);
    EXPECT_EQ(DrawnBoard(), Position(moves, 4, 10));

    // Return plays on from move 4: the game is the one undo leaves after the later turns.
    QTest::keyClick(form.get(), Qt::Key_Return);
    const std::vector<Cnst::Point> kept(moves.begin(), moves.begin() + 4);
    EXPECT_EQ(Cnst::Moves(), kept);
    EXPECT_EQ(Cnst::TurnsPlayed(), 2);
    EXPECT_EQ(Cnst::PlayerMoves, 2);
    EXPECT_EQ(DrawnBoard(), RulesBoard(10));
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    EXPECT_EQ(DrawnBoard(), RulesBoard(10)) << "play goes on: there is nothing to step to";
}

TEST_F(TForm1Test, APastedRecordIsShownCopiedBackAndPlayedOnFromWithThePlayerToMove)
{
    const std::string record = "Piskvorky 15x15, 11:11, 0\n8,8,0\n9,9,12\n7,8,0\n"
                               "Quorrel player=black\nQuorrel computer=white level=3 rule=freestyle\n-1\n";
    QApplication::clipboard()->setText(QString::fromStdString(record));
    QTest::keyClick(form.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(CurrentSettings().size, 15);
    EXPECT_EQ(CurrentSettings().skill, 3);
    const std::vector<Cnst::Point> moves{{8, 8}, {9, 9}, {7, 8}};
    EXPECT_EQ(DrawnBoard(), Position(moves, 3, 15));
    QApplication::clipboard()->clear();
    QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), record);

    QTest::keyClick(form.get(), Qt::Key_PageUp);
    EXPECT_EQ(DrawnBoard(), Position(moves, 2, 15));
    QTest::keyClick(form.get(), Qt::Key_End);
    // The record ends with the player's stone: played on, the computer answers it.
    Item("pf")->trigger();
    const std::vector<Cnst::Point> played = Cnst::Moves();
    ASSERT_EQ(played.size(), 4u);
    EXPECT_EQ(std::vector<Cnst::Point>(played.begin(), played.begin() + 3), moves);
    EXPECT_EQ(DrawnBoard(), RulesBoard(15));

    // With that game in play, pasting asks first; No keeps it.
    QApplication::clipboard()->setText("5,5,0\n");
    const std::vector<Cnst::Point> inPlay = Cnst::Moves();
    bool asked = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        asked = box != nullptr;
        if (box != nullptr) {
            box->button(QMessageBox::No)->click();
        }
    });
    QTest::keyClick(form.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(asked);
    EXPECT_EQ(Cnst::Moves(), inPlay);
    EXPECT_EQ(DrawnBoard(), RulesBoard(15));
}

} // namespace

namespace {

// The moves of a 10 x 10 game at level 3 that the player wins with his ninth stone.
const std::vector<std::pair<int, int>> WinningMoves = {{6, 6}, {7, 7}, {5, 7}, {4, 6}, {4, 8},
                                                       {8, 6}, {6, 8}, {7, 9}, {3, 5}};

TEST_F(TForm1Test, AGameCountsOnceWhenItEndsAndNotWhenPlayedOnFromARecord)
{
    Item("ha")->trigger();
    const auto play = [&](const std::vector<std::pair<int, int>>& moves) {
        for (const auto& [x, y] : moves) {
            QTest::mouseClick(Board(), Qt::LeftButton, {}, QPoint((x - 1) * Cell + 10, (y - 1) * Cell + 10));
        }
    };
    play(WinningMoves);
    ASSERT_EQ(Cnst::GameEnding(), Cnst::Ending::PlayerFive);
    EXPECT_EQ(CurrentSettings().tally.Of(3, TTally::Freestyle), (TTally::TCount{1, 0, 0}));
    // Undone and won again: the same game.
    Item("un")->trigger();
    play({WinningMoves.back()});
    EXPECT_EQ(CurrentSettings().tally.Of(3, TTally::Freestyle), (TTally::TCount{1, 0, 0}));

    // The same game copied, pasted and played on from its last position but one: no count.
    QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(form.get(), Qt::Key_F2);
    play({{1, 1}});
    QTest::keyClick(form.get(), Qt::Key_F2);
    QTest::keyClick(form.get(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    QTest::keyClick(form.get(), Qt::Key_Return);
    play({WinningMoves.back()});
    ASSERT_EQ(Cnst::GameEnding(), Cnst::Ending::PlayerFive);
    EXPECT_EQ(CurrentSettings().tally.Of(3, TTally::Freestyle), (TTally::TCount{1, 0, 0}));
    EXPECT_EQ(CurrentSettings().tally.Of(2, TTally::Freestyle), TTally::TCount{})
        << "nothing of the abandoned game";

    // The box shows it, and its reset empties the tally.
    QTimer::singleShot(0, [] {
        auto* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->findChild<QLabel*>("tally30")->text(), "1");
        box->findChild<QPushButton*>("reset")->click();
        EXPECT_EQ(box->findChild<QLabel*>("tally30")->text(), "0");
        box->close();
    });
    Item("st")->trigger();
    EXPECT_EQ(CurrentSettings().tally.Of(3, TTally::Freestyle), TTally::TCount{});
}

TEST_F(TForm1Test, AGameCountsUnderItsRulesAndTheStatisticsShowTheTallyOfTheRulesChosen)
{
    Item("ha")->trigger();
    Item("sd")->trigger();
    for (const auto& [x, y] : WinningMoves) {
        QTest::mouseClick(Board(), Qt::LeftButton, {}, QPoint((x - 1) * Cell + 10, (y - 1) * Cell + 10));
    }
    ASSERT_EQ(Cnst::GameEnding(), Cnst::Ending::PlayerFive);
    EXPECT_EQ(CurrentSettings().tally.Of(3, "standard"), (TTally::TCount{1, 0, 0}));
    EXPECT_EQ(CurrentSettings().tally.Of(3, TTally::Freestyle), TTally::TCount{});
    QTimer::singleShot(0, [] {
        auto* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->findChild<QLabel*>("tally30")->text(), "1");
        EXPECT_EQ(box->findChild<QLabel*>("tally40")->text(), "0") << "the Master's row";
        EXPECT_TRUE(box->findChild<QLabel*>("tallyRule")->text().startsWith("Standard"));
        box->close();
    });
    Item("st")->trigger();
    Item("fr")->trigger();
}

TEST_F(TForm1Test, MoveNumbersStandApartFromTheStoneInEverySkinAndFitTheCell)
{
    const QFontMetrics three(OBoardOverlay::NumberFont(3));
    EXPECT_GE(three.tightBoundingRect("0123456789").height(), 7);
    EXPECT_LE(three.horizontalAdvance("625"), Cell) << "the last move of a full 25 x 25 board";
    EXPECT_GE(QFontMetrics(OBoardOverlay::NumberFont(1)).tightBoundingRect("8").height(), 7);

    QTest::keyClick(form.get(), Qt::Key_N);
    EXPECT_EQ(CurrentSettings().numbers, 1);
    QTest::mouseClick(Board(), Qt::LeftButton, {}, QPoint(4 * Cell + 10, 4 * Cell + 10));
    const QImage skin = QImage(":/art/skin.png").convertToFormat(QImage::Format_RGB32);
    const QRect box = OBoardOverlay::NumberBox();
    for (int tag = 1; tag <= 8; ++tag) {
        SCOPED_TRACE(testing::Message() << "skin " << tag);
        Item((std::string("N") + std::to_string(tag) + "2").c_str())->trigger();
        const int row = TSkinNumber::Row(CurrentSettings().skin);
        for (const int side : {Player, Computer}) {
            SCOPED_TRACE(side == Player ? "the player's stone" : "the computer's stone");
            std::vector<std::uint32_t> under;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x) {
                    under.push_back(skin.pixel(Cell * side + x, Cell * row + y) & 0xFFFFFF);
                }
            }
            const std::uint32_t ink = TContrast::InkFor(under);
            EXPECT_GE(TContrast::Ratio(TContrast::Luminance(ink), TContrast::MeanLuminance(under)),
                      TContrast::ReadableRatio);
            // And the window writes the number in that ink on the stone: pixels of the ink that
            // are not there without the numbers.
            const Cnst::Point cell = side == Player ? Cnst::Moves()[0] : Cnst::Moves()[1];
            const QPoint origin =
                Board()->mapTo(form.get(), QPoint((cell.x - 1) * Cell, (cell.y - 1) * Cell));
            const auto inked = [&] {
                const QImage window = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
                int count = 0;
                for (int y = box.top(); y <= box.bottom(); ++y) {
                    for (int x = box.left(); x <= box.right(); ++x) {
                        count += (window.pixel(origin + QPoint(x, y)) & 0xFFFFFF) == ink ? 1 : 0;
                    }
                }
                return count;
            };
            const int withNumber = inked();
            QTest::keyClick(form.get(), Qt::Key_N);
            const int without = inked();
            QTest::keyClick(form.get(), Qt::Key_N);
            EXPECT_GE(withNumber - without, 3) << "pixels of the number in its ink";
        }
    }
    QTest::keyClick(form.get(), Qt::Key_N);
    EXPECT_EQ(CurrentSettings().numbers, 0);
}

TEST_F(TForm1Test, CoordinatesWidenTheTabbedWindowOnlyWhereItNeedsAndAreKept)
{
    const QSize before = form->size();
    QTest::keyClick(form.get(), Qt::Key_C);
    EXPECT_EQ(CurrentSettings().coordinates, 1);
    EXPECT_TRUE(Item("cc")->isChecked());
    EXPECT_EQ(form->size(), before) << "10 x 10 has the room";
    Item("s3")->trigger();
    EXPECT_EQ(form->size(), QSize(TFormLayout::Compute(15, TFormLayout::TabbedForm, true).width, 390));
    EXPECT_GT(form->width(), 330);
    QTest::keyClick(form.get(), Qt::Key_C);
    EXPECT_EQ(form->size(), QSize(330, 390));
}

} // namespace

namespace {

TEST_F(TForm1Test, ABrokenRecordIsRefusedWithAMessageNamingItsLineAndTheGameShownStays)
{
    QTest::mouseClick(Board(), Qt::LeftButton, {}, QPoint(4 * Cell + 10, 4 * Cell + 10));
    const std::vector<Cnst::Point> inPlay = Cnst::Moves();
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"Piskvorky 19x19, 11:11, 0\n1,1,0\n", "Line 1: the board size 19x19 is not offered."},
        {"Piskvorky 10x10, 11:11, 0\n1,1,0\n11,3,0\n", "Line 3: the cell 11,3 is off the board."},
        {"4,4,0\n5,5,0\n4,4,0\n", "Line 3: the cell 4,4 is played twice."},
        {"1,1,0\n2,1,0\n1,2,0\n2,2,0\n1,3,0\n2,3,0\n1,4,0\n2,4,0\n1,5,0\n9,9,0\n",
         "Line 10: the move 9,9 comes after the game was won."},
        {"Hello\n", "Line 1: this is no game record."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QApplication::clipboard()->setText(c.text);
        QString told;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                told = box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        QTest::keyClick(form.get(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(told.toStdString(), std::string("The game could not be opened.\n\n") + c.message);
        EXPECT_EQ(Cnst::Moves(), inPlay);
        EXPECT_EQ(DrawnBoard(), RulesBoard(10));
    }
}

} // namespace

namespace {

using Cnst::FirstMover;
using Cnst::RuleSet;

TEST_F(TForm1Test, TheRulesAndTheFirstMoverAreChosenFromTheirMenusAndEachStartsANewGame)
{
    const struct
    {
        const char* item;
        int TSettings::*field;
        int value;
    } rows[] = {
        {"sd", &TSettings::rule, 1},  {"rj", &TSettings::rule, 2},  {"fr", &TSettings::rule, 0},
        {"fc", &TSettings::first, 1}, {"fa", &TSettings::first, 2}, {"fp", &TSettings::first, 0},
    };
    EXPECT_EQ(Menu("ru")->actions().size(), 3);
    EXPECT_EQ(Menu("fm")->actions().size(), 3);
    EXPECT_TRUE(Item("fr")->isChecked() && Item("fp")->isChecked()) << "freestyle, the player first";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item);
        QTest::mouseClick(Board(), Qt::LeftButton, {}, QPoint(2 * Cell + 7, 2 * Cell + 7));
        ASSERT_EQ(Cnst::TurnsPlayed(), 1);
        Item(row.item)->trigger();
        EXPECT_EQ(CurrentSettings().*row.field, row.value);
        EXPECT_TRUE(Item(row.item)->isChecked());
        EXPECT_EQ(Cnst::TurnsPlayed(), 0) << "a new game";
    }
    EXPECT_EQ(Cnst::Rules, RuleSet::Freestyle);
    EXPECT_EQ(Cnst::FirstMove, FirstMover::Player);

    // The Master: the level menu's fourth item, and Ctrl+F4.
    ASSERT_EQ(Menu("in2")->actions().size(), 4);
    EXPECT_EQ(Menu("in2")->actions().back(), Item("ma"));
    QTest::keyClick(form.get(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(CurrentSettings().skill, 4);
    EXPECT_TRUE(Item("ma")->isChecked());
    EXPECT_TRUE(Item("ma")->text().endsWith("\tCtrl+F4"));
    Item("ha")->trigger();
    EXPECT_EQ(CurrentSettings().skill, 3);
}

TEST_F(TForm1Test, TheComputerFirstOpensInTheCentreAndAlternatingTakesTurns)
{
    for (const int size : {10, 15}) {
        SCOPED_TRACE(size);
        Item(size == 10 ? "s2" : "s3")->trigger();
        Item("fc")->trigger();
        const int centre = size / 2 + 1;
        auto drawn = DrawnBoard();
        EXPECT_EQ(drawn[centre][centre], Computer);
        EXPECT_EQ(Count(drawn, Computer), 1);
        EXPECT_EQ(Count(drawn, Player), 0);
        EXPECT_EQ(drawn, RulesBoard(size));
        // Undo goes back no further than its first stone.
        QTest::mouseClick(Board(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
        drawn = DrawnBoard();
        EXPECT_EQ(Count(drawn, Computer), 1);
        EXPECT_EQ(drawn[centre][centre], Computer);
        // F2 starts the same way.
        QTest::keyClick(form.get(), Qt::Key_F2);
        EXPECT_EQ(DrawnBoard()[centre][centre], Computer);
    }
    Item("fa")->trigger();
    std::string began;
    for (int game = 0; game < 4; ++game) {
        began += Cnst::ComputerBegan() ? 'C' : 'P';
        EXPECT_EQ(Count(DrawnBoard(), Computer), Cnst::ComputerBegan() ? 1 : 0);
        QTest::keyClick(form.get(), Qt::Key_F2);
    }
    EXPECT_TRUE(began == "CPCP" || began == "PCPC") << began;
}

// A renju game with the player black: a double three on (6, 6), his stones at (4, 6), (5, 6)
// and (6, 4), (6, 5), the computer's in the corners.
const std::vector<Cnst::Point> DoubleThree{{4, 6}, {1, 1},  {5, 6}, {10, 1},
                                           {6, 4}, {1, 10}, {6, 5}, {10, 10}};

TEST_F(TForm1Test, UnderRenjuAForbiddenPointIsMarkedAndAClickOrReturnOnItIsRefusedWithAWord)
{
    Item("rj")->trigger();
    ASSERT_TRUE(Cnst::Resume(10, DoubleThree));
    ASSERT_TRUE(Cnst::ForbiddenForPlayer(6, 6));
    // Drawn again, as a change of skin draws the board.
    QTest::keyClick(form.get(), Qt::Key_4, Qt::ControlModifier);
    // The mark reads as neither an empty cell nor a stone of either side.
    auto marked = RulesBoard(10);
    marked[6][6] = -1;
    ASSERT_EQ(DrawnBoard(), marked);
    const auto* overlay = form->findChild<OBoardOverlay*>("overlay");
    EXPECT_EQ(overlay->Forbidden(), std::vector<QPoint>{QPoint(6, 6)});
    const auto reddish = [&](QPoint cell) {
        const QImage window = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint origin =
            Board()->mapTo(form.get(), QPoint((cell.x() - 1) * Cell, (cell.y() - 1) * Cell));
        int count = 0;
        for (int x = 0; x < Cell; ++x) {
            for (int y = 0; y < Cell; ++y) {
                const QColor c = window.pixelColor(origin + QPoint(x, y));
                count += c.red() > 150 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_GT(reddish({6, 6}), 8);
    EXPECT_EQ(reddish({7, 7}), 0);

    const std::vector<Cnst::Point> before = Cnst::Moves();
    QTest::mouseClick(Board(), Qt::LeftButton, {}, QPoint(5 * Cell + 10, 5 * Cell + 10));
    EXPECT_EQ(Cnst::Moves(), before);
    EXPECT_EQ(overlay->Notice().toStdString(), lng.Value("s70"));
    // Said over the upper rows, away from the point, which keeps its mark and gets no stone.
    EXPECT_EQ(DrawnBoard()[6][6], -1);
    EXPECT_EQ(Cnst::Board[6][6], Empty);
    EXPECT_GT(reddish({6, 6}), 8);
    // The next key takes the word away; Return on the point says it again.
    QTest::keyClick(form.get(), Qt::Key_Right);
    EXPECT_TRUE(overlay->Notice().isEmpty());
    // The cursor starts in the middle, (5, 5); one right and one down is the point.
    QTest::keyClick(form.get(), Qt::Key_Right);
    QTest::keyClick(form.get(), Qt::Key_Down);
    QTest::keyClick(form.get(), Qt::Key_Return);
    EXPECT_EQ(Cnst::Moves(), before);
    EXPECT_FALSE(overlay->Notice().isEmpty());

    // Under freestyle nothing is forbidden.
    Item("fr")->trigger();
    ASSERT_TRUE(Cnst::Resume(10, DoubleThree));
    QTest::keyClick(form.get(), Qt::Key_4, Qt::ControlModifier);
    EXPECT_TRUE(overlay->Forbidden().empty());
    EXPECT_EQ(reddish({6, 6}), 0);
}

TEST_F(TForm1Test, AKeptGameComesBackWithItsRulesAndFirstMoverAfterARestart)
{
    Item("rj")->trigger();
    Item("fc")->trigger();
    QTest::mouseClick(Board(), Qt::LeftButton, {}, QPoint(3 * Cell + 10, 3 * Cell + 10));
    const std::vector<Cnst::Point> played = Cnst::Moves();
    ASSERT_EQ(played.size(), 3u);
    form->close();
    // Started again with the settings of a first start: the kept game brings its own.
    Cnst::Rules = RuleSet::Freestyle;
    Cnst::FirstMove = FirstMover::Player;
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(Cnst::Moves(), played);
    EXPECT_TRUE(Cnst::ComputerBegan());
    EXPECT_EQ(Cnst::Rules, RuleSet::Renju);
    EXPECT_TRUE(Item("rj")->isChecked());
    EXPECT_TRUE(Item("fc")->isChecked());
    EXPECT_EQ(CurrentSettings().rule, 2);
    EXPECT_EQ(CurrentSettings().first, 1);
    EXPECT_EQ(DrawnBoard(), RulesBoard(10));
    // Undo still stops at the computer's first stone.
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Cnst::Moves(), std::vector<Cnst::Point>{played.front()});
    Item("fr")->trigger();
    Item("fp")->trigger();
    form->close();
}

TEST_F(TForm1Test, ARecordOfARenjuGameTheComputerBeganOpensUnderItsRulesWithItsStonesAsTheComputers)
{
    QApplication::clipboard()->setText(
        "Piskvorky 10x10, 11:11, 0\n6,6,0\n5,5,0\n7,7,0\n"
        "Quorrel player=white\nQuorrel computer=black level=2 rule=renju\n-1\n");
    QTest::keyClick(form.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(Item("rj")->isChecked());
    auto drawn = DrawnBoard();
    EXPECT_EQ(drawn[6][6], Computer);
    EXPECT_EQ(drawn[5][5], Player);
    EXPECT_EQ(drawn[7][7], Computer);
    // Played on from its end: the player to move, after the computer's two stones.
    Item("pf")->trigger();
    EXPECT_EQ(Cnst::Moves(), (std::vector<Cnst::Point>{{6, 6}, {5, 5}, {7, 7}}));
    EXPECT_TRUE(Cnst::ComputerBegan());
    EXPECT_EQ(DrawnBoard(), RulesBoard(10));
    // Copied back, it says who was who and under which rules.
    QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains("player=white")) << copied.toStdString();
    EXPECT_TRUE(copied.contains("rule=renju")) << copied.toStdString();
    Item("fr")->trigger();
}

} // namespace
