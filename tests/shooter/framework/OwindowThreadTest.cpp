#include "VirtualKeys.h"
#include "WindowTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Counts the rounds in which the engine thread ticks it.
class TTickingWindow : public TProbeWindow
{
public:
    using TProbeWindow::TProbeWindow;

    void Tick(std::uint32_t now) override
    {
        ++ticks;
        onEngineThread = std::this_thread::get_id() != mainThread;
        OWindow::Tick(now);
    }

    std::atomic<int> ticks{0};
    std::atomic<bool> onEngineThread{false};
    std::thread::id mainThread = std::this_thread::get_id();
};

class EngineThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        liveBefore = LiveObjects().Size();
        platform.SetRunsEngineThread(true);
        OPlatform::SetCurrent(&platform);
    }
    void TearDown() override
    {
        OPlatform::SetCurrent(nullptr);
        EXPECT_EQ(LiveObjects().Size(), liveBefore) << "scene objects left alive";
    }

    void Pump()
    {
        TPlatformEvent event;
        while (platform.WaitEvent(event, 0))
            if (event.kind != TEventKind::Quit)
                OWindow::HandleEvent(event);
    }

    // Lets time pass for the engine thread while the main thread handles its messages,
    // until the condition holds (or a generous limit is reached).
    template <typename Condition> bool RunUntil(Condition condition)
    {
        for (int i = 0; i < 2000; ++i) {
            if (condition())
                return true;
            platform.AdvanceTime(5);
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }

    OHeadlessPlatform platform;
    TWindowCreation creation{.clientWidth = 400, .clientHeight = 300, .backColour = 0xFFFFFF};
    std::size_t liveBefore = 0;
};

// The engine thread animates the scene while the main thread routes input, changes the
// scene, opens and closes a modal dialog, and finally closes the quitOnClose window.
TEST_F(EngineThreadTest, TicksRunBesideInputSceneChangesAndClosing)
{
    auto* main = new TTickingWindow(nullptr, creation);
    main->quitOnClose = true;
    auto* button = new TProbeControl(10, 10, 60, 30, true);
    main->AddObject(button);
    OBitmap* moving = SolidBitmap(20, 20, 0xFF0000);
    moving->SetPosition(0, 100, 0);
    main->AddObject(moving);
    moving->SetVelocity(1, 0, 0);
    main->Create();
    ASSERT_TRUE(OWindow::IsEngineRunning());
    ASSERT_TRUE(RunUntil([&] { return main->ticks > 5; }));
    EXPECT_TRUE(main->onEngineThread);

    for (int round = 0; round < 40; ++round) {
        platform.InjectEvent(
            {.kind = TEventKind::MouseMove, .window = main->PlatformWindow(), .x = 20 + round % 3, .y = 20});
        platform.InjectEvent({.kind = TEventKind::ButtonDown,
                              .window = main->PlatformWindow(),
                              .key = VirtualKey::LeftButton,
                              .x = 20,
                              .y = 20});
        platform.InjectEvent({.kind = TEventKind::ButtonUp,
                              .window = main->PlatformWindow(),
                              .key = VirtualKey::LeftButton,
                              .x = 20,
                              .y = 20});
        OBitmap* extra = SolidBitmap(8, 8, 0x00FF00);
        extra->SetVelocity(0, 1, 0);
        main->AddObject(extra);
        platform.AdvanceTime(20);
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Scene changes outside a message hold the lock, as the message procedure does.
        const std::scoped_lock guard(EngineLock());
        extra->Release();
    }

    creation.clientWidth = 200;
    creation.clientHeight = 100;
    auto* dialog = new TTickingWindow(main, creation);
    // Something moves in the dialog, so that the engine keeps ticking it.
    OBitmap* spinning = SolidBitmap(8, 8, 0x0000FF);
    dialog->AddObject(spinning);
    spinning->SetVelocity(0, 1, 0);
    dialog->Create();
    ASSERT_TRUE(RunUntil([&] { return dialog->ticks > 0; }));
    const int frozenAt = main->ticks;
    ASSERT_TRUE(RunUntil([&] { return dialog->ticks > 10; }));
    EXPECT_EQ(main->ticks, frozenAt) << "a modal owner is not ticked";
    platform.InjectEvent({.kind = TEventKind::Close, .window = dialog->PlatformWindow()});
    Pump();
    EXPECT_FALSE(OWindow::IsLiveWindow(dialog));
    EXPECT_TRUE(RunUntil([&] { return main->ticks > frozenAt; }));
    {
        const std::scoped_lock guard(EngineLock());
        EXPECT_GT(moving->relPos.x, 0) << "the engine moved the scene";
    }

    main->PostClose();
    EXPECT_EQ(OWindow::RunMessageLoop(), 0);
    EXPECT_FALSE(OWindow::IsLiveWindow(main));
    EXPECT_FALSE(OWindow::IsEngineRunning());
}

// With nothing to animate the engine thread sleeps; input wakes it, and an object that moves
// keeps it ticking until the window closes.
TEST_F(EngineThreadTest, TheEngineSleepsWhileNothingMovesAndInputWakesIt)
{
    auto* main = new TTickingWindow(nullptr, creation);
    main->quitOnClose = true;
    OBitmap* still = SolidBitmap(20, 20, 0xFF0000);
    main->AddObject(still);
    main->Create();
    ASSERT_TRUE(RunUntil([&] { return main->ticks > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int settled = main->ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(main->ticks, settled) << "no rounds while nothing moves";

    const TPlatformEvent move{
        .kind = TEventKind::MouseMove, .window = main->PlatformWindow(), .x = 5, .y = 5};
    platform.InjectEvent(move);
    Pump();
    EXPECT_TRUE(RunUntil([&] { return main->ticks > settled; })) << "input wakes the engine";

    {
        const std::scoped_lock guard(EngineLock());
        still->SetVelocity(0, 1, 0);
    }
    platform.InjectEvent(move);
    Pump();
    const int woken = main->ticks;
    EXPECT_TRUE(RunUntil([&] { return main->ticks > woken + 10; })) << "a moving object keeps it ticking";

    main->PostClose();
    EXPECT_EQ(OWindow::RunMessageLoop(), 0);
    EXPECT_FALSE(OWindow::IsEngineRunning());
}

} // namespace
