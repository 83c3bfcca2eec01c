#include "SignalWatch.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The first request to end reaches the game as a close, from the watch's own thread; a
// second one ends the process at once, whatever the game is doing.
TEST(SignalWatch, TheFirstSignalAsksTheSecondEnds)
{
    std::atomic<int> heard{0};
    {
        const TSignalWatch watch([&heard](int signal) { heard = signal; });
        kill(getpid(), SIGTERM);
        for (int i = 0; i < 200 && heard == 0; ++i)
            std::this_thread::sleep_for(5ms);
        EXPECT_EQ(heard, SIGTERM);
    }

    EXPECT_EXIT(
        {
            const TSignalWatch watch([](int) {});
            kill(getpid(), SIGHUP);
            std::this_thread::sleep_for(100ms);
            kill(getpid(), SIGINT);
            std::this_thread::sleep_for(5s);
            std::_Exit(0);
        },
        testing::ExitedWithCode(128 + SIGINT), "");
}

} // namespace
