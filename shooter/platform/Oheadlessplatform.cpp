/*
 * Plays a window system in memory: calls change window records and queue events, WaitEvent hands
 * the events out, and the test reads the results back. The public calls take the one mutex, so the
 * test and the framework may use different threads; Find and Queue expect it to be held already.
 * Events are filtered when they are taken out, not when they are queued, so a window's state at
 * delivery decides. Ticks of the clock come from AdvanceTime alone, while WaitEvent measures its
 * timeout in real time.
 */
#include "Oheadlessplatform.h"

#include "Placement.h"
#include "ScreenCopy.h"

#include <chrono>

namespace {

// Input a disabled window does not hear. The desktop's close is not among it: the
// desktop does not know that a dialog is open.
bool IsUserInput(TEventKind kind)
{
    // Kinds that fall to the default, such as focus changes, reach a disabled window even when the
    // test injects them.
    switch (kind) {
    case TEventKind::KeyDown:
    case TEventKind::KeyUp:
    case TEventKind::Char:
    case TEventKind::MouseMove:
    case TEventKind::ButtonDown:
    case TEventKind::ButtonUp:
        return true;
    default:
        return false;
    }
}

} // namespace

OHeadlessPlatform::OHeadlessPlatform() = default;

// Call with the mutex held. The pointer leads into the map and holds until that window is erased;
// other windows coming or going do not move it.
OHeadlessPlatform::TWindowState* OHeadlessPlatform::Find(TWindowId window)
{
    const auto found = windows.find(window);
    return found == windows.end() ? nullptr : &found->second;
}

// Call with the mutex held. fromUser marks injected events, which WaitEvent withholds from a
// disabled window when they are user input; events the platform or the framework posts are not
// withheld.
void OHeadlessPlatform::Queue(const TPlatformEvent& event, bool fromUser)
{
    queue.push_back({event, fromUser});
    eventArrived.notify_one();
}

TWindowId OHeadlessPlatform::CreateWindow(const TWindowParams& params)
{
    const std::lock_guard lock(mutex);
    if (creationFails)
        return 0;
    const TSize client = LimitToScreen({params.clientWidth, params.clientHeight}, screenSize);
    // Without a known owner the whole screen is the area the window is placed against.
    const TWindowState* const owner = Find(params.owner);
    const TRectI reference =
        owner != nullptr ? owner->frame : TRectI{0, 0, screenSize.width, screenSize.height};
    const TPoint origin = PlacedOrigin(params.placement, reference, client, {0, 0});

    TWindowState state;
    state.params = params;
    state.title = params.title;
    state.frame = {origin.x, origin.y, origin.x + client.width, origin.y + client.height};
    // The colour comes with red in the low byte and the image wants it in the third, so red and
    // blue change places: 0x0000FF becomes 0xFF0000, and green stays where it is.
    const std::uint32_t back =
        (params.backColour & 0xFF) << 16 | (params.backColour & 0xFF00) | (params.backColour >> 16 & 0xFF);
    state.screen.assign(static_cast<std::size_t>(client.width) * client.height, back);
    // Ids count up from 1, which leaves 0 free to mean no window, as in active, captureHolder and
    // a failed creation.
    const TWindowId id = nextId++;
    windows.emplace(id, std::move(state));
    return id;
}

// Events still queued for the window are left in place; WaitEvent drops them when it no longer
// finds the id. The capture and the active window are cleared so that neither names a window that
// is gone.
void OHeadlessPlatform::DestroyWindow(TWindowId window)
{
    const std::lock_guard lock(mutex);
    windows.erase(window);
    presentPending.erase(window);
    if (captureHolder == window)
        captureHolder = 0;
    if (active == window)
        active = 0;
}

TSize OHeadlessPlatform::GetClientSize(TWindowId window)
{
    const std::lock_guard lock(mutex);
    const TWindowState* const state = Find(window);
    return state != nullptr ? state->Client() : TSize{};
}

TRectI OHeadlessPlatform::GetWindowRect(TWindowId window)
{
    const std::lock_guard lock(mutex);
    const TWindowState* const state = Find(window);
    return state != nullptr ? state->frame : TRectI{};
}

TSize OHeadlessPlatform::GetScreenSize()
{
    const std::lock_guard lock(mutex);
    return screenSize;
}

void OHeadlessPlatform::SetTitle(TWindowId window, std::string_view title)
{
    const std::lock_guard lock(mutex);
    if (TWindowState* const state = Find(window))
        state->title = title;
}

void OHeadlessPlatform::ShowWindow(TWindowId window)
{
    const std::lock_guard lock(mutex);
    TWindowState* const state = Find(window);
    // A window already in view gets no second Paint; a minimised one is brought back and painted.
    if (state == nullptr || (state->shown && !state->minimised))
        return;
    state->shown = true;
    state->minimised = false;
    Queue({.kind = TEventKind::Paint, .window = window}, false);
}

void OHeadlessPlatform::SetFullScreen(TWindowId window, bool fullScreen)
{
    const std::lock_guard lock(mutex);
    if (TWindowState* const state = Find(window))
        state->fullScreen = fullScreen;
}

bool OHeadlessPlatform::IsFullScreen(TWindowId window)
{
    const std::lock_guard lock(mutex);
    const TWindowState* const state = Find(window);
    return state != nullptr && state->fullScreen;
}

void OHeadlessPlatform::MinimiseWindow(TWindowId window)
{
    const std::lock_guard lock(mutex);
    TWindowState* const state = Find(window);
    if (state == nullptr || state->minimised)
        return;
    state->minimised = true;
    // The frame is left as it was, so the Size event carries the unchanged client size and only
    // its flag tells of the minimising.
    const TSize client = state->Client();
    Queue({.kind = TEventKind::Size,
           .window = window,
           .width = client.width,
           .height = client.height,
           .minimised = true},
          false);
}

void OHeadlessPlatform::EnableWindow(TWindowId window, bool enabled)
{
    const std::lock_guard lock(mutex);
    if (TWindowState* const state = Find(window))
        state->enabled = enabled;
}

void OHeadlessPlatform::ActivateWindow(TWindowId window)
{
    const std::lock_guard lock(mutex);
    // Only the record changes: no focus event is queued, so a test that needs one injects it.
    if (Find(window) != nullptr)
        active = window;
}

bool OHeadlessPlatform::SetRoundedOutline(TWindowId window, int ellipseWidth, int ellipseHeight)
{
    const std::lock_guard lock(mutex);
    TWindowState* const state = Find(window);
    if (state == nullptr)
        return false;
    state->rounded = true;
    state->ellipse = {ellipseWidth, ellipseHeight};
    return true;
}

void OHeadlessPlatform::SetDragTest(TWindowId window, TDragTest test)
{
    const std::lock_guard lock(mutex);
    if (TWindowState* const state = Find(window))
        state->dragTest = std::move(test);
}

void OHeadlessPlatform::SetMouseCapture(TWindowId window, bool capture)
{
    const std::lock_guard lock(mutex);
    // A release counts only from the window that holds the capture; another window cannot take it
    // away this way.
    if (!capture) {
        if (captureHolder == window)
            captureHolder = 0;
        return;
    }
    if (Find(window) == nullptr)
        return;
    // The former holder is told that it lost the capture. A window that takes it again while
    // holding it gets no event.
    if (captureHolder != 0 && captureHolder != window)
        Queue({.kind = TEventKind::CaptureLost, .window = captureHolder}, false);
    captureHolder = window;
}

bool OHeadlessPlatform::IsKeyDown(int virtualKey)
{
    const std::lock_guard lock(mutex);
    return keysDown.contains(virtualKey);
}

TPoint OHeadlessPlatform::GetPointerPos(TWindowId window)
{
    const std::lock_guard lock(mutex);
    const TWindowState* const state = Find(window);
    if (state == nullptr)
        return pointer;
    // The pointer is kept in screen coordinates. At (300, 200), with the frame's corner at (100,
    // 50), the window sees (200, 150); an unknown window gets the screen position.
    return {pointer.x - state->frame.left, pointer.y - state->frame.top};
}

void OHeadlessPlatform::SetCursor(TCursor value)
{
    const std::lock_guard lock(mutex);
    cursor = value;
}

void OHeadlessPlatform::SetClipboardText(std::string_view text)
{
    const std::lock_guard lock(mutex);
    clipboard = text;
}

std::string OHeadlessPlatform::GetClipboardText()
{
    const std::lock_guard lock(mutex);
    return clipboard;
}

void OHeadlessPlatform::ShowMessageBox(std::string_view caption, std::string_view text, TWindowId parent)
{
    const std::lock_guard lock(mutex);
    messageBoxes.push_back({std::string(caption), std::string(text), parent});
}

// Takes events in order until one may be delivered. A negative timeout waits without limit, 0 only
// looks at what is queued, and false means that the time ran out with nothing to deliver; event
// may then still hold one that was dropped.
bool OHeadlessPlatform::WaitEvent(TPlatformEvent& event, int timeoutMs)
{
    std::unique_lock lock(mutex);
    // Fixed once, before the loop, so that dropped events and early wake-ups do not lengthen the
    // wait.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        while (!queue.empty()) {
            const TQueued next = queue.front();
            queue.pop_front();
            event = next.event;
            // Quit belongs to no window, so it must pass before the lookup, which would drop it.
            if (event.kind == TEventKind::Quit)
                return true;
            TWindowState* const state = Find(event.window);
            if (state == nullptr)
                continue;
            // Checked at delivery: input injected while the window was enabled is still lost if a
            // dialog has disabled it since.
            if (next.fromUser && IsUserInput(event.kind) && !state->enabled)
                continue;
            // Cleared before the event is handled, so that a PostPresent made during the handling
            // queues a new one instead of being lost.
            if (event.kind == TEventKind::Present)
                presentPending.erase(event.window);
            // The loss of capture follows the loss of focus. Pushed to the front, CaptureLost is
            // the very next event, ahead of input queued earlier; captureHolder is already 0 by
            // then.
            if (event.kind == TEventKind::FocusLost && captureHolder == event.window) {
                captureHolder = 0;
                queue.push_front({{.kind = TEventKind::CaptureLost, .window = event.window}, false});
            }
            return true;
        }
        // Waiting releases the mutex, so other threads can queue events. Any wake-up goes back to
        // the queue, and after a timeout the queue is looked at once more, so an event that
        // arrived at the last moment is still delivered.
        if (timeoutMs < 0)
            eventArrived.wait(lock);
        else if (eventArrived.wait_until(lock, deadline) == std::cv_status::timeout && queue.empty())
            return false;
    }
}

void OHeadlessPlatform::Present(TWindowId window, const TPixelBuffer& buffer, std::span<const TRectI> rects)
{
    const std::lock_guard lock(mutex);
    TWindowState* const state = Find(window);
    if (state == nullptr)
        return;
    const TSize client = state->Client();
    // The stride is in bytes: a client 640 pixels wide has rows of 2560. The image points straight
    // into the window's own pixels, so the copy must finish under the lock.
    const TScreenImage image{state->screen.data(), client.width, client.height,
                             client.width * static_cast<int>(sizeof(std::uint32_t))};
    state->lastPresented = CopyToScreen(buffer, rects, image);
    ++state->presentCount;
}

void OHeadlessPlatform::PostKey(TWindowId window, int key)
{
    const std::lock_guard lock(mutex);
    // Not marked as the user's, so the key reaches a disabled window too, and the key state is
    // left alone.
    Queue({.kind = TEventKind::KeyDown, .window = window, .key = key}, false);
}

void OHeadlessPlatform::PostClose(TWindowId window)
{
    const std::lock_guard lock(mutex);
    Queue({.kind = TEventKind::Close, .window = window}, false);
}

void OHeadlessPlatform::PostQuit(int exitCode)
{
    const std::lock_guard lock(mutex);
    Queue({.kind = TEventKind::Quit, .exitCode = exitCode}, false);
}

void OHeadlessPlatform::PostPresent(TWindowId window)
{
    const std::lock_guard lock(mutex);
    // insert reports false while a Present for the window is still queued, so repeated calls
    // before its delivery add up to one event.
    if (presentPending.insert(window).second)
        Queue({.kind = TEventKind::Present, .window = window}, false);
}

std::uint32_t OHeadlessPlatform::Milliseconds()
{
    const std::lock_guard lock(mutex);
    return now;
}

void OHeadlessPlatform::PlaySound(std::string_view name, TSoundMode mode)
{
    const std::lock_guard lock(mutex);
    sounds.push_back({std::string(name), mode});
}

void OHeadlessPlatform::OpenDocument(std::string_view address)
{
    const std::lock_guard lock(mutex);
    documents.emplace_back(address);
}

// The key state, pointer and active window change at once, before the framework takes the event.
// They change even when WaitEvent later drops it because the window is disabled.
void OHeadlessPlatform::InjectEvent(const TPlatformEvent& event)
{
    const std::lock_guard lock(mutex);
    switch (event.kind) {
    case TEventKind::KeyDown:
    case TEventKind::ButtonDown:
        // Buttons share the set with keys, so IsKeyDown answers for both.
        keysDown.insert(event.key);
        break;
    case TEventKind::KeyUp:
    case TEventKind::ButtonUp:
        keysDown.erase(event.key);
        break;
    case TEventKind::FocusGained:
        active = event.window;
        break;
    default:
        break;
    }
    const bool pointerEvent = event.kind == TEventKind::MouseMove || event.kind == TEventKind::ButtonDown ||
                              event.kind == TEventKind::ButtonUp;
    if (const TWindowState* const state = Find(event.window); state != nullptr && pointerEvent)
        pointer = {state->frame.left + event.x, state->frame.top + event.y};
    Queue(event, true);
}

void OHeadlessPlatform::ResizeClient(TWindowId window, int width, int height)
{
    const std::lock_guard lock(mutex);
    TWindowState* const state = Find(window);
    if (state == nullptr || width <= 0 || height <= 0)
        return;
    // The top left corner stays put. The image is made anew in black, since its rows must match
    // the new width for ScreenPixel and Present to find their pixels.
    state->frame.right = state->frame.left + width;
    state->frame.bottom = state->frame.top + height;
    state->screen.assign(static_cast<std::size_t>(width) * height, 0);
    // Size goes first, so the framework knows the new size before it is asked to paint.
    Queue({.kind = TEventKind::Size, .window = window, .width = width, .height = height}, false);
    Queue({.kind = TEventKind::Paint, .window = window}, false);
}

void OHeadlessPlatform::SetKeyState(int virtualKey, bool down)
{
    const std::lock_guard lock(mutex);
    if (down)
        keysDown.insert(virtualKey);
    else
        keysDown.erase(virtualKey);
}

void OHeadlessPlatform::SetPointer(TPoint screenPosition)
{
    const std::lock_guard lock(mutex);
    pointer = screenPosition;
}

void OHeadlessPlatform::SetScreenSize(TSize size)
{
    const std::lock_guard lock(mutex);
    screenSize = size;
}

void OHeadlessPlatform::AdvanceTime(std::uint32_t milliseconds)
{
    const std::lock_guard lock(mutex);
    // The 32-bit clock wraps to 0 past its largest value, so times are best compared by unsigned
    // difference.
    now += milliseconds;
}

void OHeadlessPlatform::SetWindowCreationFails(bool fails)
{
    const std::lock_guard lock(mutex);
    // Stays in force until it is called again with false.
    creationFails = fails;
}

void OHeadlessPlatform::SetRunsEngineThread(bool runs)
{
    const std::lock_guard lock(mutex);
    engineThread = runs;
}

bool OHeadlessPlatform::RunsEngineThread()
{
    const std::lock_guard lock(mutex);
    return engineThread;
}

std::optional<OHeadlessPlatform::TWindowState> OHeadlessPlatform::WindowState(TWindowId window)
{
    const std::lock_guard lock(mutex);
    const TWindowState* const state = Find(window);
    // A copy, pixels included: the test may examine it without the lock, and later changes do not
    // show in it.
    return state != nullptr ? std::optional<TWindowState>(*state) : std::nullopt;
}

std::vector<TWindowId> OHeadlessPlatform::Windows()
{
    const std::lock_guard lock(mutex);
    std::vector<TWindowId> ids;
    // The map is ordered by id, so the windows come in the order they were created.
    for (const auto& entry : windows)
        ids.push_back(entry.first);
    return ids;
}

std::uint32_t OHeadlessPlatform::ScreenPixel(TWindowId window, int x, int y)
{
    const std::lock_guard lock(mutex);
    const TWindowState* const state = Find(window);
    if (state == nullptr)
        return 0;
    const TSize client = state->Client();
    if (x < 0 || y < 0 || x >= client.width || y >= client.height)
        return 0;
    // Rows lie one after another: in a client 640 wide, the point (3, 2) is at index 2 * 640 + 3 =
    // 1283.
    return state->screen[static_cast<std::size_t>(y) * client.width + x];
}

bool OHeadlessPlatform::IsDragPoint(TWindowId window, int x, int y)
{
    TDragTest test;
    {
        const std::lock_guard lock(mutex);
        const TWindowState* const state = Find(window);
        if (state == nullptr || !state->enabled)
            return false;
        // The test is copied and called after the lock is released. It is the window owner's code
        // and may call the platform again, which would deadlock on this non-recursive mutex.
        test = state->dragTest;
    }
    return test && test(x, y);
}

TWindowId OHeadlessPlatform::ActiveWindow()
{
    const std::lock_guard lock(mutex);
    return active;
}

TWindowId OHeadlessPlatform::CaptureHolder()
{
    const std::lock_guard lock(mutex);
    return captureHolder;
}

TCursor OHeadlessPlatform::Cursor()
{
    const std::lock_guard lock(mutex);
    return cursor;
}

std::vector<OHeadlessPlatform::TSoundRecord> OHeadlessPlatform::Sounds()
{
    const std::lock_guard lock(mutex);
    // Returns the whole list since the start as a copy; reading it does not empty it.
    return sounds;
}

std::vector<std::string> OHeadlessPlatform::OpenedDocuments()
{
    const std::lock_guard lock(mutex);
    return documents;
}

std::vector<OHeadlessPlatform::TMessageBoxRecord> OHeadlessPlatform::MessageBoxes()
{
    const std::lock_guard lock(mutex);
    return messageBoxes;
}
