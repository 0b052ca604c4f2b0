/*
 * Reads the steady clock as raw ticks and scales them to seconds; its zero point is arbitrary, so
 * only differences matter.
 */
#include "platform/clock.h"

#include <chrono>

namespace platform {

using Clock = std::chrono::steady_clock;

int64_t CounterNow() { return Clock::now().time_since_epoch().count(); }

double SecondsPerTick() {
  return static_cast<double>(Clock::period::num) / static_cast<double>(Clock::period::den);
}

double NowSeconds() { return static_cast<double>(CounterNow()) * SecondsPerTick(); }

}  // namespace platform
