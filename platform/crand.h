#pragma once
// The C library's pseudo-random generator, reproduced so that sequences are
// the same on every platform: state = state * 214013 + 2531011, value =
// bits 16..30 of the state (0..32767). The game program and every rule module
// keep their own generator.

#include <cstdint>

namespace platform {

constexpr int kRandMax = 0x7FFF;

class CRandom {
 public:
  explicit CRandom(uint32_t seed = 1) : state_(seed) {}
  void Seed(uint32_t seed) { state_ = seed; }
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  uint32_t State() const { return state_; }

 private:
  uint32_t state_;
};

// The game program's own generator (srand and rand of the program).
void SeedRand(uint32_t seed);
int Rand();

}  // namespace platform
