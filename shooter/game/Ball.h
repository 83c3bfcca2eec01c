#pragma once

#include "Oclip.h"

#include <cstdint>

// One colour stain of the board, or the drop in the launcher, or the preview of the next
// drop. Every ball on screen is a clone of one of the six colour templates and shares its
// frames.
class OBall : public OClip
{
public:
    // Values of ballState; 4 is not used.
    static constexpr std::uint8_t Resting = 0;
    static constexpr std::uint8_t Ready = 1;
    static constexpr std::uint8_t Born = 2;
    static constexpr std::uint8_t Moving = 3;
    static constexpr std::uint8_t KillA = 5;
    static constexpr std::uint8_t KillB = 6;
    static constexpr std::uint8_t FallStart = 7;
    static constexpr std::uint8_t Falling = 8;
    static constexpr std::uint8_t Bouncing = 9;
    static constexpr std::uint8_t Shifting = 10;

    OBall() = default;

protected:
    ~OBall() override;

public:
    // A new ball sharing this ball's frames, with its colour, mark, state and fall start.
    OGraph* Clone() override;

    bool marked = false;
    int colour = 0;
    int fallStartY = 255;
    std::uint8_t ballState = Resting;
    // The velocity to resume with after a wall bounce.
    struct
    {
        double x = 0;
        double y = 0;
    } bounceVelocity;
};
