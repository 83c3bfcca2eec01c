#include "RoundSchedule.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = TRoundSchedule::Clock;

// Rounds are due exactly one period apart however late each one runs, those owed after a
// delay come back to back, and a thread too far behind starts again from where it is.
TEST(RoundScheduleTest, RoundsAreDueOnePeriodApartAndADelayIsMadeUpOrForgiven)
{
    const Clock::time_point start{1h};
    const struct
    {
        const char* what;
        // How late each round ran, from the moment it was due.
        std::vector<Clock::duration> lateness;
        // When the round after them is due, from the start.
        Clock::duration nextDue;
    } cases[] = {
        {"on time", {0ms, 0ms, 0ms}, 60ms},
        {"each a little late", {3ms, 7ms, 1500us}, 60ms},
        {"one late by three rounds: the owed ones follow at once", {0ms, 60ms}, 40ms},
        {"late by four rounds still makes them up", {80ms}, 20ms},
        {"further behind: the schedule starts again", {0ms, 200ms}, 220ms},
    };
    for (const auto& c : cases) {
        TRoundSchedule schedule(start);
        bool kept = true;
        for (const Clock::duration late : c.lateness)
            kept = schedule.Advance(50, schedule.Due() + late);
        EXPECT_EQ(schedule.Due() - start, c.nextDue) << c.what;
        EXPECT_EQ(kept, c.nextDue < 100ms) << c.what << ": whether the schedule was kept";
    }
}

TEST(RoundScheduleTest, AMinuteOfRoundsAtRatesThatDoNotDivideASecondKeepsItsLength)
{
    for (const int rate : {50, 12, 30, 7}) {
        const Clock::time_point start{1h};
        TRoundSchedule schedule(start);
        for (int round = 0; round < 60 * rate; ++round)
            schedule.Advance(rate, schedule.Due() + 1ms);
        EXPECT_LT(std::chrono::abs(schedule.Due() - start - 60s), 1us) << rate;
    }
}

TEST(RoundScheduleTest, ARateOfNothingCountsAsOneAndARestartBeginsAtNow)
{
    const Clock::time_point start{1h};
    TRoundSchedule schedule(start);
    schedule.Advance(0, start);
    EXPECT_EQ(schedule.Due() - start, 1s);
    schedule.Restart(start + 5s);
    EXPECT_EQ(schedule.Due() - start, 5s);
}

} // namespace
