#include "Simulation.h"

#include "ResourcePath.h"
#include "Settings.h"

TSimulation::TSimulation(const std::filesystem::path& dataFolder, int skillLevel)
{
    SkillLevel = skillLevel;
    SoundOn = false;
    // The simulator plays from a fresh board or from a position it is given, never from
    // a game saved next to it.
    AutoSave = false;
    SetDataFolder(dataFolder);
    window = new OGameWindow(nullptr, {.clientWidth = 800, .clientHeight = 600, .frameStyle = 7});
    window->tickTime = clock;
    try {
        window->Create();
    } catch (...) {
        window->Close();
        throw;
    }
}

TSimulation::~TSimulation()
{
    window->Close();
}

void TSimulation::Step()
{
    clock += tickMs;
    ++ticks;
    window->Tick(clock);
}

bool TSimulation::Armed() const
{
    return IsLiveObject(window->currentBall) && window->currentBall->ballState == OBall::Ready;
}

bool TSimulation::Settle()
{
    for (std::uint64_t i = 0; i < settleLimit; ++i) {
        if (Over() || Armed())
            return true;
        Step();
    }
    return false;
}

TSimulation::TShot TSimulation::Shoot(int x, int y)
{
    TShot shot;
    window->OnMouseMove(x, y);
    window->OnKeyDown(1, x, y);
    OBall* const drop = window->currentBall;
    if (!IsLiveObject(drop) || drop->ballState != OBall::Moving)
        return shot;
    shot.fired = true;
    for (std::uint64_t i = 0; i < settleLimit && !Over() && window->currentBall == drop; ++i)
        Step();
    if (window->currentBall != drop) {
        // The tick of the stick leaves the match test's count behind.
        shot.misfire = window->floodCount <= 2;
        shot.penalty = shot.misfire && window->shotResult == 2;
    }
    return shot;
}
