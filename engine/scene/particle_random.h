// Internal: the particle systems' random numbers. A linear congruential
// generator (state = state * 214013 + 2531011 modulo 2^32, result
// (state >> 16) & 0x7FFF), one state per thread starting at 1, so a seeded
// run gives the same particles on every platform. The engine never reseeds it.
#pragma once

#include <cstdint>

namespace zelvans {

// 0 .. 32767.
int ParticleRandomInt();
// ParticleRandomInt() * (1 / 32767): 0 .. 1 inclusive.
float ParticleRandom();
// Sets this thread's state (tests start from a known point).
void SeedParticleRandom(std::uint32_t seed);

}  // namespace zelvans
