#pragma once
// Library-internal counts, read by the tests that build the sound object in.

#include <cstdint>

namespace qvsound {

int32_t ServerLockCount();
int32_t LiveSoundObjects();
int32_t LiveFactories();

}  // namespace qvsound
