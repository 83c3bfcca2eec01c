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

TSignalWatch::TSignalWatch(std::function<void(int)> onFirst) : onFirst(std::move(onFirst))
{
    const sigset_t set = Watched();
    pthread_sigmask(SIG_BLOCK, &set, &previousMask);
    thread = std::thread([this] { Watch(); });
}

TSignalWatch::~TSignalWatch()
{
    stopping = true;
    // The watch waits for a signal; this one only wakes it.
    pthread_kill(thread.native_handle(), SIGHUP);
    thread.join();
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
}

void TSignalWatch::Watch()
{
    const sigset_t set = Watched();
    bool asked = false;
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0 || stopping)
            return;
        if (asked)
            std::_Exit(128 + signal);
        asked = true;
        if (onFirst)
            onFirst(signal);
    }
}
