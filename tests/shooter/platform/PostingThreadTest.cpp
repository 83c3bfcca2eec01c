/*
 * Drives one headless platform from two threads: the second posts keys, presentations, closes and
 * at last a quit, while the first takes events until that quit and tallies them. Keys must arrive
 * complete and in order, whereas presentations may be merged.
 */
#include "Oheadlessplatform.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// The engine thread posts wake-up keys and presentations while the main thread pumps
// and works with its windows, as the game does.
TEST(Posting, MessagesFromAnotherThreadArriveInOrderAndPresentationsCoalesce)
{
    OHeadlessPlatform platform;
    TWindowParams params;
    params.clientWidth = 50;
    params.clientHeight = 50;
    const TWindowId play = platform.CreateWindow(params);
    const TWindowId dialog = platform.CreateWindow(params);
    constexpr int posts = 2000;

    std::thread engine([&] {
        for (int i = 1; i <= posts; ++i) {
            platform.PostPresent(play);
            platform.PostKey(play, i);
            platform.AdvanceTime(1);
            // Every hundredth round adds a close, so 2000 rounds make 20 of them.
            if (i % 100 == 0)
                platform.PostClose(dialog);
        }
        // Posted last, because the loop below stops at the quit and would not count what came
        // after it.
        platform.PostQuit(0);
    });

    std::vector<int> keys;
    int presents = 0;
    int closes = 0;
    TPlatformEvent event;
    for (;;) {
        ASSERT_TRUE(platform.WaitEvent(event, 10000));
        if (event.kind == TEventKind::Quit)
            break;
        platform.SetTitle(play, "Drizzlewick");
        platform.EnableWindow(dialog, keys.size() % 2 == 0);
        switch (event.kind) {
        case TEventKind::KeyDown:
            keys.push_back(event.key);
            break;
        case TEventKind::Present:
            ++presents;
            break;
        case TEventKind::Close:
            ++closes;
            break;
        default:
            break;
        }
    }
    engine.join();

    ASSERT_EQ(keys.size(), static_cast<std::size_t>(posts));
    for (int i = 0; i < posts; ++i)
        ASSERT_EQ(keys[static_cast<std::size_t>(i)], i + 1);
    EXPECT_EQ(closes, posts / 100) << "posted closes reach even a disabled window";
    // How many requests merge depends on how the threads happen to run, so only the bounds are
    // certain.
    EXPECT_GE(presents, 1);
    EXPECT_LE(presents, posts);
    EXPECT_EQ(platform.Milliseconds(), static_cast<std::uint32_t>(posts));
}

} // namespace
