// The system's requests to end, as a logout sends them: a burst is one close, and only a late
// or a third request ends the program at once.
#include "OSignalClose.h"

#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct TRequest
{
    int signal;
    // Waited before it is sent.
    std::chrono::milliseconds after;
};

// Sends the requests one after another, lets the event loop take what reached it, and ends
// with 0 when exactly one close was asked for, 3 otherwise.
[[noreturn]] void SendAndCount(const std::vector<TRequest>& requests)
{
    int argc = 1;
    char name[] = "quorrel-signal-test";
    char* argv[] = {name, nullptr};
    const auto application =
        QCoreApplication::instance() == nullptr ? std::make_unique<QCoreApplication>(argc, argv) : nullptr;
    int closes = 0;
    {
        const OSignalClose watch([&closes](int) { ++closes; });
        for (const TRequest& request : requests) {
            std::this_thread::sleep_for(request.after);
            kill(getpid(), request.signal);
            QCoreApplication::processEvents();
        }
        std::this_thread::sleep_for(100ms);
        QCoreApplication::processEvents();
    }
    std::_Exit(closes == 1 ? 0 : 3);
}

TEST(OSignalClose, ABurstIsOneCloseAndOnlyALateOrAThirdRequestEndsAtOnce)
{
    const struct
    {
        const char* name;
        std::vector<TRequest> requests;
        int exitCode;
    } cases[] = {
        {"TERM then HUP at once", {{SIGTERM, 0ms}, {SIGHUP, 0ms}}, 0},
        {"TERM then HUP 50 ms apart", {{SIGTERM, 0ms}, {SIGHUP, 50ms}}, 0},
        {"TERM then HUP 150 ms apart", {{SIGTERM, 0ms}, {SIGHUP, 150ms}}, 0},
        {"TERM twice", {{SIGTERM, 0ms}, {SIGTERM, 100ms}}, 0},
        {"a third request", {{SIGTERM, 0ms}, {SIGHUP, 10ms}, {SIGINT, 10ms}}, 128 + SIGINT},
        {"a second request after the patience",
         {{SIGTERM, 0ms}, {SIGHUP, std::chrono::milliseconds(OSignalClose::PatienceMilliseconds + 100)}},
         128 + SIGHUP},
    };
    // Each request is sent in a fresh process of its own, which has no window yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(SendAndCount(c.requests), testing::ExitedWithCode(c.exitCode), "");
    }
}

} // namespace
