/*
 * Steps a stain's look and place by the clock: Move stores the time it is given, and Show and
 * ShowEnd start a look from that stored time.
 */
#include "Stain.h"

#include <cmath>

void TStain::Show(TLook newLook, int newPace)
{
    pace = newPace;
    look = newLook;
    step = 0;
    stepTime = now;
    held = LookSteps(look) == 1;
}

void TStain::ShowEnd(TLook newLook, int newPace)
{
    Show(newLook, newPace);
    step = LookSteps(look) - 1;
    held = !LookLoops(look);
}

void TStain::Move(std::uint32_t time)
{
    now = time;
    // Whole-number division: at pace 6 a step is due after 167 ms (1002 / 1000), not 166.
    if (!held && (time - stepTime) * static_cast<std::uint32_t>(pace) / 1000 >= 1) {
        const int last = LookSteps(look) - 1;
        step = step < last ? step + 1 : 0;
        stepTime = time;
        held = step == last && !LookLoops(look);
    }
    constexpr double still = 1e-6;
    // A stain's very first move ignores a purely horizontal velocity.
    if (std::fabs(vy) > still || (std::fabs(vx) > still && lastMove != 0)) {
        x += vx;
        y += vy;
    }
    lastMove = time;
}
