#pragma once

class OGraph;

// What a window routes its mouse and keyboard input to. The window holds its input
// targets as the scene objects they are (the objects it was given, its capture and its
// focus) and asks each for this interface; an object that does not offer it takes no
// input. Positions are local to the target.
class OInputTarget
{
public:
    // Whether the local point belongs to the target.
    virtual bool HitTest(int x, int y) = 0;
    virtual void OnMouseMove(int x, int y) = 0;
    virtual void OnKeyDown(int key, int x, int y) = 0;
    virtual void OnKeyUp(int key, int x, int y) = 0;
    virtual void OnChar(int ch) = 0;
    virtual void CopyToClipboard() = 0;
    virtual void CutToClipboard() = 0;
    virtual void PasteFromClipboard() = 0;
    // The window's capture (or focus) went to newHolder, null for none: told to the
    // former holder and to the new one.
    virtual void CaptureChanged(OGraph* newHolder) = 0;
    virtual void FocusChanged(OGraph* newHolder) = 0;
    // Whether the target may hold the focus at all, and whether Tab gives it the focus.
    virtual bool AcceptsFocus() const = 0;
    virtual bool IsTabStop() const = 0;

protected:
    ~OInputTarget() = default;
};

// The input interface of a live scene object; null when the object is gone or takes no
// input.
OInputTarget* InputTargetOf(OGraph* object);
