#include "Osdlplatform.h"

#include "DesktopScale.h"
#include "MapWatch.h"
#include "Osdlmixer.h"
#include "Placement.h"
#include "ResourcePath.h"
#include "ScreenCopy.h"
#include "SdlKeyTable.h"
#include "ShellOpen.h"
#include "VirtualKeys.h"
#include "WaylandSeat.h"
#include "XErrorFilter.h"

#include <SDL.h>
#include <SDL_shape.h>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// The program file a process runs; empty when it cannot be read.
std::string ProcessImage(const std::string& process)
{
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/" + process + "/exe", ignored).string();
}

bool IsScreenFormat(const SDL_PixelFormat* format)
{
    return format->BytesPerPixel == 4 && format->Rmask == 0xFF0000 && format->Gmask == 0xFF00 &&
           format->Bmask == 0xFF;
}

// Decodes UTF-8 text into code points; malformed bytes are skipped.
std::vector<std::uint32_t> CodePoints(const char* text)
{
    std::vector<std::uint32_t> points;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes != 0) {
        const unsigned char lead = *bytes++;
        int follow = 0;
        std::uint32_t point = lead;
        if (lead >= 0xF0 && lead < 0xF8) {
            follow = 3;
            point = lead & 0x07;
        } else if (lead >= 0xE0) {
            follow = 2;
            point = lead & 0x0F;
        } else if (lead >= 0xC0) {
            follow = 1;
            point = lead & 0x1F;
        } else if (lead >= 0x80) {
            continue;
        }
        bool valid = true;
        for (int i = 0; i < follow; ++i) {
            if ((*bytes & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            point = point << 6 | (*bytes++ & 0x3F);
        }
        if (valid)
            points.push_back(point);
    }
    return points;
}

} // namespace

void OSdlPlatform::TSurfaceCloser::operator()(SDL_Surface* surface) const
{
    SDL_FreeSurface(surface);
}

void OSdlPlatform::TCursorCloser::operator()(SDL_Cursor* cursor) const
{
    SDL_FreeCursor(cursor);
}

void OSdlPlatform::TPadCloser::operator()(SDL_GameController* pad) const
{
    SDL_GameControllerClose(pad);
}

namespace {

// What a gamepad's buttons stand for: A fires or confirms (Enter), B goes back (Esc),
// Start opens the options (F3), X opens the journeys (J), Y plays a hand-made board again
// (R), the D-pad aims and moves the focus as the arrows do.
int PadButtonKey(int button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return VirtualKey::Enter;
    case SDL_CONTROLLER_BUTTON_B:
        return VirtualKey::Escape;
    case SDL_CONTROLLER_BUTTON_START:
        return VirtualKey::F3;
    case SDL_CONTROLLER_BUTTON_Y:
        return 'R';
    case SDL_CONTROLLER_BUTTON_X:
        return 'J';
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return VirtualKey::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return VirtualKey::Right;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return VirtualKey::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return VirtualKey::Down;
    default:
        return 0;
    }
}

// The stick holds Left or Right once pushed past the first mark, and lets go once back
// inside the second, so that a stick resting near the mark does not chatter.
constexpr int stickPress = 16000;
constexpr int stickRelease = 10000;

} // namespace

void OSdlPlatform::PadKey(int key, bool down, std::uint32_t time)
{
    if (down) {
        padKeysDown.insert(key);
    } else if (const auto found = padKeysDown.find(key); found != padKeysDown.end()) {
        padKeysDown.erase(found);
        // Another pad or the stick still holds the key.
        if (padKeysDown.contains(key))
            return;
    } else {
        return;
    }
    SDL_Window* const focus = SDL_GetKeyboardFocus();
    const TWindowId window = focus != nullptr ? FromSdl(SDL_GetWindowID(focus)) : focusWindow;
    const TWindowRecord* const record = Find(window);
    if (record == nullptr || !record->enabled)
        return;
    const TPoint pointer = GetPointerPos(window);
    pending.push_back({.kind = down ? TEventKind::KeyDown : TEventKind::KeyUp,
                       .window = window,
                       .key = key,
                       .x = pointer.x,
                       .y = pointer.y,
                       .time = time});
}

void OSdlPlatform::TranslatePad(const SDL_Event& sdl)
{
    switch (sdl.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        SDL_GameController* const controller = SDL_GameControllerOpen(sdl.cdevice.which);
        if (controller == nullptr)
            return;
        const int instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        pads[instance].controller.reset(controller);
        return;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        const auto found = pads.find(sdl.cdevice.which);
        if (found == pads.end())
            return;
        // A pad pulled out lets go of whatever it held.
        for (const int key : found->second.held)
            PadKey(key, false, EventTime(sdl.common.timestamp));
        pads.erase(found);
        return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const auto found = pads.find(sdl.cbutton.which);
        const int key = PadButtonKey(sdl.cbutton.button);
        if (found == pads.end() || key == 0)
            return;
        std::multiset<int>& held = found->second.held;
        if (sdl.type == SDL_CONTROLLERBUTTONDOWN) {
            held.insert(key);
            PadKey(key, true, EventTime(sdl.common.timestamp));
        } else if (const auto at = held.find(key); at != held.end()) {
            held.erase(at);
            PadKey(key, false, EventTime(sdl.common.timestamp));
        }
        return;
    }
    case SDL_CONTROLLERAXISMOTION: {
        const auto found = pads.find(sdl.caxis.which);
        if (found == pads.end() || sdl.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX)
            return;
        TPad& pad = found->second;
        const int value = sdl.caxis.value;
        int wanted = pad.stick;
        if (value <= -stickPress)
            wanted = -1;
        else if (value >= stickPress)
            wanted = 1;
        else if (value > -stickRelease && value < stickRelease)
            wanted = 0;
        if (wanted == pad.stick)
            return;
        const auto keyOf = [](int direction) { return direction < 0 ? VirtualKey::Left : VirtualKey::Right; };
        if (pad.stick != 0) {
            pad.held.erase(pad.held.find(keyOf(pad.stick)));
            PadKey(keyOf(pad.stick), false, EventTime(sdl.common.timestamp));
        }
        pad.stick = wanted;
        if (wanted != 0) {
            pad.held.insert(keyOf(wanted));
            PadKey(keyOf(wanted), true, EventTime(sdl.common.timestamp));
        }
        return;
    }
    default:
        return;
    }
}

std::unique_ptr<OSdlPlatform> OSdlPlatform::Open(std::string* why)
{
    // Closing the last window is the game's decision, not SDL's, and the default
    // reaction to signals is kept.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click that activates a window also acts in it, as players expect.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A game that waits for the player's move must not keep the screen awake.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Without a desktop to show it on, SDL would fall back to a driver that draws nowhere
    // and the game would run unseen for ever: only a driver the player named is taken
    // without one.
    const auto named = [](const char* variable) {
        const char* const value = std::getenv(variable);
        return value != nullptr && *value != '\0';
    };
    std::string_view chosen;
    if (named("SDL_VIDEODRIVER")) {
        chosen = std::getenv("SDL_VIDEODRIVER");
    } else {
        // The desktop's own display or none: an X server that cannot be reached must not
        // send SDL on to the next driver it knows.
        if (named("DISPLAY"))
            chosen = "x11";
        else if (named("WAYLAND_DISPLAY"))
            chosen = "wayland";
        else
            return nullptr;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, std::string(chosen).c_str());
    }
    if (chosen == "wayland") {
        // The game's windows draw their own frames or have none, so libdecor's decorations
        // are never wanted; and SDL 2.26 ends with a segmentation fault in a libdecor
        // callback while the compositor animates a window (weston's default animations).
        SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
        if (WaylandOffersSeat() == false) {
            // SDL 2.26 cannot start on such a compositor at all (it crashes).
            if (!named("DISPLAY")) {
                if (why)
                    *why =
                        "The Wayland desktop (WAYLAND_DISPLAY) offers no keyboard or pointer, which this "
                        "SDL needs to open its windows there, and no X display (DISPLAY) is set: Drizzlewick "
                        "cannot be played on it.";
                return nullptr;
            }
            std::fputs(
                "drizzlewick: the Wayland desktop offers no keyboard or pointer, which this SDL needs to "
                "open its windows there; playing on the X display (DISPLAY) instead.\n",
                stderr);
            // Over SDL_VIDEODRIVER too, which would otherwise win.
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
        }
    }
    InstallXErrorFilter();
    // On Wayland the window names its menu entry by its application id, which SDL takes from
    // this variable (else from the program's file name); the compositor then shows the entry's
    // name and icon for it, as the window's class does on X11.
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "example.orbelin.Drizzlewick", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return nullptr;
    SDL_DisplayMode mode;
    const Uint32 postedType = SDL_RegisterEvents(1);
    if (SDL_GetNumVideoDisplays() < 1 || SDL_GetDesktopDisplayMode(0, &mode) != 0 || postedType == ~0U) {
        SDL_Quit();
        return nullptr;
    }
    const char* const driver = SDL_GetCurrentVideoDriver();
    const bool x11 = driver != nullptr && std::string_view(driver) == "x11";
    // On X11 the window surface stays the window system's own framebuffer: an accelerated
    // one would make SDL recreate the window, which drops its shape. Wayland has no such
    // framebuffer and no shapes; there SDL's surface goes through a texture.
    if (x11)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const int scale = x11 ? DesktopScale() : DesktopScaleFrom(std::getenv("GDK_SCALE"), {});
    auto mixer = std::make_unique<OSdlMixer>();
    OSdlMixer* const effects = mixer.get();
    std::unique_ptr<OSdlPlatform> platform(
        new OSdlPlatform(postedType, scale, std::make_unique<OSoundPlayer>(std::move(mixer))));
    platform->effects = effects;
    return platform;
}

OSdlPlatform::OSdlPlatform(std::uint32_t postedType, int desktopScale, std::unique_ptr<OSoundPlayer> sounds)
    : postedType(postedType), desktopScale(desktopScale), sounds(std::move(sounds))
{}

OSdlPlatform::~OSdlPlatform()
{
    sounds.reset();
    pads.clear();
    for (auto& [id, record] : windows)
        SDL_DestroyWindow(record->window);
    windows.clear();
    SDL_SetCursor(SDL_GetDefaultCursor());
    arrowCursor.reset();
    waitCursor.reset();
    SDL_Quit();
}

OSdlPlatform::TWindowRecord* OSdlPlatform::Find(TWindowId window)
{
    const auto found = windows.find(window);
    return found == windows.end() ? nullptr : found->second.get();
}

void OSdlPlatform::HoldMaximisedSize(const TWindowRecord& record)
{
    // Maximising gives the window the size it was made with, in the top left corner of
    // the desktop, rather than stretching the scene across the whole screen. The window
    // system has maximised it already: it is restored and put there, and stays free to
    // be resized by hand.
    SDL_Window* const window = record.window;
    {
        // Restoring maps the window again should the window manager have hidden it.
        const TMapWatch watch(window);
        SDL_RestoreWindow(window);
    }
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
    SDL_Rect usable{0, 0, 0, 0};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0)
        usable = {0, 0, 0, 0};
    SDL_SetWindowSize(window, record.maximisedClient.width, record.maximisedClient.height);
    SDL_SetWindowPosition(window, usable.x + left, usable.y + top);
}

TWindowId OSdlPlatform::FromSdl(std::uint32_t sdlWindowId) const
{
    const auto found = bySdlId.find(sdlWindowId);
    return found == bySdlId.end() ? 0 : found->second;
}

void OSdlPlatform::AttachWindow(TWindowId id, TWindowRecord& record)
{
    bySdlId[SDL_GetWindowID(record.window)] = id;
    record.staging.reset();
    // The hit-test data is the record itself, whose address never changes.
    SDL_SetWindowHitTest(
        record.window,
        [](SDL_Window*, const SDL_Point* point, void* data) {
            const auto* self = static_cast<const TWindowRecord*>(data);
            const TPoint scene = ToScene(*self, point->x, point->y);
            // A window filling the screen stays where it is.
            const bool drag =
                self->enabled && !self->fullScreen && self->dragTest && self->dragTest(scene.x, scene.y);
            return drag ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
        },
        &record);
    if (const TWindowRecord* const owner = Find(record.params.owner))
        SDL_SetWindowModalFor(record.window, owner->window);
    if (!iconRead) {
        iconRead = true;
        icon.reset(SDL_LoadBMP(DataFilePath("DAT\\Obj\\icon.bmp").c_str()));
    }
    if (icon)
        SDL_SetWindowIcon(record.window, icon.get());
}

TPoint OSdlPlatform::ToScene(const TWindowRecord& record, int x, int y)
{
    return record.scaled ? record.view.ToScene({x, y}) : TPoint{x, y};
}

TWindowId OSdlPlatform::CreateWindow(const TWindowParams& params)
{
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if ((params.frameStyle & FrameStyle::NoCaption) != 0)
        flags |= SDL_WINDOW_BORDERLESS;
    const bool fixed = (params.frameStyle & FrameStyle::NotResizable) != 0;
    if (!fixed)
        flags |= SDL_WINDOW_RESIZABLE;
    const TSize screen = GetScreenSize();
    TSize client = LimitToScreen({params.clientWidth, params.clientHeight}, screen);
    const TWindowRecord* const owner = Find(params.owner);
    TViewport view = TViewport::Scaled(client, 1);
    if (fixed) {
        // A window of fixed size keeps its whole scene and is shown larger on a dense
        // screen, smaller on one it does not fit; a dialog takes its owner's scale.
        client = {params.clientWidth > 0 ? params.clientWidth : screen.width,
                  params.clientHeight > 0 ? params.clientHeight : screen.height};
        SDL_Rect usable{0, 0, screen.width, screen.height};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
            usable = {0, 0, screen.width, screen.height};
        const double scale =
            owner != nullptr ? owner->view.scale : WindowScale(client, desktopScale, {usable.w, usable.h});
        view = TViewport::Scaled(client, scale);
    }
    TRectI reference{0, 0, screen.width, screen.height};
    if (owner != nullptr)
        reference = GetWindowRect(params.owner);
    const TPoint origin = PlacedOrigin(params.placement, reference, view.window, {0, 0});

    SDL_Window* const window = SDL_CreateWindow(params.title.c_str(), origin.x, origin.y, view.window.width,
                                                view.window.height, flags);
    if (window == nullptr)
        return 0;
    auto record = std::make_unique<TWindowRecord>();
    record->window = window;
    record->params = params;
    record->maximisedClient = view.window;
    record->view = view;
    record->scaled = fixed;
    record->windowedScale = view.scale;
    const TWindowId id = nextId++;
    AttachWindow(id, *record);
    windows.emplace(id, std::move(record));
    return id;
}

void OSdlPlatform::DestroyWindow(TWindowId window)
{
    TWindowRecord* const record = Find(window);
    if (record == nullptr)
        return;
    if (captureHolder == window) {
        SDL_CaptureMouse(SDL_FALSE);
        captureHolder = 0;
    }
    bySdlId.erase(SDL_GetWindowID(record->window));
    SDL_DestroyWindow(record->window);
    windows.erase(window);
    const std::lock_guard lock(presentMutex);
    presentPending.erase(window);
}

TSize OSdlPlatform::GetClientSize(TWindowId window)
{
    TSize size;
    if (const TWindowRecord* const record = Find(window)) {
        if (record->scaled)
            return record->view.scene;
        SDL_GetWindowSize(record->window, &size.width, &size.height);
    }
    return size;
}

bool OSdlPlatform::RefitView(TWindowRecord& record)
{
    if (!record.scaled)
        return false;
    TSize actual;
    SDL_GetWindowSize(record.window, &actual.width, &actual.height);
    const TViewport windowed = TViewport::Scaled(record.view.scene, record.windowedScale);
    // Out of full screen the window has its own size; a window manager that gives it
    // another one (or the full screen) gets the scene fitted into what it gave.
    const bool own = !record.fullScreen && actual.width == windowed.window.width &&
                     actual.height == windowed.window.height;
    const TViewport view = own ? windowed : TViewport::Fit(record.view.scene, actual);
    const bool changed = view.window.width != record.view.window.width ||
                         view.window.height != record.view.window.height || view.scale != record.view.scale;
    record.view = view;
    return changed;
}

void OSdlPlatform::SetFullScreen(TWindowId window, bool fullScreen)
{
    TWindowRecord* const record = Find(window);
    if (record == nullptr || record->fullScreen == fullScreen)
        return;
    if (SDL_SetWindowFullscreen(record->window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return;
    record->fullScreen = fullScreen;
    if (!fullScreen) {
        const TViewport windowed = TViewport::Scaled(record->view.scene, record->windowedScale);
        SDL_SetWindowSize(record->window, windowed.window.width, windowed.window.height);
    }
    RefitView(*record);
    // The scene is shown again whole, with its bars, at its new size.
    pending.push_back({.kind = TEventKind::Paint, .window = window});
}

bool OSdlPlatform::IsFullScreen(TWindowId window)
{
    const TWindowRecord* const record = Find(window);
    return record != nullptr && record->fullScreen;
}

TRectI OSdlPlatform::GetWindowRect(TWindowId window)
{
    const TWindowRecord* const record = Find(window);
    if (record == nullptr)
        return {};
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(record->window, &x, &y);
    SDL_GetWindowSize(record->window, &width, &height);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(record->window, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    return {x - left, y - top, x + width + right, y + height + bottom};
}

TSize OSdlPlatform::GetScreenSize()
{
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        return {};
    return {bounds.w, bounds.h};
}

void OSdlPlatform::SetTitle(TWindowId window, std::string_view title)
{
    if (TWindowRecord* const record = Find(window)) {
        record->params.title = title;
        SDL_SetWindowTitle(record->window, record->params.title.c_str());
    }
}

void OSdlPlatform::ShowWindow(TWindowId window)
{
    TWindowRecord* const record = Find(window);
    if (record == nullptr || (SDL_GetWindowFlags(record->window) & SDL_WINDOW_SHOWN) != 0)
        return;
    // The window appears with its first picture, or when the thread next waits for
    // messages without one: whatever is done to it before (its outline cut, its scene
    // composed) is never seen half done.
    record->showPending = true;
}

void OSdlPlatform::ShowPending(TWindowRecord& record)
{
    if (!record.showPending)
        return;
    record.showPending = false;
    {
        const TMapWatch watch(record.window);
        SDL_ShowWindow(record.window);
    }
    // The background colour shows where the first picture does not reach.
    if (SDL_Surface* const surface = SDL_GetWindowSurface(record.window)) {
        const std::uint32_t back = record.params.backColour;
        SDL_FillRect(surface, nullptr,
                     SDL_MapRGB(surface->format, static_cast<Uint8>(back), static_cast<Uint8>(back >> 8),
                                static_cast<Uint8>(back >> 16)));
        SDL_UpdateWindowSurface(record.window);
    }
}

void OSdlPlatform::MinimiseWindow(TWindowId window)
{
    if (const TWindowRecord* const record = Find(window))
        SDL_MinimizeWindow(record->window);
}

void OSdlPlatform::EnableWindow(TWindowId window, bool enabled)
{
    if (TWindowRecord* const record = Find(window))
        record->enabled = enabled;
}

void OSdlPlatform::ActivateWindow(TWindowId window)
{
    if (const TWindowRecord* const record = Find(window)) {
        SDL_RaiseWindow(record->window);
        // Raising asks the window manager for the focus; without one nobody would give it,
        // and a window enabled again after its dialog closed would hear no keys.
        SDL_SetWindowInputFocus(record->window);
    }
}

bool OSdlPlatform::SetRoundedOutline(TWindowId window, int ellipseWidth, int ellipseHeight)
{
    TWindowRecord* const record = Find(window);
    if (record == nullptr)
        return false;
    if (SDL_IsShapedWindow(record->window))
        return false;
    // SDL shapes only windows made as shaped windows, so the window is made again as one
    // and takes the place of the plain one.
    int x = 0, y = 0;
    TSize size;
    SDL_GetWindowSize(record->window, &size.width, &size.height);
    SDL_GetWindowPosition(record->window, &x, &y);
    ellipseWidth = static_cast<int>(std::lround(ellipseWidth * record->view.scale));
    ellipseHeight = static_cast<int>(std::lround(ellipseHeight * record->view.scale));
    const Uint32 flags = SDL_GetWindowFlags(record->window);
    SDL_Window* const shaped =
        SDL_CreateShapedWindow(record->params.title.c_str(), static_cast<unsigned>(std::max(x, 0)),
                               static_cast<unsigned>(std::max(y, 0)), static_cast<unsigned>(size.width),
                               static_cast<unsigned>(size.height), SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (shaped == nullptr)
        return false;
    const std::unique_ptr<SDL_Surface, TSurfaceCloser> mask(
        SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_ARGB8888));
    bool shapedOk = false;
    if (mask) {
        for (int row = 0; row < size.height; ++row) {
            auto* pixel = reinterpret_cast<Uint32*>(static_cast<Uint8*>(mask->pixels) + row * mask->pitch);
            for (int column = 0; column < size.width; ++column)
                pixel[column] =
                    InsideRoundedRect(column, row, size, {ellipseWidth, ellipseHeight}) ? 0xFFFFFFFFU : 0U;
        }
        SDL_WindowShapeMode mode{};
        mode.mode = ShapeModeBinarizeAlpha;
        mode.parameters.binarizationCutoff = 128;
        shapedOk = SDL_SetWindowShape(shaped, mask.get(), &mode) == 0;
    }
    if (!shapedOk) {
        SDL_DestroyWindow(shaped);
        return false;
    }
    if (captureHolder == window) {
        SDL_CaptureMouse(SDL_FALSE);
        captureHolder = 0;
    }
    bySdlId.erase(SDL_GetWindowID(record->window));
    SDL_DestroyWindow(record->window);
    record->window = shaped;
    AttachWindow(window, *record);
    if ((flags & SDL_WINDOW_SHOWN) != 0) {
        const TMapWatch watch(shaped);
        SDL_ShowWindow(shaped);
        SDL_RaiseWindow(shaped);
    }
    return true;
}

void OSdlPlatform::SetDragTest(TWindowId window, TDragTest test)
{
    if (TWindowRecord* const record = Find(window))
        record->dragTest = std::move(test);
}

void OSdlPlatform::SetMouseCapture(TWindowId window, bool capture)
{
    if (!capture) {
        if (captureHolder == window) {
            SDL_CaptureMouse(SDL_FALSE);
            captureHolder = 0;
        }
        return;
    }
    if (Find(window) == nullptr)
        return;
    if (captureHolder != 0 && captureHolder != window)
        pending.push_back({.kind = TEventKind::CaptureLost, .window = captureHolder});
    captureHolder = window;
    // SDL captures for the window with the keyboard focus; without the focus the window
    // still gets the input that reaches it.
    SDL_CaptureMouse(SDL_TRUE);
}

bool OSdlPlatform::IsKeyDown(int virtualKey)
{
    if (padKeysDown.contains(virtualKey))
        return true;
    switch (virtualKey) {
    case VirtualKey::LeftButton:
        return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
    case VirtualKey::RightButton:
        return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_RMASK) != 0;
    case VirtualKey::MiddleButton:
        return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_MMASK) != 0;
    default:
        break;
    }
    int count = 0;
    const Uint8* const state = SDL_GetKeyboardState(&count);
    for (const SDL_Keycode key : SdlKeysForVirtualKey(virtualKey)) {
        const SDL_Scancode code = SDL_GetScancodeFromKey(key);
        if (code > SDL_SCANCODE_UNKNOWN && code < count && state[code] != 0)
            return true;
    }
    return false;
}

TPoint OSdlPlatform::GetPointerPos(TWindowId window)
{
    if (std::this_thread::get_id() != mainThread) {
        // The window system is the main thread's: another thread gets what the main
        // thread saw last, which its mouse events keep current.
        const std::lock_guard lock(pointerMutex);
        TPoint pointer = pointerSeen;
        if (const auto origin = originSeen.find(window); origin != originSeen.end()) {
            pointer.x -= origin->second.x;
            pointer.y -= origin->second.y;
        }
        if (const auto view = viewSeen.find(window); view != viewSeen.end())
            pointer = view->second.ToScene(pointer);
        return pointer;
    }
    TPoint pointer;
    if (SDL_Window* const focus = SDL_GetMouseFocus()) {
        // Over one of the game's windows the mouse events say where the pointer is. The
        // global query may lag behind them: on X11 it is refreshed by raw input events,
        // which a pointer moved by the window system or another client does not send.
        int x = 0, y = 0;
        SDL_GetMouseState(&pointer.x, &pointer.y);
        SDL_GetWindowPosition(focus, &x, &y);
        pointer.x += x;
        pointer.y += y;
    } else {
        SDL_GetGlobalMouseState(&pointer.x, &pointer.y);
    }
    NotePointer(pointer);
    if (const TWindowRecord* const record = Find(window)) {
        int x = 0, y = 0;
        SDL_GetWindowPosition(record->window, &x, &y);
        pointer = ToScene(*record, pointer.x - x, pointer.y - y);
    }
    return pointer;
}

void OSdlPlatform::NotePointer(TPoint global)
{
    const std::lock_guard lock(pointerMutex);
    pointerSeen = global;
    originSeen.clear();
    viewSeen.clear();
    for (const auto& [id, record] : windows) {
        TPoint origin;
        SDL_GetWindowPosition(record->window, &origin.x, &origin.y);
        originSeen[id] = origin;
        if (record->scaled)
            viewSeen[id] = record->view;
    }
}

void OSdlPlatform::SetCursor(TCursor cursor)
{
    // Setting a cursor goes to the window system each time; asking again for the one
    // shown costs nothing.
    if (cursor == cursorShown)
        return;
    cursorShown = cursor;
    if (cursor == TCursor::Hidden) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    auto& shape = cursor == TCursor::Hourglass ? waitCursor : arrowCursor;
    if (!shape)
        shape.reset(SDL_CreateSystemCursor(cursor == TCursor::Hourglass ? SDL_SYSTEM_CURSOR_WAIT
                                                                        : SDL_SYSTEM_CURSOR_ARROW));
    if (shape)
        SDL_SetCursor(shape.get());
    SDL_ShowCursor(SDL_ENABLE);
}

void OSdlPlatform::SetClipboardText(std::string_view text)
{
    SDL_SetClipboardText(std::string(text).c_str());
}

std::string OSdlPlatform::GetClipboardText()
{
    char* const text = SDL_GetClipboardText();
    if (text == nullptr)
        return {};
    std::string copy(text);
    SDL_free(text);
    return copy;
}

void OSdlPlatform::ShowMessageBox(std::string_view caption, std::string_view text, TWindowId parent)
{
    // With the display gone the words stay on the standard error, where they were written too.
    if (DisplayLost())
        return;
    const TWindowRecord* const record = Find(parent);
    boxShown = true;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, std::string(caption).c_str(),
                             std::string(text).c_str(), record != nullptr ? record->window : nullptr);
    boxShown = false;
}

void OSdlPlatform::EndMessageBox()
{
    // On X11, SDL shows its box from a forked copy of the program and waits for it; that
    // copy is ended. Another child (the desktop's handler of a web address) runs a
    // program of its own and is left alone.
    if (!boxShown)
        return;
    const std::string self = ProcessImage("self");
    std::ifstream children("/proc/self/task/" + std::to_string(getpid()) + "/children");
    for (pid_t child = 0; children >> child;)
        if (!self.empty() && ProcessImage(std::to_string(child)) == self)
            kill(child, SIGKILL);
}

std::uint32_t OSdlPlatform::EventTime(std::uint32_t sdlStamp)
{
    // SDL stamps its events with its own count since its start; the time since then is
    // taken back from the platform's clock.
    return Milliseconds() - (SDL_GetTicks() - sdlStamp);
}

bool OSdlPlatform::Translate(const SDL_Event& sdl, TPlatformEvent& event)
{
    event = {};
    event.time = EventTime(sdl.common.timestamp);
    if (sdl.type == postedType) {
        event.window = sdl.user.windowID;
        const auto value = static_cast<int>(reinterpret_cast<std::intptr_t>(sdl.user.data1));
        switch (sdl.user.code) {
        case PostedQuit:
            event.kind = TEventKind::Quit;
            event.exitCode = value;
            return true;
        case PostedKey:
            event.kind = TEventKind::KeyDown;
            event.key = value;
            break;
        case PostedClose:
            event.kind = TEventKind::Close;
            break;
        default: {
            event.kind = TEventKind::Present;
            const std::lock_guard lock(presentMutex);
            presentPending.erase(event.window);
            break;
        }
        }
        if (Find(event.window) == nullptr)
            return false;
        if (event.kind == TEventKind::KeyDown) {
            const TPoint pointer = GetPointerPos(event.window);
            event.x = pointer.x;
            event.y = pointer.y;
        }
        return true;
    }

    switch (sdl.type) {
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        TranslatePad(sdl);
        return false;
    case SDL_WINDOWEVENT:
        event.window = FromSdl(sdl.window.windowID);
        switch (sdl.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MINIMIZED: {
            event.kind = TEventKind::Size;
            if (TWindowRecord* const record = Find(event.window); record != nullptr && RefitView(*record))
                pending.push_back({.kind = TEventKind::Paint, .window = event.window});
            const TSize client = GetClientSize(event.window);
            event.width = client.width;
            event.height = client.height;
            event.minimised = sdl.window.event == SDL_WINDOWEVENT_MINIMIZED;
            break;
        }
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (const TWindowRecord* const record = Find(event.window))
                HoldMaximisedSize(*record);
            return false;
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE:
        case SDL_WINDOWEVENT_MOVED: {
            TPoint global;
            SDL_GetGlobalMouseState(&global.x, &global.y);
            NotePointer(global);
            return false;
        }
        case SDL_WINDOWEVENT_EXPOSED:
            event.kind = TEventKind::Paint;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            event.kind = TEventKind::FocusGained;
            focusWindow = event.window;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            event.kind = TEventKind::FocusLost;
            if (captureHolder != 0 && captureHolder == event.window) {
                SDL_CaptureMouse(SDL_FALSE);
                captureHolder = 0;
                pending.push_back({.kind = TEventKind::CaptureLost, .window = event.window});
            }
            break;
        case SDL_WINDOWEVENT_CLOSE:
            event.kind = TEventKind::Close;
            break;
        default:
            return false;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        event.window = FromSdl(sdl.key.windowID);
        event.kind = sdl.type == SDL_KEYDOWN ? TEventKind::KeyDown : TEventKind::KeyUp;
        event.key = VirtualKeyFromSdlKey(sdl.key.keysym.sym);
        if (event.key == 0)
            return false;
        const TPoint pointer = GetPointerPos(event.window);
        event.x = pointer.x;
        event.y = pointer.y;
        break;
    }
    case SDL_TEXTINPUT: {
        event.window = FromSdl(sdl.text.windowID);
        event.kind = TEventKind::Char;
        const std::vector<std::uint32_t> points = CodePoints(sdl.text.text);
        if (points.empty())
            return false;
        event.character = points.front();
        if (const TWindowRecord* const record = Find(event.window); record == nullptr || !record->enabled)
            return false;
        for (std::size_t i = 1; i < points.size(); ++i)
            pending.push_back({.kind = TEventKind::Char, .window = event.window, .character = points[i]});
        break;
    }
    case SDL_MOUSEMOTION:
        if (sdl.motion.which == SDL_TOUCH_MOUSEID)
            return false;
        event.window = FromSdl(sdl.motion.windowID);
        event.kind = TEventKind::MouseMove;
        if (const TWindowRecord* const record = Find(event.window)) {
            TPoint global;
            SDL_GetWindowPosition(record->window, &global.x, &global.y);
            NotePointer({global.x + sdl.motion.x, global.y + sdl.motion.y});
            const TPoint scene = ToScene(*record, sdl.motion.x, sdl.motion.y);
            event.x = scene.x;
            event.y = scene.y;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (sdl.button.which == SDL_TOUCH_MOUSEID)
            return false;
        event.window = FromSdl(sdl.button.windowID);
        event.kind = sdl.type == SDL_MOUSEBUTTONDOWN ? TEventKind::ButtonDown : TEventKind::ButtonUp;
        event.key = VirtualKeyFromSdlButton(sdl.button.button);
        if (const TWindowRecord* const record = Find(event.window)) {
            const TPoint scene = ToScene(*record, sdl.button.x, sdl.button.y);
            event.x = scene.x;
            event.y = scene.y;
        }
        if (event.key == 0)
            return false;
        break;
    default:
        return false;
    }

    const TWindowRecord* const record = Find(event.window);
    if (record == nullptr)
        return false;
    // A disabled window hears nothing from the user. Its close is heard: that comes from
    // the desktop (its window list, the end of the session), which has no idea that a
    // dialog is open, and a window that ignored it would keep the session from ending.
    const bool userInput = event.kind != TEventKind::Size && event.kind != TEventKind::Paint &&
                           event.kind != TEventKind::FocusGained && event.kind != TEventKind::FocusLost &&
                           event.kind != TEventKind::Close;
    return record->enabled || !userInput;
}

bool OSdlPlatform::WaitEvent(TPlatformEvent& event, int timeoutMs)
{
    // What the first picture does not need is set up once it is on the screen.
    if (pictureShown && !lateStartDone)
        StartTheRest();
    for (auto& [id, record] : windows)
        ShowPending(*record);
    const Uint64 start = SDL_GetTicks64();
    for (;;) {
        if (!pending.empty()) {
            event = pending.front();
            pending.pop_front();
            if (Find(event.window) != nullptr)
                return true;
            continue;
        }
        SDL_Event sdl;
        int got = 0;
        if (timeoutMs < 0) {
            got = SDL_WaitEvent(&sdl);
        } else {
            const Uint64 spent = SDL_GetTicks64() - start;
            const int left =
                spent >= static_cast<Uint64>(timeoutMs) ? 0 : timeoutMs - static_cast<int>(spent);
            got = left == 0 ? SDL_PollEvent(&sdl) : SDL_WaitEventTimeout(&sdl, left);
        }
        if (got == 0) {
            if (timeoutMs >= 0)
                return false;
            continue;
        }
        if (Translate(sdl, event))
            return true;
    }
}

void OSdlPlatform::Present(TWindowId window, const TPixelBuffer& buffer, std::span<const TRectI> rects)
{
    TWindowRecord* const record = Find(window);
    if (record == nullptr || buffer.IsEmpty())
        return;
    ShowPending(*record);
    SDL_Surface* const surface = SDL_GetWindowSurface(record->window);
    if (surface == nullptr)
        return;
    std::vector<TRectI> written;
    // A scaled scene is drawn whole, bars and all, when the whole of it comes.
    const bool whole =
        rects.empty() || (rects.size() == 1 && rects.front().left <= 0 && rects.front().top <= 0 &&
                          rects.front().right >= buffer.width && rects.front().bottom >= buffer.height);
    const bool scaled = record->scaled && !record->view.IsIdentity();
    const auto copy = [&](const TScreenImage& image) {
        return scaled ? ScaleToScreen(buffer, whole ? std::span<const TRectI>() : rects, image, record->view)
                      : CopyToScreen(buffer, rects, image);
    };
    if (IsScreenFormat(surface->format)) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return;
        written =
            copy({static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch});
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
    } else {
        if (!record->staging || record->staging->w != surface->w || record->staging->h != surface->h)
            record->staging.reset(
                SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888));
        if (!record->staging)
            return;
        written = copy({static_cast<std::uint32_t*>(record->staging->pixels), record->staging->w,
                        record->staging->h, record->staging->pitch});
        for (const TRectI& r : written) {
            SDL_Rect area{r.left, r.top, r.Width(), r.Height()};
            SDL_BlitSurface(record->staging.get(), &area, surface, &area);
        }
    }
    std::vector<SDL_Rect> areas;
    areas.reserve(written.size());
    for (const TRectI& r : written)
        areas.push_back({r.left, r.top, r.Width(), r.Height()});
    if (!areas.empty()) {
        SDL_UpdateWindowSurfaceRects(record->window, areas.data(), static_cast<int>(areas.size()));
        pictureShown = true;
    }
}

void OSdlPlatform::StartTheRest()
{
    lateStartDone = true;
    // Without gamepads the game is played as well: a failure here only leaves them out.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (effects)
        effects->Start();
}

bool OSdlPlatform::Post(TPosted what, TWindowId window, int value)
{
    SDL_Event sdl{};
    sdl.type = postedType;
    sdl.user.code = what;
    sdl.user.windowID = window;
    sdl.user.data1 = reinterpret_cast<void*>(static_cast<std::intptr_t>(value));
    return SDL_PushEvent(&sdl) == 1;
}

void OSdlPlatform::PostKey(TWindowId window, int key)
{
    Post(PostedKey, window, key);
}

void OSdlPlatform::PostClose(TWindowId window)
{
    Post(PostedClose, window, 0);
}

void OSdlPlatform::PostQuit(int exitCode)
{
    Post(PostedQuit, 0, exitCode);
}

void OSdlPlatform::PostPresent(TWindowId window)
{
    {
        const std::lock_guard lock(presentMutex);
        if (!presentPending.insert(window).second)
            return;
    }
    if (!Post(PostedPresent, window, 0)) {
        const std::lock_guard lock(presentMutex);
        presentPending.erase(window);
    }
}

// The steady clock rather than SDL's count since its start: the clips take their times from
// the same clock when they enter a window, and the engine's rounds are due on it.
std::uint32_t OSdlPlatform::Milliseconds()
{
    return SteadyMilliseconds(std::chrono::steady_clock::now());
}

std::uint32_t OSdlPlatform::MillisecondsAt(std::chrono::steady_clock::time_point moment)
{
    return SteadyMilliseconds(moment);
}

void OSdlPlatform::PlaySound(std::string_view name, TSoundMode mode)
{
    sounds->Play(name, mode);
}

void OSdlPlatform::OpenDocument(std::string_view address)
{
    OpenWithShell(address);
}
