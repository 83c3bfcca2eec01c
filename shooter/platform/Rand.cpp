#include "Rand.h"

#include <atomic>

namespace Rand {
namespace {

// A 64-bit linear congruential generator (Knuth's MMIX constants); its high bits are
// well distributed, and every draw is taken from them.
constexpr std::uint64_t multiplier = 6364136223846793005ULL;
constexpr std::uint64_t increment = 1442695040888963407ULL;

std::atomic<std::uint64_t> state{0x853c49e6748fea9bULL};

std::uint64_t Step()
{
    std::uint64_t current = state.load(std::memory_order_relaxed);
    std::uint64_t next = 0;
    do {
        next = current * multiplier + increment;
    } while (!state.compare_exchange_weak(current, next, std::memory_order_relaxed));
    return next;
}

} // namespace

void Seed(std::uint32_t seed)
{
    state.store((static_cast<std::uint64_t>(seed) << 16) ^ 0x853c49e6748fea9bULL, std::memory_order_relaxed);
    Step();
}

std::uint32_t Draw15()
{
    return static_cast<std::uint32_t>(Step() >> 49);
}

std::uint32_t Draw31()
{
    return static_cast<std::uint32_t>(Step() >> 33);
}

std::uint64_t State()
{
    return state.load(std::memory_order_relaxed);
}

void SetState(std::uint64_t value)
{
    state.store(value, std::memory_order_relaxed);
}

} // namespace Rand
