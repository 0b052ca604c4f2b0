/*
 * Holds the ten-ball rule values shared by the module's functions.
 */
#pragma once

#include "rules/common/rotation.h"

namespace rules {

inline constexpr RotationRules kTenBall = {10, false, true, 10};

}  // namespace rules
