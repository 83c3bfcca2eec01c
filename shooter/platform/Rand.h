#pragma once

#include <cstdint>

// The game's one pseudo-random generator, shared by the board logic, the framework and
// the file padding. It stands in for the C library's rand: seeded once per run, with a
// 15-bit draw (0..32767) and a 31-bit draw (0..2^31-1). Each draw advances it one step.
// Draws are safe from any thread.
namespace Rand {

void Seed(std::uint32_t seed);
std::uint32_t Draw15();
std::uint32_t Draw31();

// The generator's whole state, so that a look ahead can put the sequence of draws back.
std::uint64_t State();
void SetState(std::uint64_t value);

} // namespace Rand
