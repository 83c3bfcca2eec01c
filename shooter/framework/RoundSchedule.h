#pragma once

#include <chrono>

// When the engine thread's rounds are due: at absolute moments of the steady clock, each one
// period after the one before, so that the rate holds exactly over any length of time. A
// round that comes late shortens the wait for the next, and the rounds owed after a delay
// follow back to back; a thread further behind than maxOwedRounds (a suspended machine, a
// debugger) starts again from now rather than rushing through the backlog.
class TRoundSchedule
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int maxOwedRounds = 4;

    explicit TRoundSchedule(Clock::time_point start) : due(start) {}

    Clock::time_point Due() const { return due; }

    // A round has been done; the next one at the rate now asked for, the time being now.
    // False when the thread was too far behind and the schedule starts again from now.
    bool Advance(int rate, Clock::time_point now)
    {
        const auto period = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::seconds(1)) /
                            (rate > 0 ? rate : 1);
        due += period;
        if (now - due <= maxOwedRounds * period)
            return true;
        due = now;
        return false;
    }

    // After a sleep the rounds start again from now.
    void Restart(Clock::time_point now) { due = now; }

private:
    Clock::time_point due;
};
