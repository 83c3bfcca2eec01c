// OWindow: a window's life (opening, Create, closing), its scene objects and what it
// asks of its window of the platform.

#include "Owindow.h"

#include "Oclip.h"
#include "Oinput.h"
#include "Oplatform.h"
#include "OwindowParts.h"

#include <algorithm>
#include <chrono>

using WindowParts::OnMainThread;
using WindowParts::WindowList;

// Every successfully constructed window, in creation order.
std::vector<OWindow*>& WindowParts::WindowList()
{
    // Built on the first call, so the list exists whenever the first window needs it, whatever the
    // order of static initialisation. The list has no lock of its own: the functions here touch it
    // only under EngineLock.
    static std::vector<OWindow*> windows;
    return windows;
}

OWindow::OWindow(OWindow* owner, const TWindowCreation& creation)
    : placement(creation.placement), owner(owner), frameStyle(creation.frameStyle),
      backColour(creation.backColour)
{
    // EngineLock is recursive, so IsLiveWindow and SetDisabled, called further down, can take it
    // again on the same thread.
    const std::scoped_lock guard(EngineLock());
    WindowParts::NoteMainThread();
    OPlatform* const platform = OPlatform::Current();
    if (platform && platform->RunsEngineThread())
        WindowParts::StartEngine();

    // Off screen the requested size stands, with a negative one counted as 0. On a platform these
    // four values are replaced below by what the window really got.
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
            // The return comes before the window joins WindowList and before the owner is
            // disabled, so a window that failed to open is never live and leaves its owner usable.
            // The caller learns of the failure from createState.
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
        ++owner->openDialogs;
        holdsOwner = true;
        owner->SetDisabled(true);
        quitOnClose = false;
    }
    sceneBuffer.Reset(clientWidth, clientHeight, backColour);
    WindowList().push_back(this);
    if (platform) {
        // The test captures this, so Close replaces it with an empty function before the object is
        // freed.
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
    // Without an engine thread, as off screen, the window joins no tick list; it is still unpaused
    // and drawn once.
    if (WindowParts::EngineRunning()) {
        WindowParts::AddTicked(this);
        WindowParts::WakeEngine();
    }
    Redraw(false);
    return true;
}

bool OWindow::DestroyScene()
{
    const std::scoped_lock guard(EngineLock());
    // Set before anything is released: RemoveObject, when called during the teardown, then leaves
    // the lists, the capture and the focus alone.
    state |= closing;
    paused = true;
    pendingChanges.clear();
    // The lists are moved into locals so that the loop below walks vectors that nothing called
    // from Release can reach and change.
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

void OWindow::OnControlEvent(OGraph* control, int code)
{
    // By default an event climbs the chain of owners, cut to its low 16 bits at each step: 0x10005
    // arrives as 5. It ends at a window without a live owner.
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
    // The window runs at the pace of its fastest clip: at rate 50, a clip of 60 raises it to 60
    // and one of 25 changes nothing. RemoveObject does not lower it again.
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
            // Ordinals stay without gaps: taking out the second of four turns 3 and 4 into 2 and
            // 3. AddObject numbers by list size, so a gap left here would give the next object an
            // ordinal already in use.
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
    // Pending changes that draw the object are dropped so that none keeps a pointer to it, but
    // their rectangles are remembered for repainting.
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
    // The platform pointer and the quit flag are locals because no member may be read once the
    // window has deleted itself.
    OPlatform* const platform = OPlatform::Current();
    bool quit = false;
    {
        const std::scoped_lock guard(EngineLock());
        WindowParts::RemoveTicked(this);
        capture = nullptr;
        focus = nullptr;
        state |= closing;
        // The owner is enabled again however this window goes: through the user's close
        // request or closed directly by the code that opened it.
        ReleaseOwner();
        owner = nullptr;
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
        // Leaves the list before the delete, so that IsLiveWindow answers false for this address
        // from then on. The guard outlives the object, which is harmless as the lock is
        // process-wide and no member.
        std::erase(WindowList(), this);
        delete this;
    }
    // Runs after the guard is gone: the engine thread may be waiting for EngineLock, and stopping
    // it while holding the lock would keep it from finishing.
    if (quit) {
        WindowParts::StopEngine(std::chrono::milliseconds(1000));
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
    // Stored even when there is no platform window, and before the call is posted, so the main
    // thread finds the new text.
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

void OWindow::ReleaseOwner()
{
    // The flag makes a second call do nothing, so this window is counted off its owner's
    // openDialogs only once.
    if (!holdsOwner)
        return;
    holdsOwner = false;
    // Two dialogs may be open over one window (a message over a dialog that is closing):
    // the window takes input again when the last of them has gone.
    if (IsLiveWindow(owner) && --owner->openDialogs == 0)
        owner->SetDisabled(false);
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

void OWindow::ShowPointer(TCursor cursor)
{
    const std::scoped_lock guard(EngineLock());
    OPlatform* const platform = OPlatform::Current();
    if (!platform || !platformWindow)
        return;
    if (OnMainThread()) {
        // A direct change overrides one still waiting from another thread.
        cursorPending = false;
        cursorWanted = cursor;
        platform->SetCursor(cursor);
    } else if (cursor != cursorWanted) {
        cursorWanted = cursor;
        cursorPending = true;
        platform->PostPresent(platformWindow);
    }
}

bool OWindow::IsLiveWindow(const OWindow* window)
{
    const std::scoped_lock guard(EngineLock());
    const std::vector<OWindow*>& windows = WindowList();
    // Only addresses are compared and window is never followed, so a pointer to a window already
    // freed may be tested. Null gives false.
    return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

std::vector<OWindow*> OWindow::LiveWindows()
{
    const std::scoped_lock guard(EngineLock());
    // Returns a copy, so the caller can walk it while windows open and close; an entry may have
    // gone by then and needs IsLiveWindow before use.
    return WindowList();
}
