// OWindow: the engine thread, which ticks the windows in rounds, and a window's side of it.

#include "Oplatform.h"
#include "Owindow.h"
#include "OwindowParts.h"
#include "RoundSchedule.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The engine thread and what it works with. The tick set is guarded by EngineLock, the
// rest by the engine's own mutex.
//
// Rounds are due on a TRoundSchedule. When no window has anything to animate the thread
// sleeps until it is woken (input, a window opened, a message handled) and starts a new
// schedule then.
struct TEngine
{
    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
    bool stop = false;
    bool ended = true;
    // Set by Wake; cleared by the thread at the start of each round.
    bool woken = false;
    std::atomic<std::thread::id> mainThread{};
    // The windows the engine thread ticks, ordered by address.
    std::set<OWindow*> tickSet;

    ~TEngine() { Stop(std::chrono::hours(1)); }

    bool Running()
    {
        const std::scoped_lock guard(mutex);
        return !ended;
    }

    void Start();
    // Tells the thread to stop and waits for it at most timeout.
    void Stop(std::chrono::milliseconds timeout);
    // Ends the thread's sleep, if it sleeps, and has it tick at once.
    void Wake();
    void Loop();
    // Whether some window of the tick set will do work in the coming rounds (EngineLock
    // held).
    bool SomeWindowAnimates() const;
};

TEngine& Engine()
{
    // The lock is made first so that it outlives the engine thread at exit.
    EngineLock();
    static TEngine engine;
    return engine;
}

void TEngine::Start()
{
    std::unique_lock guard(mutex);
    // A thread that was told to stop but outlived the wait for it finishes first.
    if (stop)
        changed.wait(guard, [this] { return ended; });
    if (!ended)
        return;
    if (thread.joinable())
        thread.join();
    stop = false;
    ended = false;
    thread = std::thread([this] { Loop(); });
}

void TEngine::Stop(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(mutex);
    if (!thread.joinable())
        return;
    stop = true;
    changed.notify_all();
    // A window closed by a tick stops the thread it runs on: it ends after this round.
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
        return;
    }
    if (changed.wait_for(guard, timeout, [this] { return ended; }))
        thread.join();
    else
        thread.detach();
}

void TEngine::Wake()
{
    const std::scoped_lock guard(mutex);
    woken = true;
    changed.notify_all();
}

// When DRIZZLEWICK_TICK_LOG names a file, the engine thread notes when each round began and
// writes the times there as it ends: one line a round, the time in nanoseconds of the steady
// clock and 1 for a round that starts a new schedule (the first, one after a sleep or after
// the thread fell too far behind), else 0. The benchmarks' pacing probe reads them. Without
// it the rounds note nothing.
class TRoundLog
{
public:
    TRoundLog()
    {
        if (const char* const path = std::getenv("DRIZZLEWICK_TICK_LOG"); path != nullptr && *path != '\0') {
            file = path;
            // An hour at 50 rounds a second, so that noting a round never allocates.
            times.reserve(180000);
        }
    }
    ~TRoundLog()
    {
        if (file.empty())
            return;
        if (FILE* const out = std::fopen(file.c_str(), "w")) {
            for (const auto& [time, fresh] : times)
                std::fprintf(out, "%lld %d\n", static_cast<long long>(time), fresh ? 1 : 0);
            std::fclose(out);
        }
    }
    TRoundLog(const TRoundLog&) = delete;
    TRoundLog& operator=(const TRoundLog&) = delete;

    void Note(bool fresh)
    {
        if (!file.empty() && times.size() < times.capacity())
            times.emplace_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count(),
                               fresh);
    }

private:
    std::string file;
    std::vector<std::pair<std::int64_t, bool>> times;
};

bool TEngine::SomeWindowAnimates() const
{
    return std::any_of(tickSet.begin(), tickSet.end(),
                       [](const OWindow* window) { return !window->disabled && window->WantsTicks(); });
}

void TEngine::Loop()
{
    using namespace std::chrono;
    TRoundLog log;
    TRoundSchedule schedule(steady_clock::now());
    bool asleep = false;
    bool fresh = true;
    for (;;) {
        {
            std::unique_lock guard(mutex);
            if (asleep) {
                changed.wait(guard, [this] { return stop || woken; });
                fresh = true;
            } else {
                changed.wait_until(guard, schedule.Due(), [this] { return stop; });
            }
            if (stop)
                break;
            // A wake-up from here on is seen after this round.
            woken = false;
        }
        // The main thread may hold the lock while it waits for this thread to stop, so
        // the thread asks for the lock again and again rather than blocking on it; the
        // tries are close together, so that a round starts soon after the lock is free.
        std::unique_lock lock(EngineLock(), std::try_to_lock);
        bool stopping = false;
        while (!lock.owns_lock() && !stopping) {
            std::this_thread::sleep_for(microseconds(100));
            const std::scoped_lock guard(mutex);
            stopping = stop;
            if (!stopping)
                lock.try_lock();
        }
        if (stopping)
            break;
        // A new schedule counts from the moment its first round runs.
        if (fresh)
            schedule.Restart(steady_clock::now());
        log.Note(fresh);
        fresh = false;
        OPlatform* const platform = OPlatform::Current();
        const std::uint32_t now =
            platform ? platform->MillisecondsAt(schedule.Due()) : SteadyMilliseconds(schedule.Due());
        // A copy, because a tick may close windows.
        for (OWindow* const window : std::vector<OWindow*>(tickSet.begin(), tickSet.end()))
            if (tickSet.contains(window) && !window->disabled)
                window->Tick(now);
        int fastest = 1;
        for (const OWindow* const window : tickSet)
            fastest = std::max(fastest, window->rate);
        asleep = !SomeWindowAnimates();
        lock.unlock();
        fresh = !schedule.Advance(fastest, steady_clock::now());
    }
    const std::scoped_lock guard(mutex);
    ended = true;
    changed.notify_all();
}

} // namespace

std::recursive_mutex& EngineLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void WindowParts::NoteMainThread()
{
    std::thread::id none;
    Engine().mainThread.compare_exchange_strong(none, std::this_thread::get_id());
}

bool WindowParts::OnMainThread()
{
    return std::this_thread::get_id() == Engine().mainThread.load();
}

void WindowParts::StartEngine()
{
    Engine().Start();
}

void WindowParts::StopEngine(std::chrono::milliseconds timeout)
{
    Engine().Stop(timeout);
}

void WindowParts::WakeEngine()
{
    Engine().Wake();
}

bool WindowParts::EngineRunning()
{
    return Engine().Running();
}

void WindowParts::AddTicked(OWindow* window)
{
    Engine().tickSet.insert(window);
}

void WindowParts::RemoveTicked(OWindow* window)
{
    Engine().tickSet.erase(window);
}

bool OWindow::IsEngineRunning()
{
    return Engine().Running();
}

void OWindow::Tick(std::uint32_t now)
{
    const std::scoped_lock guard(EngineLock());
    if ((now - lastTick) * static_cast<std::uint32_t>(rate) / 1000 < 1)
        return;
    lastTick = now;
    if (paused)
        return;
    // Copies, because a tick may add or release objects.
    for (OGraph* const object : std::vector<OGraph*>(objects))
        if (IsLiveObject(object))
            object->Tick(now);
    for (OGraph* const control : std::vector<OGraph*>(controls))
        if (IsLiveObject(control))
            control->Tick(now);
    Redraw(false);
}

bool OWindow::WantsTicks() const
{
    if (paused)
        return false;
    const auto animates = [](const OGraph* object) { return IsLiveObject(object) && object->Animates(); };
    return std::any_of(objects.begin(), objects.end(), animates) ||
           std::any_of(controls.begin(), controls.end(), animates);
}
