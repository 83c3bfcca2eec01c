#include "BuildSettings.h"
#include "Game.h"
#include "GameDialogs.h"
#include "HighScores.h"
#include "Ocontrol.h"
#include "Oplatform.h"
#include "Otext.h"
#include "ResourcePath.h"
#include "Resources.h"
#include "SealedFile.h"
#include "Settings.h"
#include "VirtualKeys.h"
#include "Wndboardend.h"
#include "Wnddialog.h"
#include "Wndexit.h"
#include "Wndhelp.h"
#include "Wndjourneys.h"
#include "Wndoptions.h"
#include "Wndrestart.h"
#include "Wndresult.h"
#include "Wndscores.h"

#include <algorithm>
#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <string>

namespace {

constexpr const char* buttonSound = "WAV\\btPaint.wav";

// Where a click opens the publisher's web page: its sign at the bottom left, and the
// "More games" link under the board.
bool OnWebPageArea(int x, int y)
{
    return (16 < x && x < 120 && 452 < y && y < 537) || (480 < x && x < 660 && 515 < y && y < 560);
}

} // namespace

OGameWindow::OGameWindow(OWindow* owner, const TWindowCreation& creation)
    : OWindow(owner, creation), tickTime(MillisecondClock())
{}

OGameWindow::~OGameWindow() = default;

OClip* OGameWindow::AddSceneClip(std::string_view path, double x, double y, double z)
{
    OClip* const clip = AddClip(this, path);
    clip->rate = 0;
    clip->SetPosition(x, y, z);
    return clip;
}

OButton* OGameWindow::AddPictureButton(const char* path, int pressedFrame)
{
    // The mouse's buttons do not take the focus; the keyboard reaches them with Tab.
    auto* const button = new OButton("", path, 0, 1, pressedFrame, false, "CLP\\def_btn.clp");
    button->keyboardFocusable = true;
    return button;
}

bool OGameWindow::Create()
{
    const std::scoped_lock guard(EngineLock());
    exitRequested = false;
    closePending = false;
    ShowPointer(TCursor::Hourglass);

    // The clip files take a moment to load; the player sees that something happens.
    auto* const loading = new OText("Loading...");
    loading->SetFont(0, 50, 2000, "Courier New");
    loading->SetPosition(300, 280, 0);
    AddObject(loading);
    Redraw(false);

    for (OClip*& digit : digits) {
        digit = AddSceneClip("DAT\\obj\\digits.dat", 0, 105, -1);
        digit->SetVisible(false);
    }
    pointerSprite = AddSceneClip("DAT\\obj\\cursors.dat", 0, 0, -200);
    pointerSprite->SetVisible(true);

    helpButton = AddPictureButton("DAT\\Buttons\\bthelp.dat", 2);
    helpButton->SetPosition(680, 195, 0);
    minimiseButton = AddPictureButton("DAT\\Buttons\\btdown.dat", 5);
    minimiseButton->SetPosition(800 - minimiseButton->size.width - 60, 5, 0);
    closeButton = AddPictureButton("DAT\\Buttons\\btclose.dat", 5);
    closeButton->SetPosition(800 - closeButton->size.width - 10, 5, 0);
    restartButton = AddPictureButton("DAT\\Buttons\\b_restar.dat", 2);
    restartButton->SetPosition(667, 45, 0);
    optionsButton = AddPictureButton("DAT\\Buttons\\b_setup.dat", 2);
    optionsButton->SetPosition(670, 105, 0);
    scoresButton = AddPictureButton("DAT\\Buttons\\b_top.dat", 2);
    scoresButton->SetPosition(667, 277, 0);
    // Between the score and the level's card: the hand-made boards.
    boardsButton = AddPictureButton("DAT\\Buttons\\b_boards.dat", 2);
    boardsButton->SetPosition(14, 160, 0);
    for (OButton* const button :
         {helpButton, minimiseButton, closeButton, restartButton, optionsButton, scoresButton, boardsButton})
        AddObject(button);

    AddSceneClip("DAT\\Obj\\back1.dat", 0, 0, 10);
    AddSceneClip("DAT\\Obj\\back2.dat", 190, 0, 10);
    AddSceneClip("DAT\\Obj\\back3.dat", 666, 0, 10);

    for (int colour = 0; colour < colourTotal; ++colour) {
        auto* const stain = new OClip;
        const std::string path = "DAT\\Balls\\ball" + std::to_string(colour) + ".dat";
        if (!stain->LoadFile(path)) {
            createState = createResourceMissing;
            stain->Release();
            throw LoadFileError(path);
        }
        stain->SetRetained(true);
        stain->rate = 0;
        stain->SetVelocity(0, 0, 0);
        stainTemplates[static_cast<std::size_t>(colour)] = stain;
    }

    savingSign = AddSceneClip("DAT\\Obj\\saving.dat", 300, 200, -3);
    savingSign->SetVisible(false);
    levelSign = AddSceneClip("DAT\\Obj\\Levels.dat", 34, 266, 0);
    levelSign->SetVisible(false);
    boardHeading = AddSceneClip("DAT\\Obj\\boardcard.dat", 22, 240, 0);
    boardHeading->SetVisible(false);
    tube = AddSceneClip("DAT\\Obj\\Tub.dat", 366, 500, -1);
    tube->ShowFrame(model.AimStep(), true);
    tubeColour = AddSceneClip("DAT\\Obj\\TubikPo.dat", 0, 0, -2);
    tubeColour->SetPosition(pivotX, pivotY, -2);
    for (int k = 0; k < misfireDropCount; ++k) {
        OClip* const drop = AddSceneClip("DAT\\Obj\\KapelNu.dat", 210 + 30 * k, 540, 0);
        drop->SetVisible(false);
        misfireDrops[static_cast<std::size_t>(k)] = drop;
    }

    // The dialogs' pictures are checked now: a dialog that cannot be built later would
    // leave a close button that does nothing or a won game without its result.
    for (const char* const path : DialogArt::all) {
        auto* const clip = new OClip;
        const bool loaded = clip->LoadFile(path);
        clip->Release();
        if (!loaded) {
            createState = createResourceMissing;
            throw LoadFileError(path);
        }
    }
#ifdef __GLIBC__
    // The checked pictures are large and gone again; their memory goes back to the system
    // rather than waiting in the heap for pictures that may never come.
    malloc_trim(0);
#endif

    rate = 50;
    loading->Release();
    SetDragArea(0, 0, 800, 30);

    // The game starts on the clock the window is ticked with.
    model = TGameModel(tickTime);
    ResetGameState();
    // In the level's card: a board has no level, but a par.
    boardCaption = AddDialogText(this, "", 0, 0, 17, 700, 0x1A2A3A);
    boardCaption->SetFont(0x1A2A3A, 17, 700, "Arial");
    boardCaption->SetVisible(false);
    if (board) {
        model.SetRules(BoardRules(board->design));
        if (!RestoreGame()) {
            board->shots = 0;
            model.NewBoard(BoardRules(board->design));
        }
        ShowGame();
    } else if (!AutoSave || !RestoreGame()) {
        model.NewBoard(ChosenRules());
        ShowGame();
    }
    RefreshDisplay();
    return OWindow::Create();
}

bool OGameWindow::DestroyScene()
{
    const std::scoped_lock guard(EngineLock());
    // The sprites and the focus ring go with the scene's other objects.
    sprites.clear();
    buttonRing = nullptr;
    focusedButton = nullptr;
    for (OClip*& stain : stainTemplates) {
        if (IsLiveObject(stain)) {
            stain->SetRetained(false);
            stain->Release();
        }
        stain = nullptr;
    }
    return OWindow::DestroyScene();
}

void OGameWindow::OnMouseMove(int x, int y)
{
    const std::scoped_lock guard(EngineLock());
    if (createState == createOk) {
        // Whichever aimed last wins: the mouse takes the aim back from the keys and the
        // buttons.
        aimByKeys = false;
        DropButtonFocus();
        keyAim.Release(keyAim.Held());
        UpdatePointer();
        if (IsLiveObject(tube))
            Aim(x, y);
    }
    OWindow::OnMouseMove(x, y);
}

void OGameWindow::OnKeyDown(int key, int x, int y)
{
    const std::scoped_lock guard(EngineLock());
    if (createState != createOk) {
        OWindow::OnKeyDown(key, x, y);
        return;
    }
    // Work handed over by the engine thread comes first. A dialog opened for it disables
    // this window; whatever else waits is taken up when the window is ticked again.
    if (gameOverPending) {
        ShowResult();
        if (desktopClose)
            AnswerDialogsForClose();
        if (disabled)
            return;
    }
    if (pendingLevelChange != 0) {
        OpenRestartConfirmation();
        if (disabled)
            return;
    }
    if (closePending) {
        // The tick asks again at every idle tick while the exit is requested; once is
        // enough.
        exitRequested = false;
        closePending = false;
        SaveGameOrTell(this);
        closeConfirmed = true;
    }
    // A message about the save is read first; its closing wakes this window again.
    if (closeConfirmed && !disabled) {
        PostClose();
        return;
    }

    switch (key) {
    case VirtualKey::F1:
        OpenHelp();
        break;
    case VirtualKey::F2:
        OpenScores();
        break;
    case VirtualKey::F3:
        OpenOptions();
        break;
    case VirtualKey::Escape:
        OpenExitConfirmation();
        break;
    case VirtualKey::Left:
    case VirtualKey::Right:
        DropButtonFocus();
        TurnAim(key == VirtualKey::Left ? -1 : 1);
        break;
    case VirtualKey::Tab:
        if (OPlatform* const platform = OPlatform::Current())
            MoveButtonFocus(!platform->IsKeyDown(VirtualKey::Shift));
        else
            MoveButtonFocus(true);
        return;
    case VirtualKey::F11:
        ToggleFullScreen();
        break;
    case 'R':
        if (board)
            RestartBoard();
        break;
    case 'J':
        OpenJourneys();
        break;
    case VirtualKey::Enter:
    case VirtualKey::Space:
        if (OPlatform* const platform = OPlatform::Current();
            key == VirtualKey::Enter && platform && platform->IsKeyDown(VirtualKey::Alt)) {
            ToggleFullScreen();
        } else if (FocusedButton() != nullptr) {
            // The button takes the key itself, as a click: the base must not pass it on.
            PressFocusedButton();
            return;
        } else {
            FireAlongAim();
        }
        break;
    case VirtualKey::Up:
        DropButtonFocus();
        FireAlongAim();
        break;
    case VirtualKey::LeftButton:
        if (OnWebPageArea(x, y))
            OpenDocument(DrizzlewickWebAddress);
        Fire(x, y);
        break;
    default:
        break;
    }
    OWindow::OnKeyDown(key, x, y);
}

void OGameWindow::OnKeyUp(int key, int x, int y)
{
    const std::scoped_lock guard(EngineLock());
    if (key == VirtualKey::Left || key == VirtualKey::Right)
        StopTurningAim(key == VirtualKey::Left ? -1 : 1);
    OWindow::OnKeyUp(key, x, y);
}

void OGameWindow::QueryClose(bool* allow)
{
    const std::scoped_lock guard(EngineLock());
    if (closeConfirmed || createState != createOk)
        return;
    // A close from outside the game (the window manager, the end of the session, a signal)
    // cannot wait for the board's animations: the session that sends it may end the
    // program soon after. What the board still has to do is done at once, unseen, and the
    // settled game is saved before the window goes.
    desktopClose = true;
    // What cannot be kept on the way out is said once the window has gone.
    HoldMessages();
    AnswerDialogsForClose();
    SettleForClose();
    SaveGameOrTell(this);
    closeConfirmed = true;
    *allow = true;
}

void OGameWindow::KeepForLostDisplay()
{
    if (createState != createOk || closeConfirmed)
        return;
    // A result still open is taken as its OK would take it, with the name typed so far.
    for (OWindow* const window : LiveWindows())
        if (auto* const result = dynamic_cast<OWndResult*>(window);
            result && !result->Answered() && IsLiveObject(result->nameField)) {
            KeepFinalScore(result->nameField->GetText(), result->finalScore, result->levelNumber, nullptr,
                           true);
            model.RestartGame(ChosenRules());
        }
    SettleForClose();
    SaveGameOrTell(nullptr);
    closeConfirmed = true;
}

void OGameWindow::SaveGameOrTell(const OWindow* over) const
{
    std::error_code reason;
    if (SaveGame(&reason))
        return;
    // A state.dat linked to the null device is the player's way of keeping no game.
    if (reason == TFileRefusal::notKept)
        TellNotKept("The game in play", SavedGamePath());
    else
        TellSaveProblem("The game in play", SavedGamePath(), reason, over);
}

void OGameWindow::SettleForClose()
{
    // An ended game is taken up as the result window's OK takes it up: its score is kept
    // under the name the window would propose, and the next game starts. That one settles
    // too; a new board cannot end a game before its first shot.
    for (int round = 0; round < 2; ++round) {
        model.Settle();
        if (!model.GameOverPending())
            break;
        model.ClearGameOver();
        pendingLevelChange = 0;
        // A board keeps no score: an ended one waits from its start for the next time.
        if (board) {
            board->shots = 0;
            model.RestartGame();
            continue;
        }
        if (model.Score() != 0)
            KeepFinalScore(ProposePlayerName(std::to_string(SkillLevel + 1)), model.Score(), SkillLevel + 1,
                           this, true);
        model.RestartGame(ChosenRules());
    }
    model.TakeEvents();
}

void OGameWindow::AnswerDialogsForClose()
{
    std::vector<OWindow*> windows = LiveWindows();
    // The newest first: a dialog opened by another dialog goes before its opener.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        OWindow* const window = *it;
        if (window == this || !IsLiveWindow(window))
            continue;
        if (auto* const result = dynamic_cast<OWndResult*>(window)) {
            result->answeredForClose = true;
            result->PressFromKeyboard(result->okButton);
        } else {
            window->Close();
        }
    }
}

void OGameWindow::OnControlEvent(OGraph* control, int code)
{
    const std::scoped_lock guard(EngineLock());
    if (code != OControl::eventClicked)
        return;
    if (control == minimiseButton) {
        if (OPlatform* const platform = OPlatform::Current(); platform != nullptr && PlatformWindow() != 0)
            platform->MinimiseWindow(PlatformWindow());
    } else if (control == optionsButton) {
        OpenOptions();
    } else if (control == closeButton) {
        OpenExitConfirmation();
    } else if (control == helpButton) {
        OpenHelp();
    } else if (control == scoresButton) {
        OpenScores();
    } else if (control == boardsButton) {
        OpenJourneys();
    } else if (control == restartButton) {
        if (board)
            RestartBoard();
        else if (model.Score() != 0)
            OpenRestartConfirmation();
        else
            RestartGame();
    }
}

OButton* OGameWindow::FocusedButton() const
{
    return IsLiveObject(focusedButton) && focusedButton->visible ? focusedButton : nullptr;
}

void OGameWindow::MoveButtonFocus(bool forward)
{
    const std::scoped_lock guard(EngineLock());
    // Reading order: the two at the top right, then the column down the right side.
    std::vector<OControl*> buttons;
    for (OButton* const button :
         {minimiseButton, closeButton, boardsButton, restartButton, optionsButton, helpButton, scoresButton})
        if (IsLiveObject(button) && button->visible)
            buttons.push_back(button);
    auto* const next =
        static_cast<OButton*>(NextInReadingOrder(std::move(buttons), FocusedButton(), forward));
    if (!next)
        return;
    focusedButton = next;
    if (IsLiveObject(buttonRing))
        buttonRing->Release();
    buttonRing = AddFocusRing(this, focusedButton);
    Redraw(false);
}

void OGameWindow::DropButtonFocus()
{
    const std::scoped_lock guard(EngineLock());
    if (IsLiveObject(focusedButton) && focus == focusedButton)
        SetFocus(nullptr);
    focusedButton = nullptr;
    if (!IsLiveObject(buttonRing))
        return;
    buttonRing->Release();
    buttonRing = nullptr;
    Redraw(false);
}

void OGameWindow::PressFocusedButton()
{
    const std::scoped_lock guard(EngineLock());
    OButton* const button = FocusedButton();
    if (!button)
        return;
    // Down and up as a key press of the button; its click comes to OnControlEvent.
    SetFocus(button);
    button->OnKeyDown(VirtualKey::Enter, 0, 0);
    if (IsLiveObject(button))
        button->OnKeyUp(VirtualKey::Enter, 0, 0);
}

void OGameWindow::ToggleFullScreen()
{
    OPlatform* const platform = OPlatform::Current();
    if (platform == nullptr || PlatformWindow() == 0)
        return;
    platform->SetFullScreen(PlatformWindow(), !platform->IsFullScreen(PlatformWindow()));
}

void OGameWindow::PostWakeUp()
{
    if (OPlatform* const platform = OPlatform::Current(); platform != nullptr && PlatformWindow() != 0)
        platform->PostKey(PlatformWindow(), 0);
}

// ---- Dialogs ----

void OGameWindow::DialogOpened()
{
    if (IsLiveObject(pointerSprite))
        pointerSprite->SetVisible(false);
    ShowPointer(TCursor::Arrow);
    Redraw(false);
}

bool OGameWindow::OpenHelp()
{
    const bool opened = OpenDialog<OWndHelp>(this, 571, 475) != nullptr;
    DialogOpened();
    return opened;
}

bool OGameWindow::OpenOptions()
{
    if (OpenDialog<OWndOptions>(this, 339, 413, [this](OWndOptions& options) {
            options.hooks = GameDialogHooks(this);
        }) == nullptr)
        return false;
    DialogOpened();
    return true;
}

bool OGameWindow::OpenScores()
{
    const std::string level = std::to_string(SkillLevel + 1);
    if (OpenDialog<OWndScores>(this, 339, 413, [&level](OWndScores& scores) { scores.levelText = level; }) ==
        nullptr)
        return false;
    DialogOpened();
    return true;
}

bool OGameWindow::OpenExitConfirmation()
{
    if (OpenDialog<OWndExit>(this, 339, 413,
                             [this](OWndExit& exit) { exit.hooks = GameDialogHooks(this); }) == nullptr)
        return false;
    DialogOpened();
    return true;
}

bool OGameWindow::OpenRestartConfirmation()
{
    if (pendingLevelChange != 0) {
        // The question follows the options window at once: the pointer is the arrow
        // before the dialog builds its scene.
        return OpenDialog<OWndRest>(this, 339, 259, [this](OWndRest& restart) {
                   restart.hooks = GameDialogHooks(this);
                   DialogOpened();
               }) != nullptr;
    }
    if (OpenDialog<OWndRest>(this, 339, 259,
                             [this](OWndRest& restart) { restart.hooks = GameDialogHooks(this); }) == nullptr)
        return false;
    DialogOpened();
    return true;
}

void OGameWindow::ShowResult()
{
    if (board) {
        model.ClearGameOver();
        const bool journey = !board->key.empty();
        const bool best = model.GameWon() && RecordBoardClear();
        if (OpenDialog<OWndBoardEnd>(this, 339, journey ? 413 : 259, [&](OWndBoardEnd& end) {
                end.cleared = model.GameWon();
                end.journey = journey;
                end.best = best;
                end.shots = board->shots;
                end.par = board->design.par;
                end.retry = [this] { RestartBoard(); };
                end.quit = [this] { exitRequested = true; };
                // The journeys open over the panel, which goes as they come.
                end.next = [this] {
                    if (!PlayNextBoard())
                        OpenJourneys();
                };
                end.journeys = [this] { OpenJourneys(); };
            }) != nullptr)
            DialogOpened();
        return;
    }
    if (model.Score() == 0) {
        RestartGame();
        return;
    }
    model.ClearGameOver();
    const int finalScore = model.Score();
    const int levelNumber = SkillLevel + 1;
    if (OpenDialog<OWndResult>(this, 339, 259, [&](OWndResult& result) {
            result.hooks = GameDialogHooks(this);
            result.finalScore = finalScore;
            result.levelNumber = levelNumber;
        }) != nullptr)
        DialogOpened();
}

// ---- Displays ----

void OGameWindow::RefreshDisplay()
{
    SetButtonSounds(SoundOn);
    if (IsLiveObject(levelSign)) {
        levelSign->ShowFrame(SkillLevel, true);
        levelSign->SetVisible(!board);
    }
    ShowBoardCaption();
    ShowCurrentColour();
    ShowPointer(TCursor::Hidden);
    ShowMisfireDrops();
    ShowScore();
}

void OGameWindow::SetButtonSounds(bool on)
{
    for (OButton* const button :
         {helpButton, minimiseButton, closeButton, restartButton, optionsButton, scoresButton, boardsButton})
        if (IsLiveObject(button))
            button->SetSounds(on ? buttonSound : nullptr, on ? buttonSound : nullptr);
}

void OGameWindow::UpdatePointer()
{
    int x = 0;
    int y = 0;
    GetCursorScenePos(x, y);
    const bool overBoard = x >= areaLeft && y >= areaTop && x <= areaRight && y <= pointerBottom;
    if (aimByKeys) {
        // The sprite shows where the keys aim, wherever the pointer rests.
        if (IsLiveObject(pointerSprite)) {
            const TScenePoint at = KeyAimPoint();
            pointerSprite->SetPosition(std::lround(at.x), std::lround(at.y), -200);
            pointerSprite->SetVisible(true);
        }
        ShowPointer(overBoard ? TCursor::Hidden : TCursor::Arrow);
        return;
    }
    if (IsLiveObject(pointerSprite)) {
        if (overBoard)
            pointerSprite->SetPosition(x, y, -200);
        pointerSprite->SetVisible(overBoard);
    }
    ShowPointer(overBoard ? TCursor::Hidden : TCursor::Arrow);
}

void OGameWindow::ShowCurrentColour()
{
    const TStain* const drop = model.CurrentBall();
    if (drop == nullptr)
        return;
    if (IsLiveObject(tubeColour))
        tubeColour->ShowFrame(drop->colour, true);
    if (IsLiveObject(pointerSprite))
        pointerSprite->ShowFrame(drop->colour, true);
}

void OGameWindow::ShowMisfireDrops()
{
    for (int i = 0; i < misfireDropCount; ++i)
        if (OClip* const drop = misfireDrops[static_cast<std::size_t>(i)]; IsLiveObject(drop))
            drop->SetVisible(i < model.ShotsLeft() - 1);
}

void OGameWindow::ShowScore()
{
    const int points = model.Score();
    int n = 1;
    for (int rest = points / 10; rest > 0; rest /= 10)
        ++n;
    const int c = (88 - 11 * n) / 2;
    int shown = 0;
    int rest = points;
    for (int i = 0; i < digitCount; ++i) {
        OClip* const digit = digits[static_cast<std::size_t>(i)];
        if (IsLiveObject(digit)) {
            digit->ShowFrame(rest % 10, true);
            digit->SetPosition(11 * (n - i) + c + 14, 105, -1);
            digit->SetVisible(true);
        }
        ++shown;
        rest /= 10;
        if (rest == 0)
            break;
    }
    for (int i = shown; i < digitCount; ++i)
        if (OClip* const digit = digits[static_cast<std::size_t>(i)]; IsLiveObject(digit))
            digit->SetVisible(false);
}
