#include "SignalWatch.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The first request to end reaches the game as a close, from the watch's own thread.
TEST(SignalWatch, TheFirstSignalAsksForAClose)
{
    std::atomic<int> heard{0};
    const TSignalWatch watch([&heard](int signal) { heard = signal; });
    kill(getpid(), SIGTERM);
    for (int i = 0; i < 200 && heard == 0; ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(heard, SIGTERM);
}

// The signals of one logout come a moment apart and ask once, so that the game they ask
// to close has its time to save; a third signal, or a second one once the first has had
// its time, ends the process at once.
TEST(SignalWatch, ABurstAsksOnceAndOnlyALateOrAThirdSignalEnds)
{
    constexpr std::chrono::milliseconds window = 400ms;
    struct TCase
    {
        const char* name;
        std::vector<std::pair<std::chrono::milliseconds, int>> signals; // pause before, signal
        int exitCode;                                                   // 0: the program lives on
    };
    const std::vector<TCase> cases = {
        {"TERM then HUP at once", {{0ms, SIGTERM}, {0ms, SIGHUP}}, 0},
        {"TERM then HUP 50 ms apart", {{0ms, SIGTERM}, {50ms, SIGHUP}}, 0},
        {"TERM then TERM 150 ms apart", {{0ms, SIGTERM}, {150ms, SIGTERM}}, 0},
        {"a third signal", {{0ms, SIGTERM}, {50ms, SIGHUP}, {50ms, SIGINT}}, 128 + SIGINT},
        {"a second signal after the window", {{0ms, SIGHUP}, {600ms, SIGTERM}}, 128 + SIGTERM},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                std::atomic<int> asked{0};
                const TSignalWatch watch([&asked](int) { ++asked; }, window);
                for (const auto& [pause, signal] : c.signals) {
                    std::this_thread::sleep_for(pause);
                    kill(getpid(), signal);
                }
                std::this_thread::sleep_for(window + 300ms);
                std::_Exit(asked == 1 ? 0 : 100 + asked);
            },
            testing::ExitedWithCode(c.exitCode), "");
    }
}

// The program ends soon after the first signal of a logout, while the rest of the burst is
// still on its way: once the watch has gone, those signals no longer end the program with
// their code.
TEST(SignalWatch, TheRestOfABurstAfterTheWatchHasGoneChangesNothing)
{
    EXPECT_EXIT(
        {
            {
                const TSignalWatch watch([](int) {});
                kill(getpid(), SIGTERM);
                std::this_thread::sleep_for(50ms);
            }
            kill(getpid(), SIGHUP);
            kill(getpid(), SIGTERM);
            std::this_thread::sleep_for(100ms);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
