/*
 * Runs the SDL platform against a real X server without a monitor and judges it from outside:
 * screenshots show what was drawn, xdotool moves the pointer and presses keys, and an SDL virtual
 * joystick plays the gamepad. The fixture opens a new platform for each test, while the X server
 * is shared by them all. Tests act, pump events for a while so that server and platform can catch
 * up, and then look at the events or pixels.
 */
#include "Harness.h"
#include "Osdlplatform.h"
#include "VirtualKeys.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// After the test framework, whose names Xlib's macros (None, Bool) would otherwise replace.
#include <SDL.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace {

constexpr int screenWidth = 1024;
constexpr int screenHeight = 768;

// A virtual X server of its own for the whole suite, on the first free display from :91.
harness::TVirtualDisplay& VirtualDisplay()
{
    // Started at the first call and kept until the program ends, so all tests draw on the same
    // screen. A window left open by one test could cover that of the next.
    static harness::TVirtualDisplay display(91);
    return display;
}

std::optional<harness::TScreenshot> TakeScreenshot()
{
    return harness::Screenshot("platform-e2e-");
}

// A picture with its own memory and the view that Present takes. The view points into bytes, so
// bytes must be declared first, must not be resized, and a copy of the whole struct would still
// view the original's pixels.
struct TBuffer
{
    TBuffer(int width, int height)
        : bytes(static_cast<std::size_t>(TPixelBuffer::StrideFor(width)) * height),
          view{bytes.data(), width, height, TPixelBuffer::StrideFor(width)}
    {}
    // Right and bottom are exclusive, and nothing is clipped, so the area must lie within the
    // buffer. Pixels are stored blue first: 0xFF0000, red, becomes the bytes 0, 0, 255.
    void Fill(const TRectI& area, std::uint32_t rgb)
    {
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                std::uint8_t* pixel = view.Row(y) + x * 3;
                pixel[0] = static_cast<std::uint8_t>(rgb);
                pixel[1] = static_cast<std::uint8_t>(rgb >> 8);
                pixel[2] = static_cast<std::uint8_t>(rgb >> 16);
            }
    }
    std::vector<std::uint8_t> bytes;
    TPixelBuffer view;
};

class SdlPlatform : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The check comes before Open, which needs a display to connect to. A skip here keeps the
        // test body from running.
        if (!VirtualDisplay().name)
            GTEST_SKIP() << "no virtual X server could be started";
        platform = OSdlPlatform::Open();
        ASSERT_NE(platform, nullptr);
    }

    // Creates and shows a window, then gives it 300 ms to appear. Events that arrive in that time
    // are thrown away, so a test begins with those it causes itself.
    TWindowId OpenWindow(int width, int height, int frameStyle)
    {
        TWindowParams params;
        params.clientWidth = width;
        params.clientHeight = height;
        params.frameStyle = frameStyle;
        params.backColour = 0xFFFFFF;
        params.title = "Platform test";
        const TWindowId window = platform->CreateWindow(params);
        platform->ShowWindow(window);
        Pump(300);
        return window;
    }

    // Keeps taking events for the whole time, even when the expected ones come early, so a test
    // can also show that something did not arrive. Each wait is cut to 20 ms so that the end is
    // noticed soon after it passes.
    std::vector<TPlatformEvent> Pump(int milliseconds)
    {
        std::vector<TPlatformEvent> events;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        TPlatformEvent event;
        while (std::chrono::steady_clock::now() < end)
            if (platform->WaitEvent(event, 20))
                events.push_back(event);
        return events;
    }

    // A failed assertion leaves only this function; the test that called it is marked as failed
    // but goes on.
    static void Run(const std::string& command) { ASSERT_TRUE(harness::Shell(command)) << command; }

    std::unique_ptr<OSdlPlatform> platform;
};

TEST_F(SdlPlatform, PresentedBufferAppearsCentredAndStretchedWhenZoomed)
{
    const TWindowId window = OpenWindow(120, 80, FrameStyle::NoCaption | FrameStyle::NotResizable);
    ASSERT_NE(window, 0U);
    const TRectI frame = platform->GetWindowRect(window);
    // On the screen of 1024 by 768 this puts the corner at 452, 344.
    EXPECT_EQ(frame.left, (screenWidth - 120) / 2);
    EXPECT_EQ(frame.top, (screenHeight - 80) / 2);

    TBuffer scene(120, 80);
    scene.Fill({0, 0, 60, 80}, 0xFF0000);
    scene.Fill({60, 0, 120, 80}, 0x0000FF);
    // An empty list of rectangles presents the whole picture.
    platform->Present(window, scene.view, {});
    Pump(100);
    std::optional<harness::TScreenshot> shot = TakeScreenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->At(frame.left + 30, frame.top + 40), 0xFF0000U);
    EXPECT_EQ(shot->At(frame.left + 90, frame.top + 40), 0x0000FFU);
    EXPECT_NE(shot->At(frame.left + 121, frame.top + 40), 0x0000FFU) << "nothing beyond the client area";

    // Only the given rectangle changes.
    scene.Fill({0, 0, 120, 80}, 0x00FF00);
    // The scene is now green throughout, but only this corner is handed over; the point probed at
    // 30, 40 must keep the red of the first presentation.
    const TRectI corner[] = {{0, 0, 10, 10}};
    platform->Present(window, scene.view, corner);
    Pump(100);
    shot = TakeScreenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->At(frame.left + 5, frame.top + 5), 0x00FF00U);
    EXPECT_EQ(shot->At(frame.left + 30, frame.top + 40), 0xFF0000U);

    // A scene half the client size is stretched over the whole window.
    TBuffer half(60, 40);
    // Twice enlarged, the 60 by 40 scene fills 120 by 80, and its colour edge moves from row 20 to
    // row 40. The probes at rows 30 and 50 lie on either side, in a column beyond the scene's own
    // width.
    half.Fill({0, 0, 60, 20}, 0x00FF00);
    half.Fill({0, 20, 60, 40}, 0xFF00FF);
    platform->Present(window, half.view, {});
    Pump(100);
    shot = TakeScreenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->At(frame.left + 100, frame.top + 30), 0x00FF00U);
    EXPECT_EQ(shot->At(frame.left + 100, frame.top + 50), 0xFF00FFU);
    platform->DestroyWindow(window);
}

TEST_F(SdlPlatform, MouseAndKeysArriveAsVirtualKeyMessages)
{
    const TWindowId window = OpenWindow(200, 150, FrameStyle::NoCaption);
    const TRectI frame = platform->GetWindowRect(window);
    // With --sync, xdotool waits until the pointer has moved, so the click falls on the new place.
    // The offsets 40 and 30 are what the press must report, as positions count from the client
    // area's corner.
    Run("xdotool mousemove --sync " + std::to_string(frame.left + 40) + " " + std::to_string(frame.top + 30) +
        " click 1 key a");
    std::vector<TPlatformEvent> events = Pump(800);

    // Searches whatever events holds at the time of the call, so it serves again after each new
    // Pump. A pointer it returned is no longer valid once events is replaced.
    const auto find = [&](TEventKind kind, int key) -> const TPlatformEvent* {
        for (const TPlatformEvent& event : events)
            if (event.kind == kind && event.key == key)
                return &event;
        return nullptr;
    };
    const TPlatformEvent* const press = find(TEventKind::ButtonDown, VirtualKey::LeftButton);
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->window, window);
    EXPECT_EQ(press->x, 40);
    EXPECT_EQ(press->y, 30);
    EXPECT_NE(find(TEventKind::ButtonUp, VirtualKey::LeftButton), nullptr);
    EXPECT_NE(find(TEventKind::MouseMove, 0), nullptr);
    EXPECT_NE(find(TEventKind::KeyDown, 'A'), nullptr);
    EXPECT_NE(find(TEventKind::KeyUp, 'A'), nullptr);
    // Typed text comes as an event of its own that carries a character, apart from the KeyDown
    // with the key code, so find cannot look for it.
    bool typed = false;
    for (const TPlatformEvent& event : events)
        typed = typed || (event.kind == TEventKind::Char && event.character == 'a');
    EXPECT_TRUE(typed);
    EXPECT_EQ(platform->GetPointerPos(window).x, 40);

    // Key state while a key is held.
    Run("xdotool keydown shift");
    Pump(300);
    EXPECT_TRUE(platform->IsKeyDown(VirtualKey::Shift));
    Run("xdotool keyup shift");
    Pump(300);
    EXPECT_FALSE(platform->IsKeyDown(VirtualKey::Shift));

    // A disabled window hears nothing from the user.
    platform->EnableWindow(window, false);
    Run("xdotool click 1");
    events = Pump(400);
    EXPECT_EQ(find(TEventKind::ButtonDown, VirtualKey::LeftButton), nullptr);
    platform->EnableWindow(window, true);

    // The wake-up key and presentation requests posted from another thread; the requests
    // made before the main thread takes the first one come as one message.
    std::thread([&] {
        // The thread is joined before anything is pumped, so all five requests are made before the
        // first is taken. That is why exactly one Present can be demanded here.
        platform->PostKey(window, VirtualKey::WakeUp);
        for (int i = 0; i < 5; ++i)
            platform->PostPresent(window);
    }).join();
    events = Pump(300);
    EXPECT_NE(find(TEventKind::KeyDown, VirtualKey::WakeUp), nullptr);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const TPlatformEvent& event) { return event.kind == TEventKind::Present; }),
              1);
    platform->DestroyWindow(window);
}

TEST_F(SdlPlatform, RoundedOutlineCutsTheCorners)
{
    const TWindowId window = OpenWindow(100, 100, FrameStyle::NoCaption | FrameStyle::NotResizable);
    if (!platform->SetRoundedOutline(window, 55, 55))
        GTEST_SKIP() << "this video driver cannot shape windows";
    Pump(300);
    const TRectI frame = platform->GetWindowRect(window);
    TBuffer white(100, 100);
    white.Fill({0, 0, 100, 100}, 0xFFFFFF);
    platform->Present(window, white.view, {});
    Pump(100);
    const std::optional<harness::TScreenshot> shot = TakeScreenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->At(frame.left + 50, frame.top + 50), 0xFFFFFFU);
    // An ellipse of 55 by 55 rounds each corner with a radius of 27.5. The pixel at 1, 1 lies
    // about 37 from that arc's centre and is cut away; the one at 98, 98 mirrors it in the
    // opposite corner.
    EXPECT_EQ(shot->At(frame.left + 1, frame.top + 1), 0U) << "the black screen shows through the corner";
    EXPECT_EQ(shot->At(frame.left + 98, frame.top + 98), 0U);
    platform->DestroyWindow(window);
}

} // namespace

// A window manager may hold a new window back as long as it likes; the game must go on
// answering meanwhile, and the window must show what it was given once it is let through.
TEST_F(SdlPlatform, AWindowTheWindowManagerHoldsBackDoesNotStopTheGame)
{
    // A second connection to the same server, through which this test plays the window manager.
    Display* const manager = XOpenDisplay(VirtualDisplay().name->c_str());
    ASSERT_NE(manager, nullptr);
    // With this mask the server no longer maps other clients' top-level windows when asked, but
    // sends this connection a MapRequest. The XSync makes sure it is in force before the platform
    // shows its window.
    XSelectInput(manager, DefaultRootWindow(manager), SubstructureRedirectMask);
    XSync(manager, False);

    // Atomic because both threads use it while running. The two plain flags are written by the
    // helper thread alone and read only after the join.
    std::atomic<bool> gameWentOn{false};
    bool heldWindowSeen = false;
    bool letThroughBeforeTheGameWentOn = false;
    std::thread holding([&] {
        // Holds the first window that asks to be mapped until the game has gone on, or for
        // five seconds at most, so that a platform that waits for it fails rather than hangs.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        ::Window held = 0;
        while (held == 0 && std::chrono::steady_clock::now() < end) {
            // Xlib may already have read events into its own queue, where poll would not see them,
            // so the queue is emptied before waiting on the connection.
            while (held == 0 && XPending(manager) > 0) {
                XEvent event;
                XNextEvent(manager, &event);
                if (event.type == MapRequest)
                    held = event.xmaprequest.window;
            }
            pollfd waiting{ConnectionNumber(manager), POLLIN, 0};
            poll(&waiting, 1, 20);
        }
        heldWindowSeen = held != 0;
        const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!gameWentOn && std::chrono::steady_clock::now() < patience)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Still unset here means that patience ran out: the main thread was stuck in one of its
        // platform calls.
        letThroughBeforeTheGameWentOn = !gameWentOn;
        // The server left the mapping to the manager, so the window stays hidden until this call;
        // the XSync after it sends the request off and waits until it is handled.
        if (held != 0)
            XMapWindow(manager, held);
        XSync(manager, False);
    });

    TWindowParams params;
    params.clientWidth = 100;
    params.clientHeight = 60;
    params.frameStyle = FrameStyle::NoCaption | FrameStyle::NotResizable;
    params.backColour = 0xFFFFFF;
    params.title = "Held back";
    const TWindowId window = platform->CreateWindow(params);
    ASSERT_NE(window, 0U);
    platform->ShowWindow(window);
    TBuffer scene(100, 60);
    scene.Fill({0, 0, 100, 60}, 0x00FF00);
    platform->Present(window, scene.view, {});
    TPlatformEvent event;
    // A timeout of 0 gives the event handling one turn without asking it to wait.
    platform->WaitEvent(event, 0);
    // Set only after creating, showing, presenting and taking events, so a block in any of these
    // is noticed.
    gameWentOn = true;
    // The helper uses the connection, so it must end before the connection is closed. Closing also
    // gives up the manager's role, and later windows are mapped directly again.
    holding.join();
    XCloseDisplay(manager);
    EXPECT_TRUE(heldWindowSeen);
    EXPECT_FALSE(letThroughBeforeTheGameWentOn) << "the platform waited for the window manager";

    Pump(300);
    platform->Present(window, scene.view, {});
    Pump(100);
    const TRectI frame = platform->GetWindowRect(window);
    const std::optional<harness::TScreenshot> shot = TakeScreenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->At(frame.left + 50, frame.top + 30), 0x00FF00U);
    platform->DestroyWindow(window);
}

namespace {

// A window too large for the screen is shown scaled down, whole; the scene keeps its size
// and the pointer is mapped back to it. (Full screen needs a window manager: the game's
// own end-to-end tests show it.)
TEST_F(SdlPlatform, AWindowTooLargeForTheScreenIsScaledAndItsPointerMappedBack)
{
    const TWindowId window = OpenWindow(1600, 1200, FrameStyle::NoCaption | FrameStyle::NotResizable);
    ASSERT_NE(window, 0U);
    const TSize client = platform->GetClientSize(window);
    EXPECT_EQ(client.width, 1600);
    EXPECT_EQ(client.height, 1200);
    const TRectI frame = platform->GetWindowRect(window);
    // Both sides shrink by the same factor: 1600 and 1200 times 0.64 give 1024 and 768.
    EXPECT_EQ(frame.Width(), 1024) << "scaled to fit the screen";
    EXPECT_EQ(frame.Height(), 768);

    TBuffer scene(1600, 1200);
    scene.Fill({0, 0, 800, 1200}, 0xFF0000);
    scene.Fill({800, 0, 1600, 1200}, 0x0000FF);
    platform->Present(window, scene.view, {});
    Pump(100);
    std::optional<harness::TScreenshot> shot = TakeScreenshot();
    ASSERT_TRUE(shot);
    // The colours meet at scene column 800, which is column 512 on the screen, so 200 and 800 lie
    // on either side of the edge.
    EXPECT_EQ(shot->At(frame.left + 200, frame.top + 384), 0xFF0000U);
    EXPECT_EQ(shot->At(frame.left + 800, frame.top + 384), 0x0000FFU);

    Run("xdotool mousemove --sync " + std::to_string(frame.left + 512) + " " +
        std::to_string(frame.top + 384) + " click 1");
    std::vector<TPlatformEvent> events = Pump(500);
    const auto press = std::find_if(events.begin(), events.end(), [](const TPlatformEvent& event) {
        return event.kind == TEventKind::ButtonDown;
    });
    ASSERT_NE(press, events.end());
    // The click at 512, 384 in the scaled window, divided by 0.64, is 800, 600 in the scene.
    EXPECT_EQ(press->x, 800);
    EXPECT_EQ(press->y, 600);
    EXPECT_EQ(platform->GetPointerPos(window).x, 800);
    platform->DestroyWindow(window);
}

// A gamepad plays as the keys do: A is Enter, B Esc, Start F3, the D-pad and the stick
// the arrows (held while held); a pad pulled out lets go of what it held. Gamepads are set
// up once the first picture is on the screen, not before.
TEST_F(SdlPlatform, AGamepadStandsForTheKeysAndCanComeAndGo)
{
    const TWindowId window = OpenWindow(200, 150, FrameStyle::NoCaption);
    platform->ActivateWindow(window);
    Pump(200);
    // The window is already shown by now, but no picture has been presented.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "nothing shown yet";
    TBuffer picture(200, 150);
    picture.Fill({0, 0, 200, 150}, 0x808080);
    platform->Present(window, picture.view, {});
    Pump(200);
    EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test pad";
    // SDL must have its joystick part running before a virtual device can be attached, so this
    // follows the first picture.
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    // The test needs a handle of its own to move the buttons and axes.
    SDL_Joystick* const stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr);
    // Time for the platform to notice the new pad; without it the first press might come too
    // early.
    Pump(200);

    // Keeps only key presses and releases, in order. Other events, such as typed characters, are
    // dropped so that the result can be compared exactly.
    const auto keys = [this](int milliseconds) {
        std::vector<std::pair<TEventKind, int>> seen;
        for (const TPlatformEvent& event : Pump(milliseconds))
            if (event.kind == TEventKind::KeyDown || event.kind == TEventKind::KeyUp)
                seen.emplace_back(event.kind, event.key);
        return seen;
    };
    using TSeen = std::vector<std::pair<TEventKind, int>>;
    struct TCase
    {
        int button;
        int key;
    };
    // Function keys are numbered in sequence, so F1 + 2 is F3.
    for (const TCase& c : {TCase{SDL_CONTROLLER_BUTTON_A, VirtualKey::Enter},
                           TCase{SDL_CONTROLLER_BUTTON_B, VirtualKey::Escape},
                           TCase{SDL_CONTROLLER_BUTTON_START, VirtualKey::F1 + 2},
                           TCase{SDL_CONTROLLER_BUTTON_DPAD_UP, VirtualKey::Up}}) {
        SDL_JoystickSetVirtualButton(stick, c.button, 1);
        // Exact comparison also rules out a second KeyDown while the button is held.
        EXPECT_EQ(keys(100), (TSeen{{TEventKind::KeyDown, c.key}})) << c.button;
        EXPECT_TRUE(platform->IsKeyDown(c.key));
        SDL_JoystickSetVirtualButton(stick, c.button, 0);
        EXPECT_EQ(keys(100), (TSeen{{TEventKind::KeyUp, c.key}})) << c.button;
        EXPECT_FALSE(platform->IsKeyDown(c.key));
    }

    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 30000);
    EXPECT_EQ(keys(100), (TSeen{{TEventKind::KeyDown, VirtualKey::Right}}));
    // Axis values reach to about 32767 either way. Easing from 30000 to 12000 neither releases the
    // key nor presses it anew.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 12000);
    EXPECT_TRUE(keys(100).empty()) << "still pushed far enough";
    EXPECT_TRUE(platform->IsKeyDown(VirtualKey::Right));
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -30000);
    // Swung straight across, the stick must release the old arrow before it presses the new one,
    // so that both are never held together.
    EXPECT_EQ(keys(100),
              (TSeen{{TEventKind::KeyUp, VirtualKey::Right}, {TEventKind::KeyDown, VirtualKey::Left}}));

    // The stick is still pushed left when the pad goes, so the release can come only from the
    // unplugging.
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(device);
    EXPECT_EQ(keys(200), (TSeen{{TEventKind::KeyUp, VirtualKey::Left}})) << "unplugged, it lets go";
    EXPECT_FALSE(platform->IsKeyDown(VirtualKey::Left));
    platform->DestroyWindow(window);
}

} // namespace
