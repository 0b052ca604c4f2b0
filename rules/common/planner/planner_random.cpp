/*
 * Adds up 1000 generator draws into one bell-shaped value; scaled draws that sum to 500 give zero.
 */
#include "rules/common/planner/planner_random.h"

#include "rules/common/generator.h"

namespace rules {

float DrawNormalish(bool divide) {
  float sum = 0.0f;
  for (int i = 0; i < 1000; ++i) {
    const float g = static_cast<float>(DrawRandom());
    sum += divide ? g / 32767.0f : g * 3.0518509e-5f;
  }
  return (2.0f * sum - 1000.0f) * 0.0547722558f;
}

}  // namespace rules
