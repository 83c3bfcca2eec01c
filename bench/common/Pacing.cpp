#include "Pacing.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

namespace probe {

std::optional<TPacing> ReadPacing(const std::filesystem::path& log,
                                  std::chrono::steady_clock::time_point from,
                                  std::chrono::steady_clock::time_point to, double periodMs,
                                  std::string& failure)
{
    using Clock = std::chrono::steady_clock;
    std::ifstream in(log);
    const auto inSpan = [&](long long ns) {
        const Clock::time_point at{std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns))};
        return at >= from && at <= to;
    };
    // Each stretch of rounds between sleeps: the time of each round from the stretch's first.
    std::vector<std::vector<double>> stretches;
    std::vector<double> intervals;
    long long first = -1;
    long long last = -1;
    long long ns = 0;
    int fresh = 0;
    while (in >> ns >> fresh) {
        if (!inSpan(ns))
            continue;
        if (last < 0 || fresh != 0) {
            stretches.emplace_back();
            first = ns;
        } else {
            intervals.push_back(static_cast<double>(ns - last) / 1e6);
        }
        stretches.back().push_back(static_cast<double>(ns - first) / 1e6);
        last = ns;
    }
    if (intervals.size() < 100) {
        failure = "the round log " + log.string() + " holds " + std::to_string(intervals.size()) +
                  " periods while drops flew, too few to measure";
        return std::nullopt;
    }
    TPacing pacing;
    double sum = 0;
    for (const double interval : intervals)
        sum += interval;
    pacing.meanMs = sum / static_cast<double>(intervals.size());
    pacing.meanOffMs = std::fabs(pacing.meanMs - periodMs);
    std::sort(intervals.begin(), intervals.end());
    pacing.p99Ms = intervals[(intervals.size() * 99 + 99) / 100 - 1];
    // The drift is how fast the rounds fall behind their schedule (round k due k periods after
    // the stretch's first): the slope of their lateness over time, fitted within each stretch
    // and pooled. A round that is merely late, and made up for by the next, adds nothing.
    double covariance = 0;
    double variance = 0;
    for (const std::vector<double>& times : stretches) {
        const auto rounds = static_cast<double>(times.size());
        if (times.size() < 2)
            continue;
        double meanX = 0;
        double meanY = 0;
        for (std::size_t k = 0; k < times.size(); ++k) {
            meanX += static_cast<double>(k) * periodMs / rounds;
            meanY += (times[k] - static_cast<double>(k) * periodMs) / rounds;
        }
        for (std::size_t k = 0; k < times.size(); ++k) {
            const double x = static_cast<double>(k) * periodMs - meanX;
            covariance += x * (times[k] - static_cast<double>(k) * periodMs - meanY);
            variance += x * x;
        }
    }
    pacing.driftPerMinute = variance > 0 ? std::fabs(covariance / variance) * 60000.0 / periodMs : 0;
    return pacing;
}

} // namespace probe
