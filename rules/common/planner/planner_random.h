#pragma once
// The aim error of the planners, drawn from the module's own generator
// (rules/common/generator.h).

namespace rules {

// A value spread like a standard normal one: the sum of 1000 draws scaled to
// 0..1, x = (2 sum - 1000) sqrt(0.003). Makes exactly 1000 draws. `divide`
// scales each draw by division by 32767 instead of multiplication by its
// float reciprocal (the carom planner's way).
float DrawNormalish(bool divide);

// Degrees with pi taken as 3.14 to radians.
constexpr float kDegreeToRadian = 0.017444445f;

}  // namespace rules
