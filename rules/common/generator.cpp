#include "rules/common/generator.h"

namespace rules {

namespace {
thread_local uint32_t g_state = 1;
}

void SeedRandom(uint32_t seed) { g_state = seed; }

int DrawRandom() {
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

}  // namespace rules
