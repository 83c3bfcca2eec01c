#pragma once

// The pacing of a program's rounds, from the times it logs: one line a round, the nanoseconds of
// the steady clock and 1 when the round follows a pause in which the program slept, else 0.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace probe {

struct TPacing
{
    double meanMs = 0;
    // How far the mean lies off the period the rounds are due at.
    double meanOffMs = 0;
    double p99Ms = 0;
    // How fast the rounds fall behind their schedule, in rounds a minute.
    double driftPerMinute = 0;
};

// The pacing of the rounds logged between from and to, the pauses left out, against their
// period; none, with the reason in failure, when the log cannot be read or holds too few rounds.
std::optional<TPacing> ReadPacing(const std::filesystem::path& log,
                                  std::chrono::steady_clock::time_point from,
                                  std::chrono::steady_clock::time_point to, double periodMs,
                                  std::string& failure);

} // namespace probe
