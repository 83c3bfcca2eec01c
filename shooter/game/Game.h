#pragma once

#include "BoardFile.h"
#include "GameModel.h"
#include "KeyAim.h"
#include "Oclip.h"
#include "Owindow.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class OBitmap;
class OButton;
class OControl;
class OText;

// A value of the rules model read, and set when Set is given, as a member of a window.
template <auto Get, auto Set = nullptr> class TModelValue
{
public:
    using TValue = std::invoke_result_t<decltype(Get), const TGameModel&>;

    explicit TModelValue(TGameModel& model) : model(model) {}
    TModelValue(const TModelValue&) = delete;

    operator TValue() const { return (model.*Get)(); }
    TModelValue& operator=(TValue value) requires(!std::is_null_pointer_v<decltype(Set)>)
    {
        (model.*Set)(value);
        return *this;
    }

private:
    TGameModel& model;
};

// The shooter's play window: the scene, the displays, the input and the dialogs around
// the game of the rules model (TGameModel), which it ticks and shows. Each stain of the
// game has a sprite that shows its look and place; the sprites neither move nor animate
// by themselves. The same window runs on screen and in the headless tests.
class OGameWindow : public OWindow
{
public:
    static constexpr int columns = Board::columns;
    static constexpr int rows = Board::rows;
    static constexpr int cellCount = Board::cellCount;
    // The distance between neighbouring cells of a row, and between rows.
    static constexpr int cellSize = Board::cellSize;
    static constexpr int colourTotal = Board::colourTotal;
    static constexpr int misfireDropCount = 5;
    static constexpr int digitCount = 8;
    // The play area: a click inside fires, the pointer inside becomes a drop.
    static constexpr int areaLeft = Board::areaLeft;
    static constexpr int areaRight = Board::areaRight;
    static constexpr int areaTop = Board::areaTop;
    static constexpr int areaBottom = Board::areaBottom;
    // The pointer becomes the sprite down to here.
    static constexpr int pointerBottom = 495;
    // How far from the pivot the keyboard's aim shows the pointer sprite.
    static constexpr double keyAimRadius = 250;

    OGameWindow(OWindow* owner, const TWindowCreation& creation);

protected:
    ~OGameWindow() override;

public:
    bool Create() override;
    bool DestroyScene() override;
    void Tick(std::uint32_t now) override;
    bool WantsTicks() const override;
    void OnMouseMove(int x, int y) override;
    void OnKeyDown(int key, int x, int y) override;
    void OnKeyUp(int key, int x, int y) override;
    void OnControlEvent(OGraph* control, int code) override;
    // A close that does not come from the game's own exit flow (the window manager's
    // close, logging out, a signal) keeps the game as Quit in the exit confirmation
    // does, but at once: the board's pending work is done without being shown, the
    // settled game is saved, and the window goes.
    void QueryClose(bool* allow) override;
    // The display has gone: the game and a result not yet taken are kept in their files as
    // the desktop's close keeps them, but without a word to the window system. Called with
    // EngineLock held, from whichever thread noticed.
    void KeepForLostDisplay();

    // Board geometry and the pure rules, those of the rules model (Board.h).
    static TScenePoint CellPosition(int cell) { return Board::CellPosition(cell); }
    static int AimFrame(int x, int y, double pivotX, double pivotY)
    {
        return Board::AimFrame(x, y, pivotX, pivotY);
    }
    static TScenePoint LauncherSpot(double degrees) { return Board::LauncherSpot(degrees); }
    static bool InFireArea(int x, int y) { return Board::InFireArea(x, y); }

    // The game the window shows and plays.
    const TGameModel& Model() const { return model; }
    TGameModel& Model() { return model; }

    // A new game; the game's state back to none, with no level change waiting; every stain
    // of the game gone. Each shows the game as it leaves it.
    void RestartGame();
    void ResetGameState();
    void ReleaseBalls();

    // Turns the tube towards (x, y) and moves an armed drop with it.
    void Aim(int x, int y);
    // Fires the armed drop by a click at (x, y).
    void Fire(int x, int y);

    // Aiming and firing without the mouse. The keys turn the aim from where the pointer
    // pointed when they took over; the tube, the armed drop and the pointer sprite follow
    // the point the aim names, and Space fires at it as a click there would.
    TScenePoint KeyAimPoint() const;
    void TurnAim(int direction);
    void StopTurningAim(int direction);
    // Fires along the current aim: at the pointer when the mouse aimed last, else at the
    // keyboard's aim point.
    void FireAlongAim();

    // The end of a game on the main thread: a new game at once when nothing was scored,
    // else the result window.
    void ShowResult();

    // Takes up what the game reported (sounds, the score, the end of a game, ...) and
    // brings the stains' sprites up to date with the game.
    void ShowGame();
    // The sprite that shows the stain with this id; nullptr when it has none.
    OClip* SpriteOf(std::uint32_t id) const;

    // The keyboard's way to the six buttons: Tab and Shift+Tab move a focus, shown by the
    // dialogs' ring, over them in reading order; Enter or Space press the focused one. The
    // aim's keys and the mouse give the keyboard back to the aim.
    void MoveButtonFocus(bool forward);
    void DropButtonFocus();
    void PressFocusedButton();
    // The button the keyboard's focus is on; none while the keys aim.
    OButton* FocusedButton() const;

    // Displays that follow the game state.
    void RefreshDisplay();
    void ShowScore();
    void ShowMisfireDrops();
    void ShowCurrentColour();
    // Over the board the pointer is the drop-shaped sprite; elsewhere the arrow.
    void UpdatePointer();
    // The hover and click sound of the six buttons, or none.
    void SetButtonSounds(bool on);
    // F11 or Alt+Enter: the scene as large as the screen allows, or back in its window.
    void ToggleFullScreen();

    // The dialogs, owned by this window. Each returns whether it opened.
    bool OpenHelp();
    bool OpenOptions();
    bool OpenScores();
    bool OpenExitConfirmation();
    bool OpenRestartConfirmation();

    // The saved game: its text, and the file "state.dat" in the player's folder.
    std::string SaveGameText() const { return model.SaveGameText(); }
    // Rebuilds the game from a saved text, by the rules of the level chosen, and shows it;
    // false (with a clean, empty game state) when the text breaks the rules of the file.
    bool RestoreGameText(std::string_view text);
    // Returns whether the game was written (or AutoSave is off); reason says why not.
    bool SaveGame(std::error_code* reason = nullptr) const;
    bool RestoreGame();
    // The endless game's rules at the level the player has chosen.
    static TGameRules ChosenRules();

    // A hand-made board played instead of the endless game. Set before Create: the window
    // opens on the board, continued from where it was left when it is the board last
    // played, and nothing of the endless game (its saved game, its scores) is touched.
    struct TBoardPlay
    {
        TBoardDesign design;
        std::filesystem::path file;
        // Drops fired since the board started.
        int shots = 0;
        // What the journeys' progress knows the board by; empty for a board played on its own.
        std::string key;
    };
    std::optional<TBoardPlay> board;
    // The board from its start again, at once.
    void RestartBoard();
    // The journeys (J, the gamepad's X, the Boards button): choosing a board plays it in this
    // window, the endless game kept in its file meanwhile; Endless takes that game up again.
    bool OpenJourneys();
    void PlayJourneyBoard(const std::string& key, const TBoardDesign& design,
                          const std::filesystem::path& file);
    void PlayEndlessGame();
    // The board after the one in play, in the journeys' order; false at the last one.
    bool PlayNextBoard();
    // The player's file that keeps the game in play: the endless game's, or the board's.
    std::filesystem::path SavedGamePath() const;

private:
    TGameModel model;

public:
    // Values of the game that the dialogs read (and some set) as members of the window.
    TModelValue<&TGameModel::Score, &TGameModel::SetScore> score{model};
    TModelValue<&TGameModel::Busy> busy{model};
    // The end of a game waits to be taken up on the main thread.
    TModelValue<&TGameModel::GameOverPending, &TGameModel::SetGameOverPending> gameOverPending{model};
    // The player confirmed the exit: the game is saved and the window closes as soon as
    // the board is idle (closePending).
    bool exitRequested = false;
    bool closePending = false;
    // The game is saved and the window's close is the exit flow's own.
    bool closeConfirmed = false;
    // The desktop asked the window to close: dialogs that come up on the way out are
    // answered at once.
    bool desktopClose = false;
    // The level before a change made in the options during a scored game, plus one; 0
    // when no change waits for the restart confirmation.
    int pendingLevelChange = 0;
    // The tube turns about the game's pivot.
    static constexpr double pivotX = Board::pivotX;
    static constexpr double pivotY = Board::pivotY;

    // The scene's displays; off screen and in tests some may be missing.
    std::array<OClip*, digitCount> digits{};
    OClip* pointerSprite = nullptr;
    OButton* helpButton = nullptr;
    OButton* minimiseButton = nullptr;
    OButton* closeButton = nullptr;
    OButton* restartButton = nullptr;
    OButton* optionsButton = nullptr;
    OButton* scoresButton = nullptr;
    OButton* boardsButton = nullptr;
    OClip* savingSign = nullptr;
    OClip* levelSign = nullptr;
    OClip* tube = nullptr;
    OClip* tubeColour = nullptr;
    std::array<OClip*, misfireDropCount> misfireDrops{};
    // The ring around the button the keyboard's focus is on.
    OBitmap* buttonRing = nullptr;
    // On a board, its name and the shots against its par, where the level sign is otherwise,
    // under the card's own heading.
    OText* boardCaption = nullptr;
    OClip* boardHeading = nullptr;

    TKeyAim keyAim;
    // The keyboard (or a gamepad) aimed last; a mouse move gives the aim back to the mouse.
    bool aimByKeys = false;

    // The time of the tick being run, or of the last one; a window ticked with simulated
    // time starts its game on that clock.
    std::uint32_t tickTime = 0;

private:
    OButton* focusedButton = nullptr;
    // The sprites of the stains, by the stains' ids; the colours' clips they are cloned from.
    std::map<std::uint32_t, OClip*> sprites;
    std::array<OClip*, colourTotal> stainTemplates{};
    // Kept from tick to tick, so that bringing the sprites up to date reuses their room.
    std::vector<const TStain*> stainOrder;
    std::vector<OClip*> goneSprites;
    void ShowStain(OClip* sprite, const TStain& stain);
    bool ShowRestored(bool restored);
    // Hands pending work (the end of a game, the exit) to the main thread: a key-down
    // message with key code 0 posted to this window.
    void PostWakeUp();
    // A clip of the scene from its file, added hidden and still; throws LoadFileError.
    OClip* AddSceneClip(std::string_view path, double x, double y, double z);
    OButton* AddPictureButton(const char* path, int pressedFrame);
    // What every dialog's opening shares once it is open: the pointer is the arrow.
    void DialogOpened();
    // Saves the game, and tells the player (over over) why it could not be saved.
    void SaveGameOrTell(const OWindow* over) const;
    // Brings the game to rest for a close from outside: the board's work done at once, an
    // ended game taken up.
    void SettleForClose();
    // Answers the open dialogs for a close from the desktop: the result window as OK
    // does (the score is kept under the name it shows), every other one as the window
    // manager's close of it would.
    void AnswerDialogsForClose();
    // Moves the tube and the armed drop to the keyboard's aim.
    void ShowKeyAim();
    // The keyboard's aim starts where the pointer points.
    void TakeAimFromPointer();
    // The board's name and shots, brought up to date, and the window's title.
    void ShowBoardCaption();
    // A cleared board of the journeys goes into the progress; whether it is a new best.
    bool RecordBoardClear();
    // The saved board: its file, the shots, the fixed drops dealt, then the model's text.
    std::string SavedBoardText() const;
    bool RestoreBoardText(std::string_view text);
};
