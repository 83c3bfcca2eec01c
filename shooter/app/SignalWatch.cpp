/*
 * Blocks the ending signals and takes them one at a time with sigwait on a separate thread, so
 * that onFirst runs as ordinary code and not inside a signal handler.
 */
#include "SignalWatch.h"

#include <csignal>
#include <cstdlib>
#include <pthread.h>

namespace {

sigset_t Watched()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaddset(&set, signal);
    return set;
}

} // namespace

TSignalWatch::TSignalWatch(std::function<void(int)> onFirst, std::chrono::milliseconds burstWindow)
    : onFirst(std::move(onFirst)), burstWindow(burstWindow)
{
    const sigset_t set = Watched();
    // Must come before the thread starts: the new thread inherits the mask, and sigwait needs its
    // signals blocked.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    thread = std::thread([this] { Watch(); });
}

TSignalWatch::~TSignalWatch()
{
    // Set before the wake-up, so that the watch leaves without counting that SIGHUP.
    stopping = true;
    // The watch waits for a signal; this one only wakes it.
    pthread_kill(thread.native_handle(), SIGHUP);
    thread.join();
}

void TSignalWatch::Watch()
{
    const sigset_t set = Watched();
    int heard = 0;
    std::chrono::steady_clock::time_point first;
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0 || stopping)
            return;
        ++heard;
        const auto now = std::chrono::steady_clock::now();
        if (heard == 1) {
            first = now;
            if (onFirst)
                onFirst(signal);
            continue;
        }
        // With a window of 3000 ms, a second SIGTERM 500 ms after the first is ignored; one after
        // 3500 ms ends with 128 + 15 = 143.
        if (heard >= 3 || now - first >= burstWindow)
            std::_Exit(128 + signal);
    }
}
