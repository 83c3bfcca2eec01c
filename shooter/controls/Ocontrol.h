#pragma once

#include "Oclip.h"

#include <string>

struct TextFont;

// The base of the interactive sprites (buttons, check boxes, edit fields). It keeps the
// state flags fed by the window's mouse and keyboard routing, turns every change of them
// into events, plays the control's sounds and passes each event up to the holding control
// or to the window's OnControlEvent. Capture and focus are held by the window.
class OControl : public OClip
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
    void SetVisible(bool value) override;

    // x and y are control-local.
    virtual bool HitTest(int x, int y);
    virtual void SetText(const char* text);
    virtual void SetTextFont(const TextFont* font);
    virtual const char* GetText();
    virtual void UpdateState();
    virtual void CopyToClipboard();
    virtual void CutToClipboard();
    virtual void PasteFromClipboard();
    virtual void CaptureChanged(OControl* newCapture);
    virtual void OnMouseMove(int x, int y);
    virtual void FocusChanged(OControl* newFocus);
    virtual void OnKeyDown(int key, int x, int y);
    virtual void OnKeyUp(int key, int x, int y);
    virtual void OnChar(int ch);
    virtual void Notify(OControl* source, int code);

    // Either may be empty, which drops that sound.
    void SetSounds(const char* newHoverSound, const char* newClickSound);

    int lastState = 0;
    // Wave files played when the mouse enters and when the control is clicked; empty for none.
    std::string hoverSound;
    std::string clickSound;
    int state = 0;
    bool focusable = false;
};
