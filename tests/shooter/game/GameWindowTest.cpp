#include "BuildSettings.h"
#include "Obitmap.h"
#include "Ocontrol.h"
#include "PlayFixture.h"
#include "ResourcePath.h"
#include "Wndexit.h"
#include "Wndhelp.h"
#include "Wndoptions.h"
#include "Wndrestart.h"
#include "Wndresult.h"
#include "Wndscores.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The saved game's text as the file holds it; empty when there is no file.
std::string SavedText()
{
    std::string text;
    TScoresTable().ReadText(PlayerFilePath("state.dat"), text);
    return text;
}

bool SavedFileExists()
{
    return std::filesystem::exists(PlayerFilePath("state.dat"));
}

// A play window as the start-up makes it, after the last one has closed.
class DesktopCloseTest : public PlayTest
{
protected:
    // The start-up shows what a close held back once every window has gone.
    void TearDown() override
    {
        ShowHeldMessages();
        PlayTest::TearDown();
    }

    void ReopenAsStarted()
    {
        Reopen(0);
        game->quitOnClose = true;
        game->closeOnDestroy = false;
        quit = false;
    }
};

TEST_F(PlayTest, ScoreDigitsAreCentredInTheirField)
{
    struct TCase
    {
        int score;
        // The digits shown, from the left, with their x.
        std::vector<std::pair<int, int>> digits;
    };
    const std::vector<TCase> cases = {
        {0, {{0, 63}}},
        {12, {{1, 58}, {2, 69}}},
        {99999999, {{9, 25}, {9, 36}, {9, 47}, {9, 58}, {9, 69}, {9, 80}, {9, 91}, {9, 102}}},
        // Past eight digits the lowest eight are shown.
        {123456789, {{2, 31}, {3, 42}, {4, 53}, {5, 64}, {6, 75}, {7, 86}, {8, 97}, {9, 108}}},
    };
    for (const TCase& c : cases) {
        game->score = c.score;
        game->ShowScore();
        std::vector<std::pair<int, int>> shown;
        for (const OClip* const digit : game->digits)
            if (digit->visible) {
                EXPECT_EQ(digit->relPos.y, 105);
                shown.emplace_back(digit->current, static_cast<int>(digit->relPos.x));
            }
        std::sort(shown.begin(), shown.end(), [](auto a, auto b) { return a.second < b.second; });
        EXPECT_EQ(shown, c.digits) << c.score;
    }
}

TEST_F(PlayTest, SceneStandsWhereThePlayerExpectsIt)
{
    EXPECT_EQ(game->minimiseButton->relPos.x, 800 - game->minimiseButton->size.width - 60);
    EXPECT_EQ(game->closeButton->relPos.x, 800 - game->closeButton->size.width - 10);
    EXPECT_EQ(game->tubeColour->relPos.x, 397);
    EXPECT_EQ(game->tubeColour->relPos.y, game->pivotY);
    EXPECT_TRUE(game->levelSign->visible);
    EXPECT_EQ(game->levelSign->current, 0);
    EXPECT_FALSE(game->savingSign->visible);
    // The top band drags the window, but not where a button sits in it.
    EXPECT_TRUE(platform.IsDragPoint(game->PlatformWindow(), 400, 10));
    EXPECT_FALSE(platform.IsDragPoint(game->PlatformWindow(), 400, 30));
    EXPECT_FALSE(platform.IsDragPoint(game->PlatformWindow(),
                                      static_cast<int>(game->closeButton->relPos.x) + 5,
                                      static_cast<int>(game->closeButton->relPos.y) + 5));
    // Buttons hover and click with the paint sound only while sound is on.
    EXPECT_EQ(game->helpButton->hoverSound, "WAV\\btPaint.wav");
    SoundOn = false;
    game->RefreshDisplay();
    EXPECT_EQ(game->helpButton->clickSound, "");
}

TEST_F(PlayTest, ClickOnTheSignatureOpensTheWebPageAndFiresNothing)
{
    Position({{Cell(0, 0), 1}, {Cell(16, 0), 2}});
    ClickAt(game, 100, 500);
    EXPECT_EQ(platform.OpenedDocuments(), std::vector<std::string>{DrizzlewickWebAddress});
    EXPECT_TRUE(Armed());
    ClickAt(game, 300, 300);
    EXPECT_EQ(platform.OpenedDocuments().size(), 1u);
    EXPECT_EQ(Drop().state, TStain::Moving);
}

// Each key and button opens its dialog over the play window, which waits disabled until
// the dialog is closed again.
TEST_F(PlayTest, KeysAndButtonsOpenTheirDialogs)
{
    struct TCase
    {
        std::function<void()> open;
        std::function<OWindow*()> dialog;
        std::function<OControl*(OWindow*)> closer;
    };
    const auto help = [this] { return Find<OWndHelp>(); };
    const auto scores = [this] { return Find<OWndScores>(); };
    const auto options = [this] { return Find<OWndOptions>(); };
    const auto helpPlay = [](OWindow* w) -> OControl* { return static_cast<OWndHelp*>(w)->playButton; };
    const auto scoresPlay = [](OWindow* w) -> OControl* { return static_cast<OWndScores*>(w)->playButton; };
    const auto optionsCancel = [](OWindow* w) -> OControl* {
        return static_cast<OWndOptions*>(w)->cancelButton;
    };
    const std::vector<TCase> cases = {
        {[this] { Key(game, VirtualKey::F1); }, help, helpPlay},
        {[this] { Click(game, game->helpButton); }, help, helpPlay},
        {[this] { Key(game, VirtualKey::F2); }, scores, scoresPlay},
        {[this] { Click(game, game->scoresButton); }, scores, scoresPlay},
        {[this] { Key(game, VirtualKey::F3); }, options, optionsCancel},
        {[this] { Click(game, game->optionsButton); }, options, optionsCancel},
        {[this] { Click(game, game->closeButton); }, [this] { return Find<OWndExit>(); },
         [](OWindow* w) -> OControl* { return static_cast<OWndExit*>(w)->playButton; }},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        cases[i].open();
        OWindow* const dialog = cases[i].dialog();
        ASSERT_NE(dialog, nullptr) << "case " << i;
        EXPECT_EQ(dialog->owner, game);
        EXPECT_TRUE(game->disabled) << "case " << i;
        EXPECT_FALSE(game->pointerSprite->visible);
        EXPECT_EQ(platform.Cursor(), TCursor::Arrow);
        // Centred on the play window.
        const TRectI outer = platform.GetWindowRect(game->PlatformWindow());
        const TRectI inner = platform.GetWindowRect(dialog->PlatformWindow());
        EXPECT_EQ(inner.left - outer.left, (outer.Width() - inner.Width()) / 2) << "case " << i;
        Click(dialog, cases[i].closer(dialog));
        EXPECT_FALSE(OWindow::IsLiveWindow(dialog)) << "case " << i;
        EXPECT_FALSE(game->disabled) << "case " << i;
    }
    EXPECT_EQ(Find<OWndScores>(), nullptr);
}

TEST_F(PlayTest, HighScoresShowTheCurrentLevelAndEnterPlaysOn)
{
    SkillLevel = 2;
    Key(game, VirtualKey::F2);
    OWndScores* const scores = Find<OWndScores>();
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(scores->levelText, "3");
    Key(scores, VirtualKey::Enter);
    EXPECT_FALSE(OWindow::IsLiveWindow(scores)) << "Play has the focus";
}

TEST_F(PlayTest, RestartAsksOnlyWhenTheGameHasAScore)
{
    ASSERT_TRUE(Settle());
    Click(game, game->restartButton);
    EXPECT_EQ(Find<OWndRest>(), nullptr) << "nothing to lose at score 0";
    EXPECT_TRUE(game->busy) << "a new board comes in";
    EXPECT_EQ(game->Model().FillCount(), 0);

    ASSERT_TRUE(Settle());
    game->score = 50;
    Click(game, game->restartButton);
    OWndRest* const ask = Find<OWndRest>();
    ASSERT_NE(ask, nullptr);
    Click(ask, ask->noButton);
    EXPECT_EQ(game->score, 50) << "No goes on with the game";
    EXPECT_TRUE(Armed());
    EXPECT_EQ(SkillLevel, 0);

    Click(game, game->restartButton);
    ASSERT_NE(Find<OWndRest>(), nullptr);
    Click(Find<OWndRest>(), Find<OWndRest>()->yesButton);
    EXPECT_EQ(game->score, 0);
    EXPECT_TRUE(game->busy);
}

TEST_F(PlayTest, MinimiseButtonMinimisesTheWindow)
{
    Click(game, game->minimiseButton);
    EXPECT_TRUE(platform.WindowState(game->PlatformWindow())->minimised);
    EXPECT_TRUE(OWindow::IsLiveWindow(game));
}

// Quit while the matched balls are still being taken away: the saving sign shows, and
// the game is written only once the board has settled, as the player will find it.
TEST_F(PlayTest, ExitWhileBallsAreRemovedSavesTheSettledBoard)
{
    AutoSave = true;
    Position({{Cell(0, 0), 0}, {Cell(1, 0), 0}, {Cell(10, 0), 1}});
    const TScenePoint at = OGameWindow::CellPosition(Cell(0, 1));
    const TScenePoint by = OGameWindow::CellPosition(Cell(0, 0));
    Launch((at.x + by.x) / 2, (at.y + by.y) / 2);
    Step();
    ASSERT_TRUE(game->busy);

    Click(game, game->closeButton);
    OWndExit* const exit = Find<OWndExit>();
    ASSERT_NE(exit, nullptr);
    Click(exit, exit->quitButton);
    EXPECT_FALSE(OWindow::IsLiveWindow(exit));
    EXPECT_TRUE(game->exitRequested);
    EXPECT_TRUE(game->savingSign->visible);

    std::string settled;
    for (int tick = 0; tick < 2000 && OWindow::IsLiveWindow(game); ++tick) {
        EXPECT_FALSE(SavedFileExists()) << "nothing is written while the board moves";
        Step();
        if (game->closePending && settled.empty())
            settled = game->SaveGameText();
        Pump();
    }
    EXPECT_FALSE(OWindow::IsLiveWindow(game)) << "the window closes once the board is idle";
    EXPECT_TRUE(quit) << "its closing ends the program";
    game = nullptr;
    ASSERT_FALSE(settled.empty());
    EXPECT_EQ(SavedText(), settled);
    // Score 12; the matched three are gone, the other colour stays in its cell.
    EXPECT_EQ(settled.substr(0, 3), "12\t");
}

// The desktop's close (the window manager's close command, logging out, a signal) keeps
// the game as Quit does, but without waiting for the board: its work is done at once,
// unseen, the settled game is saved when AutoSave is on, and the window is gone before
// the close has been answered. A close from a second source changes nothing.
TEST_F(DesktopCloseTest, SavesTheSettledGameAndGoesAtOnce)
{
    const auto shoot = [this] {
        Position({{Cell(0, 0), 0}, {Cell(1, 0), 0}, {Cell(10, 0), 1}});
        const TScenePoint at = OGameWindow::CellPosition(Cell(0, 1));
        const TScenePoint by = OGameWindow::CellPosition(Cell(0, 0));
        Launch((at.x + by.x) / 2, (at.y + by.y) / 2);
        Step();
        ASSERT_TRUE(game->busy);
    };
    // What the board comes to when it is left to its ticks: while it fills, and after a
    // shot that matches three.
    struct TCase
    {
        const char* name;
        std::function<void()> play;
    };
    const std::vector<TCase> cases = {{"while the board fills", [] {}}, {"while three are removed", shoot}};
    for (const TCase& c : cases) {
        for (const bool autoSave : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (autoSave ? ", AutoSave on" : ", AutoSave off"));
            ReopenAsStarted();
            ASSERT_TRUE(game->busy);
            c.play();
            ASSERT_TRUE(RunWhileBusy());
            const std::string settled = game->SaveGameText();

            ReopenAsStarted();
            AutoSave = autoSave;
            std::filesystem::remove(PlayerFilePath("state.dat"));
            c.play();
            ASSERT_TRUE(game->busy);
            const TWindowId window = game->PlatformWindow();
            SendTo(window, TEventKind::Close, 0, 0, 0);
            platform.PostClose(window);
            Pump();
            EXPECT_FALSE(OWindow::IsLiveWindow(game)) << "no tick is waited for";
            EXPECT_TRUE(quit);
            game = nullptr;
            if (autoSave) {
                EXPECT_EQ(SavedText(), settled);
            } else {
                EXPECT_FALSE(SavedFileExists());
            }
        }
    }
    ReopenAsStarted();
}

// A game that cannot be saved on the way out is told; the program still ends.
TEST_F(DesktopCloseTest, AGameThatCannotBeSavedIsTold)
{
    AutoSave = true;
    ASSERT_TRUE(Settle());
    std::filesystem::remove(PlayerFilePath("state.dat"));
    std::filesystem::create_directory(PlayerFilePath("state.dat"));
    Send(game, TEventKind::Close, 0, 0, 0);
    EXPECT_FALSE(OWindow::IsLiveWindow(game));
    game = nullptr;
    EXPECT_TRUE(platform.MessageBoxes().empty()) << "the window does not wait for the player to read it";
    ShowHeldMessages();
    const auto boxes = platform.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_NE(
        boxes[0].text.find("The game in play could not be saved to " + PlayerFilePath("state.dat").string()),
        std::string::npos)
        << boxes[0].text;
    std::filesystem::remove(PlayerFilePath("state.dat"));
}

// A saved game linked to the null device is the player's way of keeping none: the link and
// the device stay as they are, and it is said once on the standard error, never in a box.
// Only root makes a device node of the test's own (a pipe, for others, is in the persistence
// tests).
TEST_F(DesktopCloseTest, AGameLinkedToTheNullDeviceIsNotKeptAndNotAskedAbout)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root makes device nodes";
    AutoSave = true;
    const std::filesystem::path state = PlayerFilePath("state.dat");
    const std::filesystem::path null = state.parent_path() / "null";
    std::filesystem::remove(state);
    ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
    std::filesystem::create_symlink(null, state);
    ASSERT_TRUE(Settle());
    testing::internal::CaptureStderr();
    Send(game, TEventKind::Close, 0, 0, 0);
    for (int tick = 0; tick < 2000 && OWindow::IsLiveWindow(game); ++tick) {
        Step();
        Pump();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(OWindow::IsLiveWindow(game));
    game = nullptr;
    EXPECT_TRUE(platform.MessageBoxes().empty());
    EXPECT_NE(said.find("The game in play is not kept: " + state.string() + " leads to the null device"),
              std::string::npos)
        << said;
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(state)));
    EXPECT_TRUE(std::filesystem::is_character_file(null));
    std::filesystem::remove(state);
    std::filesystem::remove(null);
}

// The desktop's close reaches the play window while a dialog of its own is open (the
// desktop does not know of the dialog), and answers the dialog: a finished game's score,
// won or lost, is recorded under the name the result window shows, the exit confirmation
// counts as Quit, any other dialog goes; the next game, settled, is what is saved. The
// desktop's close of the result or of the exit confirmation themselves answers them the
// same way.
TEST_F(DesktopCloseTest, AnswersTheOpenDialogs)
{
    struct TCase
    {
        const char* name;
        // Opens the dialog; returns the window the desktop's close goes to.
        std::function<TWindowId()> open;
        // The program ends with the close, and the score 40 is in the table.
        bool ends;
        bool recorded;
    };
    // A game of 40 points ends; the wake-up key brings its result.
    const auto endGame = [this](bool won) {
        Position({{Cell(0, 0), 0}}, 0, 0, 40);
        game->Model().EndGame(won);
        platform.PostKey(game->PlatformWindow(), 0);
        Pump();
    };
    const std::vector<TCase> cases = {
        {"the options",
         [this] {
             Key(game, VirtualKey::F3);
             return game->PlatformWindow();
         },
         true, false},
        {"the exit confirmation",
         [this] {
             Key(game, VirtualKey::Escape);
             return game->PlatformWindow();
         },
         true, false},
        {"a lost game's result",
         [&] {
             endGame(false);
             return game->PlatformWindow();
         },
         true, true},
        {"a won game's result",
         [&] {
             endGame(true);
             return game->PlatformWindow();
         },
         true, true},
        {"the exit confirmation itself",
         [this] {
             Key(game, VirtualKey::Escape);
             return Find<OWndExit>()->PlatformWindow();
         },
         true, false},
        {"a lost game's result itself",
         [&] {
             endGame(false);
             return Find<OWndResult>()->PlatformWindow();
         },
         false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReopenAsStarted();
        std::filesystem::remove(TableFilePath());
        std::filesystem::remove(PlayerFilePath("state.dat"));
        AutoSave = true;
        ASSERT_TRUE(Settle());
        const TWindowId target = c.open();
        ASSERT_TRUE(game->disabled) << "the dialog is open";
        SendTo(target, TEventKind::Close, 0, 0, 0);
        Pump();
        EXPECT_EQ(Records(),
                  c.recorded ? std::vector<std::string>{"Amateur 1 40"} : std::vector<std::string>{});
        if (!c.ends) {
            ASSERT_TRUE(OWindow::IsLiveWindow(game));
            EXPECT_FALSE(game->disabled);
            EXPECT_EQ(game->score, 0) << "the next game";
            continue;
        }
        EXPECT_FALSE(OWindow::IsLiveWindow(game));
        EXPECT_TRUE(quit);
        game = nullptr;
        const std::string saved = SavedText();
        EXPECT_EQ(saved.substr(0, 2), "0\t") << "the next game, not the finished one";
        TGameModel next;
        ASSERT_TRUE(next.RestoreGameText(saved));
        EXPECT_FALSE(next.Busy()) << "a settled board";
    }
    ReopenAsStarted();
}

// A close from the desktop answers the result while another copy of the game keeps the
// table busy: the score is kept pending and said on the standard error, with no box that
// would hold up the ending program.
TEST_F(DesktopCloseTest, AScoreKeptPendingAtTheDesktopsCloseIsNotAskedAbout)
{
    AutoSave = true;
    ASSERT_TRUE(Settle());
    const std::filesystem::path table = TableFilePath();
    const int other = open(table.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    game->score = 40;
    game->gameOverPending = true;
    testing::internal::CaptureStderr();
    platform.PostClose(game->PlatformWindow());
    Pump();
    for (int tick = 0; tick < 5000 && OWindow::IsLiveWindow(game); ++tick) {
        Step();
        Pump();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    close(other);
    EXPECT_FALSE(OWindow::IsLiveWindow(game));
    game = nullptr;
    EXPECT_NE(said.find("It is kept in " + PendingScoresPath(table).string()), std::string::npos) << said;
    for (const auto& box : platform.MessageBoxes())
        EXPECT_EQ(box.text.find("pending"), std::string::npos) << box.text;
    EXPECT_EQ(MergePendingScores(table).merged, 1);
    EXPECT_EQ(Records(), std::vector<std::string>{"Amateur 1 40"});
}

// The keyboard reaches the play window's buttons too: Tab and Shift+Tab move a ring over
// them in reading order, Enter or Space press the one it is on, and the aim's keys or the
// mouse give the keyboard back to the aim; with no button focused, Enter fires as before.
TEST_F(PlayTest, TabReachesTheButtonsAndEnterOrSpacePressesThem)
{
    ASSERT_TRUE(Settle());
    const auto ringIsAround = [this](const OButton* button) {
        return IsLiveObject(game->buttonRing) && game->buttonRing->visible &&
               game->buttonRing->absPos.x < button->absPos.x &&
               game->buttonRing->absPos.y < button->absPos.y &&
               game->buttonRing->absPos.x + game->buttonRing->size.width >
                   button->absPos.x + button->size.width;
    };
    const std::vector<OButton*> readingOrder = {game->minimiseButton, game->closeButton,  game->restartButton,
                                                game->optionsButton,  game->boardsButton, game->helpButton,
                                                game->scoresButton};
    for (OButton* const button : readingOrder) {
        Key(game, VirtualKey::Tab);
        EXPECT_EQ(game->FocusedButton(), button);
        EXPECT_TRUE(ringIsAround(button));
    }
    Key(game, VirtualKey::Tab);
    EXPECT_EQ(game->FocusedButton(), game->minimiseButton) << "round from the last to the first";
    SendTo(game->PlatformWindow(), TEventKind::KeyDown, VirtualKey::Shift, 0, 0);
    Key(game, VirtualKey::Tab);
    SendTo(game->PlatformWindow(), TEventKind::KeyUp, VirtualKey::Shift, 0, 0);
    EXPECT_EQ(game->FocusedButton(), game->scoresButton) << "Shift+Tab goes back";

    // Space on Restart at score 0 starts a new game at once; Enter on Options opens them.
    for (int i = 0; i < 3; ++i)
        Key(game, VirtualKey::Tab);
    ASSERT_EQ(game->FocusedButton(), game->restartButton);
    Key(game, VirtualKey::Space);
    EXPECT_TRUE(game->busy) << "a new board comes in";
    ASSERT_TRUE(Settle());
    Key(game, VirtualKey::Tab);
    ASSERT_EQ(game->FocusedButton(), game->optionsButton);
    Key(game, VirtualKey::Enter);
    OWndOptions* const options = Find<OWndOptions>();
    ASSERT_NE(options, nullptr);
    Key(options, VirtualKey::Escape);
    EXPECT_EQ(Find<OWndOptions>(), nullptr);
    EXPECT_TRUE(Armed()) << "nothing was fired";

    // Left gives the keyboard back to the aim; then Enter fires.
    Key(game, VirtualKey::Left);
    EXPECT_EQ(game->FocusedButton(), nullptr);
    EXPECT_FALSE(IsLiveObject(game->buttonRing));
    Key(game, VirtualKey::Enter);
    EXPECT_EQ(Drop().state, TStain::Moving);
    ASSERT_TRUE(Settle());

    // So does the mouse.
    Key(game, VirtualKey::Tab);
    ASSERT_NE(game->FocusedButton(), nullptr);
    SendTo(game->PlatformWindow(), TEventKind::MouseMove, 0, 400, 300);
    EXPECT_EQ(game->FocusedButton(), nullptr);
    EXPECT_FALSE(IsLiveObject(game->buttonRing));
}

// The end of a game and a confirmed exit can wait at the same time: the result comes
// first, and the program ends after the player has answered it.
TEST_F(PlayTest, PendingResultComesBeforePendingClose)
{
    AutoSave = true;
    ASSERT_TRUE(Settle());
    game->score = 40;
    game->gameOverPending = true;
    game->exitRequested = true;
    game->closePending = true;
    Key(game, VirtualKey::WakeUp);
    OWndResult* const result = Find<OWndResult>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->finalScore, 40);
    EXPECT_EQ(result->levelNumber, 1);
    EXPECT_TRUE(OWindow::IsLiveWindow(game));
    EXPECT_FALSE(SavedFileExists());

    Click(result, result->cancelButton);
    EXPECT_EQ(game->score, 0) << "the next game has started";
    for (int tick = 0; tick < 2000 && OWindow::IsLiveWindow(game); ++tick) {
        Step();
        Pump();
    }
    EXPECT_FALSE(OWindow::IsLiveWindow(game));
    game = nullptr;
    EXPECT_TRUE(SavedFileExists());
}

TEST_F(PlayTest, GameEndedWithoutAScoreStartsANewGameAtOnce)
{
    ASSERT_TRUE(Settle());
    game->gameOverPending = true;
    Key(game, VirtualKey::WakeUp);
    EXPECT_EQ(Find<OWndResult>(), nullptr);
    EXPECT_FALSE(game->gameOverPending);
    EXPECT_TRUE(game->busy);
}

} // namespace
