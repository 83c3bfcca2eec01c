#pragma once

#include <cstdint>

// The aim as the keyboard and a gamepad give it: an angle from straight up, clockwise
// positive, in degrees, that Left and Right turn. A short press turns it by a fine
// step; a key held longer turns it smoothly, faster the longer it is held, so that a
// player can both sweep across the board and settle on a gap between two stains.
class TKeyAim
{
public:
    // The aim stays where a drop fired along it still crosses the board above the
    // launcher.
    static constexpr double limit = 78;
    static constexpr double fineStep = 1;
    // A key held this long starts turning on its own...
    static constexpr std::uint32_t holdDelayMs = 200;
    // ...at the slow pace, reaching the fast one after rampMs more.
    static constexpr double slowPace = 25; // degrees per second
    static constexpr double fastPace = 90;
    static constexpr std::uint32_t rampMs = 1000;

    // direction -1 turns left, +1 right. A press of the key already held (the
    // keyboard's own repeat) changes nothing.
    void Press(int direction, std::uint32_t now);
    void Release(int direction);
    // Turns by the time passed since the last call while a key is held past its delay.
    // Returns whether the angle changed.
    bool Advance(std::uint32_t now);
    // Sets the angle, kept within the limit.
    void SetAngle(double degrees);

    double Angle() const { return angle; }
    // -1, +1, or 0 when no key is held.
    int Held() const { return held; }

private:
    double angle = 0;
    int held = 0;
    std::uint32_t pressedAt = 0;
    std::uint32_t lastAdvance = 0;
};
