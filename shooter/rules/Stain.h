#pragma once

#include <cstdint>

// What a stain is doing: how it looks and for how long. A look is a short run of steps
// shown one after the other at a pace in steps per second; most end on their last step,
// the flight looks start over. The game waits for the last step of a look to move on, so
// these lengths are part of the rules' timing.
enum class TLook : std::uint8_t
{
    Birth,       // a bead swelling into a drop; also the start of a fall
    Rest,        // at rest in a cell
    RemovalA,    // bursting into a splash that soaks away
    FlightRight, // flying towards the right
    FlightLeft,  // flying straight up or towards the left
    BounceLeft,  // splashing off the left wall
    Launcher,    // in the launcher
    Preview,     // the next drop beside the launcher
    BounceRight, // splashing off the right wall
    ShiftEven,   // moving down one row from an even row
    ShiftOdd,    // moving down one row from an odd row
    RemovalB     // shrinking into a glint
};

// The number of steps of a look.
constexpr int LookSteps(TLook look)
{
    switch (look) {
    case TLook::Birth:
    case TLook::FlightRight:
    case TLook::FlightLeft:
        return 3;
    case TLook::RemovalA:
    case TLook::RemovalB:
        return 7;
    case TLook::BounceLeft:
    case TLook::BounceRight:
    case TLook::ShiftEven:
    case TLook::ShiftOdd:
        return 4;
    default:
        return 1;
    }
}

constexpr bool LookLoops(TLook look)
{
    return look == TLook::FlightRight || look == TLook::FlightLeft;
}

// One colour stain of the board, the drop in the launcher or in flight, or the preview of
// the next drop: its colour, state, place, motion and look.
struct TStain
{
    // Values of state; 4 is not used.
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

    // Shows the first step of look at pace steps per second (0 holds it).
    void Show(TLook newLook, int newPace);
    // Shows the first step of look at the pace it has.
    void Show(TLook newLook) { Show(newLook, pace); }
    // Shows the last step of look at pace, held there.
    void ShowEnd(TLook newLook, int newPace);
    // Whether the look has reached its last step.
    bool LookDone() const { return step == LookSteps(look) - 1; }
    // One move of the board's motion at time now: the stain goes on by its velocity and its
    // look steps on when its pace says so.
    void Move(std::uint32_t now);

    // Stays the same for the stain's life; the window tells its stains apart by it.
    std::uint32_t id = 0;
    int colour = 0;
    std::uint8_t state = Resting;
    bool marked = false;
    bool visible = true;
    // 0 opaque .. 255 gone.
    int fade = 0;
    // The y (truncated) at which a fall started; 255 before.
    int fallStartY = 255;
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    // The velocity to resume with after a wall bounce.
    double bounceVx = 0;
    double bounceVy = 0;

    TLook look = TLook::Rest;
    int step = 0;
    int pace = 0;
    bool held = true;
    // The time of the last motion, and of the last step.
    std::uint32_t now = 0;
    std::uint32_t stepTime = 0;
    std::uint32_t lastMove = 0;
};
