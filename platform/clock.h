#pragma once
// The monotonic high-resolution clock behind Timer.

#include <cstdint>

namespace platform {

int64_t CounterNow();     // ticks of the monotonic clock
double SecondsPerTick();  // length of one tick in seconds
double NowSeconds();      // CounterNow in seconds

}  // namespace platform
