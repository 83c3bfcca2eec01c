#pragma once

#include "BoardDraft.h"
#include "ChildProcess.h"
#include "Wnddialog.h"

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

class OBitmap;
class OButton;
class OEdit;
class OText;

// The board editor's window: the board on the play window's honeycomb, drawn with the
// game's stains, a palette of the six colours and the eraser, fields for the name, par,
// penalty and drop order, and buttons to save, try, undo and close. The mouse paints
// (the left button with the chosen colour, the right one clears); the arrow keys move a
// cursor over the cells and 1-6 paint there, 0 or Delete clear. Tab moves the keyboard
// over the fields and buttons and back to the board.
class OBoardEditor : public OWndDialog
{
public:
    static constexpr int width = 800;
    static constexpr int height = 600;
    // The eraser's place in the palette, after the six colours.
    static constexpr int eraser = -1;

    OBoardEditor(OWindow* owner, const TWindowCreation& creation) : OWndDialog(owner, creation) {}

    bool Create() override;
    bool DestroyScene() override;
    void Tick(std::uint32_t now) override;
    bool WantsTicks() const override;
    void OnMouseMove(int x, int y) override;
    void OnKeyDown(int key, int x, int y) override;
    void OnKeyUp(int key, int x, int y) override;
    void OnChar(int ch) override;
    void OnControlEvent(OGraph* control, int code) override;
    // A close with unsaved work asks first, unless it must not wait (closeAtOnce); the
    // work is kept in the recovery file either way.
    void QueryClose(bool* allow) override;

    // Set by the opener before Create: the board file, the draft it holds (empty for a new
    // file) and the program that tries a board.
    std::filesystem::path boardPath;
    TBoardDraft opened;
    std::filesystem::path tryProgram;
    // Set from any thread when the close must not wait for the player (a signal).
    std::atomic<bool>* closeAtOnce = nullptr;

    // Offers the work a former editor kept for this board; answered by the player.
    void OfferRecovery();

    // What the editor does, for the keys, the buttons and the tests.
    const TBoardEdit& Edit() const { return edit; }
    void PaintCell(int cell, int colour, int step = TBoardEdit::ownStep);
    void ChooseColour(int colour);
    int ChosenColour() const { return chosenColour; }
    void Undo();
    // Saves when the draft is a board; otherwise tells why not. Returns whether it saved.
    bool Save();
    // Writes the draft to a file of its own and plays it in the game; the editor waits.
    bool Try();
    bool Trying() const { return trying; }
    // Keeps unsaved work in the recovery file (and drops a recovery no longer needed).
    void KeepWork();
    // The display went away: the work is kept without a word to the window system.
    void KeepForLostDisplay();
    void ToggleFullScreen();

    // The cell whose picture holds the scene point; -1 off the board.
    static int CellAt(int x, int y);
    // The palette entry at the scene point: a colour, eraser, or -2 for none.
    static int PaletteAt(int x, int y);
    // "Drizzlewick board editor - " and the board's name, or its file's.
    std::string TitleText() const;

    std::array<OEdit*, 4> fields{};
    OButton* saveButton = nullptr;
    OButton* tryButton = nullptr;
    OButton* undoButton = nullptr;
    OButton* leaveButton = nullptr;
    OButton* closeButton = nullptr;
    OButton* minimiseButton = nullptr;
    // The note under the buttons; empty while it shows the keys.
    std::string statusText;

protected:
    ~OBoardEditor() override = default;

private:
    // A picture of the scene from its file, standing still; throws LoadFileError.
    OClip* AddSceneClip(const char* path, double x, double y, double z);
    // Brings the stains, the fields, the title and the status up to date with the draft.
    void ShowDraft();
    void ShowCursor();
    void ShowStatus(const std::string& text);
    // Takes what the fields hold now into the draft.
    void TakeFields();
    // The player leaves: straight away, or after a question when work is unsaved.
    void Leave();
    void Tell(const std::string& text);
    // Takes up the end of a try (main thread).
    void TryEnded();
    // Tab and Shift+Tab: over the fields and buttons in reading order, and the board after
    // the last one.
    void MoveKeyboard(bool forward);
    bool EditingField() const;

    TBoardEdit edit;
    std::array<OClip*, Board::colourTotal> stainTemplates{};
    std::array<OClip*, Board::cellCount> stains{};
    std::array<int, Board::cellCount> shownColours{};
    OBitmap* cursorRing = nullptr;
    OBitmap* chosenRing = nullptr;
    std::vector<OGraph*> statusLines;
    int chosenColour = 0;
    // The mouse paints while a button is held: with this colour, as one step.
    bool painting = false;
    int strokeColour = 0;
    int strokes = 0;
    int strokeX = 0;
    int strokeY = 0;
    bool leaveConfirmed = false;
    bool kept = false;
    bool trying = false;
    std::filesystem::path tryFile;
    TChildProcess trial;
};

// A question of the editor with Yes and No: its words wrapped over the small paper.
// Enter answers Yes, Esc and the desktop's close No.
class OWndEditorQuestion : public OWndDialog
{
public:
    static constexpr int width = 339;
    static constexpr int height = 259;

    OWndEditorQuestion(OWindow* owner, const TWindowCreation& creation) : OWndDialog(owner, creation) {}

    bool Create() override;
    void OnControlEvent(OGraph* control, int code) override;
    void QueryClose(bool* allow) override;

    // Set by the opener before Create.
    std::string text;
    std::function<void()> yes;
    std::function<void()> no;
    OButton* yesButton = nullptr;
    OButton* noButton = nullptr;

protected:
    ~OWndEditorQuestion() override = default;

private:
    bool answered = false;
};

// The editor's whole run for one board file, on the platform installed with
// OPlatform::SetCurrent.
class TBoardEditorRun
{
public:
    explicit TBoardEditorRun(std::filesystem::path file);

    // Reads the board file when there is one; false, with "file:line: reason", when it is
    // there but is not a board.
    bool Load(std::string& error);
    // Opens the editor window (and offers kept work); null when it cannot be made, with
    // failure holding the exit code.
    OBoardEditor* Open();
    // Opens the window and runs the message loop until it closes; the exit code.
    int Run();
    // From any thread: closes the editor at once, keeping unsaved work. False when no
    // platform is open to ask.
    bool RequestClose();
    void KeepForLostDisplay();

    std::filesystem::path path;
    TBoardDraft opened;
    std::filesystem::path tryProgram;
    OBoardEditor* window = nullptr;
    int failure = 0;

private:
    std::atomic<bool> closeAtOnce{false};
    std::atomic<TWindowId> windowId{0};
};
