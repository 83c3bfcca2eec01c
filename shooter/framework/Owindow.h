#pragma once

#include "Ograph.h"
#include "PlatformTypes.h"
#include "TextFont.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class OBitmap;

// The one process-wide recursive lock: whoever changes or draws a scene holds it.
std::recursive_mutex& EngineLock();

// What a window is opened with: the size of its client area, which becomes the size of
// its scene, its frame style, where it is placed and its background colour.
struct TWindowCreation
{
    int clientWidth = 800;
    int clientHeight = 600;
    int frameStyle = 4;
    int placement = 15;
    // A Windows colour value: red + green * 256 + blue * 65536.
    std::uint32_t backColour = 0;
};

// A 24-bit pixel buffer as a device-independent bitmap lays it out: rows bottom-up, each
// padded to a multiple of 4 bytes, bytes blue, green, red.
struct TSceneBuffer
{
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> pixels;
    // One row of the background colour, copied over rectangles to clear them.
    std::vector<std::uint8_t> backgroundRow;

    // A black buffer of that size whose background row has the given Windows colour.
    void Reset(int newWidth, int newHeight, std::uint32_t backColour);
    // The first byte of the row y pixels from the top.
    std::uint8_t* RowFromTop(int y)
    {
        return pixels.data() + static_cast<std::size_t>(height - 1 - y) * stride;
    }
    const std::uint8_t* RowFromTop(int y) const
    {
        return pixels.data() + static_cast<std::size_t>(height - 1 - y) * stride;
    }
};

// The colours of a highlighted text range.
struct TSelectionColours
{
    std::uint32_t textColour = 0xAAAAAA;
    std::uint32_t backColour = 0x555555;
};

// The base of every top-level window: a window of the platform showing a logical scene
// of fixed size that holds scene objects and controls, composed into a 24-bit scene
// buffer from the changes its objects report. Input from the platform is routed to the
// controls, as OInputTarget objects; the engine thread ticks every window at the rate it
// asks for.
//
// Without a platform installed a window lives off screen: its scene is composed as
// usual, but nothing is shown and no engine thread runs (tools and logic tests).
class OWindow
{
public:
    static constexpr unsigned closing = 2;
    // Values of createState.
    static constexpr int createOk = 0;
    static constexpr int createFailed = 1;
    static constexpr int createResourceMissing = 2;

    explicit OWindow(OWindow* owner, const TWindowCreation& creation = {});
    OWindow(const OWindow&) = delete;
    OWindow& operator=(const OWindow&) = delete;

protected:
    // Windows are freed by Close only.
    virtual ~OWindow();

public:
    virtual bool Create();
    virtual bool DestroyScene();
    virtual void QueryClose(bool* allow);
    virtual void Tick(std::uint32_t now);
    virtual void OnCaptureLost();
    // Scene coordinates.
    virtual void OnMouseMove(int x, int y);
    virtual void OnKeyDown(int key, int x, int y);
    virtual void OnKeyUp(int key, int x, int y);
    virtual void OnChar(int ch);
    virtual void RecordChange(OGraph* top, OGraph* drawn, bool hidden, const RectD& rect);
    // A control of the window reports an event (its codes are the controls' own).
    virtual void OnControlEvent(OGraph* control, int code);
    // Whether the window will do work in the coming ticks: an object moves or animates, or
    // (in derived windows) something is under way that a tick carries on. When no window
    // does, the engine thread sleeps until input or a message wakes it; the ticks it skips
    // would have changed nothing.
    virtual bool WantsTicks() const;

    void AddObject(OGraph* object);
    void RemoveObject(OGraph* object);
    // Tears the scene down and frees the window.
    void Close();
    // Asks the window to close through its message queue, as the user's close box does.
    void PostClose();
    void SetTitle(std::string_view text);
    // The capture and the focus go to input targets (OInputTarget) only; null for none.
    void SetCapture(OGraph* control);
    void SetFocus(OGraph* control);
    void FocusNext();
    void SetDisabled(bool value);
    // The mouse position in scene units.
    void GetCursorScenePos(int& x, int& y);
    // Makes cursor the system pointer: at once on the main thread, from another thread at
    // the window's next presentation.
    void ShowPointer(TCursor cursor);
    void SetDragArea(int left, int top, int right, int bottom);

    // Applies the pending changes and repaints the dirty rectangles of the target buffer.
    void Redraw(bool full);
    void AddDirtyRect(const RectD& rect);
    void ClampToScene(RectD& rect) const;
    void FillBackground(const RectI& rect);
    void BlitBitmap(OBitmap* bitmap, int dx, int dy, int w, int h, int sx, int sy, int sw, int sh);
    // Stretches the whole image of from into copy, a blank image of another size with
    // the same colour key.
    void ScaleInto(OBitmap* copy, OBitmap* from);
    // Width and height of a string in the font at scene resolution; 0 when the font
    // cannot be had.
    int MeasureText(std::string_view text, const TextFont& font);
    int MeasureTextHeight(std::string_view text, const TextFont& font);
    // Draws a UTF-8 string with its top left at (x, y), clipped to clip (the whole scene
    // when none is given), the range between selection ends a and b highlighted; a and b
    // are byte offsets, which the caller puts between characters.
    void DrawText(const TSelectionColours& selection, std::string_view text, const TextFont& font, int x,
                  int y, const RectD* clip, int a, int b);

    // The client area took a new size: the scene keeps its size and is drawn zoomed.
    void OnClientSize(int width, int height);

    bool IsClosing() const { return (state & closing) != 0; }
    // The client area differs from the scene in size: drawing goes to the zoom buffer.
    bool IsZoomed() const;
    TSceneBuffer& TargetBuffer() { return IsZoomed() ? zoomBuffer : sceneBuffer; }
    // The display set and dirty rectangles, in drawing order and as stored.
    std::vector<OGraphNotify> DisplayList() const;
    const std::vector<RectI>& DirtyRects() const { return dirtyRects; }
    const std::vector<OGraphNotify>& PendingChanges() const { return pendingChanges; }

    static bool IsLiveWindow(const OWindow* window);
    // Every window constructed and not yet closed, in the order they were made.
    static std::vector<OWindow*> LiveWindows();
    // The message procedure: handles one message of the platform's event pump under
    // EngineLock. Messages for windows that are gone are dropped.
    static void HandleEvent(const TPlatformEvent& event);
    // Takes messages from the platform and handles them until the quit message comes;
    // afterEach runs after every message. Returns the quit message's exit code.
    static int RunMessageLoop(const std::function<void()>& afterEach = {});
    // Whether the engine thread is running: from the first window opened on a platform that
    // wants it until the quitOnClose window closes.
    static bool IsEngineRunning();
    // The window of the platform that shows this one; 0 off screen.
    TWindowId PlatformWindow() const { return platformWindow; }
    // Shows what Redraw composed since the last presentation (main thread).
    void PresentPending();

    std::uint32_t lastTick = 0;
    RectI dragRect;
    bool closeOnDestroy = true;
    bool focused = false;
    double zoomX = 1.0;
    double zoomY = 1.0;
    int placement = 0;
    OWindow* owner = nullptr;
    // The dialogs open over this window; it hears no input while there are any.
    int openDialogs = 0;
    // When the message being handled happened, on the platform's clock; 0 when unknown.
    std::uint32_t eventTime = 0;
    int frameStyle = 0;
    unsigned state = 0;
    std::vector<OGraph*> objects;
    // The input targets (OInputTarget objects) added to the window: its controls.
    std::vector<OGraph*> controls;
    OGraph* focus = nullptr;
    OGraph* capture = nullptr;
    bool disabled = false;
    int createState = createOk;
    bool quitOnClose = false;
    std::string title;
    double sceneWidth = 0;
    double sceneHeight = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    int outerWidth = 0;
    int outerHeight = 0;
    int rate = 50;
    bool paused = true;

    // Drawing resources.
    std::uint32_t backColour = 0;
    TSceneBuffer sceneBuffer;
    TSceneBuffer zoomBuffer;
    bool perBitmapScaling = true;

private:
    // This window no longer keeps its owner from input (once, however it goes).
    void ReleaseOwner();
    bool holdsOwner = false;
    void HandleMessage(const TPlatformEvent& event);
    // The window system takes the window down after an allowed close request.
    void OnDestroy();
    void SceneFromClient(int x, int y, int& sceneX, int& sceneY) const;
    bool IsDragPoint(int x, int y);
    // The control's absolute position subtracted, truncated toward zero.
    static void ToLocal(const OGraph* control, int x, int y, int& localX, int& localY);
    void QueuePresent();

    // Where one blit lands in the target buffer: columns x rows pixels from (sx, sy) of
    // image (the bitmap itself, or its scaled copy when zoomed) to (dx, dy).
    struct TBlitPlan
    {
        OBitmap* image = nullptr;
        int tolerance = 0;
        int dx = 0;
        int dy = 0;
        int sx = 0;
        int sy = 0;
        int columns = 0;
        int rows = 0;
    };
    // The image a blit of bitmap copies from (its scaled copy when zoomed) and the
    // tolerance of its colour key there.
    OBitmap* DrawnImage(OBitmap* bitmap, int& tolerance);
    // Copies the pixels of a planned blit.
    void CopyBlit(const TBlitPlan& plan);
    std::optional<TBlitPlan> PlanBlit(OBitmap* bitmap, int dx, int dy, int w, int h, int sx, int sy, int sw,
                                      int sh);
    // The target buffer's pixels that a scene rectangle covers, clamped to the buffer.
    RectI TargetRect(const RectI& sceneRect) const;
    void FillTarget(const RectI& targetRect);
    // What Draw(clip) of a bitmap would blit; none when it draws nothing.
    std::optional<TBlitPlan> PlanDraw(OBitmap* bitmap, const RectD& clip);
    // One entry of the display set to draw, rounded once per repaint.
    struct TDrawn
    {
        OGraph* drawn = nullptr;
        RectI shown;
        // The drawn object when it draws as a plain bitmap does, so that its blit can be
        // planned ahead; none for every other kind.
        OBitmap* plain = nullptr;
        // Whether that bitmap hides what lies behind its blit: 1 yes, 0 no, -1 not asked yet.
        int hides = -1;
    };
    // Repaints one dirty rectangle from the entries of drawList that meet it.
    void Repaint(const RectI& dirty, std::vector<TDrawn>& drawList);
    // Where an opaque blit lands, and its place in the draw list.
    struct TCover
    {
        std::size_t index = 0;
        RectI rect;
        TBlitPlan plan;
    };
    // Whether every pixel of rect lies in the covers of the dirty rectangle being
    // repainted that come after index, and so are drawn later.
    bool HiddenByLater(const RectI& rect, std::size_t index) const;
    // Lists Repaint fills anew for every dirty rectangle, kept so that it need not allocate:
    // the entries that meet the rectangle, the opaque blits among them and the pieces of
    // the rectangle they leave bare.
    std::vector<std::size_t> meeting;
    std::vector<TCover> covers;
    std::vector<RectI> bare;
    std::vector<RectI> outside;

    void Apply(const OGraphNotify& change);
    // Takes the drawn object's entry out of the display set; the rectangle it showed.
    std::optional<RectD> Undisplay(const OGraph* drawn);

    std::vector<OGraphNotify> pendingChanges;
    // What is shown, one entry per drawn object, kept in draw order: deepest first, then
    // by top-level ordinal, then by address so the order never depends on chance.
    std::vector<OGraphNotify> displaySet;
    std::vector<RectI> dirtyRects;
    TWindowId platformWindow = 0;
    // Scene rectangles composed but not yet shown; presentWhole shows the target buffer whole.
    std::vector<TRectI> presentRects;
    bool presentWhole = false;
    // Changes for the window system that wait for the main thread.
    bool titlePending = false;
    bool capturePending = false;
    bool cursorPending = false;
    TCursor cursorWanted = TCursor::Arrow;
};
