// OWindow: the platform's messages, and the routing of the mouse and the keys to the
// window's input targets (capture, focus, the drag area).

#include "Oinput.h"
#include "Oplatform.h"
#include "Owindow.h"
#include "OwindowParts.h"
#include "VirtualKeys.h"

#include <algorithm>
#include <functional>
#include <vector>

using WindowParts::OnMainThread;
using WindowParts::WindowList;

// A pointer kept from earlier, such as capture or focus, may outlast its object, so IsLiveObject
// comes before the dynamic_cast, which reads the object itself. A dead object and one that takes
// no input both give null.
OInputTarget* InputTargetOf(OGraph* object)
{
    return IsLiveObject(object) ? dynamic_cast<OInputTarget*>(object) : nullptr;
}

// The former holder hears of the change while capture still names it, the new one only once
// capture has changed. Setting the holder that is already there does nothing. Callers such as
// OnDestroy, run under HandleEvent, hold the lock already, so EngineLock has to be recursive.
void OWindow::SetCapture(OGraph* control)
{
    const std::scoped_lock guard(EngineLock());
    if (control == capture)
        return;
    if (OInputTarget* const former = InputTargetOf(capture))
        former->CaptureChanged(control);
    capture = control;
    // The window system's capture follows on the main thread; a control hidden by a tick
    // leaves it to the next presentation.
    if (OPlatform* const platform = OPlatform::Current(); platform && platformWindow) {
        if (OnMainThread()) {
            platform->SetMouseCapture(platformWindow, control != nullptr);
        } else {
            capturePending = true;
            platform->PostPresent(platformWindow);
        }
    }
    if (OInputTarget* const target = InputTargetOf(control))
        target->CaptureChanged(control);
}

// Null clears the focus; a control that is dead, takes no input or refuses the focus leaves it
// where it was. As with the capture, the former holder is told before the change and the new one
// after it.
void OWindow::SetFocus(OGraph* control)
{
    const std::scoped_lock guard(EngineLock());
    OInputTarget* const target = InputTargetOf(control);
    if (control && !(target && target->AcceptsFocus()))
        return;
    if (control == focus)
        return;
    if (OInputTarget* const former = InputTargetOf(focus))
        former->FocusChanged(control);
    focus = control;
    if (target)
        target->FocusChanged(control);
}

// Controls are tried in list order from the one after the current holder, without wrapping round:
// past the last tab stop the focus is cleared, and the next call starts from the beginning. With
// two tab stops the focus goes first, second, none, first.
void OWindow::FocusNext()
{
    const std::scoped_lock guard(EngineLock());
    // The top-level control that holds the focus, perhaps through a member of it.
    const OGraph* top = IsLiveObject(focus) ? focus : nullptr;
    while (top && IsLiveObject(top->parent))
        top = top->parent;
    auto from = controls.begin();
    if (top)
        if (const auto found = std::find(controls.begin(), controls.end(), top); found != controls.end())
            from = found + 1;
    for (auto it = from; it != controls.end(); ++it) {
        if (!IsLiveObject(*it))
            continue;
        const OInputTarget* const target = InputTargetOf(*it);
        if (target && target->IsTabStop()) {
            SetFocus(*it);
            return;
        }
    }
    SetFocus(nullptr);
}

void OWindow::GetCursorScenePos(int& x, int& y)
{
    OPlatform* const platform = OPlatform::Current();
    const TPoint pointer = platform && platformWindow ? platform->GetPointerPos(platformWindow) : TPoint{};
    SceneFromClient(pointer.x, pointer.y, x, y);
}

void OWindow::SetDragArea(int left, int top, int right, int bottom)
{
    const std::scoped_lock guard(EngineLock());
    dragRect = {left, top, right, bottom};
}

// In a client area 1600 wide that shows a scene 800 wide, x 500 becomes 250. A client size of zero
// would mean a division by zero, so the coordinate then passes through unchanged.
void OWindow::SceneFromClient(int x, int y, int& sceneX, int& sceneY) const
{
    sceneX = clientWidth > 0 ? static_cast<int>(x * sceneWidth / clientWidth) : x;
    sceneY = clientHeight > 0 ? static_cast<int>(y * sceneHeight / clientHeight) : y;
}

void OWindow::ToLocal(const OGraph* control, int x, int y, int& localX, int& localY)
{
    localX = static_cast<int>(x - control->absPos.x);
    localY = static_cast<int>(y - control->absPos.y);
}

// The right and bottom edges lie outside: with left 0 and right 100, x 99 is in the area and 100
// is not. A control hit inside the area takes the point away from dragging, so it can still be
// pressed.
bool OWindow::IsDragPoint(int x, int y)
{
    const std::scoped_lock guard(EngineLock());
    int sceneX = 0;
    int sceneY = 0;
    SceneFromClient(x, y, sceneX, sceneY);
    const bool inArea = sceneX >= dragRect.left && sceneX < dragRect.right && sceneY >= dragRect.top &&
                        sceneY < dragRect.bottom;
    if (!inArea)
        return false;
    for (OGraph* const object : controls) {
        OInputTarget* const control = InputTargetOf(object);
        if (!control)
            continue;
        int localX = 0;
        int localY = 0;
        ToLocal(object, sceneX, sceneY, localX, localY);
        if (control->HitTest(localX, localY))
            return false;
    }
    return true;
}

void OWindow::OnCaptureLost()
{
    SetCapture(nullptr);
}

// x and y are scene coordinates, already converted by HandleMessage. The holder of the capture
// gets the move without a hit test, so it also hears of a pointer that has left it.
void OWindow::OnMouseMove(int x, int y)
{
    const std::scoped_lock guard(EngineLock());
    int localX = 0;
    int localY = 0;
    if (OInputTarget* const held = InputTargetOf(capture)) {
        ToLocal(capture, x, y, localX, localY);
        held->OnMouseMove(localX, localY);
        // A pointer that jumps from one control straight onto another only makes the
        // first let go; the control now under it must hear of the same move, or it
        // would hold no capture when the button goes down, and the click would be lost.
        if (capture)
            return;
    }
    // A copy, because a control may add or remove controls.
    for (OGraph* const object : std::vector<OGraph*>(controls)) {
        // The copy may still name a control that an earlier one has just removed, so each is
        // checked for life only when its turn comes.
        OInputTarget* const control = InputTargetOf(object);
        if (!control)
            continue;
        ToLocal(object, x, y, localX, localY);
        if (!control->HitTest(localX, localY))
            continue;
        control->OnMouseMove(localX, localY);
        if (capture)
            break;
    }
}

// Clipboard keys are tried first and go to the capture holder, else to the focused control. Mouse
// buttons reach only the capture holder, and a press without one is dropped. Other keys go to the
// focused control, Tab included, so FocusNext runs here only when nothing has the focus.
void OWindow::OnKeyDown(int key, int x, int y)
{
    const std::scoped_lock guard(EngineLock());
    OPlatform* const platform = OPlatform::Current();
    const auto held = [platform](int virtualKey) { return platform && platform->IsKeyDown(virtualKey); };
    const bool control = held(VirtualKey::Control);
    const bool shift = held(VirtualKey::Shift);
    OInputTarget* const captured = InputTargetOf(capture);
    OInputTarget* const focused = InputTargetOf(focus);
    OInputTarget* const target = captured ? captured : focused;
    const bool button =
        key == VirtualKey::LeftButton || key == VirtualKey::RightButton || key == VirtualKey::MiddleButton;
    int localX = 0;
    int localY = 0;
    if ((shift && key == VirtualKey::Insert) || (control && (key == 'V' || key == 'v'))) {
        if (target)
            target->PasteFromClipboard();
    } else if (control && (key == VirtualKey::Insert || key == 'C' || key == 'c')) {
        if (target)
            target->CopyToClipboard();
    } else if (control && (key == 'X' || key == 'x')) {
        if (target)
            target->CutToClipboard();
    } else if (button) {
        if (captured) {
            ToLocal(capture, x, y, localX, localY);
            captured->OnKeyDown(key, localX, localY);
        }
    } else if (focused) {
        ToLocal(focus, x, y, localX, localY);
        focused->OnKeyDown(key, localX, localY);
    } else if (key == VirtualKey::Tab) {
        FocusNext();
    }
}

void OWindow::OnKeyUp(int key, int x, int y)
{
    const std::scoped_lock guard(EngineLock());
    const bool button =
        key == VirtualKey::LeftButton || key == VirtualKey::RightButton || key == VirtualKey::MiddleButton;
    // The release goes to whoever holds the capture or the focus now, which need not be the
    // control that got the press.
    OGraph* const holder = button ? capture : focus;
    OInputTarget* const target = InputTargetOf(holder);
    if (!target)
        return;
    int localX = 0;
    int localY = 0;
    ToLocal(holder, x, y, localX, localY);
    target->OnKeyUp(key, localX, localY);
}

void OWindow::OnChar(int ch)
{
    const std::scoped_lock guard(EngineLock());
    if (OInputTarget* const focused = InputTargetOf(focus))
        focused->OnChar(ch);
}

void OWindow::HandleEvent(const TPlatformEvent& event)
{
    const std::scoped_lock guard(EngineLock());
    // OnDestroy sets platformWindow to 0, so without this test an event for no window could be
    // handed to a destroyed one still in the list.
    if (event.window == 0)
        return;
    const std::vector<OWindow*>& windows = WindowList();
    const auto found = std::find_if(windows.begin(), windows.end(), [&event](const OWindow* window) {
        return window->platformWindow == event.window;
    });
    if (found != windows.end())
        (*found)->HandleMessage(event);
    // Input and the messages a window posts itself may set something moving; a repaint or
    // a presentation, which the engine's own rounds ask for, does not.
    if (event.kind != TEventKind::Present && event.kind != TEventKind::Paint)
        WindowParts::WakeEngine();
}

void OWindow::HandleMessage(const TPlatformEvent& event)
{
    eventTime = event.time;
    int x = 0;
    int y = 0;
    // Converted once for every kind of event, because the input handlers called below all expect
    // scene coordinates.
    SceneFromClient(event.x, event.y, x, y);
    switch (event.kind) {
    case TEventKind::Size:
        // A minimised window keeps its last outer and client sizes.
        if (!event.minimised) {
            if (OPlatform* const platform = OPlatform::Current()) {
                const TRectI frame = platform->GetWindowRect(platformWindow);
                outerWidth = frame.Width();
                outerHeight = frame.Height();
            }
            OnClientSize(event.width, event.height);
        }
        break;
    case TEventKind::Paint:
        Redraw(true);
        break;
    case TEventKind::FocusGained:
        focused = true;
        break;
    case TEventKind::FocusLost:
        focused = false;
        break;
    case TEventKind::Close: {
        bool allow = true;
        // A window already closing is not asked again: allow stays true and leads straight to
        // OnDestroy.
        if (!IsClosing())
            QueryClose(&allow);
        if (allow)
            OnDestroy();
        break;
    }
    case TEventKind::KeyDown:
        OnKeyDown(event.key, x, y);
        break;
    case TEventKind::KeyUp:
        OnKeyUp(event.key, x, y);
        break;
    case TEventKind::Char:
        // A code point; the focused control keeps it in the game's UTF-8 strings. A value
        // beyond Unicode is no character.
        if (event.character <= 0x10FFFF)
            OnChar(static_cast<int>(event.character));
        break;
    case TEventKind::MouseMove:
        OnMouseMove(x, y);
        break;
    case TEventKind::ButtonDown:
        OnKeyDown(event.key, x, y);
        break;
    case TEventKind::ButtonUp:
        OnKeyUp(event.key, x, y);
        break;
    case TEventKind::CaptureLost:
        OnCaptureLost();
        break;
    case TEventKind::Present:
        PresentPending();
        break;
    case TEventKind::Quit:
        break;
    }
}

// The capture is given up first, while platformWindow is still set and SetCapture can release the
// platform's capture too. The focus is dropped without a FocusChanged call.
void OWindow::OnDestroy()
{
    SetCapture(nullptr);
    focus = nullptr;
    ReleaseOwner();
    const bool detach = !IsClosing();
    if (detach)
        owner = nullptr;
    if (OPlatform* const platform = OPlatform::Current(); platform && platformWindow) {
        platform->SetDragTest(platformWindow, {});
        platform->DestroyWindow(platformWindow);
    }
    // From here HandleEvent no longer finds this window, and Close below runs with the platform's
    // window already gone.
    platformWindow = 0;
    if (detach && (quitOnClose || closeOnDestroy))
        Close();
}

// Quit ends the loop before HandleEvent or afterEach sees it, and its exit code is the result.
// Without a platform the result is 0 at once. A wait that brings no event is simply repeated.
int OWindow::RunMessageLoop(const std::function<void()>& afterEach)
{
    OPlatform* const platform = OPlatform::Current();
    if (!platform)
        return 0;
    TPlatformEvent event;
    for (;;) {
        if (!platform->WaitEvent(event, -1))
            continue;
        if (event.kind == TEventKind::Quit)
            return event.exitCode;
        HandleEvent(event);
        if (afterEach)
            afterEach();
    }
}
