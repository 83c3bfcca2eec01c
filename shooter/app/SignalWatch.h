#pragma once

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

// The system's requests to end (SIGTERM at shutdown or logout, SIGHUP when the session
// or terminal goes, SIGINT from Ctrl+C) taken as the desktop's close: the first one
// calls onFirst, which asks the game to close the way it closes itself, keeping the game
// in play. A session that ends sends several of them a moment apart (TERM, then HUP as
// the terminal or session goes): a second one within burstWindow of the first belongs to
// the same request and changes nothing. A third one, or a second one after burstWindow,
// comes from someone who has waited for a program that does not end: it ends the process
// at once.
//
// Made at the very start of the program, before any other thread exists: it blocks
// those signals in the calling thread, and every thread started later inherits that, so
// that only its own thread ever receives them. They stay blocked after the watch has gone:
// the rest of a burst that comes while the program ends must not end it with the signal's
// code once its work is done.
class TSignalWatch
{
public:
    static constexpr std::chrono::milliseconds defaultBurstWindow{3000};

    explicit TSignalWatch(std::function<void(int signal)> onFirst,
                          std::chrono::milliseconds burstWindow = defaultBurstWindow);
    ~TSignalWatch();
    TSignalWatch(const TSignalWatch&) = delete;
    TSignalWatch& operator=(const TSignalWatch&) = delete;

private:
    void Watch();

    std::function<void(int)> onFirst;
    std::chrono::milliseconds burstWindow;
    std::atomic<bool> stopping{false};
    std::thread thread;
};
