#pragma once

// The module's own pseudo-random generator: x = x * 214013 + 2531011, value
// bits 16-30 of x (0..32767). One state per thread, 1 until first seeded;
// each module links its own copy, separate from the game program's.

#include <cstdint>

namespace rules {

constexpr int kRandomMax = 32767;

// Sets the calling thread's state.
void SeedRandom(uint32_t seed);

// Next value, 0..32767.
int DrawRandom();

}  // namespace rules
