#pragma once

#include "Ogroup.h"
#include "Oinput.h"

#include <string>

struct TextFont;
class OText;
class OWindow;

// The base of the interactive sprites (buttons, check boxes, edit fields). It keeps the
// state flags fed by the window's mouse and keyboard routing, turns every change of them
// into events, plays the control's sounds and passes each event up to the holding control
// or to the window's OnControlEvent. Capture and focus are held by the window, which
// routes its input to the control as an OInputTarget.
class OControl : public OGroup, public OInputTarget
{
public:
    // State flags.
    static constexpr int flagHover = 1;
    static constexpr int flagDown = 2;
    static constexpr int flagEnter = 4;
    static constexpr int flagFocused = 8;
    static constexpr int flagCaptured = 16;
    // Event codes passed to Notify and on to the window.
    static constexpr int eventEntered = 1;
    static constexpr int eventLeft = 2;
    static constexpr int eventFocusGained = 4;
    static constexpr int eventFocusLost = 8;
    static constexpr int eventCaptureGained = 16;
    static constexpr int eventCaptureLost = 32;
    static constexpr int eventPressed = 64;
    static constexpr int eventReleased = 128;
    static constexpr int eventEnterPressed = 256;
    static constexpr int eventEnterReleased = 512;
    static constexpr int eventClicked = 1024;

    OControl();

protected:
    ~OControl() override;

public:
    void Clear() override;
    OGraph* Clone() override;
    void SetVisible(bool value) override;

    // x and y are control-local.
    bool HitTest(int x, int y) override;
    virtual void SetText(const char* text);
    virtual void SetTextFont(const TextFont* font);
    virtual const char* GetText();
    virtual void UpdateState();
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void CaptureChanged(OGraph* newCapture) override;
    void OnMouseMove(int x, int y) override;
    void FocusChanged(OGraph* newFocus) override;
    void OnKeyDown(int key, int x, int y) override;
    void OnKeyUp(int key, int x, int y) override;
    void OnChar(int ch) override;
    // Pointing at the control gives it the focus when focusable; the keyboard may give
    // it the focus when either is set.
    bool AcceptsFocus() const override { return focusable || keyboardFocusable; }
    bool IsTabStop() const override { return focusable; }
    virtual void Notify(OControl* source, int code);

    // Either may be null or empty, which drops that sound.
    void SetSounds(const char* newHoverSound, const char* newClickSound);
    // Takes over the clip content of other, its sounds and whether it takes the focus.
    void CopyFrom(OControl* other);

    int lastState = 0;
    // Wave files played when the mouse enters and when the control is clicked; empty for none.
    std::string hoverSound;
    std::string clickSound;
    int state = 0;
    bool focusable = false;
    // The keyboard may give this control the focus (Tab, the arrows), though pointing at
    // it does not: a dialog's buttons show where Enter and Space act without taking the
    // keys away from an edit field the mouse passes over.
    bool keyboardFocusable = false;
};

// The push button: three animated faces cut from clip files (normal, hover, pressed)
// with a centred caption on top.
class OButton : public OControl
{
public:
    // The faces are runs of frames of one clip file; the default clip stands in when
    // clipPath is null or cannot be loaded.
    OButton(const char* caption, const char* clipPath, int normalFrame, int hoverFrame, int pressedFrame,
            bool focusable, const char* defaultClipPath);
    // Each face from its own clip file; a face whose file cannot be loaded takes a frame
    // of the default clip.
    OButton(const char* caption, const char* normalClip, const char* hoverClip, const char* pressedClip,
            bool focusable, const char* defaultClipPath);

protected:
    ~OButton() override;

public:
    void Clear() override;
    OGraph* Clone() override;
    // Any change inside the button repaints the button as a whole.
    void ReportChange(OGraph* drawn, bool hidden, RectD rect) override;
    void SetText(const char* text) override;
    void SetTextFont(const TextFont* font) override;
    const char* GetText() override;
    void UpdateState() override;

    // Takes over the content of other and finds the faces and the caption group among
    // the copied members.
    void CopyFrom(OButton* other);
    // The caption text inside the caption group; null when there is none.
    OText* Caption() const;

    OClip* normalFace = nullptr;
    OClip* hoverFace = nullptr;
    OClip* pressedFace = nullptr;
    OGroup* captionGroup = nullptr;

private:
    void AddCaption(const char* caption);
};

// A multi-state control made of ready-made looks, usually an unchecked and a checked
// button. It shows one look at a time (the current member), lets it handle the mouse and
// the keys, reports its events as its own and moves on to the next look on every click.
class OCheckbox : public OControl
{
public:
    // A look that is not a live object is built from the default clip: frames 0 to 2 for
    // the unchecked look, 3 to 5 for the checked one.
    OCheckbox(OControl* uncheckedLook, OControl* checkedLook, bool focusable, const char* defaultClipPath);

protected:
    ~OCheckbox() override;

public:
    bool HitTest(int x, int y) override;
    void SetText(const char* text) override;
    const char* GetText() override;
    void CaptureChanged(OGraph* newCapture) override;
    void OnMouseMove(int x, int y) override;
    void FocusChanged(OGraph* newFocus) override;
    void OnKeyDown(int key, int x, int y) override;
    void OnKeyUp(int key, int x, int y) override;
    void OnChar(int ch) override;
    // Reports the look's event as the check box's own, then mirrors the look's state,
    // and after a click shows the next look.
    void Notify(OControl* source, int code) override;

    void SetCheckState(int index);
    int GetCheckState() const;
    // The member shown now when it is a control; null otherwise.
    OControl* CurrentLook() const;
};

// The one-line text entry: a button whose caption is the edited text, with a blinking
// caret, horizontal scrolling that keeps the caret in view, a selection made with Shift
// and the arrows or by dragging, the editing keys, and copy, cut and paste through the
// clipboard. Its text is UTF-8, and the caret, the selection and every edit count whole
// characters (Utf8.h).
class OEdit : public OButton
{
public:
    // Values of selecting.
    static constexpr int selectingMouse = 1;
    static constexpr int selectingKeys = 2;

    OEdit(const char* text, const char* clipPath, int normalFrame, int hoverFrame, int pressedFrame,
          bool focusable, const char* defaultClipPath);

protected:
    ~OEdit() override;

public:
    void SetWindow(OWindow* newWindow) override;
    OGraph* Clone() override;
    // Also puts the caret at the end of a text given.
    void SetText(const char* text) override;
    void SetTextFont(const TextFont* font) override;
    void UpdateState() override;
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void OnMouseMove(int x, int y) override;
    void OnKeyDown(int key, int x, int y) override;
    void OnKeyUp(int key, int x, int y) override;
    void OnChar(int ch) override;

    int GetCaret() const { return caret; }
    // Moves the caret (limited to the text), scrolling the text by up to three characters
    // so that the caret stays inside the field, and extends the selection as the keys and
    // the mouse button held at that moment say.
    void SetCaret(int pos);
    void ExtendSelection(int pos);
    bool HasSelection() const;
    void ClearSelection();
    // Selects the whole text, the caret at its end.
    void SelectAll();
    void DeleteSelection();
    void DeleteChar(int pos);
    // Makes the caret as high as the text, within the field.
    void FitCaret();
    // The caret's clip inside the caption group; null when there is none.
    OClip* CaretClip() const;

    int caret = 0;
    bool caretDirty = true;
    int selecting = 0;

private:
    // Sets the caption's text without moving the caret.
    void SetCaptionText(const std::string& text);
    // The caption's text to edit: well-formed, so that no stray byte left of an edit can
    // join the bytes right of it into a new character (the count of characters, and so
    // the caret, stays as it was).
    std::string EditedText() const;
    // The index of the character under the control-local x.
    int CharAtControlX(int x);
};

// Adds one of the program's standard buttons to the window: the default button clip with
// faces from frames 0, 1 and 2 at (x, y), the face clip from path in front of it, and the
// button sound when sounds are on (SoundsOn). A face clip that cannot be loaded throws LoadFileError.
OButton* AddButton(OWindow* window, const char* path, double x, double y);
