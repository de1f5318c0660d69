// The one pseudo-random generator of a run: seeded once from the clock or DREV_SEED.
#pragma once
#include <cstdint>
#include <deque>

namespace platform {

void Seed_Random();  // DREV_SEED when set, else the clock
void Seed_Random_With(uint64_t seed);
// A whole number from 0 to n - 1 with equal chance (0 when n is 0).
uint32_t Random(uint32_t n);

// Test hook: draws taken before the generator, in order (each reduced modulo n).
extern std::deque<uint32_t> Forced_Draws;

}  // namespace platform
