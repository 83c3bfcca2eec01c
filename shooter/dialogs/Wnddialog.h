#pragma once

// The pattern every dialog window of the game shares: how its owner opens it, and the
// pieces of its scene (the background, the centred question of a confirmation, the
// pointing sound of its buttons).

#include "Oclip.h"
#include "Oplatform.h"
#include "Owindow.h"

#include <functional>
#include <initializer_list>
#include <vector>

class OBitmap;
class OControl;
class OText;

// What the dialogs report to the window that opened them, which fills in what it wants to
// hear before the dialog's Create. A callback left empty is not called, so a dialog opened
// over no game acts on nothing but itself.
struct TDialogHooks
{
    // Start a new game: Yes to the restart question, the end of a result, a new level
    // given while nothing was scored.
    std::function<void()> restartGame;
    // Quit in the exit confirmation.
    std::function<void()> exitConfirmed;
    // OK in the options, with the sound setting as it now stands.
    std::function<void(bool on)> soundChosen;
    // Whether the game in play has a score, which a new level must not throw away unasked.
    std::function<bool()> gameScored;
    // The options closed after a new level was given during a scored game; formerLevel is
    // the level before it. The opener asks whether to give up the game.
    std::function<void(int formerLevel)> levelChangeAsked;
    // No to the restart question.
    std::function<void()> restartDeclined;
};

// The base of the dialogs: besides the mouse, the keyboard answers them. Enter presses
// the focused button, or else the confirming one; Esc presses the dismissing one; Tab,
// Shift+Tab and the arrow keys move a visible focus over the buttons and boxes in reading
// order, and Space presses the focused one. An edit field that holds the focus keeps the
// keys it edits with (the left and right arrows, Space as a character).
class OWndDialog : public OWindow
{
public:
    OWndDialog(OWindow* owner, const TWindowCreation& creation) : OWindow(owner, creation) {}

    void OnKeyDown(int key, int x, int y) override;

    // Presses the control as the keyboard does: it takes the focus, goes down and comes
    // up again, and a click is reported.
    void PressFromKeyboard(OControl* control);
    // Moves the focus to the next (or previous) control that takes it, in reading order,
    // round from the last to the first.
    void MoveFocus(bool forward);

    // Keeps the focus ring around the focused control, however the focus moved.
    void Tick(std::uint32_t now) override;

    // Set by the opener before Create.
    TDialogHooks hooks;
    // Enter and Esc press these; dismissButton may be none.
    OControl* confirmButton = nullptr;
    OControl* dismissButton = nullptr;
    // Once the player has moved the focus with the keys, a ring shows where it is; a
    // player who only points and clicks sees the dialog as it always was.
    bool keyboardUsed = false;
    OBitmap* focusRing = nullptr;

protected:
    ~OWndDialog() override = default;

    // Called at the end of building the scene: every control the dialog holds becomes
    // reachable from the keyboard.
    void SetKeyButtons(OControl* confirm, OControl* dismiss);

private:
    // Puts the ring around the control that holds the focus, or takes it away.
    void ShowFocusRing();

    const OGraph* ringAround = nullptr;
};

// The clip files of the dialogs' pictures and buttons, each named once: the dialogs
// build their scenes from these, and the play window loads every one of them at its start,
// so that a missing or damaged one is reported then, not when a dialog should open (a
// closing that would do nothing, a won game with no result).
namespace DialogArt {
inline constexpr const char* smallBackground = "DAT\\Obj\\p_small.dat";
inline constexpr const char* tallBackground = "DAT\\Obj\\p_setup.dat";
inline constexpr const char* helpBackground = "DAT\\Obj\\p_help.dat";
inline constexpr const char* journeysBackground = "DAT\\Obj\\p_boards.dat";
inline constexpr const char* exitPicture = "DAT\\Obj\\Exit.dat";
inline constexpr const char* exitHand = "DAT\\Obj\\ExitHand.dat";
inline constexpr const char* resultHeading = "DAT\\Obj\\Over.dat";
inline constexpr const char* optionsHeading = "DAT\\Obj\\setup.dat";
inline constexpr const char* scoresHeading = "DAT\\Obj\\top_10.dat";
inline constexpr const char* levelPlate = "DAT\\Obj\\levels.dat";
inline constexpr const char* scoresGrid = "DAT\\Obj\\setka.dat";
inline constexpr const char* yesButton = "DAT\\Buttons\\Yes.dat";
inline constexpr const char* noButton = "DAT\\Buttons\\No.dat";
inline constexpr const char* okButton = "DAT\\Buttons\\Ok.dat";
inline constexpr const char* cancelButton = "DAT\\Buttons\\Cancel.dat";
inline constexpr const char* playButton = "DAT\\Buttons\\Play.dat";
inline constexpr const char* quitButton = "DAT\\Buttons\\Quit.dat";
inline constexpr const char* moreButton = "DAT\\Buttons\\More.dat";
inline constexpr const char* clearButton = "DAT\\Buttons\\Clear.dat";
inline constexpr const char* retryButton = "DAT\\Buttons\\Retry.dat";
inline constexpr const char* nextButton = "DAT\\Buttons\\Next.dat";
inline constexpr const char* boardsButton = "DAT\\Buttons\\Boards.dat";
inline constexpr const char* endlessButton = "DAT\\Buttons\\Endless.dat";
inline constexpr const char* all[] = {
    smallBackground, tallBackground, helpBackground, exitPicture,   exitHand,          resultHeading,
    optionsHeading,  scoresHeading,  levelPlate,     scoresGrid,    yesButton,         noButton,
    okButton,        cancelButton,   playButton,     quitButton,    moreButton,        clearButton,
    retryButton,     nextButton,     boardsButton,   endlessButton, journeysBackground};
} // namespace DialogArt

// Frame style of every dialog: no caption, not resizable, a dialog frame.
constexpr int dialogFrameStyle = 7;

// The dialogs' paper is painted with corners rounded to this ellipse, and their windows are
// cut to the same outline.
constexpr int dialogCornerEllipse = 34;

// How a dialog of width x height is opened: the dialog frame on a white background.
constexpr TWindowCreation DialogCreation(int width, int height)
{
    return {
        .clientWidth = width, .clientHeight = height, .frameStyle = dialogFrameStyle, .backColour = 0xFFFFFF};
}

// Opens a dialog owned by owner: the construction with DialogCreation(width, height),
// then prepare(dialog) for what the opener hands it before Create, then Create. A dialog
// that cannot be built or whose scene cannot be loaded is closed again, and null comes
// back; the owner goes on.
template <typename TDialog, typename TPrepare>
TDialog* OpenDialog(OWindow* owner, int width, int height, TPrepare prepare)
{
    auto* const dialog = new TDialog(owner, DialogCreation(width, height));
    if (dialog->createState != OWindow::createOk) {
        dialog->Close();
        return nullptr;
    }
    // Cut to the paper's rounded corners, so that what lies behind the dialog shows there;
    // where the window system cannot shape windows, the corners show its background colour.
    if (OPlatform* const platform = OPlatform::Current())
        platform->SetRoundedOutline(dialog->PlatformWindow(), dialogCornerEllipse, dialogCornerEllipse);
    // The desktop lists every window of the game under its name.
    dialog->SetTitle("Drizzlewick");
    prepare(*dialog);
    bool created = false;
    try {
        created = dialog->Create();
    } catch (const LoadFileError&) {
        created = false;
    }
    if (!created) {
        dialog->Close();
        return nullptr;
    }
    return dialog;
}

template <typename TDialog> TDialog* OpenDialog(OWindow* owner, int width, int height)
{
    return OpenDialog<TDialog>(owner, width, height, [](TDialog&) {});
}

// The control after (or before) current among controls in reading order (by line, then
// from left to right), round from the last to the first; the first (or the last) when
// current is none of them, and none when there are no controls.
OControl* NextInReadingOrder(std::vector<OControl*> controls, const OControl* current, bool forward);

// The ring the keyboard's focus shows around a control: a rounded frame in the warm orange
// of the dialogs' edges, margin pixels outside the control, added to the window in front
// of it. The window owns it.
OBitmap* AddFocusRing(OWindow* window, const OGraph* around);

// The dialog's background picture at its top left, behind everything, standing still.
OClip* AddDialogBackground(OWindow* dialog, const char* path);

// A confirmation's question: black "Courier New" 30, bold, centred across the dialog
// and a third of the way down.
OText* AddConfirmationText(OWindow* dialog, const char* text);

// A text of the dialog at (x, y) in "Courier New" of the given height, weight and colour.
OText* AddDialogText(OWindow* dialog, const char* text, double x, double y, int height, int weight,
                     std::uint32_t colour);

// The pointer entered one of the dialog's sounding buttons: "WAV\over.wav", unless sound
// is off or another sound still plays.
void PlayPointingSound(const OGraph* control, int code, std::initializer_list<const OControl*> sounding);

// The dialog's animation pace, in ticks per second, unless its own differs.
constexpr int dialogTickRate = 12;
