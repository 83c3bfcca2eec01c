#pragma once

#include "Oplatform.h"
#include "Osoundplayer.h"
#include "Viewport.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

struct SDL_Window;
struct SDL_Cursor;
struct _SDL_GameController;
struct SDL_Surface;
class OSdlMixer;
union SDL_Event;

// The platform on SDL2: real windows on the desktop, sounds through SDL2_mixer.
class OSdlPlatform final : public OPlatform
{
public:
    // Opens SDL on the calling thread, which becomes the main thread. Returns none when
    // there is no display to open windows on: none named (DISPLAY, WAYLAND_DISPLAY, or a
    // driver in SDL_VIDEODRIVER), or the one named cannot be reached or used; why then says
    // why, when there is more to say than that. Without an audio device the platform is
    // opened all the same and stays silent.
    static std::unique_ptr<OSdlPlatform> Open(std::string* why = nullptr);
    ~OSdlPlatform() override;

    TWindowId CreateWindow(const TWindowParams& params) override;
    void DestroyWindow(TWindowId window) override;
    TSize GetClientSize(TWindowId window) override;
    TRectI GetWindowRect(TWindowId window) override;
    TSize GetScreenSize() override;
    void SetTitle(TWindowId window, std::string_view title) override;
    void ShowWindow(TWindowId window) override;
    void MinimiseWindow(TWindowId window) override;
    void SetFullScreen(TWindowId window, bool fullScreen) override;
    bool IsFullScreen(TWindowId window) override;
    void EnableWindow(TWindowId window, bool enabled) override;
    void ActivateWindow(TWindowId window) override;
    bool SetRoundedOutline(TWindowId window, int ellipseWidth, int ellipseHeight) override;
    void SetDragTest(TWindowId window, TDragTest test) override;
    void SetMouseCapture(TWindowId window, bool capture) override;
    bool IsKeyDown(int virtualKey) override;
    TPoint GetPointerPos(TWindowId window) override;
    void SetCursor(TCursor cursor) override;
    void SetClipboardText(std::string_view text) override;
    std::string GetClipboardText() override;
    void ShowMessageBox(std::string_view caption, std::string_view text, TWindowId parent) override;
    void EndMessageBox() override;
    bool WaitEvent(TPlatformEvent& event, int timeoutMs) override;
    void Present(TWindowId window, const TPixelBuffer& buffer, std::span<const TRectI> rects) override;
    void PostKey(TWindowId window, int key) override;
    void PostClose(TWindowId window) override;
    void PostQuit(int exitCode) override;
    void PostPresent(TWindowId window) override;
    std::uint32_t Milliseconds() override;
    std::uint32_t MillisecondsAt(std::chrono::steady_clock::time_point moment) override;
    void PlaySound(std::string_view name, TSoundMode mode) override;
    void OpenDocument(std::string_view address) override;

private:
    struct TSurfaceCloser
    {
        void operator()(SDL_Surface* surface) const;
    };
    struct TCursorCloser
    {
        void operator()(SDL_Cursor* cursor) const;
    };
    struct TWindowRecord
    {
        SDL_Window* window = nullptr;
        TWindowParams params;
        bool enabled = true;
        TDragTest dragTest;
        // A maximised window takes the client size it was created with.
        TSize maximisedClient;
        // How the scene shows in the window: scaled for the desktop's density or a small
        // screen, and fitted into the screen in full screen. A window that may be resized
        // by hand shows its scene one to one and leaves the zoom to the framework.
        TViewport view;
        bool scaled = false;
        // The scale of the window when it is not in full screen.
        double windowedScale = 1;
        bool fullScreen = false;
        std::unique_ptr<SDL_Surface, TSurfaceCloser> staging; // for window surfaces not in 0x00RRGGBB
        // Shown by ShowWindow but not mapped yet.
        bool showPending = false;
    };
    enum TPosted
    {
        PostedKey,
        PostedClose,
        PostedQuit,
        PostedPresent
    };

    OSdlPlatform(std::uint32_t postedType, int desktopScale, std::unique_ptr<OSoundPlayer> sounds);
    TWindowRecord* Find(TWindowId window);
    // Maps a window that ShowWindow has shown, over its background colour.
    void ShowPending(TWindowRecord& record);
    static void HoldMaximisedSize(const TWindowRecord& record);
    TWindowId FromSdl(std::uint32_t sdlWindowId) const;
    bool Post(TPosted what, TWindowId window, int value);
    bool Translate(const SDL_Event& sdl, TPlatformEvent& event);
    // Gamepads stand in for keys: their buttons and stick become key presses of the
    // window with the keyboard focus.
    void TranslatePad(const SDL_Event& sdl);
    void PadKey(int key, bool down, std::uint32_t time);
    // The moment an event stamped by SDL happened, on the platform's clock.
    std::uint32_t EventTime(std::uint32_t sdlStamp);
    // Main thread: remembers where the pointer and the windows are, for the other threads.
    void NotePointer(TPoint global);
    void AttachWindow(TWindowId id, TWindowRecord& record);
    // The scene point under a point of the window's own pixels.
    static TPoint ToScene(const TWindowRecord& record, int x, int y);
    // Follows a change of the window's size in full screen; false when nothing changed.
    bool RefitView(TWindowRecord& record);

    const std::uint32_t postedType;
    // The desktop's scale, read once at the start: 2 on a screen set up for twice the
    // usual density.
    const int desktopScale;
    std::unique_ptr<OSoundPlayer> sounds;
    std::map<TWindowId, std::unique_ptr<TWindowRecord>> windows;
    std::map<std::uint32_t, TWindowId> bySdlId;
    TWindowId nextId = 1;
    TWindowId captureHolder = 0;
    std::deque<TPlatformEvent> pending; // messages made by the layer itself, delivered first
    std::mutex presentMutex;
    std::set<TWindowId> presentPending;
    // The game's own icon for its windows, read at the first window; none when the file
    // is missing (the window system's default shows).
    std::unique_ptr<SDL_Surface, TSurfaceCloser> icon;
    bool iconRead = false;
    std::unique_ptr<SDL_Cursor, TCursorCloser> arrowCursor;
    std::unique_ptr<SDL_Cursor, TCursorCloser> waitCursor;
    std::optional<TCursor> cursorShown;
    // The sound player's voice, set up with the rest once the first picture shows.
    OSdlMixer* effects = nullptr;
    bool pictureShown = false;
    bool lateStartDone = false;
    // The game controllers and the sound, which the first picture need not wait for.
    void StartTheRest();
    // A message box is up on the main thread.
    std::atomic<bool> boxShown{false};
    const std::thread::id mainThread = std::this_thread::get_id();
    // The pointer and each window's client origin in screen coordinates, as the main
    // thread last saw them.
    std::mutex pointerMutex;
    TPoint pointerSeen;
    std::map<TWindowId, TPoint> originSeen;
    std::map<TWindowId, TViewport> viewSeen;
    struct TPadCloser
    {
        void operator()(_SDL_GameController* pad) const;
    };
    struct TPad
    {
        std::unique_ptr<_SDL_GameController, TPadCloser> controller;
        // The direction the stick holds: -1 left, +1 right, 0 none.
        int stick = 0;
        // The keys its buttons hold down.
        std::multiset<int> held;
    };
    // The gamepads plugged in, by their joystick instance.
    std::map<int, TPad> pads;
    // How many presses of pads hold each key down.
    std::multiset<int> padKeysDown;
    // The window that had the keyboard focus last: where the pads' keys go.
    TWindowId focusWindow = 0;
};
