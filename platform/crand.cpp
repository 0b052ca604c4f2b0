/*
 * Keeps one generator for all callers, starting from seed 1.
 */
#include "platform/crand.h"

namespace platform {

namespace {
CRandom programRandom;
}

void SeedRand(uint32_t seed) { programRandom.Seed(seed); }

int Rand() { return programRandom.Next(); }

}  // namespace platform
