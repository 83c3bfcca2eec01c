#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

struct SDL_Window;

// SDL's show on X11 waits without a limit for the server to report the window mapped, but
// a window manager may hold a new window back as long as it likes (a dialog that opens
// while its owner is being minimised, say), and the game would stop answering meanwhile.
// While a watch lives, a thread of its own ends that wait after a moment by sending the
// window the report itself, over a connection of its own. The real report, when it comes,
// passes through the event loop like any other; a second one changes nothing.
class TMapWatch
{
public:
    static constexpr int patienceMs = 250;

    explicit TMapWatch(SDL_Window* window);
    ~TMapWatch();
    TMapWatch(const TMapWatch&) = delete;
    TMapWatch& operator=(const TMapWatch&) = delete;

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watcher;
};
