/*
 * Drives the play window's dialogs through a headless platform and checks what they leave behind
 * in settings, score table, message boxes, sounds and pixels. A test typically sends a key or
 * click to the play window, fetches the dialog with Find, works its controls and then checks that
 * it has gone. A dialog's pointer is of no use once it has closed, so it is fetched anew after
 * each opening. The settings (SkillLevel, SoundOn, AutoSave, PlayerName) are globals shared by the
 * dialogs and the play window, while scores go through the file at TableFilePath(). Two tests lock
 * that file's folder themselves to stand in for another running copy.
 */
#include "Otext.h"
#include "PlayFixture.h"
#include "ResourcePath.h"
#include "Utf8.h"
#include "Wndexit.h"
#include "Wndhelp.h"
#include "Wndoptions.h"
#include "Wndrestart.h"
#include "Wndresult.h"
#include "Wndscores.h"
#include "Wndscoresclear.h"

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace {

class OptionsTest : public PlayTest
{
protected:
    // The board must have come to rest before the options are opened. A failed assertion here also
    // keeps the test body from running.
    void SetUp() override
    {
        PlayTest::SetUp();
        ASSERT_TRUE(Settle());
    }

    // Returns null if F3 opened nothing, so callers assert on the result before they use it.
    OWndOptions* Open()
    {
        Key(game, VirtualKey::F3);
        return Find<OWndOptions>();
    }
};

TEST_F(OptionsTest, OkWithoutAChangeRestartsNothing)
{
    // With points on the board a changed level would bring the restart question. None may come
    // here, as nothing was changed.
    game->score = 30;
    OWndOptions* const options = Open();
    ASSERT_NE(options, nullptr);
    Click(options, options->okButton);
    EXPECT_EQ(Find<OWndOptions>(), nullptr);
    EXPECT_EQ(Find<OWndRest>(), nullptr);
    EXPECT_EQ(game->score, 30);
    EXPECT_TRUE(Armed());
}

TEST_F(OptionsTest, NewLevelAtScoreZeroStartsANewGameAtOnce)
{
    OWndOptions* const options = Open();
    ASSERT_NE(options, nullptr);
    Click(options, options->levelBoxes[2]);
    Click(options, options->okButton);
    // The score is still zero, so there is no game to lose and no question is asked.
    EXPECT_EQ(Find<OWndRest>(), nullptr);
    EXPECT_EQ(SkillLevel, 2);
    EXPECT_TRUE(game->busy) << "a new board comes in";
    // The new level has to reach the setting, the model's rules and the sign on the play window.
    EXPECT_EQ(game->Model().PenaltyInterval(), 2);
    EXPECT_EQ(game->levelSign->current, 2);
}

// During a scored game the options window only marks the change; the play window asks
// once the options have gone.
TEST_F(OptionsTest, NewLevelDuringAScoredGameIsAskedForAfterwards)
{
    // Both answers are tried in one play window, so each round first puts back the level and the
    // score that the other may have changed.
    for (const bool yes : {false, true}) {
        SkillLevel = 0;
        game->score = 30;
        OWndOptions* const options = Open();
        ASSERT_NE(options, nullptr);
        Click(options, options->levelBoxes[2]);
        Click(options, options->okButton);
        EXPECT_EQ(Find<OWndOptions>(), nullptr);
        OWndRest* const ask = Find<OWndRest>();
        ASSERT_NE(ask, nullptr) << "the wake-up brings the question";
        // The mark stays set while the question is open and is cleared by either answer.
        EXPECT_EQ(game->pendingLevelChange, 1);
        Click(ask, yes ? ask->yesButton : ask->noButton);
        EXPECT_EQ(Find<OWndRest>(), nullptr);
        EXPECT_EQ(game->pendingLevelChange, 0);
        if (yes) {
            EXPECT_EQ(SkillLevel, 2);
            EXPECT_EQ(game->score, 0);
            EXPECT_EQ(game->levelSign->current, 2);
            ASSERT_TRUE(Settle());
        } else {
            EXPECT_EQ(SkillLevel, 0) << "No takes the old level back";
            EXPECT_EQ(game->score, 30);
            EXPECT_EQ(game->levelSign->current, 0);
        }
    }
}

TEST_F(OptionsTest, CancelRestoresWhatTheWindowFound)
{
    // Switched on first, so that the click below turns it off and Cancel has something to restore.
    AutoSave = true;
    OWndOptions* const options = Open();
    ASSERT_NE(options, nullptr);
    // Two levels are clicked in turn: Cancel must go back to 0, the level at opening, and not to
    // 1, the one before the last click.
    Click(options, options->levelBoxes[1]);
    Click(options, options->levelBoxes[2]);
    Click(options, options->soundBox);
    Click(options, options->autoSaveBox);
    EXPECT_EQ(SkillLevel, 2) << "a box changes its setting at once";
    EXPECT_FALSE(SoundOn);
    EXPECT_FALSE(SoundsOn()) << "and the sounds follow it at once";
    EXPECT_FALSE(AutoSave);
    Click(options, options->cancelButton);
    EXPECT_EQ(SkillLevel, 0);
    EXPECT_TRUE(SoundOn);
    EXPECT_TRUE(SoundsOn());
    EXPECT_TRUE(AutoSave);
    EXPECT_TRUE(Armed());
}

TEST_F(OptionsTest, LevelBoxesActAsARadioGroup)
{
    OWndOptions* const options = Open();
    ASSERT_NE(options, nullptr);
    // Returns the check states in level order, so {0, 1, 0} means that only the second level is
    // checked.
    const auto states = [options] {
        std::vector<int> checked;
        for (const OCheckbox* const box : options->levelBoxes)
            checked.push_back(box->GetCheckState());
        return checked;
    };
    EXPECT_EQ(states(), (std::vector<int>{1, 0, 0}));
    // A click on a checked box must not clear it, or no level would be chosen.
    Click(options, options->levelBoxes[0]);
    EXPECT_EQ(states(), (std::vector<int>{1, 0, 0})) << "the current level stays checked";
    Click(options, options->levelBoxes[1]);
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(SkillLevel, 1);
}

// The boxes sound whatever the setting was when the window opened, so that switching the
// sound on is heard; OK hands the new setting to the play window's buttons.
TEST_F(OptionsTest, BoxesSoundEvenWhenOpenedWithSoundOff)
{
    // The setting and the switch that silences the sounds are separate, so both are turned off.
    SoundOn = false;
    SetSoundsOn(false);
    // Brings the play window's buttons in line with the silence. The check before OK relies on the
    // help button having no hover sound yet.
    game->RefreshDisplay();
    OWndOptions* const options = Open();
    ASSERT_NE(options, nullptr);
    for (const OCheckbox* const box : {options->soundBox, options->autoSaveBox, options->levelBoxes[0],
                                       options->levelBoxes[1], options->levelBoxes[2]}) {
        EXPECT_EQ(box->hoverSound, "WAV\\over.wav");
        EXPECT_EQ(box->clickSound, "WAV\\over.wav");
    }
    EXPECT_EQ(options->soundBox->GetCheckState(), 0);
    Click(options, options->soundBox);
    EXPECT_TRUE(SoundOn);
    EXPECT_EQ(game->helpButton->hoverSound, "") << "the play window hears of it at OK";
    Click(options, options->okButton);
    EXPECT_EQ(game->helpButton->hoverSound, "WAV\\btPaint.wav");
}

TEST_F(OptionsTest, CloseFromTheWindowManagerKeepsWhatTheBoxesSet)
{
    AutoSave = true;
    OWndOptions* const options = Open();
    ASSERT_NE(options, nullptr);
    Click(options, options->autoSaveBox);
    // Closing this way is not Cancel: the window goes, but the changed setting stays.
    Send(options, TEventKind::Close, 0, 0, 0);
    EXPECT_EQ(Find<OWndOptions>(), nullptr);
    EXPECT_FALSE(AutoSave);
}

class ResultTest : public PlayTest
{
protected:
    // Ends a game with the score; the result window opens at the wake-up.
    OWndResult* EndGame(int score)
    {
        EXPECT_TRUE(Settle());
        game->score = score;
        game->gameOverPending = true;
        Key(game, VirtualKey::WakeUp);
        return Find<OWndResult>();
    }
};

TEST_F(ResultTest, FirstProposalIsTheLevelsNameAndOkRecordsTheScore)
{
    OWndResult* const result = EndGame(120);
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result->nameField->GetText(), "Amateur");
    EXPECT_EQ(result->nameField->Caption()->selBackColour, 82u);
    Click(result, result->okButton);
    EXPECT_EQ(Find<OWndResult>(), nullptr);
    // A record reads name, level, score. Levels are counted from 1 in the table, so SkillLevel 0
    // is written as 1.
    EXPECT_EQ(Records(), std::vector<std::string>{"Amateur 1 120"});
    EXPECT_EQ(game->score, 0) << "the next game has started";
    EXPECT_TRUE(game->busy);
}

TEST_F(ResultTest, CancelWritesNothingAndStartsTheNextGame)
{
    OWndResult* const result = EndGame(120);
    ASSERT_NE(result, nullptr);
    Click(result, result->cancelButton);
    // Not even an empty table may be created by Cancel.
    EXPECT_FALSE(std::filesystem::exists(TableFilePath()));
    EXPECT_EQ(game->score, 0);
    EXPECT_EQ(PlayerName, "Amateur") << "the proposal is remembered";
}

TEST_F(ResultTest, NamesAreTakenAsTypedOrPasted)
{
    struct TCase
    {
        // An empty name is recorded as it is, which gives " 1 50". In pasted text the tab and the
        // line break each become a space.
        std::string typed;
        std::string pasted;
        std::string stored;
    };
    const std::vector<TCase> cases = {
        {"", "", ""},
        {"Bob", "", "Bob"},
        {"Жанна", "", "Жанна"},
        {"", "Ann\tLee\nX", "Ann Lee X"},
    };
    for (const TCase& c : cases) {
        // Each case starts without a table, so Records() holds just its own line.
        std::filesystem::remove(TableFilePath());
        OWndResult* const result = EndGame(50);
        ASSERT_NE(result, nullptr);
        // The field opens with a proposed name, which would otherwise mix with the input of the
        // case.
        result->nameField->SetText("");
        Click(result, result->nameField);
        // Steps by characters and sends one event with a whole code point for each: "Жанна" is 10
        // bytes but five events.
        for (std::size_t at = 0; at < c.typed.size(); at += Utf8CharAt(c.typed, at).length) {
            platform.InjectEvent({.kind = TEventKind::Char,
                                  .window = result->PlatformWindow(),
                                  .character = Utf8CharAt(c.typed, at).codePoint});
            Pump();
        }
        if (!c.pasted.empty()) {
            platform.SetClipboardText(c.pasted);
            // Ctrl is held as a key state around the V and let go before the click on OK.
            platform.SetKeyState(VirtualKey::Control, true);
            Key(result, 'V');
            platform.SetKeyState(VirtualKey::Control, false);
        }
        Click(result, result->okButton);
        EXPECT_EQ(Records(), std::vector<std::string>{c.stored + " 1 50"}) << c.typed << c.pasted;
    }
}

TEST_F(ResultTest, ConfirmedNameIsProposedForTheRestOfTheRun)
{
    OWndResult* result = EndGame(70);
    ASSERT_NE(result, nullptr);
    result->nameField->SetText("Bob");
    Click(result, result->okButton);
    // At a new level the proposal could be that level's name; the name confirmed earlier must win.
    SkillLevel = 2;
    result = EndGame(30);
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result->nameField->GetText(), "Bob");
}

// The player types at once: the field holds the focus with the proposal selected, so the
// first character replaces it; Enter confirms. A click still places the caret.
TEST_F(ResultTest, NameFieldOpensFocusedWithTheProposalSelected)
{
    OWndResult* const result = EndGame(90);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->focus, result->nameField);
    EXPECT_TRUE(result->nameField->HasSelection());
    for (const char ch : std::string("Bo")) {
        platform.InjectEvent({.kind = TEventKind::Char,
                              .window = result->PlatformWindow(),
                              .character = static_cast<std::uint32_t>(ch)});
        Pump();
    }
    // The "B" replaced the selected proposal and the "o" was added to it. Without the selection
    // the old name would still be there.
    EXPECT_STREQ(result->nameField->GetText(), "Bo");
    Key(result, VirtualKey::Left);
    EXPECT_EQ(result->focus, result->nameField) << "the arrows move the caret, not the focus";
    // The caret stood at 2, after "Bo", and one step left makes it 1.
    EXPECT_EQ(result->nameField->GetCaret(), 1);
    Key(result, VirtualKey::Enter);
    EXPECT_EQ(Find<OWndResult>(), nullptr);
    EXPECT_EQ(Records(), std::vector<std::string>{"Bo 1 90"});

    OWndResult* const next = EndGame(20);
    ASSERT_NE(next, nullptr);
    // The field opens with its text selected again, so a missing selection afterwards is the
    // click's doing.
    Click(next, next->nameField);
    EXPECT_FALSE(next->nameField->HasSelection()) << "a click places the caret";
    Key(next, VirtualKey::Escape);
    EXPECT_EQ(Find<OWndResult>(), nullptr);
    EXPECT_EQ(Records(), std::vector<std::string>{"Bo 1 90"}) << "Esc is Cancel";
}

// Every dialog answers the keyboard: Enter presses the confirming button, Esc the
// dismissing one.
TEST_F(PlayTest, DialogsAnswerEnterAndEsc)
{
    ASSERT_TRUE(Settle());
    struct TCase
    {
        const char* name;
        // Runs when the case's turn comes, not when the table is built, and returns the opened
        // dialog or null. The done function runs after the dialog has closed.
        std::function<OWindow*()> open;
        int key;
        std::function<bool()> done;
    };
    // The order matters: quitting comes last because it leaves exitRequested set, which the first
    // case expects to be clear.
    const std::vector<TCase> cases = {
        {"exit, Esc plays on",
         [this] {
             Key(game, VirtualKey::Escape);
             return Find<OWndExit>();
         },
         VirtualKey::Escape, [this] { return !game->exitRequested; }},
        {"restart, Esc keeps the game",
         [this] {
             game->score = 10;
             Click(game, game->restartButton);
             return Find<OWndRest>();
         },
         VirtualKey::Escape, [this] { return game->score == 10; }},
        {"restart, Enter restarts",
         [this] {
             // The score is still the 10 of the case before, so zero afterwards shows that the
             // game did restart.
             Click(game, game->restartButton);
             return Find<OWndRest>();
         },
         VirtualKey::Enter, [this] { return game->score == 0; }},
        {"options, Esc cancels",
         [this] {
             Key(game, VirtualKey::F3);
             return Find<OWndOptions>();
         },
         VirtualKey::Escape, [] { return true; }},
        {"high scores, Enter plays on",
         [this] {
             Key(game, VirtualKey::F2);
             return Find<OWndScores>();
         },
         VirtualKey::Enter, [] { return true; }},
        {"help, Esc plays on",
         [this] {
             Key(game, VirtualKey::F1);
             return Find<OWndHelp>();
         },
         VirtualKey::Escape, [] { return true; }},
        {"exit, Enter quits",
         [this] {
             Key(game, VirtualKey::Escape);
             return Find<OWndExit>();
         },
         VirtualKey::Enter, [this] { return game->exitRequested; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A restart brings in a new board, which must come to rest before the next dialog is
        // opened.
        ASSERT_TRUE(Settle());
        OWindow* const dialog = c.open();
        ASSERT_NE(dialog, nullptr);
        Key(dialog, c.key);
        // The dialog may already be destroyed, so its pointer is only looked up among the live
        // windows and not followed.
        EXPECT_FALSE(OWindow::IsLiveWindow(dialog));
        // The play window must take input again once the dialog is gone.
        EXPECT_FALSE(game->disabled);
        EXPECT_TRUE(c.done());
    }
}

// Tab, Shift+Tab and the arrows move a visible focus over the buttons and boxes in
// reading order, round from the last to the first; Space presses the focused one.
TEST_F(OptionsTest, TabArrowsAndSpaceWorkTheBoxes)
{
    OWndOptions* const options = Open();
    ASSERT_NE(options, nullptr);
    // The focus may sit on a part inside a control, so this climbs to the outermost live parent
    // before comparing.
    const auto focused = [options](const OControl* control) {
        const OGraph* top = options->focus;
        while (IsLiveObject(top) && IsLiveObject(top->parent))
            top = top->parent;
        return top == control;
    };
    // Unlike the result window, this one opens without a focus; the first Tab sets it.
    EXPECT_EQ(options->focus, nullptr);
    Key(options, VirtualKey::Tab);
    EXPECT_TRUE(focused(options->soundBox));
    const auto* const focus = dynamic_cast<const OControl*>(options->focus);
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->state & OControl::flagFocused) << "the focus shows";
    Key(options, VirtualKey::Space);
    EXPECT_FALSE(SoundOn);
    EXPECT_TRUE(focused(options->soundBox)) << "the box keeps the focus as it turns";
    // Three steps lead from the sound box to the second level box, so two controls lie between
    // them. Two more steps reach OK, and another two pass Cancel and come round to the sound box.
    Key(options, VirtualKey::Down);
    Key(options, VirtualKey::Down);
    Key(options, VirtualKey::Right);
    EXPECT_TRUE(focused(options->levelBoxes[1]));
    Key(options, VirtualKey::Space);
    EXPECT_EQ(SkillLevel, 1);
    Key(options, VirtualKey::Down);
    Key(options, VirtualKey::Down);
    EXPECT_TRUE(focused(options->okButton));
    EXPECT_TRUE(options->okButton->state & OControl::flagFocused);
    Key(options, VirtualKey::Tab);
    Key(options, VirtualKey::Tab);
    EXPECT_TRUE(focused(options->soundBox)) << "round from Cancel to the first";
    // Shift is a key state held around the Tab, and it turns the step backwards: from the first
    // control to the last.
    platform.SetKeyState(VirtualKey::Shift, true);
    Key(options, VirtualKey::Tab);
    platform.SetKeyState(VirtualKey::Shift, false);
    EXPECT_TRUE(focused(options->cancelButton));
    // The focus is on Cancel, so Enter presses that and not OK. The sound and the level changed
    // above therefore return to their old values.
    Key(options, VirtualKey::Enter);
    EXPECT_EQ(Find<OWndOptions>(), nullptr) << "Enter on a focused button presses it";
    EXPECT_TRUE(SoundOn) << "Cancel restored the sound";
    EXPECT_EQ(SkillLevel, 0);
}

// A score that cannot be recorded is told, once in a run, and the game goes on; a table
// that cannot be read is left as it is.
TEST_F(ResultTest, AScoreThatCannotBeRecordedIsTold)
{
    std::filesystem::remove(TableFilePath());
    // A directory in the table's place cannot be read as a file, whatever rights the test runs
    // with.
    std::filesystem::create_directory(TableFilePath());
    // Both scores fail to be recorded, yet one message box is expected at the end: the second
    // failure stays silent.
    for (const int score : {120, 130}) {
        OWndResult* const result = EndGame(score);
        ASSERT_NE(result, nullptr);
        Key(result, VirtualKey::Enter);
        EXPECT_EQ(Find<OWndResult>(), nullptr);
        EXPECT_EQ(game->score, 0) << "the next game starts all the same";
    }
    const auto boxes = platform.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1U) << "told once";
    EXPECT_EQ(boxes[0].caption, "Drizzlewick");
    EXPECT_NE(boxes[0].text.find(TableFilePath().string()), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("cannot be read"), std::string::npos) << boxes[0].text;
    // The unreadable entry must still be there; it may not be replaced by a new table.
    EXPECT_TRUE(std::filesystem::is_directory(TableFilePath()));
    std::filesystem::remove(TableFilePath());
}

// Another copy of the game holds the player folder's lock past the wait: the score is kept
// in a pending file beside the table, the player is told where and that it goes in at the
// next start, and the next game starts as always.
TEST_F(ResultTest, AScoreThatTheTableCannotTakeInTimeIsKeptPendingAndTold)
{
    const std::filesystem::path table = TableFilePath();
    // The lock is taken on the folder, not on the table. A flock belongs to the open file
    // description, so this second opening shuts the game out even within one process.
    const int other = open(table.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // With LOCK_NB the test fails at once if the folder is already locked, instead of hanging.
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    OWndResult* const result = EndGame(4321);
    ASSERT_NE(result, nullptr);
    // Recording starts here and has to give up waiting, as the lock is held until the messages
    // have been checked.
    Key(result, VirtualKey::Enter);
    EXPECT_EQ(Find<OWndResult>(), nullptr);
    EXPECT_EQ(game->score, 0) << "the next game starts all the same";
    EXPECT_FALSE(std::filesystem::exists(table)) << "never written without the lock";
    const std::filesystem::path pending = PendingScoresPath(table);
    const auto boxes = platform.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_NE(boxes[0].text.find("kept in " + pending.string()), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("the next time the game starts"), std::string::npos) << boxes[0].text;
    // Closing the descriptor drops the lock. It must happen before the merge, which needs the
    // table.
    close(other);

    // Stands for the next start of the game: the one pending score moves into the table, and the
    // pending file goes away.
    EXPECT_EQ(MergePendingScores(table).merged, 1);
    TScoresTable scores;
    const std::vector<TScoreRow> rows = ReadTopTen(scores, "1", table);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].score, 4321);
    EXPECT_FALSE(std::filesystem::exists(pending));
}

// A sparse table of gigabytes is a plain file all the same: the player hears that it is too
// large.
TEST_F(ResultTest, AHugeTableIsToldAsTooLarge)
{
    const std::filesystem::path table = TableFilePath();
    // Creates the empty file that resize_file then extends to 2 GiB. On a file system with sparse
    // files this takes almost no disk space.
    std::ofstream{table};
    std::filesystem::resize_file(table, std::uintmax_t{2} << 30);
    OWndResult* const result = EndGame(120);
    ASSERT_NE(result, nullptr);
    Key(result, VirtualKey::Enter);
    const auto boxes = platform.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_NE(boxes[0].text.find("cannot be read (it is too large)"), std::string::npos) << boxes[0].text;
    // An unchanged size shows that the table was neither cut short nor replaced.
    EXPECT_EQ(std::filesystem::file_size(table), std::uintmax_t{2} << 30) << "left as it is";
    std::filesystem::remove(table);
}

class ScoresTest : public PlayTest
{
protected:
    OWndScores* Open()
    {
        Key(game, VirtualKey::F2);
        return Find<OWndScores>();
    }

    // Gives each row as "name|points". Hidden points count as empty, so a row without a record
    // reads "|".
    std::vector<std::string> Rows(const OWndScores* scores)
    {
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < scores->nameTexts.size(); ++i) {
            const OText* const points = scores->scoreTexts[i];
            rows.push_back(std::string(scores->nameTexts[i]->GetText()) + "|" +
                           (points->visible ? points->GetText() : ""));
        }
        return rows;
    }
};

TEST_F(ScoresTest, TenBestOfTheShownLevelAreListed)
{
    // Twelve records for ten rows: P1 and P2, with 100 and 200 points, must drop out. The far
    // higher score belongs to level 2 and may not show in level 1's list.
    for (int i = 1; i <= 12; ++i)
        RecordScore("P" + std::to_string(i), i * 100, "1");
    RecordScore("Other", 999999, "2");
    OWndScores* const scores = Open();
    ASSERT_NE(scores, nullptr);
    // Points are padded on the left to eight characters, so 1200 gets four spaces and 900 five.
    const std::vector<std::string> expected = {"P12|    1200", "P11|    1100", "P10|    1000", "P9|     900",
                                               "P8|     800",  "P7|     700",  "P6|     600",  "P5|     500",
                                               "P4|     400",  "P3|     300"};
    EXPECT_EQ(Rows(scores), expected);

    std::filesystem::remove(TableFilePath());
    RecordScore("Жанна-Мария Петрова", 1234, "1");
    // The window is closed and opened again so that its rows are filled from the new table.
    Click(scores, scores->playButton);
    OWndScores* const again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->nameTexts[0]->GetText(), "Жанна-Мария П") << "13 characters, not bytes";
    const OText* const points = again->scoreTexts[0];
    EXPECT_STREQ(points->GetText(), "    1234");
    // The points end exactly at the column's right edge, whatever width their digits take.
    EXPECT_DOUBLE_EQ(points->relPos.x + points->size.width, OWndScores::scoreRight);
    EXPECT_FALSE(again->scoreTexts[1]->visible);
    EXPECT_EQ(again->focus, again->playButton);
}

TEST_F(ScoresTest, ClearAsksOnlyWhenThereIsARecord)
{
    OWndScores* const scores = Open();
    ASSERT_NE(scores, nullptr);
    // Without a table there are still ten rows, all empty.
    EXPECT_EQ(Rows(scores), std::vector<std::string>(10, "|"));
    Click(scores, scores->clearButton);
    EXPECT_EQ(Find<OWndScoresClear>(), nullptr);
}

TEST_F(ScoresTest, YesClearsTheShownLevelOnly)
{
    // One record for each level, so it shows which ones a clearing takes. The window shows level
    // 1.
    RecordScore("Ann", 500, "1");
    RecordScore("Bob", 300, "2");
    RecordScore("Cid", 200, "3");
    OWndScores* scores = Open();
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(Rows(scores)[0], "Ann|     500");
    Click(scores, scores->clearButton);
    OWndScoresClear* confirm = Find<OWndScoresClear>();
    ASSERT_NE(confirm, nullptr);
    // The question belongs to the scores window, not to the play window behind it.
    EXPECT_EQ(confirm->owner, scores);
    Click(confirm, confirm->noButton);
    EXPECT_EQ(Records().size(), 3u) << "No deletes nothing";

    Click(scores, scores->clearButton);
    confirm = Find<OWndScoresClear>();
    ASSERT_NE(confirm, nullptr);
    Click(confirm, confirm->yesButton);
    EXPECT_EQ(Rows(scores), std::vector<std::string>(10, "|")) << "the rows empty at once";
    EXPECT_EQ(Records(), (std::vector<std::string>{"Bob 2 300", "Cid 3 200"}));

    // Records of other levels only: Clear still asks, and Yes leaves them alone.
    Click(scores, scores->clearButton);
    confirm = Find<OWndScoresClear>();
    ASSERT_NE(confirm, nullptr);
    Click(confirm, confirm->yesButton);
    // The shown level was already empty, so Yes removes nothing and both other records stay.
    EXPECT_EQ(Records().size(), 2u);
}

// Another copy of the game keeps the table busy past the wait: nothing is cleared, the
// rows stay, and the player is told why.
TEST_F(ScoresTest, AClearingThatTheTableCannotTakeInTimeIsTold)
{
    RecordScore("Ann", 500, "1");
    OWndScores* const scores = Open();
    ASSERT_NE(scores, nullptr);
    Click(scores, scores->clearButton);
    OWndScoresClear* const confirm = Find<OWndScoresClear>();
    ASSERT_NE(confirm, nullptr);
    // The lock is taken only after the question has opened, so that the clearing alone runs into
    // it.
    const int other = open(TableFilePath().parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    Click(confirm, confirm->yesButton);
    // The lock is dropped before the table is read back below.
    close(other);
    EXPECT_EQ(Rows(scores)[0], "Ann|     500");
    EXPECT_EQ(Records(), (std::vector<std::string>{"Ann 1 500"}));
    const auto boxes = platform.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_NE(boxes[0].text.find("another copy of the game kept its folder busy"), std::string::npos)
        << boxes[0].text;
}

TEST_F(PlayTest, PointingAtTheExitButtonsSoundsAsTheirKind)
{
    SoundOn = true;
    SetSoundsOn(true);
    Click(game, game->closeButton);
    OWndExit* const exit = Find<OWndExit>();
    ASSERT_NE(exit, nullptr);
    // Returns the sounds played when the pointer moves onto the button. It first goes to (5, 5),
    // so that the next move enters the button, and sounds heard up to then are left out by their
    // count.
    const auto pointAt = [&](const OControl* button) {
        Send(exit, TEventKind::MouseMove, 0, 5, 5);
        const std::size_t before = platform.Sounds().size();
        Send(exit, TEventKind::MouseMove, 0, static_cast<int>(button->absPos.x + 10),
             static_cast<int>(button->absPos.y + 10));
        std::vector<std::string> heard;
        const auto sounds = platform.Sounds();
        for (std::size_t i = before; i < sounds.size(); ++i)
            heard.push_back(sounds[i].name);
        return heard;
    };
    // Quit and Play each give two sounds, in this order, while More gives just the first of them.
    EXPECT_EQ(pointAt(exit->quitButton), (std::vector<std::string>{"WAV\\Button.wav", "WAV\\over.wav"}));
    EXPECT_EQ(pointAt(exit->playButton), (std::vector<std::string>{"WAV\\Button.wav", "WAV\\over.wav"}));
    EXPECT_EQ(pointAt(exit->moreButton), std::vector<std::string>{"WAV\\Button.wav"});
}

// The pixel (x, y) of the window as last shown, after showing all of it.
std::uint32_t ShownPixel(OHeadlessPlatform& platform, const OWindow* window, int x, int y)
{
    // This reads what is on the screen and draws nothing itself, so callers run Redraw(true) and
    // Pump() first.
    return platform.ScreenPixel(window->PlatformWindow(), x, y);
}

// Every dialog is cut to its paper's rounded corners: the window's outline is rounded, the
// paper reaches that outline, and nothing of the paper is painted beyond it, where the
// window shows what lies behind it (the background colour where it cannot be cut).
TEST_F(PlayTest, DialogsAreCutToTheirPapersRoundedCorners)
{
    struct TCase
    {
        const char* name;
        // The opening key goes to the play window, the closing key to the dialog.
        int opening;
        int closing;
    };
    const TCase cases[] = {{"help", VirtualKey::F1, VirtualKey::Escape},
                           {"high scores", VirtualKey::F2, VirtualKey::Enter},
                           {"options", VirtualKey::F3, VirtualKey::Escape},
                           {"exit", VirtualKey::Escape, VirtualKey::Escape}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Settle());
        Key(game, c.opening);
        std::vector<OWindow*> windows = OWindow::LiveWindows();
        // The play window and the dialog are the two live windows, and the dialog comes last.
        ASSERT_EQ(windows.size(), 2U);
        OWindow* const dialog = windows.back();
        dialog->Redraw(true);
        Pump();
        const auto state = platform.WindowState(dialog->PlatformWindow());
        ASSERT_TRUE(state.has_value());
        EXPECT_TRUE(state->rounded);
        EXPECT_EQ(state->ellipse.width, dialogCornerEllipse);
        EXPECT_EQ(state->ellipse.height, dialogCornerEllipse);
        const int w = static_cast<int>(dialog->sceneWidth);
        const int h = static_cast<int>(dialog->sceneHeight);
        // The corner ellipse is given by its full width and height, so the radius is half of that.
        const double radius = dialogCornerEllipse / 2.0;
        int outside = 0;
        int inside = 0;
        for (const auto& [cornerX, cornerY] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            for (int dy = 0; dy < dialogCornerEllipse / 2; ++dy)
                for (int dx = 0; dx < dialogCornerEllipse / 2; ++dx) {
                    // The distance of the pixel's centre from the centre of the corner's arc.
                    const double distance = std::hypot(radius - dx - 0.5, radius - dy - 0.5);
                    // dx and dy count inwards from the corner, so one distance serves all four: at
                    // the right edge dx = 0 is x = w - 1 and dx = 1 is w - 2.
                    const int x = cornerX == 0 ? dx : w - 1 - dx;
                    const int y = cornerY == 0 ? dy : h - 1 - dy;
                    const std::uint32_t pixel = ShownPixel(platform, dialog, x, y);
                    // Pixels within 1.5 of the arc are not checked, since rounding or smoothing
                    // can put them on either side.
                    if (distance > radius + 1.5) {
                        ++outside;
                        EXPECT_EQ(pixel, 0xFFFFFFU) << "paper beyond the outline at " << x << "," << y;
                    } else if (distance < radius - 1.5) {
                        ++inside;
                        EXPECT_NE(pixel, 0xFFFFFFU) << "no paper within the outline at " << x << "," << y;
                    }
                }
        // Guards against a loop that checks next to nothing: on average more than 20 pixels
        // outside and 150 inside are needed at each corner.
        EXPECT_GT(outside, 4 * 20);
        EXPECT_GT(inside, 4 * 150);
        Key(dialog, c.closing);
        // The dialog must be gone before the next round, which again expects exactly two windows.
        ASSERT_EQ(OWindow::LiveWindows().size(), 1U);
    }
}

class HelpTest : public PlayTest
{
protected:
    OWndHelp* Open()
    {
        Key(game, VirtualKey::F1);
        return Find<OWndHelp>();
    }
};

// The version sits on the paper, inside its painted border and clear of the buttons.
TEST_F(HelpTest, VersionLiesInsideThePaper)
{
    OWndHelp* const help = Open();
    ASSERT_NE(help, nullptr);
    const OText* const version = help->versionText;
    ASSERT_TRUE(IsLiveObject(version));
    EXPECT_STREQ(version->GetText(), "V1.12");
    // The border is painted 7 pixels in, 5 wide.
    constexpr double border = 7 + 5;
    // Turned into edges, the text's position and size can be compared with the border and the
    // buttons.
    const RectD box{version->absPos.x, version->absPos.y, version->absPos.x + version->size.width,
                    version->absPos.y + version->size.height};
    EXPECT_GE(box.left, border);
    EXPECT_GE(box.top, border);
    EXPECT_LE(box.right, help->sceneWidth - border);
    EXPECT_LE(box.bottom, help->sceneHeight - border);
    for (const OButton* const button : {help->playButton, help->moreButton}) {
        // Two boxes are apart as soon as one lies wholly to the left, right, above or below the
        // other. Edges that just touch count as apart.
        const bool apart =
            box.right <= button->absPos.x || box.left >= button->absPos.x + button->size.width ||
            box.bottom <= button->absPos.y || box.top >= button->absPos.y + button->size.height;
        EXPECT_TRUE(apart) << "the version overlaps a button";
    }
}

// The page tells the keys and the gamepad's buttons, and all of it fits on the paper
// between the margins, above the buttons.
TEST_F(HelpTest, PageTellsTheKeysAndFitsAboveTheButtons)
{
    OWndHelp* const help = Open();
    ASSERT_NE(help, nullptr);
    std::string page;
    int words = 0;
    for (OGraph* const object : help->objects) {
        // Each word of the page is a text object of its own in the window's list. The version is
        // one too, but it is not part of the page.
        const auto* const word = IsLiveObject(object) ? dynamic_cast<const OText*>(object) : nullptr;
        if (word == nullptr || word == help->versionText)
            continue;
        ++words;
        // The words keep their trailing spaces, so joined they read as running text, and a phrase
        // such as "A or Up" can be found across several words.
        page += word->GetText();
        EXPECT_GE(word->absPos.x, 20) << word->GetText();
        EXPECT_GE(word->absPos.y, 90) << word->GetText();
        // A word's trailing space may reach past the margin; its letters may not.
        const double letters = word->size.width - help->MeasureText(" ", word->font);
        EXPECT_LE(word->absPos.x + letters, help->sceneWidth - 30) << word->GetText();
        EXPECT_LE(word->absPos.y + word->size.height, help->playButton->absPos.y) << word->GetText();
    }
    // With no words at all the checks in the loop would pass unnoticed.
    EXPECT_GT(words, 100);
    // The trailing space keeps "F1 " from being found in "F11 ".
    for (const char* const told : {"Left ", "Right ", "Space,", "Up ", "Enter ", "Tab ", "F1 ", "F2 ", "F3 ",
                                   "Esc ", "F11 ", "Alt+Enter ", "Gamepad", "A or Up", "B is Esc", "Start "})
        EXPECT_NE(page.find(told), std::string::npos) << told;
}

// Names of every kind start where the others do, right of the medal bars: umlauts
// composed or decomposed, and a name an older version stored in Latin-1.
TEST_F(ScoresTest, NamesWithUmlautsStartWhereTheOthersDo)
{
    // The literals are split before "d" because it is a hex digit and would be read as part of the
    // escape. 0xCC 0x88 is the combining diaeresis after a plain O; 0xD6 and 0xF6 are Ö and ö in
    // Latin-1.
    const char* const names[] = {"Anna", "J\xC3\xBCrgen",
                                 "O\xCC\x88"
                                 "d\xC3\xB6n",
                                 "\xD6"
                                 "d\xF6n",
                                 "\xC3\x84ngstr\xC3\xB6m"};
    // Each name gets 10 points less than the one before, 990, 980 and so on, so the rows keep the
    // order of the array.
    int score = 1000;
    for (const char* const name : names)
        RecordScore(name, score -= 10, "1");
    OWndScores* const scores = Open();
    ASSERT_NE(scores, nullptr);
    scores->Redraw(true);
    Pump();
    // The first column of a row that holds ink of its name, from the medal bar on.
    const auto firstInk = [&](int row) {
        // Columns are the outer loop, so the first hit is the leftmost ink. Rows are 25 pixels
        // high from y = 87, and a margin is left at both ends: row 0 is scanned from 90 to 108,
        // row 1 from 115 to 133.
        for (int x = 15; x < 120; ++x)
            for (int y = 87 + 25 * row + 3; y < 87 + 25 * row + 22; ++y) {
                const std::uint32_t p = ShownPixel(platform, scores, x, y);
                // Red minus blue is near zero for a grey. The blue limit of 0xC0 then leaves out
                // the light greys and white.
                const int grey = (p >> 16 & 0xFF) - (p & 0xFF);
                // The names' grey ink, not the sheet, its stripes or a medal's colour.
                if (std::abs(grey) < 16 && (p & 0xFF) < 0xC0)
                    return x;
            }
        // A row without ink gives -1, which fails the comparisons below.
        return -1;
    };
    const int first = firstInk(0);
    EXPECT_GE(first, 21) << "clear of the medal bars";
    for (int row = 0; row < static_cast<int>(std::size(names)); ++row) {
        SCOPED_TRACE(scores->nameTexts[row]->GetText());
        EXPECT_DOUBLE_EQ(scores->nameTexts[row]->absPos.x, 22);
        // The texts share one exact position, but letters differ in the blank space at their left,
        // so their ink may start a pixel apart.
        EXPECT_NEAR(firstInk(row), first, 1);
    }
}

} // namespace
