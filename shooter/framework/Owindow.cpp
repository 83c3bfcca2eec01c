#include "Owindow.h"

#include "Obitmap.h"
#include "Oclip.h"
#include "Oinput.h"
#include "Oplatform.h"
#include "RoundSchedule.h"
#include "VirtualKeys.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <typeinfo>

namespace {

// Every successfully constructed window, in creation order.
std::vector<OWindow*>& WindowList()
{
    static std::vector<OWindow*> windows;
    return windows;
}

bool Overlap(const RectI& a, const RectI& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The parts of piece outside cover, appended to parts.
void Subtract(const RectI& piece, const RectI& cover, std::vector<RectI>& parts)
{
    if (!Overlap(piece, cover)) {
        parts.push_back(piece);
        return;
    }
    RectI c = piece;
    if (c.top < cover.top) {
        parts.push_back({c.left, c.top, c.right, cover.top});
        c.top = cover.top;
    }
    if (cover.right < c.right) {
        parts.push_back({cover.right, c.top, c.right, c.bottom});
        c.right = cover.right;
    }
    if (cover.bottom < c.bottom) {
        parts.push_back({c.left, cover.bottom, c.right, c.bottom});
        c.bottom = cover.bottom;
    }
    if (c.left < cover.left)
        parts.push_back({c.left, c.top, cover.left, c.bottom});
}

// Copies one row of 24-bit pixels translucently: f is the share of the background that
// shows through, in 256ths.
void FadePixels(std::uint8_t* to, const std::uint8_t* from, int pixels, const TPixelKey& key, int f)
{
    for (int i = 0; i < pixels; ++i, to += 3, from += 3) {
        if (key.IsTransparent(from))
            continue;
        for (int b = 0; b < 3; ++b)
            to[b] = static_cast<std::uint8_t>(from[b] + ((f * (to[b] - from[b])) >> 8));
    }
}

// The stored row of an image counted from its top.
std::uint8_t* ImageRow(const OBitmap& image, int y)
{
    const int stored = image.TopDown() ? y : image.ImageHeight() - 1 - y;
    return image.pixels + static_cast<std::size_t>(stored) * static_cast<std::size_t>(image.stride);
}

// Rectangles waiting to be shown are merged into one presentation of the whole buffer
// when they grow this many.
constexpr std::size_t maxPresentRects = 64;

TPixelBuffer View(TSceneBuffer& buffer)
{
    return {buffer.pixels.data(), buffer.width, buffer.height, buffer.stride};
}

// The engine thread and what it works with. The tick set is guarded by EngineLock, the
// rest by the engine's own mutex.
//
// Rounds are due on a TRoundSchedule. When no window has anything to animate the thread
// sleeps until it is woken (input, a window opened, a message handled) and starts a new
// schedule then.
struct TEngine
{
    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
    bool stop = false;
    bool ended = true;
    // Set by Wake; cleared by the thread at the start of each round.
    bool woken = false;
    std::atomic<std::thread::id> mainThread{};
    // The windows the engine thread ticks, ordered by address.
    std::set<OWindow*> tickSet;

    ~TEngine() { Stop(std::chrono::hours(1)); }

    bool Running()
    {
        const std::scoped_lock guard(mutex);
        return !ended;
    }

    void Start();
    // Tells the thread to stop and waits for it at most timeout.
    void Stop(std::chrono::milliseconds timeout);
    // Ends the thread's sleep, if it sleeps, and has it tick at once.
    void Wake();
    void Loop();
    // Whether some window of the tick set will do work in the coming rounds (EngineLock
    // held).
    bool SomeWindowAnimates() const;
};

TEngine& Engine()
{
    // The lock is made first so that it outlives the engine thread at exit.
    EngineLock();
    static TEngine engine;
    return engine;
}

void TEngine::Start()
{
    std::unique_lock guard(mutex);
    // A thread that was told to stop but outlived the wait for it finishes first.
    if (stop)
        changed.wait(guard, [this] { return ended; });
    if (!ended)
        return;
    if (thread.joinable())
        thread.join();
    stop = false;
    ended = false;
    thread = std::thread([this] { Loop(); });
}

void TEngine::Stop(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(mutex);
    if (!thread.joinable())
        return;
    stop = true;
    changed.notify_all();
    // A window closed by a tick stops the thread it runs on: it ends after this round.
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
        return;
    }
    if (changed.wait_for(guard, timeout, [this] { return ended; }))
        thread.join();
    else
        thread.detach();
}

void TEngine::Wake()
{
    const std::scoped_lock guard(mutex);
    woken = true;
    changed.notify_all();
}

// When DRIZZLEWICK_TICK_LOG names a file, the engine thread notes when each round began and
// writes the times there as it ends: one line a round, the time in nanoseconds of the steady
// clock and 1 for a round that starts a new schedule (the first, one after a sleep or after
// the thread fell too far behind), else 0. The benchmarks' pacing probe reads them. Without
// it the rounds note nothing.
class TRoundLog
{
public:
    TRoundLog()
    {
        if (const char* const path = std::getenv("DRIZZLEWICK_TICK_LOG"); path != nullptr && *path != '\0') {
            file = path;
            // An hour at 50 rounds a second, so that noting a round never allocates.
            times.reserve(180000);
        }
    }
    ~TRoundLog()
    {
        if (file.empty())
            return;
        if (FILE* const out = std::fopen(file.c_str(), "w")) {
            for (const auto& [time, fresh] : times)
                std::fprintf(out, "%lld %d\n", static_cast<long long>(time), fresh ? 1 : 0);
            std::fclose(out);
        }
    }
    TRoundLog(const TRoundLog&) = delete;
    TRoundLog& operator=(const TRoundLog&) = delete;

    void Note(bool fresh)
    {
        if (!file.empty() && times.size() < times.capacity())
            times.emplace_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count(),
                               fresh);
    }

private:
    std::string file;
    std::vector<std::pair<std::int64_t, bool>> times;
};

bool TEngine::SomeWindowAnimates() const
{
    return std::any_of(tickSet.begin(), tickSet.end(),
                       [](const OWindow* window) { return !window->disabled && window->WantsTicks(); });
}

void TEngine::Loop()
{
    using namespace std::chrono;
    TRoundLog log;
    TRoundSchedule schedule(steady_clock::now());
    bool asleep = false;
    bool fresh = true;
    for (;;) {
        {
            std::unique_lock guard(mutex);
            if (asleep) {
                changed.wait(guard, [this] { return stop || woken; });
                fresh = true;
            } else {
                changed.wait_until(guard, schedule.Due(), [this] { return stop; });
            }
            if (stop)
                break;
            // A wake-up from here on is seen after this round.
            woken = false;
        }
        // The main thread may hold the lock while it waits for this thread to stop, so
        // the thread asks for the lock again and again rather than blocking on it; the
        // tries are close together, so that a round starts soon after the lock is free.
        std::unique_lock lock(EngineLock(), std::try_to_lock);
        bool stopping = false;
        while (!lock.owns_lock() && !stopping) {
            std::this_thread::sleep_for(microseconds(100));
            const std::scoped_lock guard(mutex);
            stopping = stop;
            if (!stopping)
                lock.try_lock();
        }
        if (stopping)
            break;
        // A new schedule counts from the moment its first round runs.
        if (fresh)
            schedule.Restart(steady_clock::now());
        log.Note(fresh);
        fresh = false;
        OPlatform* const platform = OPlatform::Current();
        const std::uint32_t now =
            platform ? platform->MillisecondsAt(schedule.Due()) : SteadyMilliseconds(schedule.Due());
        // A copy, because a tick may close windows.
        for (OWindow* const window : std::vector<OWindow*>(tickSet.begin(), tickSet.end()))
            if (tickSet.contains(window) && !window->disabled)
                window->Tick(now);
        int fastest = 1;
        for (const OWindow* const window : tickSet)
            fastest = std::max(fastest, window->rate);
        asleep = !SomeWindowAnimates();
        lock.unlock();
        fresh = !schedule.Advance(fastest, steady_clock::now());
    }
    const std::scoped_lock guard(mutex);
    ended = true;
    changed.notify_all();
}

bool OnMainThread()
{
    return std::this_thread::get_id() == Engine().mainThread.load();
}

} // namespace

OInputTarget* InputTargetOf(OGraph* object)
{
    return IsLiveObject(object) ? dynamic_cast<OInputTarget*>(object) : nullptr;
}

std::recursive_mutex& EngineLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void TSceneBuffer::Reset(int newWidth, int newHeight, std::uint32_t backColour)
{
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    stride = DibStride(width, 24);
    pixels.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
    backgroundRow.resize(static_cast<std::size_t>(width) * 3);
    for (std::size_t i = 0; i < backgroundRow.size(); i += 3) {
        backgroundRow[i] = static_cast<std::uint8_t>(backColour >> 16);
        backgroundRow[i + 1] = static_cast<std::uint8_t>(backColour >> 8);
        backgroundRow[i + 2] = static_cast<std::uint8_t>(backColour);
    }
}

OWindow::OWindow(OWindow* owner, const TWindowCreation& creation)
    : placement(creation.placement), owner(owner), frameStyle(creation.frameStyle), backColour(creation.backColour)
{
    const std::scoped_lock guard(EngineLock());
    TEngine& engine = Engine();
    std::thread::id none;
    engine.mainThread.compare_exchange_strong(none, std::this_thread::get_id());
    OPlatform* const platform = OPlatform::Current();
    if (platform && platform->RunsEngineThread())
        engine.Start();

    clientWidth = std::max(creation.clientWidth, 0);
    clientHeight = std::max(creation.clientHeight, 0);
    outerWidth = clientWidth;
    outerHeight = clientHeight;
    if (platform) {
        TWindowParams params;
        params.clientWidth = creation.clientWidth;
        params.clientHeight = creation.clientHeight;
        params.frameStyle = frameStyle;
        params.placement = placement;
        params.backColour = backColour;
        params.owner = IsLiveWindow(owner) ? owner->platformWindow : 0;
        params.title = owner ? "Dialog window" : "Main window";
        platformWindow = platform->CreateWindow(params);
        if (!platformWindow) {
            createState = createFailed;
            return;
        }
        const TSize client = platform->GetClientSize(platformWindow);
        const TRectI frame = platform->GetWindowRect(platformWindow);
        clientWidth = client.width;
        clientHeight = client.height;
        outerWidth = frame.Width();
        outerHeight = frame.Height();
    }
    sceneWidth = clientWidth;
    sceneHeight = clientHeight;
    if (IsLiveWindow(owner)) {
        owner->SetDisabled(true);
        quitOnClose = false;
    }
    sceneBuffer.Reset(clientWidth, clientHeight, backColour);
    WindowList().push_back(this);
    if (platform) {
        platform->SetDragTest(platformWindow, [this](int x, int y) { return IsDragPoint(x, y); });
        platform->ShowWindow(platformWindow);
    }
}

OWindow::~OWindow() = default;

bool OWindow::Create()
{
    const std::scoped_lock guard(EngineLock());
    paused = false;
    rate = std::max(rate, 1);
    if (Engine().Running()) {
        Engine().tickSet.insert(this);
        Engine().Wake();
    }
    Redraw(false);
    return true;
}

bool OWindow::DestroyScene()
{
    const std::scoped_lock guard(EngineLock());
    state |= closing;
    paused = true;
    pendingChanges.clear();
    const std::vector<OGraph*> formerObjects = std::move(objects);
    const std::vector<OGraph*> formerControls = std::move(controls);
    objects.clear();
    controls.clear();
    // Members that survive their release (retained or shared) are held elsewhere; they
    // must not keep pointing at a window that is about to be freed.
    for (const std::vector<OGraph*>* list : {&formerObjects, &formerControls})
        for (OGraph* const object : *list)
            if (IsLiveObject(object) && !object->Release())
                object->SetWindow(nullptr);
    // The released objects reported their hiding on the way out.
    pendingChanges.clear();
    displaySet.clear();
    return true;
}

void OWindow::QueryClose(bool*) {}

void OWindow::Tick(std::uint32_t now)
{
    const std::scoped_lock guard(EngineLock());
    if ((now - lastTick) * static_cast<std::uint32_t>(rate) / 1000 < 1)
        return;
    lastTick = now;
    if (paused)
        return;
    // Copies, because a tick may add or release objects.
    for (OGraph* const object : std::vector<OGraph*>(objects))
        if (IsLiveObject(object))
            object->Tick(now);
    for (OGraph* const control : std::vector<OGraph*>(controls))
        if (IsLiveObject(control))
            control->Tick(now);
    Redraw(false);
}

bool OWindow::WantsTicks() const
{
    if (paused)
        return false;
    const auto animates = [](const OGraph* object) { return IsLiveObject(object) && object->Animates(); };
    return std::any_of(objects.begin(), objects.end(), animates) ||
           std::any_of(controls.begin(), controls.end(), animates);
}

void OWindow::RecordChange(OGraph* top, OGraph* drawn, bool hidden, const RectD& rect)
{
    const std::scoped_lock guard(EngineLock());
    const RectI whole = RoundRect(rect);
    if (whole.IsEmpty() || !top || !drawn)
        return;
    pendingChanges.push_back({top, top->ordinal, drawn,
                              RectD{static_cast<double>(whole.left), static_cast<double>(whole.top),
                                    static_cast<double>(whole.right), static_cast<double>(whole.bottom)},
                              drawn->absPos.z, hidden});
}

void OWindow::OnControlEvent(OGraph* control, int code)
{
    if (IsLiveWindow(owner))
        owner->OnControlEvent(control, code & 0xFFFF);
}

void OWindow::AddObject(OGraph* object)
{
    const std::scoped_lock guard(EngineLock());
    if (!IsLiveObject(object))
        return;
    // Controls are numbered from 10001 so that they lie in front of the scene objects.
    if (dynamic_cast<const OInputTarget*>(object)) {
        controls.push_back(object);
        object->ordinal = 10000 + static_cast<int>(controls.size());
    } else {
        objects.push_back(object);
        object->ordinal = static_cast<int>(objects.size());
    }
    if (const auto* const clip = dynamic_cast<const OClip*>(object))
        rate = std::max(rate, clip->rate);
    object->SetWindow(this);
}

void OWindow::RemoveObject(OGraph* object)
{
    const std::scoped_lock guard(EngineLock());
    if (!IsClosing()) {
        if (capture && capture == object)
            capture = nullptr;
        if (focus && focus == object)
            focus = nullptr;
        for (std::vector<OGraph*>* list : {&objects, &controls}) {
            const auto found = std::find(list->begin(), list->end(), object);
            if (found == list->end())
                continue;
            for (auto later = found + 1; later != list->end(); ++later)
                if (IsLiveObject(*later))
                    --(*later)->ordinal;
            list->erase(found);
            if (IsLiveObject(object) && !object->IsDying())
                object->SetWindow(nullptr);
        }
    }
    // Whatever the object showed must be repainted without it.
    std::vector<RectD> uncovered;
    std::erase_if(pendingChanges, [&](const OGraphNotify& change) {
        if (change.drawn != object)
            return false;
        uncovered.push_back(change.rect);
        return true;
    });
    if (const std::optional<RectD> left = Undisplay(object))
        uncovered.push_back(*left);
    for (const RectD& rect : uncovered)
        AddDirtyRect(rect);
}

void OWindow::Close()
{
    OPlatform* const platform = OPlatform::Current();
    bool quit = false;
    {
        const std::scoped_lock guard(EngineLock());
        Engine().tickSet.erase(this);
        capture = nullptr;
        focus = nullptr;
        state |= closing;
        // The owner is enabled again however this window goes: through the user's close
        // request or closed directly by the code that opened it.
        if (IsLiveWindow(owner)) {
            OWindow* const former = owner;
            owner = nullptr;
            former->SetDisabled(false);
        }
        DestroyScene();
        if (platform && platformWindow) {
            platform->SetDragTest(platformWindow, {});
            platform->SetMouseCapture(platformWindow, false);
            platform->DestroyWindow(platformWindow);
        }
        platformWindow = 0;
        title.clear();
        quit = quitOnClose;
        objects.clear();
        controls.clear();
        std::erase(WindowList(), this);
        delete this;
    }
    if (quit) {
        Engine().Stop(std::chrono::milliseconds(1000));
        if (platform)
            platform->PostQuit(0);
    }
}

void OWindow::PostClose()
{
    OPlatform* const platform = OPlatform::Current();
    if (platform && platformWindow)
        platform->PostClose(platformWindow);
}

void OWindow::SetTitle(std::string_view text)
{
    const std::scoped_lock guard(EngineLock());
    title = text;
    OPlatform* const platform = OPlatform::Current();
    if (!platform || !platformWindow)
        return;
    // The window system is the main thread's; another thread leaves the caption to the
    // next presentation.
    if (OnMainThread()) {
        platform->SetTitle(platformWindow, title);
    } else {
        titlePending = true;
        platform->PostPresent(platformWindow);
    }
}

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

void OWindow::SetDisabled(bool value)
{
    const std::scoped_lock guard(EngineLock());
    disabled = value;
    OPlatform* const platform = OPlatform::Current();
    if (!platform || !platformWindow)
        return;
    platform->EnableWindow(platformWindow, !value);
    if (!value)
        platform->ActivateWindow(platformWindow);
}

void OWindow::GetCursorScenePos(int& x, int& y)
{
    OPlatform* const platform = OPlatform::Current();
    const TPoint pointer = platform && platformWindow ? platform->GetPointerPos(platformWindow) : TPoint{};
    SceneFromClient(pointer.x, pointer.y, x, y);
}

void OWindow::ShowPointer(TCursor cursor)
{
    const std::scoped_lock guard(EngineLock());
    OPlatform* const platform = OPlatform::Current();
    if (!platform || !platformWindow)
        return;
    if (OnMainThread()) {
        cursorPending = false;
        cursorWanted = cursor;
        platform->SetCursor(cursor);
    } else if (cursor != cursorWanted) {
        cursorWanted = cursor;
        cursorPending = true;
        platform->PostPresent(platformWindow);
    }
}

void OWindow::SetDragArea(int left, int top, int right, int bottom)
{
    const std::scoped_lock guard(EngineLock());
    dragRect = {left, top, right, bottom};
}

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

bool OWindow::IsEngineRunning()
{
    return Engine().Running();
}

void OWindow::HandleEvent(const TPlatformEvent& event)
{
    const std::scoped_lock guard(EngineLock());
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
        Engine().Wake();
}

void OWindow::HandleMessage(const TPlatformEvent& event)
{
    int x = 0;
    int y = 0;
    SceneFromClient(event.x, event.y, x, y);
    switch (event.kind) {
    case TEventKind::Size:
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

void OWindow::OnDestroy()
{
    SetCapture(nullptr);
    focus = nullptr;
    if (IsLiveWindow(owner))
        owner->SetDisabled(false);
    const bool detach = !IsClosing();
    if (detach)
        owner = nullptr;
    if (OPlatform* const platform = OPlatform::Current(); platform && platformWindow) {
        platform->SetDragTest(platformWindow, {});
        platform->DestroyWindow(platformWindow);
    }
    platformWindow = 0;
    if (detach && (quitOnClose || closeOnDestroy))
        Close();
}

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

void OWindow::QueuePresent()
{
    OPlatform* const platform = OPlatform::Current();
    if (!platform || !platformWindow)
        return;
    if (OnMainThread())
        PresentPending();
    else
        platform->PostPresent(platformWindow);
}

void OWindow::PresentPending()
{
    const std::scoped_lock guard(EngineLock());
    OPlatform* const platform = OPlatform::Current();
    if (!platform || !platformWindow || IsClosing())
        return;
    if (titlePending) {
        titlePending = false;
        platform->SetTitle(platformWindow, title);
    }
    if (capturePending) {
        capturePending = false;
        platform->SetMouseCapture(platformWindow, capture != nullptr);
    }
    if (cursorPending) {
        cursorPending = false;
        platform->SetCursor(cursorWanted);
    }
    if (presentWhole)
        platform->Present(platformWindow, View(TargetBuffer()), {});
    else if (!presentRects.empty())
        platform->Present(platformWindow, View(sceneBuffer), presentRects);
    presentWhole = false;
    presentRects.clear();
}

bool OWindow::IsLiveWindow(const OWindow* window)
{
    const std::scoped_lock guard(EngineLock());
    const std::vector<OWindow*>& windows = WindowList();
    return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

std::vector<OWindow*> OWindow::LiveWindows()
{
    const std::scoped_lock guard(EngineLock());
    return WindowList();
}

void OWindow::OnClientSize(int width, int height)
{
    const std::scoped_lock guard(EngineLock());
    clientWidth = std::max(width, 0);
    clientHeight = std::max(height, 0);
    zoomX = sceneWidth > 0 ? clientWidth / sceneWidth : 1.0;
    zoomY = sceneHeight > 0 ? clientHeight / sceneHeight : 1.0;
    if (IsZoomed() && (zoomBuffer.width != clientWidth || zoomBuffer.height != clientHeight))
        zoomBuffer.Reset(clientWidth, clientHeight, backColour);
    Redraw(true);
}

bool OWindow::IsZoomed() const
{
    return clientWidth != sceneBuffer.width || clientHeight != sceneBuffer.height;
}

std::vector<OGraphNotify> OWindow::DisplayList() const
{
    const std::scoped_lock guard(EngineLock());
    return displaySet;
}

namespace {

bool DrawnBefore(const OGraphNotify& a, const OGraphNotify& b)
{
    if (a.depth != b.depth)
        return a.depth > b.depth;
    if (a.topOrdinal != b.topOrdinal)
        return a.topOrdinal < b.topOrdinal;
    return std::less<const OGraph*>()(a.drawn, b.drawn);
}

} // namespace

std::optional<RectD> OWindow::Undisplay(const OGraph* drawn)
{
    const auto found = std::find_if(displaySet.begin(), displaySet.end(),
                                    [drawn](const OGraphNotify& entry) { return entry.drawn == drawn; });
    if (found == displaySet.end())
        return std::nullopt;
    const RectD left = found->rect;
    displaySet.erase(found);
    return left;
}

void OWindow::Apply(const OGraphNotify& change)
{
    // A show replaces whatever the object showed before, so the place it left is
    // repainted too.
    const std::optional<RectD> left = Undisplay(change.drawn);
    if (!change.hidden) {
        displaySet.insert(std::upper_bound(displaySet.begin(), displaySet.end(), change, DrawnBefore),
                          change);
        if (left)
            AddDirtyRect(*left);
    }
    AddDirtyRect(change.rect);
}

void OWindow::Redraw(bool full)
{
    const std::scoped_lock guard(EngineLock());
    if (IsClosing())
        return;
    if (full)
        AddDirtyRect({0, 0, sceneWidth, sceneHeight});

    // Collapse the changes of each drawn object to at most a hide and a show.
    std::vector<OGraphNotify> changes = std::move(pendingChanges);
    pendingChanges.clear();
    std::vector<OGraph*> order;
    for (const OGraphNotify& change : changes)
        if (std::find(order.begin(), order.end(), change.drawn) == order.end())
            order.push_back(change.drawn);
    for (OGraph* const drawn : order) {
        const auto isDrawn = [drawn](const OGraphNotify& change) { return change.drawn == drawn; };
        const OGraphNotify& first = *std::find_if(changes.begin(), changes.end(), isDrawn);
        const OGraphNotify& last = *std::find_if(changes.rbegin(), changes.rend(), isDrawn);
        const bool sameRect = RoundRect(first.rect) == RoundRect(last.rect);
        if (first.hidden == last.hidden && sameRect) {
            Apply(first);
        } else if (first.hidden && !last.hidden) {
            Apply(first);
            Apply(last);
        } else if (first.hidden) {
            Apply(first);
        } else if (!last.hidden) {
            Apply(last);
        }
    }
    if (dirtyRects.empty())
        return;

    // Only what meets some dirty rectangle is drawn, each entry rounded once.
    RectI reach = dirtyRects.front();
    for (const RectI& dirty : dirtyRects)
        reach = {std::min(reach.left, dirty.left), std::min(reach.top, dirty.top),
                 std::max(reach.right, dirty.right), std::max(reach.bottom, dirty.bottom)};
    std::vector<TDrawn> drawList;
    drawList.reserve(displaySet.size());
    for (const OGraphNotify& entry : displaySet) {
        // Recorded changes hold whole pixels already.
        const RectI shown{static_cast<int>(entry.rect.left), static_cast<int>(entry.rect.top),
                          static_cast<int>(entry.rect.right), static_cast<int>(entry.rect.bottom)};
        if (Overlap(shown, reach) && IsLiveObject(entry.drawn)) {
            // Kinds derived from the bitmap draw in their own way.
            OBitmap* const plain =
                typeid(*entry.drawn) == typeid(OBitmap) ? static_cast<OBitmap*>(entry.drawn) : nullptr;
            drawList.push_back({entry.drawn, shown, plain});
        }
    }
    for (const RectI& dirty : dirtyRects)
        Repaint(dirty, drawList);
    if (platformWindow) {
        if (IsZoomed()) {
            presentWhole = true;
        } else {
            for (const RectI& dirty : dirtyRects)
                presentRects.push_back({dirty.left, dirty.top, dirty.right, dirty.bottom});
            if (presentRects.size() > maxPresentRects)
                presentWhole = true;
        }
        if (presentWhole)
            presentRects.clear();
    }
    dirtyRects.clear();
    QueuePresent();
}

void OWindow::AddDirtyRect(const RectD& rect)
{
    const std::scoped_lock guard(EngineLock());
    const RectI added = RoundRect(rect);
    if (added.IsEmpty())
        return;
    std::vector<RectI> pieces{added};
    for (const RectI& existing : dirtyRects) {
        std::vector<RectI> outside;
        for (const RectI& piece : pieces)
            Subtract(piece, existing, outside);
        pieces = std::move(outside);
    }
    dirtyRects.insert(dirtyRects.end(), pieces.begin(), pieces.end());
}

void OWindow::ClampToScene(RectD& rect) const
{
    rect.left = std::max(rect.left, 0.0);
    rect.top = std::max(rect.top, 0.0);
    rect.right = std::min(rect.right, sceneWidth);
    rect.bottom = std::min(rect.bottom, sceneHeight);
}

namespace {

// Copies a span of pixel bytes. Most spans of sprites are short, and for those a few
// fixed 16-byte moves, overlapping in the middle and ending flush with the span, cost less
// than a call to memcpy that must first find out how long the span is. The two buffers
// never overlap each other.
void CopySpan(std::uint8_t* to, const std::uint8_t* from, std::size_t bytes)
{
    const auto move16 = [to, from](std::size_t at) { std::memcpy(to + at, from + at, 16); };
    if (bytes > 128) {
        std::memcpy(to, from, bytes);
    } else if (bytes > 64) {
        move16(0);
        move16(16);
        move16(32);
        move16(48);
        move16(bytes - 64);
        move16(bytes - 48);
        move16(bytes - 32);
        move16(bytes - 16);
    } else if (bytes > 32) {
        move16(0);
        move16(16);
        move16(bytes - 32);
        move16(bytes - 16);
    } else if (bytes >= 16) {
        move16(0);
        move16(bytes - 16);
    } else if (bytes >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + bytes - 8, from + bytes - 8, 8);
    } else if (bytes >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + bytes - 4, from + bytes - 4, 4);
    } else if (bytes > 0) {
        std::memcpy(to, from, 2);
        to[bytes - 1] = from[bytes - 1];
    }
}

} // namespace

bool OWindow::HiddenByLater(const RectI& rect, std::size_t index) const
{
    std::vector<RectI> pieces{rect};
    std::vector<RectI> parts;
    for (const TCover& cover : covers) {
        if (cover.index <= index)
            continue;
        parts.clear();
        for (const RectI& piece : pieces)
            Subtract(piece, cover.rect, parts);
        pieces.swap(parts);
        if (pieces.empty())
            return true;
    }
    return false;
}

void OWindow::Repaint(const RectI& dirty, std::vector<TDrawn>& drawList)
{
    const RectD clip{static_cast<double>(dirty.left), static_cast<double>(dirty.top),
                     static_cast<double>(dirty.right), static_cast<double>(dirty.bottom)};
    // An opaque bitmap drawn without translucency overwrites every pixel of its blit, so
    // nothing painted there before it can show: the background is not cleared under it,
    // and an entry behind it that it hides whole is not drawn.
    meeting.clear();
    covers.clear();
    for (std::size_t i = 0; i < drawList.size(); ++i) {
        TDrawn& entry = drawList[i];
        if (!Overlap(entry.shown, dirty))
            continue;
        meeting.push_back(i);
        if (!entry.plain || entry.hides == 0)
            continue;
        if (entry.hides < 0) {
            int tolerance = 0;
            OBitmap* const image = DrawnImage(entry.plain, tolerance);
            entry.hides = image && (image->fade & 0xFF) == 0 && image->IsOpaque(tolerance) ? 1 : 0;
            if (entry.hides == 0)
                continue;
        }
        if (const std::optional<TBlitPlan> plan = PlanDraw(entry.plain, clip))
            covers.push_back(
                {i, {plan->dx, plan->dy, plan->dx + plan->columns, plan->dy + plan->rows}, *plan});
    }

    bare.assign(1, TargetRect(dirty));
    for (const TCover& cover : covers) {
        outside.clear();
        for (const RectI& piece : bare)
            Subtract(piece, cover.rect, outside);
        bare.swap(outside);
    }
    for (const RectI& piece : bare)
        FillTarget(piece);

    // An opaque image is copied by the plan already made for it, which is what its Draw
    // would do.
    auto nextCover = covers.begin();
    for (const std::size_t i : meeting) {
        const TDrawn& entry = drawList[i];
        if (nextCover != covers.end() && nextCover->index == i) {
            CopyBlit(nextCover->plan);
            ++nextCover;
            continue;
        }
        if (entry.plain && nextCover != covers.end()) {
            const std::optional<TBlitPlan> plan = PlanDraw(entry.plain, clip);
            if (plan &&
                HiddenByLater({plan->dx, plan->dy, plan->dx + plan->columns, plan->dy + plan->rows}, i))
                continue;
        }
        entry.drawn->Draw(clip);
    }
}

RectI OWindow::TargetRect(const RectI& sceneRect) const
{
    RectI r = sceneRect;
    if (IsZoomed()) {
        r.left = RoundPixel(sceneRect.left * zoomX);
        r.top = RoundPixel(sceneRect.top * zoomY);
        r.right = r.left + RoundPixel((sceneRect.right - sceneRect.left) * zoomX);
        r.bottom = r.top + RoundPixel((sceneRect.bottom - sceneRect.top) * zoomY);
    }
    const TSceneBuffer& target = IsZoomed() ? zoomBuffer : sceneBuffer;
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, target.width);
    r.bottom = std::min(r.bottom, target.height);
    return r;
}

void OWindow::FillTarget(const RectI& targetRect)
{
    if (targetRect.IsEmpty())
        return;
    TSceneBuffer& target = TargetBuffer();
    const std::size_t bytes = static_cast<std::size_t>(targetRect.right - targetRect.left) * 3;
    const std::uint8_t* const background =
        target.backgroundRow.data() + static_cast<std::size_t>(targetRect.left) * 3;
    for (int y = targetRect.top; y < targetRect.bottom; ++y)
        std::memcpy(target.RowFromTop(y) + static_cast<std::size_t>(targetRect.left) * 3, background, bytes);
}

void OWindow::FillBackground(const RectI& rect)
{
    FillTarget(TargetRect(rect));
}

OBitmap* OWindow::DrawnImage(OBitmap* bitmap, int& tolerance)
{
    if (!IsZoomed()) {
        tolerance = 2;
        return bitmap;
    }
    // Zoomed, images are copied from their scaled copies with a looser key.
    tolerance = 10;
    return bitmap->GetScaledCopy(bitmap->size.width * zoomX, bitmap->size.height * zoomY);
}

std::optional<OWindow::TBlitPlan> OWindow::PlanDraw(OBitmap* bitmap, const RectD& clip)
{
    const std::optional<TBlitRequest> request = bitmap->DrawRequest(clip);
    if (!request)
        return std::nullopt;
    return PlanBlit(bitmap, request->dx, request->dy, request->w, request->h, request->sx, request->sy,
                    request->w, request->h);
}

std::optional<OWindow::TBlitPlan> OWindow::PlanBlit(OBitmap* bitmap, int dx, int dy, int w, int h, int sx,
                                                    int sy, int sw, int sh)
{
    if (!bitmap)
        return std::nullopt;
    int tolerance = 0;
    bitmap = DrawnImage(bitmap, tolerance);
    if (!bitmap)
        return std::nullopt;
    if (IsZoomed()) {
        dx = RoundPixel(dx * zoomX);
        dy = RoundPixel(dy * zoomY);
        w = RoundPixel(w * zoomX);
        h = RoundPixel(h * zoomY);
        sx = RoundPixel(sx * zoomX);
        sy = RoundPixel(sy * zoomY);
        sw = RoundPixel(sw * zoomX);
        sh = RoundPixel(sh * zoomY);
    }
    const TSceneBuffer& target = TargetBuffer();
    if (!bitmap->pixels || bitmap->BitCount() != 24 || target.stride <= 2 || bitmap->stride <= 2)
        return std::nullopt;

    // Clip to the target buffer, then to the image.
    if (dx + w > target.width) {
        const int cut = dx + w - target.width;
        w -= cut;
        sw -= cut;
    }
    if (dy + h > target.height) {
        const int cut = dy + h - target.height;
        h -= cut;
        sh -= cut;
    }
    if (dx < 0) {
        sx -= dx;
        w += dx;
        sw += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        sh += dy;
        dy = 0;
    }
    const int imageWidth = bitmap->ImageWidth();
    const int imageHeight = bitmap->ImageHeight();
    if (sx + sw > imageWidth) {
        const int cut = sx + sw - imageWidth;
        sw -= cut;
        w -= cut;
    }
    if (sy + sh > imageHeight) {
        const int cut = sy + sh - imageHeight;
        sh -= cut;
        h -= cut;
    }
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sw += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sh += sy;
        sy = 0;
    }
    const int columns = std::min(w, sw);
    const int rows = std::min(h, sh);
    if (columns <= 0 || rows <= 0 || dx < 0 || dy < 0 || dx + columns > target.width ||
        dy + rows > target.height || sx + columns > imageWidth || sy + rows > imageHeight)
        return std::nullopt;
    return TBlitPlan{bitmap, tolerance, dx, dy, sx, sy, columns, rows};
}

void OWindow::BlitBitmap(OBitmap* bitmap, int dx, int dy, int w, int h, int sx, int sy, int sw, int sh)
{
    if (const std::optional<TBlitPlan> plan = PlanBlit(bitmap, dx, dy, w, h, sx, sy, sw, sh))
        CopyBlit(*plan);
}

void OWindow::CopyBlit(const TBlitPlan& plan)
{
    OBitmap& image = *plan.image;
    TSceneBuffer& target = TargetBuffer();
    const int f = image.fade & 0xFF;
    if (f != 0) {
        const TPixelKey key(image.colourKey, plan.tolerance);
        for (int y = 0; y < plan.rows; ++y)
            FadePixels(target.RowFromTop(plan.dy + y) + static_cast<std::size_t>(plan.dx) * 3,
                       ImageRow(image, plan.sy + y) + static_cast<std::size_t>(plan.sx) * 3, plan.columns,
                       key, f);
        return;
    }
    const TOpaqueRuns& runs = image.OpaqueRuns(plan.tolerance);
    const bool topDown = image.TopDown();
    const std::ptrdiff_t fromStep = topDown ? image.stride : -static_cast<std::ptrdiff_t>(image.stride);
    const std::uint8_t* from = ImageRow(image, plan.sy);
    std::uint8_t* to = target.RowFromTop(plan.dy) + static_cast<std::size_t>(plan.dx) * 3;
    const std::size_t rowBytes = static_cast<std::size_t>(plan.columns) * 3;
    if (runs.whole) {
        // An image as wide as the target, with no row padding and stored bottom-up like
        // it, is copied with its rows as one block.
        if (!topDown && rowBytes == static_cast<std::size_t>(image.stride) && image.stride == target.stride) {
            const std::size_t below = static_cast<std::size_t>(plan.rows - 1) * rowBytes;
            std::memcpy(to - below, from - below, below + rowBytes);
            return;
        }
        const std::uint8_t* start = from + static_cast<std::size_t>(plan.sx) * 3;
        for (int y = 0; y < plan.rows; ++y, start += fromStep, to -= target.stride)
            std::memcpy(to, start, rowBytes);
        return;
    }
    // Otherwise the opaque spans are copied whole: most rows of a sprite are one or two.
    std::size_t stored = static_cast<std::size_t>(topDown ? plan.sy : image.ImageHeight() - 1 - plan.sy);
    const std::ptrdiff_t toStep = -static_cast<std::ptrdiff_t>(target.stride);
    const int left = plan.sx;
    const int right = plan.sx + plan.columns;
    if (left == 0 && right == image.ImageWidth()) {
        // A sprite drawn whole, as most are: no span needs cutting.
        for (int y = 0; y < plan.rows; ++y, from += fromStep, to += toStep) {
            const TOpaqueRuns::TSpan* span = runs.spans.data() + runs.rowStart[stored];
            const TOpaqueRuns::TSpan* const last = runs.spans.data() + runs.rowStart[stored + 1];
            for (; span != last; ++span)
                CopySpan(to + static_cast<std::size_t>(span->begin) * 3,
                         from + static_cast<std::size_t>(span->begin) * 3,
                         static_cast<std::size_t>(span->end - span->begin) * 3);
            stored = topDown ? stored + 1 : stored - 1;
        }
        return;
    }
    for (int y = 0; y < plan.rows; ++y, from += fromStep, to += toStep) {
        const std::size_t last = runs.rowStart[stored + 1];
        for (std::size_t k = runs.rowStart[stored]; k < last; ++k) {
            const int begin = std::max(runs.spans[k].begin, left);
            const int end = std::min(runs.spans[k].end, right);
            if (begin < end)
                CopySpan(to + static_cast<std::size_t>(begin - left) * 3,
                         from + static_cast<std::size_t>(begin) * 3,
                         static_cast<std::size_t>(end - begin) * 3);
        }
        stored = topDown ? stored + 1 : stored - 1;
    }
}

void OWindow::ScaleInto(OBitmap* copy, OBitmap* from)
{
    if (!copy || !from || !copy->pixels || !from->pixels || copy->BitCount() != 24 || from->BitCount() != 24)
        return;
    const int toWidth = copy->ImageWidth();
    const int toHeight = copy->ImageHeight();
    const int fromWidth = from->ImageWidth();
    const int fromHeight = from->ImageHeight();
    if (toWidth <= 0 || toHeight <= 0 || fromWidth <= 0 || fromHeight <= 0)
        return;
    // Pixels of the colour key are stretched like any other, so that they stay
    // transparent in the copy, which carries the same key.
    for (int y = 0; y < toHeight; ++y) {
        const std::uint8_t* fromRow =
            ImageRow(*from, static_cast<int>(static_cast<std::int64_t>(y) * fromHeight / toHeight));
        std::uint8_t* toRow = ImageRow(*copy, y);
        for (int x = 0; x < toWidth; ++x) {
            const std::size_t column =
                static_cast<std::size_t>(static_cast<std::int64_t>(x) * fromWidth / toWidth);
            std::memcpy(toRow + static_cast<std::size_t>(x) * 3, fromRow + column * 3, 3);
        }
    }
}

int OWindow::MeasureText(std::string_view text, const TextFont& font)
{
    OPlatform* const platform = OPlatform::Current();
    return platform ? platform->MeasureText(font, text).width : 0;
}

int OWindow::MeasureTextHeight(std::string_view text, const TextFont& font)
{
    OPlatform* const platform = OPlatform::Current();
    return platform ? platform->MeasureText(font, text).height : 0;
}

void OWindow::DrawText(const TSelectionColours& selection, std::string_view text, const TextFont& font, int x,
                       int y, const RectD* clip, int a, int b)
{
    const std::scoped_lock guard(EngineLock());
    OPlatform* const platform = OPlatform::Current();
    if (text.empty() || !platform)
        return;
    TSceneBuffer& target = TargetBuffer();
    TextFont scaled = font;
    RectD area = clip ? *clip : RectD{0, 0, sceneWidth, sceneHeight};
    if (IsZoomed()) {
        // The clip is scaled with the text, so that a zoomed window still cuts text off
        // where its field ends and keeps it out of what lies in front.
        x = RoundPixel(x * zoomX);
        y = RoundPixel(y * zoomY);
        scaled.height = RoundPixel(font.height * zoomY);
        scaled.width = RoundPixel(font.width * zoomX);
        area = {area.left * zoomX, area.top * zoomY, area.right * zoomX, area.bottom * zoomY};
    }
    const RectI rounded = RoundRect(area);
    const TRectI limit{std::max(rounded.left, 0), std::max(rounded.top, 0),
                       std::min(rounded.right, target.width), std::min(rounded.bottom, target.height)};
    if (limit.IsEmpty())
        return;
    const int length = static_cast<int>(text.size());
    const int low = std::clamp(std::min(a, b), 0, length);
    const int high = std::clamp(std::max(a, b), 0, length);
    const std::uint32_t ink = static_cast<std::uint32_t>(font.colour);
    const TPixelBuffer view = View(target);
    int left = x;
    const auto run = [&](int from, int to, std::uint32_t colour, std::optional<std::uint32_t> back) {
        if (from >= to)
            return;
        const std::string_view part =
            text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
        platform->DrawText(view, scaled, part, left, y, limit, colour, back);
        left += platform->MeasureText(scaled, part).width;
    };
    run(0, low, ink, std::nullopt);
    run(low, high, selection.textColour, selection.backColour);
    run(high, length, ink, std::nullopt);
}
