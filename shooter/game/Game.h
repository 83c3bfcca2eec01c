#pragma once

#include "Ball.h"
#include "Board.h"
#include "KeyAim.h"
#include "Owindow.h"

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class OButton;
class OControl;

// The shooter's play window and the game it carries: the honeycomb of 255 cells, the
// launcher, the drop in flight, matching, falls, scoring and penalties, and around them
// the scene, the displays, the input and the dialogs. Everything that moves on the board
// is driven from Tick, one engine tick at a time, and the same object runs the game on
// screen and off screen in the headless simulator.
//
// The rules live in GameBoard.cpp (the board and the tick), GameFlight.cpp (aiming and
// flight), GameMatch.cpp (matching and falls), GameScoring.cpp (scoring, penalties and
// the end of a game) and GameSave.cpp (the saved game); the window in GameWindow.cpp.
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
    static constexpr double launcherRadius = Board::launcherRadius;
    // Pixels a drop flies per tick.
    static constexpr int dropSpeed = Board::dropSpeed;
    // A drop whose top is above this line sticks; one that sticks with its bottom below
    // bottomY loses the game.
    static constexpr double ceilingY = Board::ceilingY;
    static constexpr double bottomY = Board::bottomY;
    // A drop sticks when its top left corner comes closer than this to a ball's.
    static constexpr int touchDistance = Board::touchDistance;
    // How far from the pivot the keyboard's aim shows the pointer sprite.
    static constexpr double keyAimRadius = 250;

    explicit OGameWindow(OWindow* owner);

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
    void OnControlEvent(OControl* control, int code) override;
    // A close that does not come from the game's own exit flow (the window manager's
    // close, logging out, a signal) keeps the game as Quit in the exit confirmation
    // does: the window closes once the board is idle and the game is saved.
    void QueryClose(bool* allow) override;

    // Board geometry and the pure rules, those of the rules model (Board.h).
    static TScenePoint CellPosition(int cell) { return Board::CellPosition(cell); }
    static TScenePoint VelocityTowards(int fromX, int fromY, int toX, int toY, int speed)
    {
        return Board::VelocityTowards(fromX, fromY, toX, toY, speed);
    }
    static TScenePoint FireVelocity(int fromX, int fromY, int x, int y)
    {
        return Board::FireVelocity(fromX, fromY, x, y);
    }
    static bool Touches(int dropX, int dropY, int ballX, int ballY)
    {
        return Board::Touches(dropX, dropY, ballX, ballY);
    }
    static bool InFireArea(int x, int y) { return Board::InFireArea(x, y); }
    static bool MeetsWall(double x, double width, double vx) { return Board::MeetsWall(x, width, vx); }
    static bool SticksTooLow(double y) { return Board::SticksTooLow(y); }
    static int Neighbours(int cell, std::array<int, 6>& found) { return Board::Neighbours(cell, found); }
    // The tube frame that points at (x, y) from the pivot; -1 or 17 lie outside the tube.
    static int AimFrame(int x, int y, double pivotX, double pivotY)
    {
        return Board::AimFrame(x, y, pivotX, pivotY);
    }
    template <typename TIsEmpty> static int NearestEmptyCellWhere(TIsEmpty isEmpty, int x, int y)
    {
        return Board::NearestEmptyCellWhere(isEmpty, x, y);
    }

    // Board model and drops.
    void ResetGameState();
    void NewBoard();
    void BuildFillOrder(int lines);
    void MakeCurrentBall(int index);
    void PrepareNextBall(int index);
    void RestartGame();
    // Releases every ball of the game: the board, the drop and the prepared preview.
    void ReleaseBalls();

    // Launcher, aiming and flight.
    // Turns the tube towards (x, y) and moves an armed drop with it.
    void Aim(int x, int y);
    int NearestEmptyCell(int x, int y) const;
    TScenePoint LauncherSpot(double degrees) const;
    // Where the armed drop sits while the tube shows frame.
    TScenePoint LauncherSpotForFrame(int frame) const;
    void Fire(int x, int y);
    // Returns false when the game was lost and the tick must end at once.
    bool FlightStep();
    void ArmLauncher();

    // Aiming and firing without the mouse. The keys turn the aim from where the pointer
    // pointed when they took over; the tube, the armed drop and the pointer sprite follow
    // the point the aim names, and Space fires at it as a click there would.
    TScenePoint KeyAimPoint() const;
    void TurnAim(int direction);
    void StopTurningAim(int direction);
    // Fires along the current aim: at the pointer when the mouse aimed last, else at the
    // keyboard's aim point.
    void FireAlongAim();

    // Matching and falling.
    void FloodMark(int column, int row, int colour);
    void RemovalStep();
    void ResolveShot();

    // Scoring, misfires, penalties and the end of a game.
    void ScoreMatch();
    void CountMisfire(std::uint32_t now);
    void StartPenalty(int lines);
    // What a shift step leaves of the tick.
    enum class TShiftOutcome
    {
        GoOn,
        PassStarted,
        Lost
    };
    TShiftOutcome ShiftStep();
    void CheckLostColours();
    void EndGame(bool won);
    // The end of a game on the main thread: a new game at once when nothing was scored,
    // else the result window.
    void ShowResult();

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

    // The saved game: its text, and the file "state.dat" in the program's folder.
    std::string SaveGameText() const;
    // Rebuilds the game from a saved text; false (with a clean, empty game state) when the
    // text breaks the rules of the file.
    bool RestoreGameText(std::string_view text);
    // Returns whether the game was written (or AutoSave is off); reason says why not.
    bool SaveGame(std::error_code* reason = nullptr) const;
    bool RestoreGame();

    // Game state.
    std::array<OBall*, cellCount> cells{};
    OBall* currentBall = nullptr;
    OBall* nextBall = nullptr;
    bool nextReady = false;
    std::array<OBall*, colourTotal> ballTemplates{};
    std::array<OBall*, colourTotal> colourList{};
    int colourCount = colourTotal;
    int score = 0;
    int shotsLeft = 0;
    int penaltyInterval = 0;
    bool busy = false;
    int shotResult = 0;
    std::array<int, cellCount> fillOrder{};
    int fillCount = 0;
    int fillTotal = 0;
    std::deque<int> removalQueue;
    int removalPace = 0;
    int removalVariant = 0;
    std::vector<int> shiftQueue;
    bool penaltyActive = false;
    int shiftPassesLeft = 0;
    int penaltyLines = 0;
    std::uint32_t pauseStart = 0;
    int floodCount = 0;
    bool gameOverPending = false;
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
    double pivotX = 397;
    double pivotY = 543;
    // How the last game ended: true for a win.
    bool gameWon = false;

    // The scene's displays; off screen and in tests some may be missing.
    std::array<OClip*, digitCount> digits{};
    OClip* pointerSprite = nullptr;
    OButton* helpButton = nullptr;
    OButton* minimiseButton = nullptr;
    OButton* closeButton = nullptr;
    OButton* restartButton = nullptr;
    OButton* optionsButton = nullptr;
    OButton* scoresButton = nullptr;
    OClip* savingSign = nullptr;
    OClip* levelSign = nullptr;
    OClip* tube = nullptr;
    OClip* tubeColour = nullptr;
    std::array<OClip*, misfireDropCount> misfireDrops{};

    TKeyAim keyAim;
    // The keyboard (or a gamepad) aimed last; a mouse move gives the aim back to the mouse.
    bool aimByKeys = false;

    // The time of the tick being run, or of the last one; new balls start their frame
    // timing from it, so that a window ticked with simulated time stays on that clock.
    std::uint32_t tickTime = 0;

private:
    bool Stick(int dropX, int dropY);
    void AddBallStep();
    // Handles every ball of the board by its state; returns true when the board is idle.
    bool ScanCells();
    void AddBall(OBall* ball);
    OBall* CloneColour(int index);
    int DrawColourIndex() const;
    // The position in colourList of a ball's colour, searching all six entries; -1 when
    // there is none.
    int ColourPosition(const OBall* ball) const;
    void ReleaseCell(int cell);
    // Hands pending work (the end of a game, the exit) to the main thread: a key-down
    // message with key code 0 posted to this window.
    void PostWakeUp();
    // A clip of the scene from its file, added hidden and still; throws LoadFileError.
    OClip* AddSceneClip(std::string_view path, double x, double y, double z);
    OButton* AddPictureButton(const char* path, int pressedFrame);
    // What every dialog's opening shares once it is open: the pointer is the arrow.
    void DialogOpened();
    // Answers the open dialogs for a close from the desktop: the result window as OK
    // does (the score is kept under the name it shows), every other one as the window
    // manager's close of it would.
    void AnswerDialogsForClose();
    // Moves the tube and the armed drop to the keyboard's aim.
    void ShowKeyAim();
    // The keyboard's aim starts where the pointer points.
    void TakeAimFromPointer();
};
