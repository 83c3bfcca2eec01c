#include "KeyAim.h"

#include <algorithm>

void TKeyAim::Press(int direction, std::uint32_t now)
{
    if (direction == 0 || direction == held)
        return;
    held = direction > 0 ? 1 : -1;
    pressedAt = now;
    lastAdvance = now;
    SetAngle(angle + held * fineStep);
}

void TKeyAim::Release(int direction)
{
    if (direction == held)
        held = 0;
}

bool TKeyAim::Advance(std::uint32_t now)
{
    if (held == 0)
        return false;
    const std::uint32_t heldFor = now - pressedAt;
    const std::uint32_t from = std::max(lastAdvance - pressedAt, holdDelayMs);
    lastAdvance = now;
    if (heldFor <= from)
        return false;
    // The pace grows evenly from slow to fast over the ramp; the turn is its integral
    // over the time since the last call, so that ticks coming late turn no less.
    const auto pace = [](double ms) {
        const double ramp = std::clamp((ms - holdDelayMs) / rampMs, 0.0, 1.0);
        return slowPace + (fastPace - slowPace) * ramp;
    };
    const double start = from;
    const double end = heldFor;
    const double turned = (pace(start) + pace(end)) / 2 * (end - start) / 1000;
    const double before = angle;
    SetAngle(angle + held * turned);
    return angle != before;
}

void TKeyAim::SetAngle(double degrees)
{
    angle = std::clamp(degrees, -limit, limit);
}
