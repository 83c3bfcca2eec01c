/*
 * Drives a window on a simulated platform and checks both sides: the state the window object keeps
 * and what the platform shows, enables or captures. Input enters as platform events, is routed to
 * probe controls, and comes back as text lines in their logs or as event codes in the window's
 * list. Inject delivers its event before it returns, while events put in directly, close requests
 * and resizes take effect for the tests only after Pump or the message loop has run. Scene
 * coordinates stay fixed when the client area grows, so expected positions differ by the zoom.
 */
#include "Resources.h"
#include "VirtualKeys.h"
#include "WindowTestSupport.h"

#include <thread>

namespace {

using Log = std::vector<std::string>;

TEST_F(HeadlessWindowTest, OwnedWindowIsModalAndCentredOnItsOwner)
{
    const TRectI ownerFrame = platform.GetWindowRect(window->PlatformWindow());
    creation.clientWidth = 339;
    creation.clientHeight = 413;
    auto* dialog = new TProbeWindow(window, creation);
    ASSERT_EQ(dialog->createState, OWindow::createOk);
    EXPECT_EQ(dialog->sceneWidth, 339);
    EXPECT_EQ(dialog->sceneHeight, 413);
    const TRectI frame = platform.GetWindowRect(dialog->PlatformWindow());
    // The dialog is centred by the difference of the sizes, rounded down: (800 - 339) / 2 gives
    // 230, and 187 * 0.5 = 93.5 becomes 93.
    EXPECT_EQ(frame.left, ownerFrame.left + (800 - 339) / 2);
    EXPECT_EQ(frame.top, ownerFrame.top + static_cast<int>((600 - 413) * 0.5));
    EXPECT_TRUE(window->disabled);
    EXPECT_FALSE(dialog->quitOnClose);

    // The same move over this button is sent twice, once while the dialog is open and once after
    // it has closed, so the silence of the first can't be due to a misplaced pointer.
    auto* button = new TProbeControl(10, 10, 60, 30, false);
    window->AddObject(button);
    Inject(TEventKind::MouseMove, 0, 20, 20);
    EXPECT_TRUE(button->log.empty()) << "the owner hears nothing while the dialog is open";

    Inject(TEventKind::Close, 0, 0, 0, dialog);
    // The close has ended the dialog's life, so from here on its pointer may only be looked up and
    // not followed.
    EXPECT_FALSE(OWindow::IsLiveWindow(dialog));
    EXPECT_FALSE(window->disabled);
    // The window's own flag and the platform's enabled state are separate, and both have to be
    // restored for the owner to get input again.
    EXPECT_TRUE(platform.WindowState(window->PlatformWindow())->enabled);
    EXPECT_EQ(platform.ActiveWindow(), window->PlatformWindow());
    Inject(TEventKind::MouseMove, 0, 20, 20);
    EXPECT_EQ(button->log, Log{"move 10,10"});
}

// Here no close event passes through the queue: the opener calls Close itself, and the owner must
// be enabled on this path as well.
TEST_F(HeadlessWindowTest, DialogClosedByItsOpenerReleasesItsOwner)
{
    auto* dialog = new TProbeWindow(window, creation);
    ASSERT_TRUE(window->disabled);
    dialog->Close();
    EXPECT_FALSE(window->disabled);
    EXPECT_TRUE(platform.WindowState(window->PlatformWindow())->enabled);
}

TEST_F(HeadlessWindowTest, WindowWithoutAPlatformWindowReportsTheFailure)
{
    platform.SetWindowCreationFails(true);
    auto* failed = new TProbeWindow(window, creation);
    // A constructor has no return value, so the failure is read from createState. The object
    // exists, but it is not entered among the live windows.
    EXPECT_EQ(failed->createState, OWindow::createFailed);
    EXPECT_FALSE(OWindow::IsLiveWindow(failed));
    failed->Close();
    // A failed dialog must not leave its owner disabled, as there would be no window whose closing
    // could enable it again.
    EXPECT_FALSE(window->disabled);
}

TEST_F(HeadlessWindowTest, MouseGoesToTheCaptureAndReachesControlsInSceneUnits)
{
    auto* control = new TProbeControl(100, 100, 60, 30, false);
    window->AddObject(control);
    Inject(TEventKind::MouseMove, 0, 110, 105);
    EXPECT_EQ(window->capture, control) << "a control takes the capture when the pointer enters it";
    EXPECT_EQ(platform.CaptureHolder(), window->PlatformWindow());
    Inject(TEventKind::ButtonDown, VirtualKey::RightButton, 120, 110);
    // The move that leaves the control is still delivered to it, relative to its corner: 300 - 100
    // gives \"move 200,200\". Only then is the capture gone, which is why the button press at the
    // same point is not logged.
    Inject(TEventKind::MouseMove, 0, 300, 300);
    EXPECT_EQ(window->capture, nullptr) << "and lets it go when the pointer leaves";
    EXPECT_EQ(platform.CaptureHolder(), 0u);
    Inject(TEventKind::ButtonDown, VirtualKey::RightButton, 300, 300);
    EXPECT_EQ(control->log, (Log{"move 10,5", "down 2 20,10", "move 200,200"}))
        << "a button without a capture is ignored";

    control->log.clear();
    // The scene stays 800 by 600 while the client area doubles, so pointer positions are halved
    // before the control's corner is taken off. The odd values show the rounding: 221 / 2 is
    // 110.5, cut to 110, and minus 100 gives 10; 211 becomes 105 and then 5.
    platform.ResizeClient(window->PlatformWindow(), 1600, 1200);
    Pump();
    EXPECT_EQ(window->sceneWidth, 800);
    EXPECT_DOUBLE_EQ(window->zoomX, 2.0);
    EXPECT_DOUBLE_EQ(window->zoomY, 2.0);
    Inject(TEventKind::MouseMove, 0, 221, 211);
    Inject(TEventKind::ButtonDown, VirtualKey::LeftButton, 240, 230);
    Inject(TEventKind::ButtonUp, VirtualKey::LeftButton, 240, 230);
    EXPECT_EQ(control->log, (Log{"move 10,5", "down 1 20,15", "up 1"}));
    const std::vector<int> click{OControl::eventCaptureGained, OControl::eventEntered, OControl::eventPressed,
                                 OControl::eventReleased, OControl::eventClicked};
    // The search wants the five codes in direct succession, so another event reported between them
    // would make the test fail. Events from the earlier part of the test may come before them.
    EXPECT_TRUE(std::search(window->events.begin(), window->events.end(), click.begin(), click.end()) !=
                window->events.end());
}

TEST_F(HeadlessWindowTest, PointerJumpingOntoAnotherControlReachesItAtOnce)
{
    auto* from = new TProbeControl(100, 100, 60, 30, false);
    auto* onto = new TProbeControl(200, 100, 60, 30, false);
    window->AddObject(from);
    window->AddObject(onto);
    Inject(TEventKind::MouseMove, 0, 110, 110);
    Inject(TEventKind::MouseMove, 0, 210, 110);
    EXPECT_EQ(window->capture, onto) << "the move that leaves one control enters the other";
    window->events.clear();
    Inject(TEventKind::ButtonDown, VirtualKey::LeftButton, 210, 110);
    Inject(TEventKind::ButtonUp, VirtualKey::LeftButton, 210, 110);
    EXPECT_EQ(onto->log, (Log{"move 10,10", "down 1 10,10", "up 1"}));
    EXPECT_EQ(window->events.back(), OControl::eventClicked);

    // A control dragged from with the button held keeps the pointer to itself.
    Inject(TEventKind::ButtonDown, VirtualKey::LeftButton, 210, 110);
    // Both logs are emptied after the press, so that they hold only what the drag itself sends.
    // The position is relative to the holder of the capture and may be negative: 110 - 200 gives
    // -90.
    from->log.clear();
    onto->log.clear();
    Inject(TEventKind::MouseMove, 0, 110, 110);
    EXPECT_EQ(window->capture, onto);
    EXPECT_EQ(onto->log, Log{"move -90,10"});
    EXPECT_TRUE(from->log.empty());
    Inject(TEventKind::ButtonUp, VirtualKey::LeftButton, 110, 110);
    Inject(TEventKind::MouseMove, 0, 111, 110);
    EXPECT_EQ(window->capture, from) << "after the release the next move finds the control under it";
}

// A clipboard chord reaches the control as one command in place of the key press, while the
// release still arrives as an ordinary \"up\". The modifier keys leave no entry in the log.
// Without a modifier, V is an ordinary key, logged as pressed and released.
TEST_F(HeadlessWindowTest, ClipboardKeysGoToTheCaptureOrElseTheFocus)
{
    auto* field = new TProbeControl(0, 0, 100, 20, true);
    auto* other = new TProbeControl(0, 100, 100, 20, true);
    window->AddObject(field);
    window->AddObject(other);
    Chord({VirtualKey::Control}, 'V');
    EXPECT_TRUE(field->log.empty() && other->log.empty()) << "nobody to paste into";

    window->SetFocus(field);
    const struct
    {
        std::initializer_list<int> modifiers;
        int key;
        Log expected;
    } cases[] = {
        {{VirtualKey::Shift}, VirtualKey::Insert, {"paste", "up 45"}},
        {{VirtualKey::Control}, 'V', {"paste", "up 86"}},
        {{VirtualKey::Control}, VirtualKey::Insert, {"copy", "up 45"}},
        {{VirtualKey::Control}, 'C', {"copy", "up 67"}},
        {{VirtualKey::Control}, 'X', {"cut", "up 88"}},
        {{}, 'V', {"down 86 0,0", "up 86"}},
    };
    for (const auto& c : cases) {
        field->log.clear();
        Chord(c.modifiers, c.key);
        EXPECT_EQ(field->log, c.expected) << c.key;
    }
    window->SetCapture(other);
    other->log.clear();
    Chord({VirtualKey::Control}, 'C');
    // Only the command goes to the capture: the log has no \"up 67\", so the release of the key
    // does not follow it there.
    EXPECT_EQ(other->log, Log{"copy"}) << "the capture comes before the focus";
}

TEST_F(HeadlessWindowTest, TabWalksTheFocusableControlsAndCharactersFollowTheFocus)
{
    auto* first = new TProbeControl(0, 0, 10, 10, true);
    auto* skipped = new TProbeControl(20, 0, 10, 10, false);
    auto* last = new TProbeControl(40, 0, 10, 10, true);
    for (OControl* control : {first, skipped, last})
        window->AddObject(control);
    // Ordinals count all added controls, focusable or not, and the third one has 10003. When the
    // first is released below, the others move up and this one becomes 10002, so an ordinal must
    // not be kept as a lasting identity.
    EXPECT_EQ(last->ordinal, 10003);

    // After the last focusable control, Tab leaves the window without a focus for one step, and
    // the next Tab begins again at the first. The loop therefore ends with the focus on the first
    // control, which the characters below rely on.
    const OControl* expected[] = {first, last, nullptr, first};
    for (const OControl* focus : expected) {
        Chord({}, VirtualKey::Tab);
        EXPECT_EQ(window->focus, focus);
    }
    Inject(TEventKind::Char, 0, 0, 0);
    platform.InjectEvent({.kind = TEventKind::Char, .window = window->PlatformWindow(), .character = 0xE9});
    platform.InjectEvent(
        {.kind = TEventKind::Char, .window = window->PlatformWindow(), .character = 0x1F3A8});
    platform.InjectEvent(
        {.kind = TEventKind::Char, .window = window->PlatformWindow(), .character = 0x110000});
    Pump();
    // 0x1F3A8 is 127912. The value sent after it, 0x110000, lies one past the last code point
    // 0x10FFFF and must leave no entry, so the one before it is still the last.
    EXPECT_EQ(first->log.back(), "char 127912")
        << "any code point is passed on; beyond Unicode is no character";
    EXPECT_TRUE(skipped->log.empty());

    first->Release();
    EXPECT_EQ(window->focus, nullptr);
    EXPECT_EQ(last->ordinal, 10002);
}

// Tick is offered 50 times, every 20 ms up to 1000, and works only when a period of its rate has
// passed. At rate 12 the period is about 83 ms, so the first offer late enough is the one at 100
// ms, then 200, which makes 10 rounds. At rate 1 only the offer at 1000 ms counts.
TEST_F(HeadlessWindowTest, WindowWorksAtItsOwnRate)
{
    const struct
    {
        int rate;
        int workingRounds;
    } cases[] = {{50, 50}, {12, 10}, {1, 1}};
    for (const auto& c : cases) {
        window->rate = c.rate;
        window->Create();
        window->lastTick = 0;
        int worked = 0;
        for (std::uint32_t now = 20; now <= 1000; now += 20) {
            window->Tick(now);
            // An offer that was turned down leaves lastTick as it was, so equality with now marks
            // a round that did work.
            worked += window->lastTick == now;
        }
        EXPECT_EQ(worked, c.workingRounds) << c.rate;
    }
}

TEST_F(HeadlessWindowTest, CloseRequestCanBeRefusedAndDestroyMayKeepTheObject)
{
    window->allowClose = false;
    window->PostClose();
    Pump();
    ASSERT_TRUE(OWindow::IsLiveWindow(window));
    EXPECT_TRUE(platform.WindowState(window->PlatformWindow()).has_value());

    window->allowClose = true;
    window->closeOnDestroy = false;
    // The id is taken while the platform window still exists, because the check after the close
    // has to ask for that very window.
    const TWindowId shown = window->PlatformWindow();
    window->PostClose();
    Pump();
    ASSERT_TRUE(OWindow::IsLiveWindow(window)) << "the object waits for its opener";
    EXPECT_FALSE(platform.WindowState(shown).has_value());
    window->Close();
    EXPECT_FALSE(OWindow::IsLiveWindow(window));
}

TEST_F(HeadlessWindowTest, OnlyTheQuitOnCloseWindowEndsTheLoop)
{
    auto* other = new TProbeWindow(nullptr, creation);
    other->PostClose();
    EXPECT_TRUE(Pump());
    EXPECT_FALSE(OWindow::IsLiveWindow(other));

    window->quitOnClose = true;
    // Even with closeOnDestroy off, the object is gone once the loop has returned, so the test
    // must not use the window after that.
    window->closeOnDestroy = false;
    window->PostClose();
    EXPECT_EQ(OWindow::RunMessageLoop(), 0);
    EXPECT_FALSE(OWindow::IsLiveWindow(window));
    EXPECT_TRUE(platform.Windows().empty());
}

TEST_F(HeadlessWindowTest, OnlyDirtyRectanglesAreShownUnlessZoomed)
{
    window->Create();
    Pump();
    OBitmap* red = SolidBitmap(10, 10, 0xFF0000);
    red->SetPosition(5, 5, 0);
    window->AddObject(red);
    window->Redraw(false);
    auto shown = platform.WindowState(window->PlatformWindow());
    EXPECT_EQ(shown->lastPresented.size(), 1u);
    EXPECT_EQ(shown->lastPresented[0].left, 5);
    EXPECT_EQ(shown->lastPresented[0].bottom, 15);
    EXPECT_EQ(platform.ScreenPixel(window->PlatformWindow(), 14, 14), 0xFF0000u);
    // The right and bottom edges are not part of a rectangle: a square of 10 at 5,5 ends with
    // pixel 14, and 15 is still background.
    EXPECT_EQ(platform.ScreenPixel(window->PlatformWindow(), 15, 15), 0xFFFFFFu);

    // Composed on another thread, shown by the main thread when its message comes.
    std::thread engine([&] {
        // The scene is shared between the threads, so a change made outside the main thread holds
        // the engine lock for both the move and the redraw.
        const std::scoped_lock guard(EngineLock());
        red->SetPosition(100, 5, 0);
        window->Redraw(false);
    });
    engine.join();
    // The redraw is finished, since the thread has been joined, yet the screen is unchanged until
    // the main thread handles its messages. After that the new place is red and the old one is
    // white again.
    EXPECT_EQ(platform.ScreenPixel(window->PlatformWindow(), 104, 9), 0xFFFFFFu);
    Pump();
    EXPECT_EQ(platform.ScreenPixel(window->PlatformWindow(), 104, 9), 0xFF0000u);
    EXPECT_EQ(platform.ScreenPixel(window->PlatformWindow(), 9, 9), 0xFFFFFFu);

    platform.ResizeClient(window->PlatformWindow(), 1200, 900);
    Pump();
    shown = platform.WindowState(window->PlatformWindow());
    ASSERT_EQ(shown->lastPresented.size(), 1u);
    EXPECT_EQ(shown->lastPresented[0].right, 1200) << "a zoomed window is shown whole";
    // The zoom is 1.5, so the square from 100 to 110 covers 150 to 165 on the screen: 164 is
    // inside and 166 is past it.
    EXPECT_EQ(platform.ScreenPixel(window->PlatformWindow(), 164, 20), 0xFF0000u);
    EXPECT_EQ(platform.ScreenPixel(window->PlatformWindow(), 166, 20), 0xFFFFFFu);
}

// A control cuts a hole into the drag area, and the lower edge at 30 is already outside. At zoom 2
// the point 1000,50 is 500,25 in the scene and inside, while 1000,70 is 500,35 and below the area.
TEST_F(HeadlessWindowTest, DragAreaDragsExceptWhereAControlIs)
{
    window->SetDragArea(0, 0, 800, 30);
    window->AddObject(new TProbeControl(700, 0, 60, 30, false));
    const TWindowId id = window->PlatformWindow();
    EXPECT_TRUE(platform.IsDragPoint(id, 10, 10));
    EXPECT_FALSE(platform.IsDragPoint(id, 710, 10));
    EXPECT_FALSE(platform.IsDragPoint(id, 10, 30));
    platform.ResizeClient(id, 1600, 1200);
    Pump();
    EXPECT_TRUE(platform.IsDragPoint(id, 1000, 50)) << "the area is in scene units";
    EXPECT_FALSE(platform.IsDragPoint(id, 1000, 70));
}

// The rows of the target buffer in which some pixel differs from white.
int InkedRows(const TSceneBuffer& buffer)
{
    int rows = 0;
    for (int y = 0; y < buffer.height; ++y) {
        const std::uint8_t* row = buffer.RowFromTop(y);
        // A pixel takes three bytes, and white means that all of them are 0xFF. The count
        // therefore has a meaning only on a buffer whose background is white.
        rows += std::any_of(row, row + buffer.width * 3, [](std::uint8_t b) { return b != 0xFF; });
    }
    return rows;
}

TEST_F(HeadlessWindowTest, TextIsDrawnInRunsAndScaledWithTheWindow)
{
    TextFont font;
    font.height = 20;
    const int width = window->MeasureText("HHHH", font);
    EXPECT_GT(width, window->MeasureText("HH", font));
    EXPECT_EQ(window->MeasureTextHeight("HHHH", font), 20);

    window->FillBackground({0, 0, 800, 600});
    // The selection is given backwards, from 3 to 1, and still covers the second and third letter.
    // The points checked below lie one pixel to each side of its two borders.
    window->DrawText({}, "HHHH", font, 10, 10, nullptr, 3, 1);
    const int h = window->MeasureText("H", font);
    const auto pixel = [&](int x, int y) {
        const std::uint8_t* p = window->sceneBuffer.RowFromTop(y) + x * 3;
        return p[0] | p[1] << 8 | static_cast<std::uint32_t>(p[2]) << 16;
    };
    EXPECT_EQ(pixel(10 + h + 1, 11), 0x555555u) << "the selection has its own background";
    EXPECT_EQ(pixel(10 + 3 * h - 1, 28), 0x555555u);
    EXPECT_EQ(pixel(10 + 3 * h + 1, 11), 0xFFFFFFu) << "the rest is drawn transparently";
    EXPECT_EQ(pixel(10 + h - 1, 11), 0xFFFFFFu);
    // Wipes the selection, whose background would otherwise count as inked rows and spoil the
    // figure for the comparison with the zoomed text.
    window->FillBackground({0, 0, 800, 600});
    window->DrawText({}, "HHHH", font, 10, 10, nullptr, 0, 0);
    const int plainRows = InkedRows(window->sceneBuffer);

    // The clip ends after the first letter in scene units. At zoom 2 that is pixel (10 + h) * 2,
    // from which the last check wants the row to be white. Row 30 is 15 in the scene and crosses
    // the text, which starts at 10 and is 20 high.
    const RectD clip{0, 0, 10.0 + h, 600};
    platform.ResizeClient(window->PlatformWindow(), 1600, 1200);
    Pump();
    window->DrawText({}, "HHHH", font, 10, 10, nullptr, 0, 0);
    const int zoomedRows = InkedRows(window->zoomBuffer);
    EXPECT_NEAR(zoomedRows, 2 * plainRows, 2) << "the font grows with the window";
    window->FillBackground({0, 0, 800, 600});
    window->DrawText({}, "HHHH", font, 10, 10, &clip, 0, 0);
    const std::uint8_t* row = window->zoomBuffer.RowFromTop(30);
    EXPECT_TRUE(std::all_of(row + (10 + h) * 2 * 3, row + 1600 * 3, [](std::uint8_t b) { return b == 0xFF; }))
        << "the clip is scaled with the text";
}

TEST_F(HeadlessWindowTest, SoundsFollowTheSettingAndDocumentsGoToTheShell)
{
    // Sounds asked for while the setting is off are dropped and not kept for later: after it is
    // turned on, the list holds just the two new ones.
    SetSoundsOn(false);
    PlaySoundOnce("WAV\\Fly.wav");
    PlaySoundNow("WAV\\Plux.wav");
    EXPECT_TRUE(platform.Sounds().empty());
    SetSoundsOn(true);
    PlaySoundOnce("WAV\\Fly.wav");
    PlaySoundNow("WAV\\Plux.wav");
    const auto sounds = platform.Sounds();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].name, "WAV\\Fly.wav");
    EXPECT_EQ(sounds[0].mode, TSoundMode::Once);
    EXPECT_EQ(sounds[1].mode, TSoundMode::Now);
    OpenDocument("https://orbelin.example/?r=dzw");
    EXPECT_EQ(platform.OpenedDocuments(), std::vector<std::string>{"https://orbelin.example/?r=dzw"});
}

TEST_F(HeadlessWindowTest, CaptionFollowsSetTitle)
{
    EXPECT_EQ(platform.WindowState(window->PlatformWindow())->title, "Main window");
    window->SetTitle("Drizzlewick");
    EXPECT_EQ(platform.WindowState(window->PlatformWindow())->title, "Drizzlewick");
    // Set on the main thread, the title is there at once. For one set by another thread, the main
    // thread handles its messages before the caption is read.
    std::thread other([&] { window->SetTitle("Elsewhere"); });
    other.join();
    Pump();
    EXPECT_EQ(platform.WindowState(window->PlatformWindow())->title, "Elsewhere");
}

} // namespace
