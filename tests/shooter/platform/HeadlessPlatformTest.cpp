/*
 * Drives OHeadlessPlatform without a real desktop and checks the window behaviour that the
 * framework relies on. The tests open windows through the fixture, then post messages or inject
 * user input, and read the resulting queue back with Drain to compare kinds, targets and order.
 * The drawing tests present a small pixel buffer and read the simulated screen back pixel by
 * pixel. Opening a window can itself queue messages, so tests that count messages exactly empty
 * the queue first.
 */
#include "Oheadlessplatform.h"
#include "VirtualKeys.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// An owned 24-bit bottom-up buffer, as the windows of the framework keep them.
struct TTestBuffer
{
    TTestBuffer(int width, int height)
        : bytes(static_cast<std::size_t>(TPixelBuffer::StrideFor(width)) * height),
          view{bytes.data(), width, height, TPixelBuffer::StrideFor(width)}
    {}
    // colour as 0x00RRGGBB
    void Set(int x, int y, std::uint32_t colour)
    {
        // Row finds the start of row y, so callers count rows from the top although the buffer is
        // stored bottom-up. The three bytes of a pixel lie in the order blue, green, red.
        std::uint8_t* pixel = view.Row(y) + x * 3;
        pixel[0] = static_cast<std::uint8_t>(colour);
        pixel[1] = static_cast<std::uint8_t>(colour >> 8);
        pixel[2] = static_cast<std::uint8_t>(colour >> 16);
    }
    // Must stay declared before view, whose initializer takes the address of these bytes. A copied
    // TTestBuffer would have a view that still points into the original's bytes.
    std::vector<std::uint8_t> bytes;
    TPixelBuffer view;
};

class HeadlessPlatform : public ::testing::Test
{
protected:
    // An owner of 0 means that the window has none.
    TWindowId Open(int width, int height, TWindowId owner = 0)
    {
        TWindowParams params;
        params.clientWidth = width;
        params.clientHeight = height;
        params.owner = owner;
        const TWindowId id = platform.CreateWindow(params);
        platform.ShowWindow(id);
        return id;
    }
    // Every message now waiting, in order.
    std::vector<TPlatformEvent> Drain()
    {
        std::vector<TPlatformEvent> events;
        TPlatformEvent event;
        // With a timeout of 0 the wait returns false as soon as the queue is empty, which ends the
        // loop.
        while (platform.WaitEvent(event, 0))
            events.push_back(event);
        return events;
    }

    OHeadlessPlatform platform;
};

TEST_F(HeadlessPlatform, OwnedWindowIsCentredOnItsOwner)
{
    platform.SetScreenSize({1280, 1024});
    const TWindowId owner = Open(800, 600);
    const TWindowId dialog = Open(339, 413, owner);
    const TRectI frame = platform.GetWindowRect(dialog);
    // The owner is centred on the screen at (1280 - 800) / 2 = 240 and (1024 - 600) / 2 = 212. The
    // dialog sits inside it at (800 - 339) / 2 = 230 and (600 - 413) / 2 = 93, both rounded down.
    EXPECT_EQ(frame.left, 240 + 230);
    EXPECT_EQ(frame.top, 212 + 93);
    EXPECT_EQ(platform.GetClientSize(dialog).width, 339);
    EXPECT_EQ(platform.GetClientSize(dialog).height, 413);
}

TEST_F(HeadlessPlatform, FailedCreationGivesNoWindow)
{
    platform.SetWindowCreationFails(true);
    // 0 is never a valid window id here, so it can report the failure.
    EXPECT_EQ(platform.CreateWindow({}), 0U);
    EXPECT_TRUE(platform.Windows().empty());
}

// A disabled window (one with a dialog open) hears no input from the user, but the
// messages posted to it and the desktop's close, which knows nothing of the dialog.
TEST_F(HeadlessPlatform, DisabledWindowGetsPostedMessagesAndTheDesktopsCloseButNoUserInput)
{
    const TWindowId window = Open(100, 100);
    Drain();
    platform.EnableWindow(window, false);
    // The button and the character are dropped, while the injected close gets through. With the
    // posted key and the posted close that leaves three messages, in the order they were sent.
    platform.InjectEvent({.kind = TEventKind::ButtonDown, .window = window, .key = 1, .x = 5, .y = 5});
    platform.InjectEvent({.kind = TEventKind::Char, .window = window, .character = 'a'});
    platform.InjectEvent({.kind = TEventKind::Close, .window = window});
    platform.PostKey(window, VirtualKey::WakeUp);
    platform.PostClose(window);
    const std::vector<TPlatformEvent> events = Drain();
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(events[0].kind, TEventKind::Close);
    EXPECT_EQ(events[1].kind, TEventKind::KeyDown);
    EXPECT_EQ(events[1].key, VirtualKey::WakeUp);
    EXPECT_EQ(events[2].kind, TEventKind::Close);

    platform.EnableWindow(window, true);
    platform.InjectEvent({.kind = TEventKind::Close, .window = window});
    EXPECT_EQ(Drain().size(), 1U);
}

TEST_F(HeadlessPlatform, PresentRequestsAreCoalescedUntilTaken)
{
    const TWindowId first = Open(10, 10);
    const TWindowId second = Open(10, 10);
    Drain();
    // Ten requests leave one message for each window, in the order of their first requests.
    for (int i = 0; i < 5; ++i) {
        platform.PostPresent(first);
        platform.PostPresent(second);
    }
    std::vector<TPlatformEvent> events = Drain();
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].window, first);
    EXPECT_EQ(events[1].window, second);
    // Taking the message ends the coalescing, so a new request must queue a new message; otherwise
    // the window would never be painted again.
    platform.PostPresent(first);
    events = Drain();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].kind, TEventKind::Present);
}

TEST_F(HeadlessPlatform, MessagesOfADestroyedWindowAreDropped)
{
    const TWindowId window = Open(10, 10);
    // Both the posted key and the pending present must go with the window. The quit message
    // belongs to no window and is still delivered.
    platform.PostKey(window, 0);
    platform.PostPresent(window);
    platform.DestroyWindow(window);
    platform.PostQuit(3);
    const std::vector<TPlatformEvent> events = Drain();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].kind, TEventKind::Quit);
    EXPECT_EQ(events[0].exitCode, 3);
}

TEST_F(HeadlessPlatform, CaptureIsLostToAnotherWindowAndWithTheFocus)
{
    const TWindowId first = Open(10, 10);
    const TWindowId second = Open(10, 10);
    Drain();

    platform.SetMouseCapture(first, true);
    platform.SetMouseCapture(first, false); // released by itself: no message
    EXPECT_TRUE(Drain().empty());

    platform.SetMouseCapture(first, true);
    // The loss is reported to the window that held the capture, not to the one taking it.
    platform.SetMouseCapture(second, true);
    std::vector<TPlatformEvent> events = Drain();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].kind, TEventKind::CaptureLost);
    EXPECT_EQ(events[0].window, first);

    // Losing the focus also ends the capture, and the focus message comes first.
    platform.InjectEvent({.kind = TEventKind::FocusLost, .window = second});
    events = Drain();
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].kind, TEventKind::FocusLost);
    EXPECT_EQ(events[1].kind, TEventKind::CaptureLost);
    EXPECT_EQ(events[1].window, second);
    EXPECT_EQ(platform.CaptureHolder(), 0U);
}

TEST_F(HeadlessPlatform, InjectedInputSetsKeyStateAndPointer)
{
    const TWindowId window = Open(100, 100);
    platform.InjectEvent({.kind = TEventKind::ButtonDown, .window = window, .key = 1, .x = 10, .y = 20});
    // Button number 1 of the event is tracked as the key state of VirtualKey::LeftButton.
    EXPECT_TRUE(platform.IsKeyDown(VirtualKey::LeftButton));
    EXPECT_EQ(platform.GetPointerPos(window).x, 10);
    EXPECT_EQ(platform.GetPointerPos(window).y, 20);
    platform.InjectEvent({.kind = TEventKind::ButtonUp, .window = window, .key = 1, .x = 10, .y = 20});
    EXPECT_FALSE(platform.IsKeyDown(VirtualKey::LeftButton));
}

TEST_F(HeadlessPlatform, PresentShowsRowsTopDownAndOnlyTheGivenRectangles)
{
    const TWindowId window = Open(4, 3);
    TTestBuffer buffer(4, 3);
    buffer.Set(0, 0, 0xFF0000);
    buffer.Set(3, 2, 0x0000FF);
    buffer.Set(1, 1, 0x00FF00);
    // Right and bottom are exclusive, so each rectangle covers a single pixel: (0, 0) and (3, 2).
    // The pixel set at (1, 1) lies in neither.
    const TRectI rects[] = {{0, 0, 1, 1}, {3, 2, 4, 3}};
    platform.Present(window, buffer.view, rects);
    EXPECT_EQ(platform.ScreenPixel(window, 0, 0), 0xFF0000U);
    EXPECT_EQ(platform.ScreenPixel(window, 3, 2), 0x0000FFU);
    EXPECT_EQ(platform.ScreenPixel(window, 1, 1), 0U) << "outside the rectangles nothing is copied";

    // An empty list stands for the whole buffer and is recorded as one rectangle.
    platform.Present(window, buffer.view, {});
    EXPECT_EQ(platform.ScreenPixel(window, 1, 1), 0x00FF00U);
    EXPECT_EQ(platform.WindowState(window)->lastPresented.size(), 1U);
}

TEST_F(HeadlessPlatform, PresentStretchesTheBufferOverALargerClient)
{
    const TWindowId window = Open(4, 2);
    platform.ResizeClient(window, 6, 3); // zoom 1.5
    const std::vector<TPlatformEvent> events = Drain();
    // Messages from opening the window may come first, so the resize is checked from the end of
    // the queue: Size, then Paint.
    ASSERT_GE(events.size(), 2U);
    EXPECT_EQ(events[events.size() - 2].kind, TEventKind::Size);
    EXPECT_EQ(events[events.size() - 2].width, 6);
    EXPECT_EQ(events.back().kind, TEventKind::Paint);

    TTestBuffer buffer(4, 2);
    // The colour encodes its own position, column times 16 plus row, so a wrong screen pixel tells
    // which buffer pixel it came from.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            buffer.Set(x, y, static_cast<std::uint32_t>(x * 16 + y));
    platform.Present(window, buffer.view, {});
    // Each client pixel shows the buffer pixel under its centre.
    const int sourceX[] = {0, 1, 1, 2, 3, 3};
    // A client pixel's centre is scaled by 4/6 across and 2/3 down, then rounded down. Column 2
    // gives 2.5 * 4/6 = 1.67, so buffer column 1; row 2 gives 2.5 * 2/3 = 1.67, so buffer row 1.
    const int sourceY[] = {0, 1, 1};
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(platform.ScreenPixel(window, x, y),
                      static_cast<std::uint32_t>(sourceX[x] * 16 + sourceY[y]))
                << x << "," << y;

    // Scaled by 1.5, this rectangle becomes 3, 1.5, 4.5, 3. Its edges are rounded outward to 3, 1,
    // 5, 3, so that client pixels it covers only in part are redrawn too.
    const TRectI one[] = {{2, 1, 3, 2}};
    platform.Present(window, buffer.view, one);
    const std::vector<TRectI> written = platform.WindowState(window)->lastPresented;
    ASSERT_EQ(written.size(), 1U);
    EXPECT_EQ(written[0].left, 3);
    EXPECT_EQ(written[0].top, 1);
    EXPECT_EQ(written[0].right, 5);
    EXPECT_EQ(written[0].bottom, 3);
}

TEST_F(HeadlessPlatform, DragTestDecidesDragPointsOfEnabledWindows)
{
    const TWindowId window = Open(100, 100);
    // The point (5, 5) fails on x and (50, 50) on y. Once the window is disabled, even (50, 5),
    // which the test accepts, is no drag point.
    platform.SetDragTest(window, [](int x, int y) { return y < 20 && x > 10; });
    EXPECT_TRUE(platform.IsDragPoint(window, 50, 5));
    EXPECT_FALSE(platform.IsDragPoint(window, 5, 5));
    EXPECT_FALSE(platform.IsDragPoint(window, 50, 50));
    platform.EnableWindow(window, false);
    EXPECT_FALSE(platform.IsDragPoint(window, 50, 5));
}

TEST_F(HeadlessPlatform, WaitGivesUpAfterTheTimeout)
{
    TPlatformEvent event;
    // No window is open and nothing is queued, so the wait can end only by its timeout.
    EXPECT_FALSE(platform.WaitEvent(event, 10));
}

} // namespace
