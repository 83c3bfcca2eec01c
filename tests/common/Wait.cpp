/*
 * Polls a condition against a deadline and lets a signal cut the wait short through one shared
 * flag. Nothing clears that flag, so after an interrupt later waits return false without asking
 * their condition.
 */
#include "Wait.h"

#include <csignal>
#include <thread>

namespace harness {

namespace {

// Of a type that a signal handler may write.
volatile std::sig_atomic_t interrupted = 0;

void Interrupt(int)
{
    interrupted = 1;
}

} // namespace

void CatchInterrupts()
{
    struct sigaction action = {};
    action.sa_handler = Interrupt;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted()
{
    return interrupted != 0;
}

bool WaitUntil(const std::function<bool()>& condition, Clock::duration limit, Clock::duration interval)
{
    const auto end = Clock::now() + limit;
    while (Clock::now() < end && !Interrupted()) {
        if (condition())
            return true;
        std::this_thread::sleep_for(interval);
    }
    return !Interrupted() && condition();
}

} // namespace harness
