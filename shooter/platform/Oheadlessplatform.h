#pragma once

#include "Oplatform.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

// The platform kept in memory, for tests of the framework, the controls and the dialogs:
// windows with their client image, input injected by the test as if the user gave it, a
// clock the test sets, a clipboard, and records of the sounds played, the documents
// opened and the message boxes shown. It behaves as the real one does where the framework
// can tell: disabled windows get no user input, presentations are coalesced, a window
// holding the capture loses it with its focus.
class OHeadlessPlatform final : public OPlatform
{
public:
    struct TWindowState
    {
        TWindowParams params;
        TRectI frame; // screen coordinates; headless windows have no decorations
        std::string title;
        bool shown = false;
        bool minimised = false;
        // Headless windows keep their size in full screen: the scene stays as it is.
        bool fullScreen = false;
        bool enabled = true;
        bool rounded = false;
        TSize ellipse;
        TDragTest dragTest;
        std::vector<std::uint32_t> screen; // client image, 0x00RRGGBB, row by row from the top
        std::vector<TRectI> lastPresented; // client rectangles written by the last Present
        int presentCount = 0;

        TSize Client() const { return {frame.Width(), frame.Height()}; }
    };
    struct TSoundRecord
    {
        std::string name;
        TSoundMode mode = TSoundMode::Once;
    };
    struct TMessageBoxRecord
    {
        std::string caption;
        std::string text;
        TWindowId parent = 0;
    };

    OHeadlessPlatform();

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
    bool WaitEvent(TPlatformEvent& event, int timeoutMs) override;
    void Present(TWindowId window, const TPixelBuffer& buffer, std::span<const TRectI> rects) override;
    void PostKey(TWindowId window, int key) override;
    void PostClose(TWindowId window) override;
    void PostQuit(int exitCode) override;
    void PostPresent(TWindowId window) override;
    std::uint32_t Milliseconds() override;
    void PlaySound(std::string_view name, TSoundMode mode) override;
    void OpenDocument(std::string_view address) override;

    // What the user does. Key and button events also change the key state, mouse events
    // the pointer position, before the event is queued.
    void InjectEvent(const TPlatformEvent& event);
    // The user resizes the window: its client size changes and Size and Paint follow.
    void ResizeClient(TWindowId window, int width, int height);
    void SetKeyState(int virtualKey, bool down);
    void SetPointer(TPoint screenPosition);
    void SetScreenSize(TSize size);
    void AdvanceTime(std::uint32_t milliseconds);
    // Makes the next CreateWindow calls fail, as a window system out of resources would.
    void SetWindowCreationFails(bool fails);
    // The framework's engine thread ticks the windows, by the clock the test sets; off
    // unless asked for, so that tests tick explicitly.
    void SetRunsEngineThread(bool runs);
    bool RunsEngineThread() override;

    // What happened.
    std::optional<TWindowState> WindowState(TWindowId window);
    std::vector<TWindowId> Windows();
    // The client pixel (x, y) as last presented, 0x00RRGGBB; 0 outside the window.
    std::uint32_t ScreenPixel(TWindowId window, int x, int y);
    // Whether a press at the client point would drag the window.
    bool IsDragPoint(TWindowId window, int x, int y);
    TWindowId ActiveWindow();
    TWindowId CaptureHolder();
    TCursor Cursor();
    std::vector<TSoundRecord> Sounds();
    std::vector<std::string> OpenedDocuments();
    std::vector<TMessageBoxRecord> MessageBoxes();

private:
    struct TQueued
    {
        TPlatformEvent event;
        bool fromUser = false;
    };

    void Queue(const TPlatformEvent& event, bool fromUser);
    TWindowState* Find(TWindowId window);

    std::mutex mutex;
    std::condition_variable eventArrived;
    std::deque<TQueued> queue;
    std::set<TWindowId> presentPending;
    std::map<TWindowId, TWindowState> windows;
    TWindowId nextId = 1;
    TWindowId active = 0;
    TWindowId captureHolder = 0;
    TSize screenSize{1280, 1024};
    TPoint pointer;
    std::set<int> keysDown;
    std::uint32_t now = 0;
    bool creationFails = false;
    bool engineThread = false;
    TCursor cursor = TCursor::Arrow;
    std::string clipboard;
    std::vector<TSoundRecord> sounds;
    std::vector<std::string> documents;
    std::vector<TMessageBoxRecord> messageBoxes;
};
